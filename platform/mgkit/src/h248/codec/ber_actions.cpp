// Actions and their replies: the context, its properties (priority,
// emergency, topology) and audit, and the commands.
#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_termid.h"
#include "h248/codec/version_rules.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::ber {

namespace {

// Converts actions and action replies between their BER form and the mgco records, in pairs of a
// reader and a writer. A reader steps through the tagged fields of one element, hands nested
// elements on to the smaller readers, and marks a record present from what it found in it. The
// action reader and the reply reader raise the arena's bound for the command records before they
// read the command list. Writers open a Scope for the enclosing element and write the fields in
// tag order. A false result from a nested step ends the whole action, in both directions.
constexpr U32 kMaxPriority = 15;
constexpr U32 kMaxTopologyDirection = MGT_TOPODIR_ONEWAY;

// TopologyRequest { terminationFrom [0], terminationTo [1],
// topologyDirection [2], streamID [3] }
bool readTopology(Reader& r, const Tlv& t, MgMgcoTopoDesc* out) {
  if (!expect(r, t, kTagSequence, true)) return false;
  Fields f(r, t);
  Tlv from, to, dir, stream;
  if (!f.req(0, &from) || !readTermId(r, from, &out->from) || !f.req(1, &to) || !readTermId(r, to, &out->to) ||
      !f.req(2, &dir) || !readEnumTkn(r, dir, kMaxTopologyDirection, &out->dir))
    return false;
  // The version check comes before the value is read, so a stream in a version 1 message fails the
  // topology and leaves streamId untouched.
  if (f.opt(3, &stream) &&
      !(r.needVersion2(stream, v2only::kTopologyStream) && readStreamId(r, stream, &out->streamId)))
    return false;
  present(out->pres);
  return f.done();
}

bool writeTopology(Encoder& e, const MgMgcoTopoDesc& t) {
  // Checked before the Scope opens, so a refused direction writes nothing of this topology.
  if (!t.dir.pres || t.dir.val > kMaxTopologyDirection) return e.refuse("topology without a direction");
  Scope s(e.w, kSequenceId);
  if (!writeTermId(e, ctxCons(0), t.from) || !writeTermId(e, ctxCons(1), t.to)) return false;
  e.w.uint(ctx(2), t.dir.val);
  if (t.streamId.pres && !e.needVersion2(v2only::kTopologyStream)) return false;
  if (t.streamId.pres) e.w.uint(ctx(3), t.streamId.val);
  return true;
}

// ContextRequest { priority [0], emergency [1], topologyReq [2] }. A
// request that sets nothing is no context properties at all. Emergency
// FALSE is EmergencyOff, and in version 1, which has none, no emergency.
bool readContextRequest(Reader& r, const Tlv& t, MgMgcoContextProps* out) {
  Fields f(r, t);
  Tlv x;
  // Starts false and counts only if field [1] is there; an absent field sets neither emergency nor
  // emergencyOff.
  bool emergency = false;
  if (f.opt(0, &x) && !readTkn(r, x, &out->pri, kMaxPriority)) return false;
  if (f.opt(1, &x)) {
    if (!readBool(r, x, &emergency)) return false;
    // TRUE sets emergency in either version. FALSE sets emergencyOff from version 2 on; in version
    // 1 it sets nothing, so a request holding only that FALSE ends with out->pres unset.
    if (emergency || r.version() >= 2) present(emergency ? out->emergency : out->emergencyOff);
  }
  if (f.opt(2, &x) && !readList(r, x, &out->tl.num, &out->tl.descs, IfEmpty::Absent, readTopology)) return false;
  if (!f.done()) return false;
  // Presence is worked out from the parts, after all are read. The checks for an action, or a
  // reply, of nothing rely on it: an empty ContextRequest must not count as content.
  if (out->pri.pres || out->emergency.pres || out->emergencyOff.pres || out->tl.num.pres) present(out->pres);
  return true;
}

bool writeContextRequest(Encoder& e, U8 id, const MgMgcoContextProps& p) {
  if (p.emergency.pres && p.emergencyOff.pres) return e.refuse("emergency both on and off");
  if (p.pri.pres && p.pri.val > kMaxPriority) return e.refuse("priority above 15");
  if (p.emergencyOff.pres && !e.needVersion2(v2only::kEmergencyOff)) return false;
  Scope s(e.w, id);
  if (p.pri.pres) e.w.uint(ctx(0), p.pri.val);
  // One boolean stands for two tokens. Both set was refused above, so emergency.pres alone gives
  // the value: TRUE for emergency, FALSE when only emergencyOff is present.
  if (p.emergency.pres || p.emergencyOff.pres) e.w.boolean(ctx(1), p.emergency.pres);
  return !p.tl.num.pres || writeEach(e, ctxCons(2), p.tl.num, p.tl.descs, [&](const MgMgcoTopoDesc& t) {
    return writeTopology(e, t);
  });
}

// ContextAttrAuditRequest { topology [0], emergency [1], priority [2] }
bool readContextAudit(Reader& r, const Tlv& t, MgMgcoContextAudit* out) {
  Fields f(r, t);
  Tlv x;
  // The index is the field's tag: 0 topology, 1 emergency, 2 priority. writeContextAudit has the
  // same order, and the two must change together.
  TknPres* flags[] = {&out->topology, &out->emergency, &out->priority};
  for (U32 i = 0; i < 3; ++i)
    if (f.opt(i, &x)) {
      if (!readNull(r, x)) return false;
      present(*flags[i]);
    }
  if (!f.done()) return false;
  // Text's ContextAudit names one item at least.
  if (!out->topology.pres && !out->emergency.pres && !out->priority.pres)
    return r.notCarried(t, "context audit of nothing");
  present(out->pres);
  return true;
}

void writeContextAudit(Encoder& e, U8 id, const MgMgcoContextAudit& a) {
  Scope s(e.w, id);
  const TknPres* flags[] = {&a.topology, &a.emergency, &a.priority};
  for (U32 i = 0; i < 3; ++i)
    if (flags[i]->pres) e.w.null(ctx(i));
}

// Raises the records' bound by the record of each command in list.
template <class Command>
bool allowCommands(Reader& r, const Tlv& list) {
  // Counts the elements before any is read: a list of 3 commands raises the bound by 3 *
  // sizeof(Command). Command must be the record type that the readList call after it fills.
  size_t n = 0;
  if (!r.count(list, &n)) return false;
  r.arena().allow(n * sizeof(Command));
  return true;
}

}  // namespace

