// Value and token printers: exact text for each.
#include <gtest/gtest.h>

#include <climits>

#include "testsupport/mgco_builder.h"
#include "dump_capture.h"

using namespace mgtest;

namespace {

// Checks the exact text and return code of the functions that print basic values and tokens to a
// FILE*. Each table row pairs a name and a call taking the FILE* with the text expected; capture
// runs the call once, and the one test compares text and code. Both tables feed that test, so a
// new printer needs only a new row.
class TokenPrinters : public testing::TestWithParam<PrintCase> {};

TEST_P(TokenPrinters, WriteExactText) {
  const PrintCase& c = GetParam();
  const Printed out = capture(c.print);
  EXPECT_EQ(out.text, c.expected);
  EXPECT_EQ(out.rc, c.rc);
}

// T is deduced from the printer and from the token, so a row that pairs a printer with another
// token type does not compile.
template <class T>
std::function<S16(FILE*)> tok(S16 (*fn)(const T*, FILE*), T x) {
  // The token is captured by value and so outlives the row's temporary. Pointers inside it are
  // copied as pointers, so what they point to must live as long as the tests.
  return [fn, x](FILE* fp) { return fn(&x, fp); };
}

U8 abc[] = {'a', 'b', 'c'};
U8 two[] = {1, 200};
U16 wide[] = {0x41, 0x42, 0x43};

TknStrOSXL osxlAbc() { return TknStrOSXL{1, 3, abc}; }

// Values at the limits of a width show a wrong sign: 65535 taken as S16 would print -1. Spacing
// differs by printer and is part of the check.
const PrintCase kValues[] = {
    {"S8", [](FILE* fp) { return mgAccEvntPrntS8(-5, fp); }, " -5"},
    {"U8", [](FILE* fp) { return mgAccEvntPrntU8(255, fp); }, " 255 "},
    {"S16", [](FILE* fp) { return mgAccEvntPrntS16(-32768, fp); }, " -32768 "},
    {"U16", [](FILE* fp) { return mgAccEvntPrntU16(65535, fp); }, " 65535 "},
    {"S32Negative", [](FILE* fp) { return mgAccEvntPrntS32(-5, fp); }, ": -5 "},
    {"S32Min", [](FILE* fp) { return mgAccEvntPrntS32(INT32_MIN, fp); }, ": -2147483648 "},
    {"U32Max", [](FILE* fp) { return mgAccEvntPrntU32(UINT32_MAX, fp); }, " 4294967295 "},
};
// The name ends the test's full name, as in Values/TokenPrinters.WriteExactText/S8, so it must be
// unique in its table and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, TokenPrinters, testing::ValuesIn(kValues),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows such as U8Absent keep a value behind a zero presence flag, so a printer that ignores the
// flag fails. Order counts too: for abc, OSXL prints 61 62 63 but Str8 prints 63 62 61.
const PrintCase kTokens[] = {
    {"PresAbsent", tok(mgAccEvntPrntTknPres, TknPres{0}), "\tNOT Present "},
    {"PresPresent", tok(mgAccEvntPrntTknPres, TknPres{1}), "\tPresent "},
    {"U8Absent", tok(mgAccEvntPrntTknU8, TknU8{0, 9}), ""},
    {"U8Present", tok(mgAccEvntPrntTknU8, u8(9)), "\tValue:  9 "},
    {"PkgIdPresent", tok(mgAccEvntPrntTknPkgId, u8(4)), "\tValue:  4 "},
    {"U16Absent", tok(mgAccEvntPrntTknU16, TknU16{0, 9}), ""},
    {"U16Present", tok(mgAccEvntPrntTknU16, u16(300)), "\n Present \t Value:  300 "},
    {"U32Absent", tok(mgAccEvntPrntTknU32, TknU32{0, 9}), ""},
    {"U32Present", tok(mgAccEvntPrntTknU32, u32(70000)), "\n Present: \tValue:  70000 "},
    {"S32Absent", tok(mgAccEvntPrntTknS32, TknS32{0, -5}), "\n Present:  0 "},
    {"S32Present", tok(mgAccEvntPrntTknS32, s32(-5)), "\n Present:  1 \n Value: : -5 "},
    {"OSXLAbsent", tok(mgAccEvntPrntTknStrOSXL, TknStrOSXL{0, 3, abc}), " NOT Present "},
    {"OSXLFirstToLast", tok(mgAccEvntPrntTknStrOSXL, osxlAbc()),
     " Present \n Length:  3 \n Value: \n Hex:  61  62  63 \n char:  a b c"},
    {"BSXLAbsent", tok(mgAccEvntPrntTknStrBSXL, TknStrBSXL{0, 2, two}), "\n Present:  0 "},
    {"BSXLTwoValues", tok(mgAccEvntPrntTknStrBSXL, TknStrBSXL{1, 2, two}),
     "\n Present:  1 \n Length:  2 \n Value:  1  200 "},
    {"BMP4Absent", tok(mgAccEvntPrntTknStrBMP4, TknStrBMP4{0, 2, {0x41, 0x42}}), " 0 "},
    {"BMP4LastToFirst", tok(mgAccEvntPrntTknStrBMP4, TknStrBMP4{1, 2, {0x41, 0x42}}),
     " 1 \n Length: 2 \n Value: 66  65 "},
    {"BMPXLAbsent", tok(mgAccEvntPrntTknStrBMPXL, TknStrBMPXL{0, 3, wide}), " 0 "},
    {"BMPXLLastToFirst", tok(mgAccEvntPrntTknStrBMPXL, TknStrBMPXL{1, 3, wide}),
     " 1 \n Length: 3 \n Value:  67  66  65 "},
    {"Str8Absent", tok(mgAccEvntPrntTknStr8, TknStr8{}), "\n Present:  0  NOT Present: "},
    {"Str8LastToFirst", tok(mgAccEvntPrntTknStr8, inlineStr<TknStr8>("abc")),
     "\n Present:  1  Present: \n Length:  3 \n Value: \n Hex:  63  62  61 \n\n char:  c  b  a "},
    {"Str4LastToFirst", tok(mgAccEvntPrntTknStr4, inlineStr<TknStr4>("xy")),
     "\n Present:  1  Present: \n Length:  2 \n Value: \n Hex:  79  78 \n\n char:  y  x "},
    {"BufAbsent", tok(mgAccEvntPrntTknBuf, TknBuf{0, nullptr}), "\n Present:  0 "},
    {"BufPresent", tok(mgAccEvntPrntTknBuf, TknBuf{1, nullptr}),
     "\n Present:  1 \n Message is of Type Buffer \n"},
};
INSTANTIATE_TEST_SUITE_P(Tokens, TokenPrinters, testing::ValuesIn(kTokens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
