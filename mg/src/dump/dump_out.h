// Building blocks shared by the printers: a writer that stops at the first
// unknown choice, and the structure patterns (presence block, choice,
// package header, the three kinds of list).
#ifndef ZLQ_MG_DUMP_OUT_H
#define ZLQ_MG_DUMP_OUT_H

#include <cstdio>

#include "zlq_mg/zlq_mg_dump.h"

namespace zlq::dump {

template <class T>
using Printer = S16 (*)(const T*, FILE*);

// Writes literals and members in order; after a member printer returns
// non-zero nothing more is written and the result stays 1.
class Out {
 public:
  explicit Out(FILE* fp) : fp_(fp) {}

  Out& lit(const char* s) {
    if (!rc_) std::fputs(s, fp_);
    return *this;
  }
  template <class T>
  Out& put(Printer<T> fn, const T& x) {
    if (!rc_ && fn(&x, fp_)) rc_ = 1;
    return *this;
  }
  template <class T>
  Out& put(const char* label, Printer<T> fn, const T& x) {
    return lit(label).put(fn, x);
  }
  Out& stop() {
    rc_ = 1;
    return *this;
  }
  bool ok() const { return rc_ == 0; }
  S16 rc() const { return rc_; }
  FILE* fp() const { return fp_; }

 private:
  FILE* fp_;
  S16 rc_ = 0;
};

// Presence block: the flag; the body only when present.
template <class Body>
S16 presence(FILE* fp, const TknPres& pres, Body body) {
  Out o(fp);
  o.put(mgAccEvntPrntTknPres, pres);
  if (pres.pres) body(o);
  return o.rc();
}

// Choice: heading (may be null), the type token; when present the case
// chosen by cases(o, value), which returns false for a value without a case.
template <class Cases>
S16 choice(FILE* fp, const char* heading, const TknU8& type, Cases cases) {
  Out o(fp);
  if (heading) o.lit(heading);
  o.put(mgAccEvntPrntTknU8, type);
  if (type.pres && !cases(o, type.val)) o.stop();
  return o.rc();
}

void packageHeader(Out& o, const MgMgcoPkg& pkg);

// Element header: pre, the element number (from 1) when numbered, post.
struct ElemHdr {
  const char* pre;
  const char* post = "";
  bool numbered = true;
};

void elemHeader(FILE* fp, ElemHdr hdr, long n);

// Elements 1..num of arr (null arr: none; null element: header only).
template <class T>
S16 elements(FILE* fp, const TknU16& num, T* const* arr, const ElemHdr* hdr, Printer<T> fn) {
  if (!arr) return 0;
  for (long i = 0; i < num.val; ++i) {
    if (hdr) elemHeader(fp, *hdr, i + 1);
    if (arr[i] && fn(arr[i], fp)) return 1;
  }
  return 0;
}

enum class Items { always, never };

// Short list: " 0 Items " when the count is absent or 0, otherwise heading,
// count, " Items " (unless never) and each element after its header.
template <class T>
S16 shortList(FILE* fp, const TknU16& num, T* const* arr, const char* heading, ElemHdr hdr, Printer<T> fn,
              Items items = Items::always) {
  if (!num.pres || num.val == 0) {
    std::fputs(" 0 Items ", fp);
    return 0;
  }
  std::fputs(heading, fp);
  mgAccEvntPrntTknU16(&num, fp);
  if (items == Items::always) std::fputs(" Items ", fp);
  return elements(fp, num, arr, &hdr, fn);
}

// Plain list: heading, count, and when the count is present each element
// after its header (hdr may be null for none).
template <class T>
S16 plainList(FILE* fp, const TknU16& num, T* const* arr, const char* heading, const ElemHdr* hdr,
              Printer<T> fn) {
  if (heading) std::fputs(heading, fp);
  mgAccEvntPrntTknU16(&num, fp);
  return num.pres ? elements(fp, num, arr, hdr, fn) : 0;
}

// Bare list: the count, then each element without header.
template <class T>
S16 bareList(FILE* fp, const TknU16& num, T* const* arr, Printer<T> fn) {
  return plainList(fp, num, arr, nullptr, nullptr, fn);
}

// The first termination of a list, for requests and replies that name one;
// null when the list holds none.
const MgMgcoTermId* firstTermId(const MgMgcoTermIdLst& lst);

// Writes what the string printer writes up to its value: presence and length.
void stringHeader(FILE* fp, const TknStrOSXL& t);

}  // namespace zlq::dump

#endif  // ZLQ_MG_DUMP_OUT_H
