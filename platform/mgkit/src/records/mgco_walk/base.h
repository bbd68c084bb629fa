// The frame of the records' walk: the read-only descent, lists, and the
// structures with no pointer below them. Part of mgco_walk.h.
#pragma once

#include <mgkit/mgco_cmd.h>
#include <mgkit/mgco_values.h>

namespace mgkit {

// The descent of a visitor that only reads: every list present and every
// element set, no union touched. Derive and add str and buf.
struct MgcoReadingDescent {
  template <class T>
  bool list(TknU16& num, T**& arr) {
    return num.pres && arr;
  }
  template <class T>
  bool elem(T*& p) {
    return p != nullptr;
  }
  template <class U>
  void clear(U&) {}
};

template <class V, class T>
void mgcoWalkList(V& v, TknU16& num, T**& arr) {
  if (!v.list(num, arr)) return;
  for (U32 i = 0; i < num.val; ++i)
    if (v.elem(arr[i])) mgcoWalk(v, *arr[i]);
}

// Tokens without pointers, for lists of tokens.
template <class V>
void mgcoWalk(V&, TknU8&) {}
template <class V>
void mgcoWalk(V&, TknStr4&) {}

// Structures without pointers below them.
template <class V>
void mgcoWalk(V&, MgLclErr&) {}
template <class V>
void mgcoWalk(V&, MgMgcoRequestId&) {}
template <class V>
void mgcoWalk(V&, MgMgcoContextId&) {}
template <class V>
void mgcoWalk(V&, MgMgcoTimeStamp&) {}
template <class V>
void mgcoWalk(V&, MgMgcoTodSpec&) {}
template <class V>
void mgcoWalk(V&, MgMgcoDateSpec&) {}
template <class V>
void mgcoWalk(V&, MgMgcoMoneySpec&) {}
template <class V>
void mgcoWalk(V&, MgMgcoIntSpec&) {}
template <class V>
void mgcoWalk(V&, MgMgcoH221NonStd&) {}
template <class V>
void mgcoWalk(V&, MgMgcoContextAudit&) {}
template <class V>
void mgcoWalk(V&, MgMgcoIndAudStreamMode&) {}
template <class V>
void mgcoWalk(V&, MgMgcoIndAudSvcState&) {}
template <class V>
void mgcoWalk(V&, MgMgcoDigRng&) {}
template <class V>
void mgcoWalk(V&, MgMgcoTxnAck&) {}
template <class V>
void mgcoWalk(V&, MgMgcoTxnPend&) {}

}  // namespace mgkit
