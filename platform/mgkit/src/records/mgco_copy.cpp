// Deep copy and free of H.248 structures, driven by the shared walk.
#include <mgkit/mgco_utl.h>

#include <cstring>

#include "mgkit/ss_msg.h"
#include "records/mgco_release.h"
#include "records/mgco_walk.h"

namespace {

// Walks the destination after a shallow copy: each pointer still refers to
// the source and is replaced by a copy allocated from the memory list.
class CopyVisitor {
 public:
  explicit CopyVisitor(CmMemListCp* memCp) : memCp_(memCp) {}
  bool ok() const { return ok_; }

  void str(TknStrOSXL& t) {
    const U8* from = t.val;
    // Cleared before the early returns, so that an absent or empty string does not leave the
    // destination pointing into the source.
    t.val = nullptr;
    if (!t.pres) return;
    if (!from || t.len == 0) {
      t.len = 0;
      return;
    }
    t.val = static_cast<U8*>(alloc(t.len));
    if (t.val)
      std::memcpy(t.val, from, t.len);
    else
      t.len = 0;
  }

  void buf(TknBuf& t) {
    Buffer* from = t.val;
    t.val = nullptr;
    if (!t.pres || !from) return;
    // The copied buffer does not come from the memory list; freeing that list leaves it alone, and
    // BufReleaseVisitor has to release it.
    if (SCpyMsgMsg(from, memCp_->sMem.region, memCp_->sMem.pool, &t.val) != ROK) {
      t.val = nullptr;
      t.pres = 0;
      ok_ = false;
    }
  }

  template <class T>
  bool list(TknU16& num, T**& arr) {
    T** from = arr;
    arr = nullptr;
    if (!num.pres || !from || num.val == 0) return false;
    arr = static_cast<T**>(alloc(sizeof(T*) * num.val));
    if (!arr) {
      num.val = 0;
      return false;
    }
    // The new array starts out with the source's element pointers, which elem then replaces one by
    // one: with num.val 3, the walk calls elem on arr[0], arr[1] and arr[2].
    std::memcpy(arr, from, sizeof(T*) * num.val);
    return true;
  }

  template <class T>
  bool elem(T*& p) {
    const T* from = p;
    p = nullptr;
    if (!from) return false;
    p = static_cast<T*>(alloc(sizeof(T)));
    if (!p) return false;
    std::memcpy(p, from, sizeof(T));
    return true;
  }

  template <class U>
  void clear(U& u) {
    // The shallow copy may have left source pointers in a union that the walk does not enter;
    // zeroing drops them.
    std::memset(&u, 0, sizeof u);
  }

 private:
  void* alloc(Size size) {
    Ptr p = nullptr;
    // A failure is only noted and the walk goes on, so the remaining pointers are still replaced
    // or nulled. Stopping early would leave source buffers in the destination, and deleting it
    // would release them.
    if (cmGetMem(memCp_, size, &p) != ROK) ok_ = false;
    return p;
  }

  CmMemListCp* memCp_;
  bool ok_ = true;
};

template <class T>
S16 walkCopy(T* dst, CmMemListCp* memCp) {
  CopyVisitor v(memCp);
  mgkit::mgcoVisit(v, *dst);
  return v.ok() ? ROK : RFAILED;
}

template <class T>
bool usable(T* dst, const T* src, CmMemListCp* memCp) {
  // Copying a structure onto itself is refused, because the walk overwrites the destination's
  // pointers and would lose the originals.
  return dst && src && memCp && static_cast<const void*>(dst) != src;
}

template <class T>
S16 copyInto(T* dst, const T* src, CmMemListCp* memCp) {
  if (!usable(dst, src, memCp)) return RFAILED;
  *dst = *src;
  return walkCopy(dst, memCp);
}

// Events keep their own memory list (memCp may be that very list): restore it
// before anything is allocated.
template <class T>
S16 copyEvent(T* dst, const T* src, CmMemListCp* memCp) {
  if (!usable(dst, src, memCp)) return RFAILED;
  // The assignment below overwrites dst->memCp with the source's list. If memCp points at that
  // member, the walk would then allocate from the source's memory.
  const CmMemListCp own = dst->memCp;
  *dst = *src;
  dst->memCp = own;
  // On failure dst is left partly filled but holds its own list, so deleteEvent can still free it.
  return walkCopy(dst, memCp);
}

template <class T>
void deleteEvent(T* evnt) {
  if (!evnt) return;
  BufReleaseVisitor v;
  // Buffers go first: the tokens that refer to them lie in the memory that cmFreeMem gives back.
  mgkit::mgcoVisit(v, *evnt);
  cmFreeMem(evnt);
}

}  // namespace

extern "C" {

S16 mgUtlCpyMgMgcoMsg(MgMgcoMsg* dst, const MgMgcoMsg* src, CmMemListCp* memCp) {
  return copyEvent(dst, src, memCp);
}
S16 mgUtlCpyMgMgcoTxn(MgMgcoTxn* dst, const MgMgcoTxn* src, CmMemListCp* memCp) {
  return copyInto(dst, src, memCp);
}
// A command is copied without a list of its own, so the copy lasts only as long as the memory
// behind memCp, and its buffers must be released by a walk before that goes.
S16 mgUtlCpyMgMgcoCommand(MgMgcoCommand* dst, const MgMgcoCommand* src, CmMemListCp* memCp) {
  return copyInto(dst, src, memCp);
}
S16 mgUtlCpyMgMgcoInd(MgMgcoInd* dst, const MgMgcoInd* src, CmMemListCp* memCp) {
  return copyEvent(dst, src, memCp);
}
S16 mgUtlCpyMgMgcoUpdateCntxt(MgMgcoUpdateCntxt* dst, const MgMgcoUpdateCntxt* src, CmMemListCp* memCp) {
  return copyEvent(dst, src, memCp);
}
S16 mgUtlCpyMgMgcoCtxt(MgMgcoCtxt* dst, const MgMgcoCtxt* src, CmMemListCp* memCp) {
  return copyInto(dst, src, memCp);
}

void mgUtlDelMgMgcoMsg(MgMgcoMsg* msg) { deleteEvent(msg); }
void mgUtlDelMgMgcoInd(MgMgcoInd* ind) { deleteEvent(ind); }
void mgUtlDelMgMgcoUpdateCntxt(MgMgcoUpdateCntxt* upd) { deleteEvent(upd); }

}  // extern "C"
