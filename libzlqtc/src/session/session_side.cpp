// Opening, connecting and tearing down the sides of a session on a module.
#include "session/session_side.h"

#include "cmds/cmd_execute.h"
#include "cmds/oct_address.h"
#include "codec/term_settings.h"
#include "octvc1/octvc1_rc.h"
#include "util/bounded_text.h"

namespace {

// "retry=%i" in teardown messages: 0 for the packet API's timeout, else 1.
int RetryFlag(tOCT_UINT32 rc) { return rc == cOCTVC1_PKT_API_RC_TIMEOUT ? 0 : 1; }

// Fills a CNAME field from the module's text, at most 255 characters;
// returns the length used.
template <std::size_t N>
tOCT_UINT32 SetCname(tOCT_INT8_CHAR (&field)[N], const char (&text)[256]) {
  zlqtc::CopyText(field, zlqtc::FieldText(text));
  // The length is measured in the field after the copy, so it counts the characters the field
  // really holds rather than those of the source text.
  return static_cast<tOCT_UINT32>(zlqtc::FieldText(field).size());
}

// Opens a termination from the side's codec settings and keeps its handle in the side. On failure
// hVocTerm is left as it was, so a handle that was none still tells DestroySide there is nothing
// to close.
int OpenTermination(tOCTVOCSAMPLES_APP_CTX* ctx, zlqtc_rtp_profile_t* side) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
  if (zlq_term_open_cmd_cfg(&cmd, side) != 0) {
    ZLQTC_ERROR("Error: zlq_term_open_cmd_cfg failed (%s)\n", side->name);
    return -1;
  }
  tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CID failed (%s), rc = 0x%08x  period=%i (%s)\n",
                side->name, rc, static_cast<int>(side->ms), octvc1_rc2string(rc));
    return -1;
  }
  side->hVocTerm = rsp.hTerm;
  return 0;
}

// Stores hRtpSession only after the module confirms the open; DestroySide relies on that handle to
// know whether there is a session to close.
int OpenRtpSession(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side) {
  tOCTVOCSAMPLES_APP_CTX* ctx = slot->ctx;
  auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD>();
  cmd.hLocalHost = ctx->hVocalloHost;
  // Any non-zero setting becomes exactly 1.
  cmd.ulRtcpEnableFlag = slot->cfg.rtcp_enable != 0 ? 1 : 0;
  tOCTVC1_NET_MSG_RTP_SESSION_OPEN_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_NET_MSG_RTP_SESSION_OPEN_CID failed (%s), rc = 0x%08x (%s)\n", side->name, rc,
                octvc1_rc2string(rc));
    return -1;
  }
  side->hRtpSession = rsp.hRtpSession;
  return 0;
}

// Ties the RTP session to the termination and gives the member its local and remote addresses, so
// both handles must already be stored in the side.
int ActivateMember(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side) {
  tOCTVOCSAMPLES_APP_CTX* ctx = slot->ctx;
  auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD>();
  cmd.hRtpSession = side->hRtpSession;
  cmd.hTerm = side->hVocTerm;
  cmd.ulLocalUdpPortRtp = side->RTPMemberUdp;
  // RTCP uses the port after RTP, which is available because the pool hands out ports two apart:
  // RTP on offset 2 leaves offset 3 for RTCP.
  cmd.ulLocalUdpPortRtcp = side->RTPMemberUdp + 1;
  cmd.ulLocalCnameLength = SetCname(cmd.achLocalCname, ctx->szRtpMemberRtcpCnameA);
  zlq_set_oct_ipv4_addr(&cmd.RemoteUdpAddressRtp.IpAddress, side->host_ip);
  cmd.RemoteUdpAddressRtp.ulUdpPort = side->host_port;
  zlq_set_oct_ipv4_addr(&cmd.RemoteUdpAddressRtcp.IpAddress, side->host_ip);
  // The remote end follows the same pairing: a host_port of 4000 puts its RTCP on 4001.
  cmd.RemoteUdpAddressRtcp.ulUdpPort = side->host_port + 1;
  cmd.ulRemoteCnameLength = SetCname(cmd.achRemoteCname, ctx->szHostRtcpCnameA);
  cmd.ulNumProfEntry = 1;
  cmd.aRtpProfEntry[0].ulRtpPayloadType = side->iana_code;
  cmd.aRtpProfEntry[0].ulPktEncodingType = side->vocallo_code;

  // CreateOnModule raises the count before it opens the sides, so the number logged already
  // includes this session.
  const int sessions = static_cast<int>(ctx->current_sessions.load());
  const int host_word = static_cast<int>(ctx->hVocalloHost.aulHandle[0]);
  ZLQTC_DEBUG("ACTIVE A RTP (Session=%i) Host 0x%08X/%i Vocalo Port=%i VocalloHostA=%i\n", sessions,
              side->host_ip, static_cast<int>(side->host_port), static_cast<int>(side->RTPMemberUdp),
              host_word);
  ZLQTC_DEBUG("ACTIVE A RTP RTCP=%i IANA=%i Vocallo=%i\n", static_cast<int>(slot->cfg.rtcp_enable),
              static_cast<int>(side->iana_code), static_cast<int>(side->vocallo_code));

  tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR(
        "ACTIVE A RTP (Session=%i) Host 0x%08X/%i Vocalo Port=%i VocalloHostA=%i Iana=%i VocalloCode=%i\n",
        sessions, side->host_ip, static_cast<int>(side->host_port), static_cast<int>(side->RTPMemberUdp),
        host_word, static_cast<int>(side->iana_code), static_cast<int>(side->vocallo_code));
    ZLQTC_ERROR(
        "Error: cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID failed (%s), rc = 0x%08x lport=%i (%s)\n",
        side->name, rc, static_cast<int>(side->RTPMemberUdp), octvc1_rc2string(rc));
    return -1;
  }
  // DestroySide and the statistics query name the member by this id.
  side->ulRtpMemberId = rsp.ulLocalMemberId;
  return 0;
}

}  // namespace

