// The records' walk: individual audit, what an audit descriptor asks for.
// Part of mgco_walk.h.
#pragma once

#include "records/mgco_walk/base.h"
#include "records/mgco_walk/media.h"

namespace mgkit {

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudPropParm& x) {
  // Both members are visited without a tag or a presence test at this level; any such test is left
  // to the walks of name and parm.
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.parm);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudPropParmLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudPropGrp& x) {
  mgcoWalk(v, x.lst);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudLocalParm& x) {
  // Shares its cases with MgMgcoLocalParm. The helper is instantiated for this record's own type,
  // so the overload for u.propParm follows from the type declared here.
  mgcoWalkLocalParm(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudLclCtlDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudLocalDesc& x) {
  // Goes to v.buf, while MgMgcoLocalDesc hands its sdp to v.str. The two records have the same
  // member names but cannot share one walker.
  v.buf(x.sdp);
  mgcoWalk(v, x.addParms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudStreamParm& x) {
  mgcoWalk(v, x.localControl);
  mgcoWalk(v, x.local);
  mgcoWalk(v, x.remote);
  // Has no counterpart in the walk of MgMgcoStreamParm, which ends after the local control, local
  // and remote parts.
  mgcoWalk(v, x.statistics);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudStreamDesc& x) {
  mgcoWalk(v, x.streamParm);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudTermStateParm& x) {
  mgcoWalkTermStateParm(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudTermStateDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudMediaParm& x) {
  // Presence is tested before either use of type.val, because mgcoWalkMediaParm reads the value
  // without checking it.
  if (x.type.pres) {
    // The audit's own case, tried before the shared ones. Returning the call is valid since that
    // overload returns void, and it skips the v.clear below.
    if (x.type.val == MGT_INDAUDMEDIAPAR_STATS) return mgcoWalk(v, x.u.stats);
    // True means one of the shared cases was walked and the union must be kept. False means
    // nothing was visited, and control falls through to v.clear.
    if (mgcoWalkMediaParm(v, x)) return;
  }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudMediaDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSigPar& x) {
  // Neither case has anything to visit, so both just keep the union. Any other value, or an absent
  // type, has it cleared.
  if (x.type.pres && (x.type.val == MGT_INDAUDSIGPAR_STREAMID || x.type.val == MGT_INDAUDSIGPAR_REQID))
    return;
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSigParLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSigReq& x) {
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSigLst& x) {
  mgcoWalk(v, x.req);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSignalsDesc& x) {
  // REQ and LST are alternatives held in one union, so each arm returns at once; falling on would
  // walk the same storage a second time or clear it.
  if (x.type.pres) switch (x.type.val) {
      case MGT_INDAUDSIG_REQ:
        mgcoWalk(v, x.u.req);
        return;
      case MGT_INDAUDSIG_LST:
        mgcoWalk(v, x.u.lst);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudEvtsDesc& x) {
  // The packaged name is all that is visited here, unlike MgMgcoIndAudEvtBufferDesc below, which
  // visits package, name and a parameter list separately.
  mgcoWalk(v, x.pkgdName);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudEventSpecParm& x) {
  if (x.type.pres) switch (x.type.val) {
      case MGT_EVTSPECPARM_NAME:
        mgcoWalk(v, x.u.name);
        return;
      // Listed so that a stream id keeps its union, although there is nothing in it to visit.
      case MGT_EVTSPECPARM_STREAMID:
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudEventSpecParmLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudEvtBufferDesc& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.lst);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudAuditRetParm& x) {
  // The tag is the kind of descriptor asked for, and each arm pairs it with its union member. For
  // example MGT_EVBUFDESC walks u.evBuf and returns, so neither u.evts nor v.clear is touched. A
  // kind added to the record without a case here would have its union cleared.
  if (x.type.pres) switch (x.type.val) {
      case MGT_MEDIADESC:
        mgcoWalk(v, x.u.media);
        return;
      case MGT_REQEVTDESC:
        mgcoWalk(v, x.u.evts);
        return;
      case MGT_EVBUFDESC:
        mgcoWalk(v, x.u.evBuf);
        return;
      case MGT_SIGNALSDESC:
        mgcoWalk(v, x.u.sig);
        return;
      case MGT_DIGMAPDESC:
        mgcoWalk(v, x.u.dm);
        return;
      case MGT_STATSDESC:
        mgcoWalk(v, x.u.stats);
        return;
      case MGT_PKGSDESC:
        mgcoWalk(v, x.u.pkgs);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudTermAudit& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoAuditItem& x) {
  // An audit item adds no visit of its own; the list of requested parameters is reached through
  // termAudit.
  mgcoWalk(v, x.termAudit);
}

}  // namespace mgkit
