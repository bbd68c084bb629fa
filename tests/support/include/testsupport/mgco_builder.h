// Test helpers to build H.248 structures in an event memory list.
#ifndef TESTSUPPORT_MGCO_BUILDER_H
#define TESTSUPPORT_MGCO_BUILDER_H

#include <mgkit/mgco_utl.h>

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace mgtest {

inline TknPres pres(bool on = true) { return TknPres{static_cast<U8>(on)}; }
inline TknU8 u8(U8 v) { return TknU8{1, v}; }
inline TknU16 u16(U16 v) { return TknU16{1, v}; }
inline TknU32 u32(U32 v) { return TknU32{1, v}; }
inline TknS32 s32(S32 v) { return TknS32{1, v}; }

template <class Tkn, size_t N = sizeof(Tkn::val)>
Tkn inlineStr(std::string_view s) {
  Tkn t{};
  t.pres = 1;
  t.len = static_cast<U8>(s.size());
  std::memcpy(t.val, s.data(), s.size() < N ? s.size() : N);
  return t;
}

// Allocates from one memory list: an embedded one (Arena) or the list of a
// message event (Msg).
class Alloc {
 public:
  explicit Alloc(CmMemListCp* cp) : cp_(cp) {}

  template <class T>
  T* make() {
    Ptr p = nullptr;
    if (cmGetMem(cp_, sizeof(T), &p) != ROK) throw std::bad_alloc();
    return static_cast<T*>(p);
  }

  TknStrOSXL osxl(std::string_view s) {
    TknStrOSXL t{};
    t.pres = 1;
    t.len = static_cast<U16>(s.size());
    Ptr p = nullptr;
    if (cmGetMem(cp_, s.size() + 1, &p) != ROK) throw std::bad_alloc();
    std::memcpy(p, s.data(), s.size());
    t.val = static_cast<U8*>(p);
    return t;
  }

  // Fills a list with the given elements (count present).
  template <class T>
  void list(TknU16& num, T**& arr, std::initializer_list<T*> elems) {
    num = u16(static_cast<U16>(elems.size()));
    Ptr p = nullptr;
    if (cmGetMem(cp_, sizeof(T*) * (elems.size() ? elems.size() : 1), &p) != ROK) throw std::bad_alloc();
    arr = static_cast<T**>(p);
    size_t i = 0;
    for (T* e : elems) arr[i++] = e;
  }

  // A list of n fresh zeroed elements; returns the array.
  template <class T>
  T** fresh(TknU16& num, T**& arr, U16 n) {
    num = u16(n);
    Ptr p = nullptr;
    if (cmGetMem(cp_, sizeof(T*) * (n ? n : 1), &p) != ROK) throw std::bad_alloc();
    arr = static_cast<T**>(p);
    for (U16 i = 0; i < n; ++i) arr[i] = make<T>();
    return arr;
  }

  MgMgcoTermId* termId(std::string_view local) {
    auto* t = make<MgMgcoTermId>();
    t->type = u8(MGT_TERMID_OTHER);
    t->name.pres = pres();
    t->name.loc = osxl(local);
    return t;
  }

  CmMemListCp* cp() const { return cp_; }

 private:
  CmMemListCp* cp_;
};

// Memory list owned by the test.
class Arena : public Alloc {
 public:
  Arena() : Alloc(&own_) { cmInitMemCp(&own_, 2048, nullptr); }
  ~Arena() { cmFreeMem(&own_); }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

 private:
  CmMemListCp own_{};
};

// A message event; freed with the kit's delete unless released.
class Msg : public Alloc {
 public:
  Msg() : Alloc(nullptr) {
    Ptr p = nullptr;
    if (cmAllocEvnt(sizeof(MgMgcoMsg), 2048, nullptr, &p) != ROK) throw std::bad_alloc();
    msg_ = static_cast<MgMgcoMsg*>(p);
    static_cast<Alloc&>(*this) = Alloc(&msg_->memCp);
  }
  ~Msg() { mgUtlDelMgMgcoMsg(msg_); }
  Msg(const Msg&) = delete;
  Msg& operator=(const Msg&) = delete;
  MgMgcoMsg* operator->() const { return msg_; }
  MgMgcoMsg* get() const { return msg_; }

 private:
  MgMgcoMsg* msg_ = nullptr;
};

}  // namespace mgtest

#endif
