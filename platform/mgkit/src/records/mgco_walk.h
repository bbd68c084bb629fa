// Visits every pointer that hangs below an H.248 structure, in the order of
// the structure, entering only the choice cases in use and only lists whose
// count token is present. C++ only; the copy, the builders of tests and the
// fuzz target share it so that they agree on what a structure owns. One
// file of mgco_walk/ per family of records; every walker finds the others
// when a visitor instantiates it, so the order of the includes is free.
// Walk with mgcoVisit(v, x).
//
// A visitor V provides:
//   void str(TknStrOSXL&)                 a string token's bytes
//   void buf(TknBuf&)                     a message-buffer token
//   template <class T> bool list(TknU16& num, T**& arr)
//                                         the pointer array; true to visit
//                                         arr[0] .. arr[num.val - 1]
//   template <class T> bool elem(T*& p)   one element; true to walk *p
//   template <class U> void clear(U& u)   a union not in use
#pragma once

#include "records/mgco_walk/base.h"
#include "records/mgco_walk/commands.h"
#include "records/mgco_walk/events.h"
#include "records/mgco_walk/ind_audit.h"
#include "records/mgco_walk/media.h"
#include "records/mgco_walk/names.h"
#include "records/mgco_walk/replies.h"
#include "records/mgco_walk/signals.h"
#include "records/mgco_walk/values.h"

namespace mgkit {

// The visitor as the walk carries it: a type of this namespace, so that a
// walker finds those of the other files by its argument whatever namespace
// the visitor's own type is in.
template <class V>
class MgcoWalkCarrier {
 public:
  explicit MgcoWalkCarrier(V& v) : v_(v) {}
  void str(TknStrOSXL& t) { v_.str(t); }
  void buf(TknBuf& t) { v_.buf(t); }
  template <class T>
  bool list(TknU16& num, T**& arr) {
    return v_.list(num, arr);
  }
  template <class T>
  bool elem(T*& p) {
    return v_.elem(p);
  }
  template <class U>
  void clear(U& u) {
    v_.clear(u);
  }

 private:
  V& v_;
};

// Visits every pointer below x with v.
template <class V, class T>
void mgcoVisit(V& v, T& x) {
  MgcoWalkCarrier<V> carried(v);
  mgcoWalk(carried, x);
}

}  // namespace mgkit
