// Carrying H.248 structures in messages: a deep copy that the message owns
// (the structures are pointer trees; only a reference travels), and plain
// records as their bytes.
#pragma once

#include <cstddef>
#include <type_traits>

#include "mgkit/mgco_utl.h"
#include "records/mgco_release.h"
#include "system/msg_buf.h"

namespace mgkit {

// Block size of the copies a message carries.
inline constexpr Size kCarryBlkSize = 8192;

// How each structure is copied and freed. Events begin with their own
// memory list; the others live in a holder event.
template <typename T>
struct Carry;
template <>
struct Carry<MgMgcoMsg> {
  static constexpr bool event = true;
  static constexpr auto copy = mgUtlCpyMgMgcoMsg;
  static void del(MgMgcoMsg* p) { mgUtlDelMgMgcoMsg(p); }
};
template <>
struct Carry<MgMgcoInd> {
  static constexpr bool event = true;
  static constexpr auto copy = mgUtlCpyMgMgcoInd;
  static void del(MgMgcoInd* p) { mgUtlDelMgMgcoInd(p); }
};
template <>
struct Carry<MgMgcoUpdateCntxt> {
  static constexpr bool event = true;
  static constexpr auto copy = mgUtlCpyMgMgcoUpdateCntxt;
  static void del(MgMgcoUpdateCntxt* p) { mgUtlDelMgMgcoUpdateCntxt(p); }
};
template <>
struct Carry<MgMgcoCommand> {
  static constexpr bool event = false;
  static constexpr auto copy = mgUtlCpyMgMgcoCommand;
};
template <>
struct Carry<MgMgcoCtxt> {
  static constexpr bool event = false;
  static constexpr auto copy = mgUtlCpyMgMgcoCtxt;
};

template <typename T>
struct Held {
  CmMemListCp memCp;
  T val;
};

// A deep copy of src in fresh event memory of mem; null when it cannot be
// made (nothing is left behind then).
template <typename T>
T* deepCopy(const T* src, Mem mem, Size blkSize) {
  if (src == nullptr) return nullptr;
  Ptr p = nullptr;
  if constexpr (Carry<T>::event) {
    if (cmAllocEvnt(sizeof(T), blkSize, &mem, &p) != ROK) return nullptr;
    T* dst = static_cast<T*>(p);
    if (Carry<T>::copy(dst, src, &dst->memCp) == ROK) return dst;
    Carry<T>::del(dst);
  } else {
    if (cmAllocEvnt(sizeof(Held<T>), blkSize, &mem, &p) != ROK) return nullptr;
    auto* held = static_cast<Held<T>*>(p);
    if (Carry<T>::copy(&held->val, src, &held->memCp) == ROK) return &held->val;
    cmFreeMem(held);
  }
  return nullptr;
}

// Frees what deepCopy made.
template <typename T>
void freeCopy(T* copy) {
  if (copy == nullptr) return;
  if constexpr (Carry<T>::event) {
    Carry<T>::del(copy);
  } else {
    BufReleaseVisitor release;
    mgcoVisit(release, *copy);
    cmFreeMem(reinterpret_cast<unsigned char*>(copy) - offsetof(Held<T>, val));
  }
}

// Packs a reference to a deep copy of src that the message owns.
template <typename T>
S16 packCopy(Buffer* mBuf, const T* src) {
  T* copy = deepCopy(src, Mem{mBuf->region, mBuf->pool}, kCarryBlkSize);
  if (copy == nullptr) return RFAILED;
  S16 ret = packOwned(mBuf, copy, [](void* p) { freeCopy(static_cast<T*>(p)); });
  if (ret != ROK) freeCopy(copy);
  return ret;
}

// Takes the copy that packCopy put in; the caller frees it with freeCopy.
template <typename T>
S16 unpackCopy(Buffer* mBuf, T** copy) {
  void* p = nullptr;
  S16 ret = unpackOwned(mBuf, &p);
  if (ret == ROK) *copy = static_cast<T*>(p);
  return ret;
}

template <typename T>
S16 packBytes(Buffer* mBuf, const T& rec) {
  static_assert(std::is_trivially_copyable_v<T>);
  return SAddPreMsgMult(reinterpret_cast<const Data*>(&rec), sizeof rec, mBuf);
}

template <typename T>
S16 unpackBytes(Buffer* mBuf, T& rec) {
  static_assert(std::is_trivially_copyable_v<T>);
  return SRemPreMsgMult(reinterpret_cast<Data*>(&rec), sizeof rec, mBuf);
}

}  // namespace mgkit
