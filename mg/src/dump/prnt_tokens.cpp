// Value and token printers.
#include <cstdio>

#include "dump_out.h"
#include "kit_console.h"
#include "pieces.h"

namespace {

// Bytes an inline token really holds, whatever its length says.
template <class T, size_t N>
size_t held(U8 len, const T (&)[N]) {
  // N is the element count deduced from the array type, so the same clamp serves the byte strings
  // and the U16 array of the BMP4 token. With N = 4, a len of 9 gives 4 and a len of 3 gives 3.
  return len < N ? len : N;
}

using zlq::dump::Pieces;

// The null test sits in the loop condition, so a null val prints nothing even when n is above
// zero. n itself is taken on trust: the caller must pass no more than val holds.
void hexBytes(FILE* fp, const U8* val, size_t n) {
  Pieces out(fp);
  for (size_t i = 0; val && i < n; ++i) out.text(" ").hex(val[i]).text(" ");
}

void charBytes(FILE* fp, const U8* val, size_t n) {
  Pieces out(fp);
  for (size_t i = 0; val && i < n; ++i) out.text(" ").byte(val[i]);
}

// " %d " and the like.
S16 number(FILE* fp, const char* pre, long long v, const char* post) {
  // Widening to long long lets one helper print signed and unsigned types without changing their
  // value. A null fp writes nothing and still returns 0, which is why the integer printers below
  // need no test of their own.
  if (fp) Pieces(fp).text(pre).number(v).text(post);
  return 0;
}

// Inline strings are written from their last byte to their first.
template <size_t N>
S16 inlineString(const U8 pres, const U8 len, const U8 (&val)[N], FILE* fp) {
  std::fputs("\n Present: ", fp);
  mgAccEvntPrntU8(pres, fp);
  // An absent token ends here, so its len and val are never read.
  if (!pres) {
    std::fputs(" NOT Present: ", fp);
    return 0;
  }
  std::fputs(" Present: ", fp);
  std::fputs("\n Length: ", fp);
  // This is the stored length, not the clamped one. A len of 12 over an array of 8 prints 12 here
  // and then eight bytes on each of the value lines.
  mgAccEvntPrntU8(len, fp);
  const size_t n = held(len, val);
  std::fputs("\n Value: ", fp);
  std::fputs("\n Hex: ", fp);
  Pieces out(fp);
  // The test compares before it decrements: n = 3 visits 2, 1, 0, and n = 0 never enters, so the
  // unsigned index cannot wrap inside the body.
  for (size_t i = n; i-- > 0;) out.text(" ").hex(val[i]).text(" ");
  out.text("\n").text("\n char: ");
  for (size_t i = n; i-- > 0;) out.text(" ").byte(val[i]).text(" ");
  return 0;
}

void wideReversed(FILE* fp, const U16* val, size_t n) {
  // val is tested before the index moves, so a null pointer prints nothing whatever n is.
  for (size_t i = n; val && i-- > 0;) mgAccEvntPrntU16(val[i], fp);
}

}  // namespace

namespace zlq::dump {

// Returns nothing about presence, so a caller must test pres itself before it goes on to the
// value, as mgAccEvntPrntTknStrOSXL does.
void stringHeader(FILE* fp, const TknStrOSXL& t) {
  if (!t.pres) {
    std::fputs(" NOT Present ", fp);
    return;
  }
  std::fputs(" Present ", fp);
  std::fputs("\n Length: ", fp);
  mgAccEvntPrntU16(t.len, fp);
}

}  // namespace zlq::dump

