// The records' walk: names, termination ids and the parts of a message
// header (mid, addresses, errors, context properties). Part of mgco_walk.h.
#pragma once

#include "records/mgco_walk/base.h"

namespace mgkit {

template <class V>
void mgcoWalk(V& v, MgMgcoPkg& x) {
  v.str(x.name);
}

template <class V>
void mgcoWalk(V& v, MgMgcoName& x) {
  // The spelled-out name is visited for UNKNOWN alone. ALL and KNOWN return without a visit, and
  // dropping their cases would send a valid name to v.clear.
  if (x.type.pres) switch (x.type.val) {
      case MGT_NAME_UNKNOWN:
        v.str(x.u.name);
        return;
      case MGT_NAME_ALL:
      case MGT_NAME_KNOWN:
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSigName& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPkgdName& x) {
  // The package is itself a string here, whereas MgMgcoSigName holds a record that has to be
  // walked; the two cannot be merged by member name.
  v.str(x.pkg);
  mgcoWalk(v, x.name);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPathName& x) {
  v.str(x.loc);
  v.str(x.dom);
}
template <class V>
void mgcoWalk(V& v, MgMgcoWildcard& x) {
  mgcoWalkList(v, x.num, x.wildcard);
}
template <class V>
void mgcoWalk(V& v, MgMgcoTermId& x) {
  mgcoWalk(v, x.name);
  // The wildcards are visited after the name and regardless of its type, so a name without text
  // still has its wildcard list walked.
  mgcoWalk(v, x.wildcard);
}
template <class V>
void mgcoWalk(V& v, MgMgcoTermIdLst& x) {
  mgcoWalkList(v, x.num, x.terms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSigLst& x) {
  mgcoWalkList(v, x.num, x.sigs);
}

// ---- message header parts ----

template <class V>
void mgcoWalk(V& v, MgMgcoAuthHdr& x) {
  v.str(x.ad);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDomAddrPort& x) {
  // Each address family keeps its text in its own union member, so the tag has to be checked
  // before either string is touched.
  if (x.type.pres) switch (x.type.val) {
      case MGT_DOMADDR_IPV4:
        v.str(x.u.ipv4);
        return;
      case MGT_DOMADDR_IPV6:
        v.str(x.u.ipv6);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDomNamePort& x) {
  v.str(x.name);
}

template <class V>
void mgcoWalk(V& v, MgMgcoMid& x) {
  // Device, address and domain forms go on to a walk of their own. MTP and PORT return at once:
  // they have nothing to visit but must keep their union.
  if (x.type.pres) switch (x.type.val) {
      case MGT_MID_DEVICE:
        mgcoWalk(v, x.u.dName);
        return;
      case MGT_MID_ADDR:
        mgcoWalk(v, x.u.dAddrPort);
        return;
      case MGT_MID_DOMAIN:
        mgcoWalk(v, x.u.dNamePort);
        return;
      case MGT_MID_MTP:
      case MGT_MID_PORT:
        return;
    }
  // Clears when the identifier is absent or of an unlisted form, for instance when pres is 0,
  // where type.val is not looked at.
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoErrDesc& x) {
  v.str(x.text);
}
template <class V>
void mgcoWalk(V& v, MgMgcoTopoDesc& x) {
  // Both ends are walked one after the other, from first; the visitor is not told which end it is
  // in.
  mgcoWalk(v, x.from);
  mgcoWalk(v, x.to);
}
template <class V>
void mgcoWalk(V& v, MgMgcoTopoDescLst& x) {
  mgcoWalkList(v, x.num, x.descs);
}
template <class V>
void mgcoWalk(V& v, MgMgcoContextProps& x) {
  mgcoWalk(v, x.tl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPkgsItem& x) {
  mgcoWalk(v, x.name);
}

}  // namespace mgkit
