// The records' walk: media descriptors (local control, local and remote,
// streams, termination state), modem and multiplex descriptors. Part of
// mgco_walk.h.
#pragma once

#include "records/mgco_walk/base.h"

namespace mgkit {

// Local, termination-state and media parameters have an audit twin with the
// same cases and members; one walker serves both.
template <class V, class P>
void mgcoWalkLocalParm(V& v, P& x) {
  // P is the plain record or its audit twin. MODE, RESVAL and RESGRP return with nothing visited,
  // which keeps their union away from v.clear below.
  if (x.type.pres) switch (x.type.val) {
      case MGT_LCLPARM_MODE:
      case MGT_LCLPARM_RESVAL:
      case MGT_LCLPARM_RESGRP:
        return;
      case MGT_LCLPARM_PROPPARM:
        // The call depends on the types of v and x, so the overload is chosen when the template is
        // instantiated. Argument-dependent lookup then also finds overloads declared later in the
        // namespace of V.
        mgcoWalk(v, x.u.propParm);
        return;
    }
  v.clear(x.u);
}

template <class V, class P>
void mgcoWalkTermStateParm(V& v, P& x) {
  if (x.type.pres) switch (x.type.val) {
      case MGT_TERMSTPARM_EVTBUFCTL:
      case MGT_TERMSTPARM_SVCSTATE:
        return;
      case MGT_TERMSTPARM_PROPPARM:
        mgcoWalk(v, x.u.propParm);
        return;
    }
  // Clears for an absent type and for an unlisted value, so the wrappers that call this helper
  // need no fallback of their own.
  v.clear(x.u);
}

// The media cases both share; false for any other case.
template <class V, class P>
bool mgcoWalkMediaParm(V& v, P& x) {
  // Reads type.val without looking at type.pres, so the caller has to test presence first, as the
  // walks of MgMgcoMediaPar and MgMgcoIndAudMediaParm do.
  switch (x.type.val) {
    case MGT_MEDIAPAR_LOCCTL:
      mgcoWalk(v, x.u.locCtl);
      return true;
    case MGT_MEDIAPAR_LOCAL:
      mgcoWalk(v, x.u.local);
      return true;
    case MGT_MEDIAPAR_REMOTE:
      mgcoWalk(v, x.u.remote);
      return true;
    case MGT_MEDIAPAR_STRPAR:
      mgcoWalk(v, x.u.stream);
      return true;
    case MGT_MEDIAPAR_TERMST:
      mgcoWalk(v, x.u.termState);
      return true;
  }
  // Nothing has been visited or cleared at this point. The caller owns the fallback, which lets
  // the audit twin add a case of its own.
  return false;
}

template <class V>
void mgcoWalk(V& v, MgMgcoLocalParm& x) {
  mgcoWalkLocalParm(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoLclCtlDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPropGrpLst& x) {
  mgcoWalkList(v, x.num, x.grps);
}
template <class V>
void mgcoWalk(V& v, MgMgcoLocalDesc& x) {
  v.str(x.sdp);
  mgcoWalk(v, x.addParms);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTermStateParm& x) {
  mgcoWalkTermStateParm(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTermStateDesc& x) {
  mgcoWalkList(v, x.num, x.trmStPar);
}
template <class V>
void mgcoWalk(V& v, MgMgcoStreamParm& x) {
  mgcoWalk(v, x.lcl);
  mgcoWalk(v, x.loc);
  mgcoWalk(v, x.rmt);
}
template <class V>
void mgcoWalk(V& v, MgMgcoStreamDesc& x) {
  mgcoWalk(v, x.sl);
}

template <class V>
void mgcoWalk(V& v, MgMgcoMediaPar& x) {
  // The order of the operands matters: an absent type stops the test before the helper reads
  // type.val. Absent and unknown types both end in v.clear.
  if (x.type.pres && mgcoWalkMediaParm(v, x)) return;
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoMediaDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}

// ---- modem and multiplex ----

template <class V>
void mgcoWalk(V& v, MgMgcoNonStdId& x) {
  // Tags of two families, MGT_EXTN_ and MGT_NONSTD_, meet in this switch, so their values have to
  // differ; equal case labels would not compile.
  if (x.type.pres) switch (x.type.val) {
      case MGT_EXTN_OPTIONAL:
      case MGT_EXTN_MANDATORY:
      case MGT_NONSTD_H221:
        return;
      case MGT_NONSTD_OBJID:
        // The one case here with a string to visit; the other three return and leave their union
        // as it is.
        v.str(x.u.objId);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoModemType& x) {
  mgcoWalk(v, x.id);
}
template <class V>
void mgcoWalk(V& v, MgMgcoModemTypeLst& x) {
  mgcoWalkList(v, x.num, x.mts);
}
template <class V>
void mgcoWalk(V& v, MgMgcoNonStdExtn& x) {
  mgcoWalk(v, x.id);
  // The value is walked whatever the id turned out to be; no tag at this level ties the two
  // together.
  mgcoWalk(v, x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoModemDesc& x) {
  mgcoWalk(v, x.mtl);
  mgcoWalk(v, x.mpl);
  mgcoWalk(v, x.extn);
}
template <class V>
void mgcoWalk(V& v, MgMgcoMuxDesc& x) {
  mgcoWalk(v, x.id);
  mgcoWalk(v, x.tl);
}

}  // namespace mgkit
