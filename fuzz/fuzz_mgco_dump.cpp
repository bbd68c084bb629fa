// Builds arbitrary H.248 message trees (bounded counts and allocations) from
// the input bytes and dumps them to a memory stream; the deep copy of each
// tree must dump to the same text.
#include <mgkit/mgco_utl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "records/mgco_walk.h"
#include "zlq_mg/zlq_mg_dump.h"

namespace {

constexpr U16 kMaxCount = 4;    // elements per list
constexpr U16 kMaxString = 48;  // bytes per string
constexpr int kMaxAllocations = 3000;

// Takes scalar bytes from the input (zeros once it runs out) and gives every
// pointer the walk reaches valid storage from the memory list.
class Fill {
 public:
  Fill(const uint8_t* data, size_t size, CmMemListCp* mem) : data_(data), size_(size), mem_(mem) {}

  void raw(void* dst, size_t len) {
    const size_t n = len < size_ ? len : size_;
    std::memcpy(dst, data_, n);
    std::memset(static_cast<U8*>(dst) + n, 0, len - n);
    data_ += n;
    size_ -= n;
  }

  void str(TknStrOSXL& t) {
    t.val = nullptr;
    if (!t.pres) return;
    t.len %= kMaxString + 1;
    if (t.len == 0) return;
    t.val = static_cast<U8*>(alloc(t.len));
    if (t.val)
      raw(t.val, t.len);
    else
      t.len = 0;
  }

  void buf(TknBuf& t) { t.val = nullptr; }

  template <class T>
  bool list(TknU16& num, T**& arr) {
    arr = nullptr;
    if (!num.pres) return false;
    num.val %= kMaxCount + 1;
    if (num.val == 0) return false;
    arr = static_cast<T**>(alloc(sizeof(T*) * num.val));
    if (!arr) num.val = 0;
    return arr != nullptr;
  }

  template <class T>
  bool elem(T*& p) {
    p = nullptr;
    U8 keep = 0;
    raw(&keep, 1);
    if (keep == 0xFF) return false;  // a null element now and then
    p = static_cast<T*>(alloc(sizeof(T)));
    if (p) raw(p, sizeof(T));
    return p != nullptr;
  }

  template <class U>
  void clear(U& u) {
    std::memset(&u, 0, sizeof u);
  }

 private:
  void* alloc(size_t size) {
    if (allocations_ >= kMaxAllocations) return nullptr;
    ++allocations_;
    Ptr p = nullptr;
    return cmGetMem(mem_, size, &p) == ROK ? p : nullptr;
  }

  const uint8_t* data_;
  size_t size_;
  CmMemListCp* mem_;
  int allocations_ = 0;
};

template <class T>
std::string dump(S16 (*printer)(const T*, FILE*), const T* x, S16* rc) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&buf, &len);
  if (!fp) std::abort();
  *rc = printer(x, fp);
  std::fclose(fp);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

MgMgcoMsg* newMessage() {
  Ptr p = nullptr;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), 2048, nullptr, &p) != ROK) std::abort();
  return static_cast<MgMgcoMsg*>(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MgMgcoMsg* msg = newMessage();
  Fill fill(data, size, &msg->memCp);
  // Everything after the message's own memory list comes from the input.
  fill.raw(&msg->pres, sizeof(MgMgcoMsg) - offsetof(MgMgcoMsg, pres));
  mgkit::mgcoVisit(fill, *msg);

  MgMgcoCommand cmd;
  fill.raw(&cmd, sizeof cmd);
  mgkit::mgcoVisit(fill, cmd);

  S16 rc = 0, copyRc = 0;
  const std::string text = dump(mgAccEvntPrntMgMgcoMsg, static_cast<const MgMgcoMsg*>(msg), &rc);
  if (rc != 0 && rc != 1) std::abort();
  dump(mgAccEvntPrntMgMgcoCommand, static_cast<const MgMgcoCommand*>(&cmd), &rc);

  MgMgcoMsg* copy = newMessage();
  if (mgUtlCpyMgMgcoMsg(copy, msg, &copy->memCp) == ROK) {
    mgUtlDelMgMgcoMsg(msg);
    msg = nullptr;
    if (dump(mgAccEvntPrntMgMgcoMsg, static_cast<const MgMgcoMsg*>(copy), &copyRc) != text) std::abort();
  }
  mgUtlDelMgMgcoMsg(copy);
  mgUtlDelMgMgcoMsg(msg);
  return 0;
}
