// The records' walk: signals descriptors and their parameters. Part of
// mgco_walk.h.
#pragma once

#include "records/mgco_walk/base.h"

namespace mgkit {

// A parameter by name and value, of a signal or an event.
template <class V>
void mgcoWalk(V& v, MgMgcoEvtOther& x) {
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoNtfyCmpl& x) {
  // Only the list of reasons is visited; num and reasons have to describe the same array.
  mgcoWalkList(v, x.num, x.reasons);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSigPar& x) {
  // OTHER and NTFYCMPL lead to further records. The four cases between them have nothing to visit
  // and return so that their union is not cleared.
  if (x.type.pres) switch (x.type.val) {
      case MGT_SIGPAR_OTHER:
        mgcoWalk(v, x.u.other);
        return;
      case MGT_SIGPAR_STREAMID:
      case MGT_SIGPAR_TYPE:
      case MGT_SIGPAR_DURATION:
      case MGT_SIGPAR_KEEPACTIVE:
        return;
      case MGT_SIGPAR_NTFYCMPL:
        mgcoWalk(v, x.u.nc);
        return;
    }
  // The end of the road for an absent type or an unlisted value; a parameter walked above has
  // already returned.
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSigParLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSignalsReq& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  // Parameters follow the package and name of the signal, matching the order used for events.
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSignalsReqLst& x) {
  mgcoWalkList(v, x.num, x.reqs);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSignalsLst& x) {
  mgcoWalk(v, x.pl);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSignalsParm& x) {
  // A signals parameter is a list or a single request. The tag decides which, since both occupy
  // the same union.
  if (x.type.pres) switch (x.type.val) {
      case MGT_SIGSPAR_LST:
        mgcoWalk(v, x.u.lst);
        return;
      case MGT_SIGSPAR_REQ:
        mgcoWalk(v, x.u.req);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSignalsDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}

}  // namespace mgkit