extern "C" {

S16 mgAccEvntPrntS8(S8 val, FILE* fp) { return number(fp, " ", val, ""); }
S16 mgAccEvntPrntU8(U8 val, FILE* fp) { return number(fp, " ", val, " "); }
S16 mgAccEvntPrntS16(S16 val, FILE* fp) { return number(fp, " ", val, " "); }
S16 mgAccEvntPrntU16(U16 val, FILE* fp) { return number(fp, " ", val, " "); }
// The prefix differs from the other integer printers: 5 comes out as ": 5 ".
S16 mgAccEvntPrntS32(S32 val, FILE* fp) { return number(fp, ": ", val, " "); }
S16 mgAccEvntPrntU32(U32 val, FILE* fp) { return number(fp, " ", val, " "); }

// Absence is printed in words here, while the U8, U16 and U32 token printers write nothing at all
// for an absent token.
S16 mgAccEvntPrntTknPres(const TknPres* x, FILE* fp) {
  if (!x || !fp) return 0;
  std::fputs(x->pres ? "\tPresent " : "\tNOT Present ", fp);
  return 0;
}

S16 mgAccEvntPrntTknU8(const TknU8* x, FILE* fp) {
  if (!x || !fp || !x->pres) return 0;
  std::fputs("\tValue: ", fp);
  return mgAccEvntPrntU8(x->val, fp);
}

S16 mgAccEvntPrntTknPkgId(const TknU8* x, FILE* fp) { return mgAccEvntPrntTknU8(x, fp); }

S16 mgAccEvntPrntTknU16(const TknU16* x, FILE* fp) {
  if (!x || !fp || !x->pres) return 0;
  std::fputs("\n Present ", fp);
  std::fputs("\t Value: ", fp);
  return mgAccEvntPrntU16(x->val, fp);
}

S16 mgAccEvntPrntTknU32(const TknU32* x, FILE* fp) {
  if (!x || !fp || !x->pres) return 0;
  std::fputs("\n Present: ", fp);
  std::fputs("\tValue: ", fp);
  return mgAccEvntPrntU32(x->val, fp);
}

// The presence number is written before the test, so an absent token still leaves a line in the
// output.
S16 mgAccEvntPrntTknS32(const TknS32* x, FILE* fp) {
  if (!x || !fp) return 0;
  std::fputs("\n Present: ", fp);
  mgAccEvntPrntU8(x->pres, fp);
  if (!x->pres) return 0;
  std::fputs("\n Value: ", fp);
  return mgAccEvntPrntS32(x->val, fp);
}

S16 mgAccEvntPrntTknStrOSXL(const TknStrOSXL* x, FILE* fp) {
  if (!x || !fp) return 0;
  zlq::dump::stringHeader(fp, *x);
  if (!x->pres) return 0;
  std::fputs("\n Value: ", fp);
  std::fputs("\n Hex: ", fp);
  // val is a pointer with no array size to clamp against, so len must match the bytes behind it.
  // The bytes run first to last, the opposite of the inline strings.
  hexBytes(fp, x->val, x->len);
  std::fputs("\n char: ", fp);
  charBytes(fp, x->val, x->len);
  return 0;
}

S16 mgAccEvntPrntTknStrBSXL(const TknStrBSXL* x, FILE* fp) {
  if (!x || !fp) return 0;
  std::fputs("\n Present: ", fp);
  mgAccEvntPrntU8(x->pres, fp);
  if (!x->pres) return 0;
  std::fputs("\n Length: ", fp);
  mgAccEvntPrntU16(x->len, fp);
  std::fputs("\n Value: ", fp);
  // Bytes are printed as numbers, first to last. A null val leaves the value line empty although a
  // length was printed.
  for (size_t i = 0; x->val && i < x->len; ++i) mgAccEvntPrntU8(x->val[i], fp);
  return 0;
}

S16 mgAccEvntPrntTknStrBMP4(const TknStrBMP4* x, FILE* fp) {
  if (!x || !fp) return 0;
  mgAccEvntPrntU8(x->pres, fp);
  if (!x->pres) return 0;
  std::fputs("\n Length:", fp);
  mgAccEvntPrntU8(x->len, fp);
  std::fputs("\n Value:", fp);
  wideReversed(fp, x->val, held(x->len, x->val));
  return 0;
}

S16 mgAccEvntPrntTknStrBMPXL(const TknStrBMPXL* x, FILE* fp) {
  if (!x || !fp) return 0;
  mgAccEvntPrntU8(x->pres, fp);
  if (!x->pres) return 0;
  std::fputs("\n Length:", fp);
  mgAccEvntPrntU16(x->len, fp);
  std::fputs("\n Value: ", fp);
  // Unlike the BMP4 token, the length cannot be clamped here, so len has to count U16 elements
  // that val really holds.
  wideReversed(fp, x->val, x->len);
  return 0;
}

S16 mgAccEvntPrntTknStr8(const TknStr8* x, FILE* fp) {
  if (!x || !fp) return 0;
  return inlineString(x->pres, x->len, x->val, fp);
}

S16 mgAccEvntPrntTknStr4(const TknStr4* x, FILE* fp) {
  if (!x || !fp) return 0;
  return inlineString(x->pres, x->len, x->val, fp);
}

S16 mgAccEvntPrntTknBuf(const TknBuf* x, FILE* fp) {
  if (!x || !fp) return 0;
  std::fputs("\n Present: ", fp);
  mgAccEvntPrntU8(x->pres, fp);
  if (!x->pres) return 0;
  std::fputs("\n Message is of Type Buffer \n", fp);
  // SPrntMsg is not given fp, so where the message contents appear is up to the kit, not to the
  // caller's choice of file.
  if (x->val) SPrntMsg(x->val, 0, 0);
  return 0;
}

}  // extern "C"