// ActionRequest { contextId [0], contextRequest [1], contextAttrAuditReq
// [2], commandRequests [3] }
bool readActionRequest(Reader& r, const Tlv& t, MgMgcoActionReq* out) {
  InPart part(r, kSyntaxErrorInAction);
  if (!expect(r, t, kTagSequence, true)) return false;
  Fields f(r, t);
  Tlv x, cmds;
  if (!f.req(0, &x) || !readContextId(r, x, &out->cxtId)) return false;
  if (f.opt(1, &x) && !readContextRequest(r, x, &out->cxtProps)) return false;
  if (f.opt(2, &x) && !readContextAudit(r, x, &out->cxtAud)) return false;
  // The action's own fields are checked to the end before the commands are touched; cmds only
  // keeps their place until then. A malformed action therefore raises no bound and reads no
  // command.
  if (!f.req(3, &cmds) || !f.done()) return false;
  present(out->pres);
  if (!allowCommands<MgMgcoCommandReq>(r, cmds) ||
      !readList(r, cmds, &out->cl.num, &out->cl.cmds, IfEmpty::Absent, readCommandRequest))
    return false;
  // Text's action holds context properties, an audit or commands.
  return out->cl.num.pres || out->cxtProps.pres.pres || out->cxtAud.pres.pres ||
         r.notCarried(t, "action of nothing");
}

bool writeActionRequest(Encoder& e, const MgMgcoActionReq& a) {
  Scope s(e.w, kSequenceId);
  if (!writeContextId(e, ctx(0), a.cxtId)) return false;
  if (a.cxtProps.pres.pres && !writeContextRequest(e, ctxCons(1), a.cxtProps)) return false;
  if (a.cxtAud.pres.pres) writeContextAudit(e, ctxCons(2), a.cxtAud);
  // Called even when there are no commands, with no test of cl.num, because commandRequests [3] is
  // a field the reader requires.
  return writeEach(e, ctxCons(3), a.cl.num, a.cl.cmds, [&](const MgMgcoCommandReq& c) { return writeCommandRequest(e, c); });
}

// ActionReply { contextId [0], errorDescriptor [1], contextReply [2],
// commandReply [3] }
bool readActionReply(Reader& r, const Tlv& t, MgMgcoActnReply* out) {
  if (!expect(r, t, kTagSequence, true)) return false;
  Fields f(r, t);
  Tlv x, replies;
  MgMgcoErrCmdRepSet& set = out->repErrSet;
  if (!f.req(0, &x) || !readContextId(r, x, &out->cxtId)) return false;
  if (f.opt(1, &x) && !readErrorDescriptor(r, x, &set.err)) return false;
  if (f.opt(2, &x) && !readContextRequest(r, x, &set.reply.cxt)) return false;
  if (!f.req(3, &replies) || !f.done()) return false;
  present(out->pres);
  present(set.pres);
  if (!allowCommands<MgMgcoCmdReply>(r, replies) ||
      !readList(r, replies, &set.reply.cl.num, &set.reply.cl.repl, IfEmpty::Absent, readCommandReply))
    return false;
  // The reply part is present only with context properties or command replies. A reply with just
  // an error descriptor leaves set.reply.pres unset and still passes the check below through
  // set.err.
  if (set.reply.cl.num.pres || set.reply.cxt.pres.pres) present(set.reply.pres);
  // Text's action reply holds an error, context properties or replies.
  return set.err.pres.pres || set.reply.pres.pres || r.notCarried(t, "action reply of nothing");
}

bool writeActionReply(Encoder& e, const MgMgcoActnReply& a) {
  const MgMgcoErrCmdRepSet& set = a.repErrSet;
  Scope s(e.w, kSequenceId);
  if (!writeContextId(e, ctx(0), a.cxtId)) return false;
  if (set.err.pres.pres && !writeErrorDescriptor(e, ctxCons(1), set.err)) return false;
  if (set.reply.cxt.pres.pres && !writeContextRequest(e, ctxCons(2), set.reply.cxt)) return false;
  return writeEach(e, ctxCons(3), set.reply.cl.num, set.reply.cl.repl,
                   [&](const MgMgcoCmdReply& c) { return writeCommandReply(e, c); });
}

}  // namespace mgkit::codec::ber
