// The records' walk: digit maps, requested, buffered and observed events.
// Part of mgco_walk.h.
#pragma once

#include "records/mgco_walk/base.h"
#include "records/mgco_walk/signals.h"

namespace mgkit {

// ---- digit maps ----

template <class V>
void mgcoWalk(V& v, MgMgcoDigMapLet& x) {
  // num and mapLets travel together to the list helper, so a change to how one is filled has to
  // keep the other in step.
  mgcoWalkList(v, x.num, x.mapLets);
}

// A range is either ANY, which leaves nothing to walk, or LET, whose letters sit in u.let. ANY
// returns before v.clear, so its union is left as it is.
template <class V>
void mgcoWalk(V& v, MgMgcoDigMapRng& x) {
  if (x.type.pres) switch (x.type.val) {
      case MGT_DIGMAPRNG_ANY:
        return;
      case MGT_DIGMAPRNG_LET:
        mgcoWalk(v, x.u.let);
        return;
    }
  // Reached when the type is absent or its value has no case above. The union then goes to v.clear
  // as a whole, since no tag says which member could be walked.
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDigStrElem& x) {
  if (x.type.pres) switch (x.type.val) {
      case MGT_DIGSTR_RNG:
        mgcoWalk(v, x.u.range);
        return;
      // Visits nothing, but has to stay listed: without the case a LET element would fall through
      // to v.clear below.
      case MGT_DIGSTR_LET:
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDigStr& x) {
  mgcoWalkList(v, x.num, x.elems);
}
template <class V>
void mgcoWalk(V& v, MgMgcoDigMap& x) {
  mgcoWalkList(v, x.num, x.ds);
}
template <class V>
void mgcoWalk(V& v, MgMgcoDigMapVal& x) {
  mgcoWalk(v, x.dm);
  // dmIn is shown to the visitor as a string in its own right, after the walk of dm; neither visit
  // depends on the other.
  v.str(x.dmIn);
}

template <class V>
void mgcoWalk(V& v, MgMgcoEvtDM& x) {
  // The tag picks one member of u. With NAME just u.name is walked, and reading u.val instead
  // would take the name's bytes for a different layout.
  if (x.type.pres) switch (x.type.val) {
      case MGT_EVTDM_NAME:
        mgcoWalk(v, x.u.name);
        return;
      case MGT_EVTDM_VAL:
        mgcoWalk(v, x.u.val);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDigMapDesc& x) {
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.val);
}

// ---- events ----

template <class V>
void mgcoWalk(V& v, MgMgcoEvtParSec& x) {
  // A new kind of parameter needs a case here even when it has nothing to visit, as STREAMID and
  // KEEPACTIVE show; a value without one has its union cleared.
  if (x.type.pres) switch (x.type.val) {
      case MGT_EVTPARSEC_OTHER:
        mgcoWalk(v, x.u.other);
        return;
      case MGT_EVTPARSEC_STREAMID:
      case MGT_EVTPARSEC_KEEPACTIVE:
        return;
      case MGT_EVTPARSEC_EMBSIG:
        mgcoWalk(v, x.u.embSig);
        return;
      case MGT_EVTPARSEC_DIGMAP:
        mgcoWalk(v, x.u.dm);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoEvtParSecLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEvtSec& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  // The parameters come after the package and name they belong to, the same order as in
  // MgMgcoReqEvt and MgMgcoObsEvt.
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEvtSecLst& x) {
  mgcoWalkList(v, x.num, x.evts);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEmbedFirst& x) {
  mgcoWalk(v, x.sl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEmbWithSig& x) {
  mgcoWalk(v, x.sig);
  mgcoWalk(v, x.emb);
}

template <class V>
void mgcoWalk(V& v, MgMgcoEvtPar& x) {
  // Differs from MgMgcoEvtParSec in the embedded descriptor: there EMBSIG is the one case, here
  // the tag tells EMBWITHSIG from EMBNOSIG, and each has its own union member.
  if (x.type.pres) switch (x.type.val) {
      case MGT_EVTPAR_OTHER:
        mgcoWalk(v, x.u.other);
        return;
      case MGT_EVTPAR_STREAMID:
      case MGT_EVTPAR_KEEPACTIVE:
        return;
      case MGT_EVTPAR_EMBWITHSIG:
        mgcoWalk(v, x.u.embWithSig);
        return;
      case MGT_EVTPAR_EMBNOSIG:
        mgcoWalk(v, x.u.embNoSig);
        return;
      case MGT_EVTPAR_DIGMAP:
        mgcoWalk(v, x.u.dm);
        return;
    }
  // An absent type ends here without type.val being read, because the test of pres guards the
  // whole switch.
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoEvtParLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoReqEvt& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEvtLst& x) {
  mgcoWalkList(v, x.num, x.revts);
}
template <class V>
void mgcoWalk(V& v, MgMgcoReqEvtDesc& x) {
  mgcoWalk(v, x.el);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEvBufDesc& x) {
  mgcoWalkList(v, x.num, x.evts);
}
template <class V>
void mgcoWalk(V& v, MgMgcoObsEvt& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoObsEvtLst& x) {
  mgcoWalkList(v, x.num, x.evts);
}
template <class V>
void mgcoWalk(V& v, MgMgcoObsEvtDesc& x) {
  mgcoWalk(v, x.el);
}

}  // namespace mgkit
