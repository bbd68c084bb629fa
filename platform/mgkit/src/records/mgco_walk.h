// Visits every pointer that hangs below an H.248 structure, in the order of
// the structure, entering only the choice cases in use and only lists whose
// count token is present. C++ only; the copy, the builders of tests and the
// fuzz target share it so that they agree on what a structure owns. One
// file of mgco_walk/ per family of records; every walker finds the others
// when a visitor instantiates it, so the order of the includes is free.
//
// A visitor V provides:
//   void str(TknStrOSXL&)                 a string token's bytes
//   void buf(TknBuf&)                     a message-buffer token
//   template <class T> bool list(TknU16& num, T**& arr)
//                                         the pointer array; true to visit
//                                         arr[0] .. arr[num.val - 1]
//   template <class T> bool elem(T*& p)   one element; true to walk *p
//   template <class U> void clear(U& u)   a union not in use
#ifndef MGKIT_MGCO_WALK_HPP
#define MGKIT_MGCO_WALK_HPP

#include "records/mgco_walk/base.h"
#include "records/mgco_walk/commands.h"
#include "records/mgco_walk/events.h"
#include "records/mgco_walk/ind_audit.h"
#include "records/mgco_walk/media.h"
#include "records/mgco_walk/names.h"
#include "records/mgco_walk/replies.h"
#include "records/mgco_walk/signals.h"
#include "records/mgco_walk/values.h"

#endif  // MGKIT_MGCO_WALK_HPP
