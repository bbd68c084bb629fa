// VSPMP_VOC group: voice terminations, their connections, voice profiles.
#include "command_entry.h"

namespace dspsim {

namespace {

// Opens, closes and connects voice terminations in a module's table, and stores the PCM law of its
// voice profiles. VocCommands binds a handler to each command type; a handler returns an error
// code before it changes anything, or makes the change and returns 0. A connection is held twice,
// as a flag and the other side's handle in both terminations, so connecting, disconnecting and
// closing all go through Disconnect to keep the two sides in step.
constexpr uint32_t kProfileCount = 5;

// Ends the connection the termination is in, on both sides.
void Disconnect(Module& m, Term& term) {
  // Disconnect clears the flags but leaves the old peer handles in place, so a handle counts only
  // while connected is set.
  if (term.connected)
    if (Term* peer = m.terms.Find(term.peer)) peer->connected = false;
  term.connected = false;
}

uint32_t TermOpen(CommandContext& ctx, const tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD& cmd,
                  tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_RSP& rsp) {
  Module& m = ctx.module;
  if (cmd.ulProfileIndex >= kProfileCount) return cOCTVC1_VSPMP_VOC_RC_TERM_PROFILE_INVALID_INDEX;
  // The range test must come first, because shifting a 32-bit value by 32 or more is undefined.
  // Type 3, for example, needs bit 0x8 in the first mask word.
  if (cmd.ulTxVocoderType >= 32 || (cmd.aulAllowedVocoders[0] & (1u << cmd.ulTxVocoderType)) == 0)
    return cOCTVC1_VSPMP_VOC_RC_TERM_TX_VOCODER_TYPE_NOT_ALLOWED;
  if (m.terms.size() >= m.max_terms) return cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED;
  Term term;
  term.profile = cmd.ulProfileIndex;
  term.vocoder = cmd.ulTxVocoderType;
  rsp.hTerm = m.terms.Add(term);
  return 0;
}

uint32_t TermClose(CommandContext& ctx, const tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD& cmd,
                   tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_RSP& rsp) {
  Module& m = ctx.module;
  Term* term = m.terms.Find(cmd.hTerm);
  if (!term) return cOCTVC1_GENERIC_RC_HANDLE_INVALID;
  if (m.TermInMember(cmd.hTerm)) return cOCTVC1_VSPMP_VOC_RC_TERM_CLOSE_PART_OF_RTP_SESSION;
  // Has to run before Remove, or the peer would stay marked as connected to a handle that is gone.
  Disconnect(m, *term);
  m.terms.Remove(cmd.hTerm);
  rsp.hTerm = cmd.hTerm;
  return 0;
}

uint32_t TermConnect(CommandContext& ctx, const tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD& cmd,
                     tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_RSP&) {
  Module& m = ctx.module;
  Term* first = m.terms.Find(cmd.hTermFirst);
  Term* second = m.terms.Find(cmd.hTermSecond);
  if (!first || !second || first == second) return cOCTVC1_GENERIC_RC_HANDLE_INVALID;
  if ((first->connected || second->connected) && !cmd.ulForceFlag)
    return cOCTVC1_VSPMP_VOC_RC_TERM_CNCT_ALREADY_CONNECTED;
  // With the force flag, old connections end first: if A-B and C-D are connected, joining A to C
  // leaves B and D unconnected.
  Disconnect(m, *first);
  Disconnect(m, *second);
  first->connected = second->connected = true;
  first->peer = cmd.hTermSecond;
  second->peer = cmd.hTermFirst;
  return 0;
}

uint32_t TermDisconnect(CommandContext& ctx, const tOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CMD& cmd,
                        tOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_RSP& rsp) {
  Module& m = ctx.module;
  Term* term = m.terms.Find(cmd.hTerm);
  if (!term) return cOCTVC1_GENERIC_RC_HANDLE_INVALID;
  Disconnect(m, *term);
  rsp.hTerm = cmd.hTerm;
  return 0;
}

uint32_t ModifyProfile(CommandContext& ctx, const tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CMD& cmd,
                       tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_RSP& rsp) {
  if (cmd.ulProfileIndex >= kProfileCount) return cOCTVC1_VSPMP_VOC_RC_MSG_INVALID_INDEX;
  ctx.module.profile_pcm_law[cmd.ulProfileIndex] = cmd.McProfile.ulPcmLaw;
  rsp.ulProfileIndex = cmd.ulProfileIndex;
  return 0;
}

}  // namespace

std::vector<CommandEntry> VocCommands() {
  return {
      Bind<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD, TermOpen>(),
      Bind<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD, TermClose>(),
      Bind<tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD, TermConnect>(),
      Bind<tOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CMD, TermDisconnect>(),
      Bind<tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CMD, ModifyProfile>(),
  };
}

}  // namespace dspsim