int CreateRTPSessionSide(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side) {
  if (slot == nullptr || slot->ctx == nullptr || side == nullptr) return -1;
  ZLQTC_DEBUG("CreateRTPSessionSide %s\n", side->name);
  // The order matters: activation needs both the termination and the session handle, and the short
  // circuit stops at the first step that fails.
  if (OpenTermination(slot->ctx, side) != 0 || OpenRtpSession(slot, side) != 0 ||
      ActivateMember(slot, side) != 0) {
    // Handles that were never stored are skipped, so this undoes only the steps that succeeded.
    // The caller's full teardown visits the side again; handles closed here are none by then, so
    // they are not closed twice.
    DestroySide(slot, side);
    return -1;
  }
  return 0;
}

// Closes whatever the side still holds, in reverse order of opening: member, RTP session,
// termination. No command is sent for a handle that is none, so a half-open side can be passed in,
// and one that is fully closed yields 0.
int DestroySide(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side) {
  if (slot == nullptr || slot->ctx == nullptr || side == nullptr) return -1;
  tOCTVOCSAMPLES_APP_CTX* ctx = slot->ctx;
  int result = 0;
  if (!zlq_handle_is_none(side->hRtpSession)) {
    auto deactivate = octvc1::DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CMD>();
    deactivate.hRtpSession = side->hRtpSession;
    deactivate.ulLocalMemberId = side->ulRtpMemberId;
    tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_RSP deactivate_rsp;
    tOCT_UINT32 rc = zlq_execute(ctx, deactivate, deactivate_rsp);
    if (rc != cOCTVC1_RC_OK) {
      // Closing the RTP session removes its member anyway.
      ZLQTC_ERROR(
          "Error: cOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CID failed (%s), rc = 0x%08x retry=%i (%s)\n",
          side->name, rc, RetryFlag(rc), octvc1_rc2string(rc));
    }
    auto close = octvc1::DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CMD>();
    close.hRtpSession = side->hRtpSession;
    tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_RSP close_rsp;
    rc = zlq_execute(ctx, close, close_rsp);
    if (rc == cOCTVC1_RC_OK) {
      // Cleared only on success: after a failed close the handle stays, so a later call can try
      // again until the slot is reset.
      zlq_set_handle_none(side->hRtpSession);
    } else {
      ZLQTC_ERROR("Error: cOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CID failed (%s), rc = 0x%08x, retry=%i (%s)\n",
                  side->name, rc, RetryFlag(rc), octvc1_rc2string(rc));
      result = -1;  // the termination is still closed below
    }
  }
  if (!zlq_handle_is_none(side->hVocTerm)) {
    auto close = octvc1::DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>();
    close.hTerm = side->hVocTerm;
    tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_RSP close_rsp;
    const tOCT_UINT32 rc = zlq_execute(ctx, close, close_rsp);
    if (rc == cOCTVC1_RC_OK) {
      zlq_set_handle_none(side->hVocTerm);
    } else {
      ZLQTC_ERROR("Error: cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID failed (%s), rc = 0x%08x retry=%i (%s)\n",
                  side->name, rc, RetryFlag(rc), octvc1_rc2string(rc));
      result = -1;
    }
  }
  return result;
}

// Both sides must be open, since the command takes their termination handles. On failure the sides
// stay open and the caller tears them down.
int ConnectTerms(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side_a,
                 zlqtc_rtp_profile_t* side_b) {
  if (slot == nullptr || slot->ctx == nullptr || side_a == nullptr || side_b == nullptr) return -1;
  auto cmd = octvc1::DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD>();
  cmd.hTermFirst = side_a->hVocTerm;
  cmd.hTermSecond = side_b->hVocTerm;
  tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(slot->ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CID failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  return 0;
}

int DisconnectTerms(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side) {
  if (slot == nullptr || slot->ctx == nullptr || side == nullptr) return -1;
  // Teardown after a failed creation can get here with side A never opened; without a termination
  // there is nothing to part, and that counts as success.
  if (zlq_handle_is_none(side->hVocTerm)) return 0;
  auto cmd = octvc1::DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CMD>();
  cmd.hTerm = side->hVocTerm;
  tOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(slot->ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CID failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  return 0;
}

int zlq_destroy_session_sides(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot) {
  if (slot == nullptr || slot->ctx == nullptr) return -1;
  DisconnectTerms(slot, &slot->rtp_a);  // closing the terminations parts them in any case
  // Both calls run before their results are combined; joining them in one && expression would skip
  // side B whenever side A failed.
  const int a = DestroySide(slot, &slot->rtp_a);
  const int b = DestroySide(slot, &slot->rtp_b);
  return a == 0 && b == 0 ? 0 : -1;
}
