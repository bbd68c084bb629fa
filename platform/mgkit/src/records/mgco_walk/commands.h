// The records' walk: the descriptors a command carries and an audit
// returns, and the commands. Part of mgco_walk.h.
#pragma once

#include "records/mgco_walk/base.h"

namespace mgkit {

template <class V>
void mgcoWalk(V& v, MgMgcoAuditDesc& x) {
  mgcoWalkList(v, x.num, x.al);
}
template <class V>
void mgcoWalk(V& v, MgMgcoStatsPar& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoStatsDesc& x) {
  // With num present and 2, the reading descent enters parms[0] and parms[1] where they are set,
  // and each goes through the MgMgcoStatsPar walker above.
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPkgsDesc& x) {
  mgcoWalkList(v, x.num, x.items);
}

// Descriptor cases that commands and audit results share (same members).
template <class V, class D>
bool mgcoWalkDescriptor(V& v, D& x) {
  // Reads type.val without looking at type.pres, so callers test the token first.
  switch (x.type.val) {
    case MGT_MEDIADESC:
      mgcoWalk(v, x.u.media);
      return true;
    case MGT_MODEMDESC:
      mgcoWalk(v, x.u.modem);
      return true;
    case MGT_MUXDESC:
      mgcoWalk(v, x.u.mux);
      return true;
    case MGT_REQEVTDESC:
      mgcoWalk(v, x.u.evts);
      return true;
    case MGT_EVBUFDESC:
      mgcoWalk(v, x.u.evBuf);
      return true;
    case MGT_SIGNALSDESC:
      mgcoWalk(v, x.u.sig);
      return true;
    case MGT_DIGMAPDESC:
      mgcoWalk(v, x.u.dm);
      return true;
    case MGT_STATSDESC:
      mgcoWalk(v, x.u.stats);
      return true;
  }
  // Tells the caller that nothing was walked, which leaves it to clear the union.
  return false;
}

template <class V>
void mgcoWalk(V& v, MgMgcoAmmDesc& x) {
  if (x.type.pres) {
    // Tested apart from the shared cases because an audit result treats the same type value
    // differently and walks nothing for it.
    if (x.type.val == MGT_AUDITDESC) return mgcoWalk(v, x.u.audit);
    if (mgcoWalkDescriptor(v, x)) return;
  }
  // Reached when the type is absent or unknown. No member can be chosen then, so the visitor gets
  // the whole union: a copy zeroes it, a release leaves it untouched.
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoAmmDescLst& x) {
  mgcoWalkList(v, x.num, x.descs);
}

template <class V>
void mgcoWalk(V& v, MgMgcoAudRetParm& x) {
  if (x.type.pres) switch (x.type.val) {
      case MGT_ERRDESC:
        mgcoWalk(v, x.u.err);
        return;
      case MGT_OBSEVTDESC:
        mgcoWalk(v, x.u.obs);
        return;
      case MGT_PKGSDESC:
        mgcoWalk(v, x.u.pkgs);
        return;
      // Neither walked nor cleared: the union's bytes stay as the visitor found them, so a copy
      // keeps what the shallow assignment put there.
      case MGT_AUDITDESC:
        return;
      default:
        // Types not listed above are tried as shared descriptors; if that fails too, control drops
        // out of the switch to the clear below.
        if (mgcoWalkDescriptor(v, x)) return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTermAuditRes& x) {
  mgcoWalkList(v, x.num, x.parms);
}

// ---- commands ----

template <class V>
void mgcoWalk(V& v, MgMgcoAmmReq& x) {
  // A member that holds pointers must have its line in its walker. Left out, it would still point
  // into the source after a copy, and buffers below it would not be released.
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.dl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSubAudReq& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.audit);
}
template <class V>
void mgcoWalk(V& v, MgMgcoNtfyReq& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.obs);
  mgcoWalk(v, x.err);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgMethod& x) {
  mgcoWalk(v, x.extn);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgProf& x) {
  mgcoWalk(v, x.name);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgPar& x) {
  mgcoWalk(v, x.extn);
  mgcoWalk(v, x.meth);
  mgcoWalk(v, x.addr);
  mgcoWalk(v, x.prof);
  // The reason is itself a string token, so it goes straight to the visitor instead of through a
  // walker.
  v.str(x.reason);
  mgcoWalk(v, x.mgcId);
  mgcoWalk(v, x.auditItem);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgReq& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.parm);
}

// Commands and command replies name their cases alike.
template <class V, class C>
void mgcoWalkCommandChoice(V& v, C& x) {
  // There is no default case: an unknown command type leaves the switch and ends at the clear,
  // just as an absent one does. The member names are shared, but each member's own type selects
  // its walker.
  if (x.type.pres) switch (x.type.val) {
      case MGT_ADD:
        mgcoWalk(v, x.u.add);
        return;
      case MGT_MOVE:
        mgcoWalk(v, x.u.move);
        return;
      case MGT_MODIFY:
        mgcoWalk(v, x.u.mod);
        return;
      case MGT_SUB:
        mgcoWalk(v, x.u.sub);
        return;
      case MGT_AUDITCAP:
        mgcoWalk(v, x.u.acap);
        return;
      case MGT_AUDITVAL:
        mgcoWalk(v, x.u.aval);
        return;
      case MGT_NTFY:
        mgcoWalk(v, x.u.ntfy);
        return;
      case MGT_SVCCHG:
        mgcoWalk(v, x.u.svc);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoCmd& x) {
  mgcoWalkCommandChoice(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoCommandReq& x) {
  mgcoWalk(v, x.cmd);
}
template <class V>
void mgcoWalk(V& v, MgMgcoCmdReqLst& x) {
  mgcoWalkList(v, x.num, x.cmds);
}
template <class V>
void mgcoWalk(V& v, MgMgcoActionReq& x) {
  mgcoWalk(v, x.cxtProps);
  mgcoWalk(v, x.cl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoActionLst& x) {
  mgcoWalkList(v, x.num, x.actns);
}
template <class V>
void mgcoWalk(V& v, MgMgcoTxnReq& x) {
  // From here the walk runs through the action list to each action, then its context properties
  // and command list, and through each command request to mgcoWalkCommandChoice, which picks the
  // one union member in use.
  mgcoWalk(v, x.al);
}

}  // namespace mgkit
