// H.248 text that does not decode: each fault gets the H.248.1 error for its
// case, the offset where reading stopped, and the transaction it lies in
// when that could be read; bounds hold; nothing is read past the input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "h248/codec/text_decoder.h"
#include "text_codec.h"

using namespace textcodec;
using mgkit::codec::text::kMaxListItems;
using mgkit::codec::text::kMaxTextMessageBytes;

namespace {

const std::string kHeader = "MEGACO/1 [10.0.0.1]:2944\n";
const std::string kHeader2 = "MEGACO/2 [10.0.0.1]:2944\n";

std::string tx(std::string_view body, const std::string& header = kHeader) {
  return header + "Transaction=5{Context=1{" + std::string(body) + "}}";
}

struct Case {
  const char* what;
  std::string text;
  U16 code;
  std::string at;  // the text where reading stops (its first occurrence), "" for the end
  int transId;     // -1: none could be read
};

class TextErrors : public ::testing::TestWithParam<Case> {};

TEST_P(TextErrors, FailWithTheirErrorWhereTheyFail) {
  const Case& c = GetParam();
  CodecError err;
  MsgPtr m = decode(c.text, &err);
  ASSERT_FALSE(m) << c.what;
  EXPECT_EQ(err.code, c.code) << c.what << ": " << err.text;
  size_t at = c.at.empty() ? c.text.size() : c.text.find(c.at);
  ASSERT_NE(at, std::string::npos) << c.what;
  EXPECT_EQ(err.where, at) << c.what << ": " << err.text;
  EXPECT_EQ(err.hasTransId, c.transId >= 0) << c.what;
  if (c.transId >= 0) {
    EXPECT_EQ(err.transId, static_cast<U32>(c.transId)) << c.what;
  }
  const char* phrase = c.code == 400   ? "Syntax error in message"
                       : c.code == 406 ? "Version not supported"
                       : c.code == 501 ? "Not implemented"
                                       : "Insufficient resources";
  EXPECT_EQ(err.text.rfind(phrase, 0), 0u) << err.text;
  EXPECT_EQ(err.text.find('"'), std::string::npos) << "the text goes into a quoted string: " << err.text;
}

std::string items(const char* item, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::string(item);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, TextErrors,
    ::testing::Values(
        Case{"no MEGACO", "HELLO/1 [1.2.3.4]\nPN=1{}", 400, "HELLO", -1},
        Case{"bad version", "MEGACO/1x [1.2.3.4]\nPN=1{}", 400, "1x", -1},
        Case{"no white space after the version", "MEGACO/1[1.2.3.4] PN=1{}", 400, "[", -1},
        Case{"bad IPv4 address", "MEGACO/1 [1.2.3.256]:5\nPN=1{}", 400, "[", -1},
        Case{"ServiceChange without Reason", tx("SC=ROOT{SV{MT=RS}}"), 400, "MT=RS", 5},
        Case{"ServiceChange without Method", tx("SC=ROOT{SV{RE=\"901\"}}"), 400, "RE=", 5},
        Case{"Method twice", tx("SC=ROOT{SV{MT=RS,MT=FO,RE=\"1\"}}"), 400, "=FO", 5},
        Case{"an extension parameter twice", tx("SC=ROOT{SV{MT=RS,RE=1,X-ab=1,x-AB=2}}"), 400, "=2", 5},
        Case{"an audit item twice", tx("SC=ROOT{SV{MT=RS,RE=1,M,M{O{MO}}}}", kHeader2), 400, "{O{", 5},
        Case{"address and MgcIdToTry", tx("SC=ROOT{SV{MT=RS,RE=1,AD=5,MG=<a.b>}}"), 400, "=<a", 5},
        Case{"package item written g/1", tx("MF=t1{SG{g/1}}"), 400, "g/1", 5},
        Case{"unterminated string", tx("SC=ROOT{SV{MT=RS,RE=\"901}}"), 400, "", 5},
        Case{"error in the second transaction", kHeader + "T=1{C=1{A=t1}}T=77{C=1{X=t1}}", 400, "X=t1", 77},
        Case{"text after the last transaction", kHeader + "T=1{C=1{A=t1}} junk{", 400, "junk", -1},
        Case{"transaction id over UINT32", kHeader + "T=4294967296{C=1{A=t1}}", 400, "4294967296", -1},
        Case{"priority over UINT16", tx("PR=65536,A=t1"), 400, "65536", 5},
        Case{"empty action", kHeader + "T=5{C=1{}}", 400, "}}", 5},
        Case{"Local twice in a stream", tx("MF=t1{M{ST=1{L{},L{}}}}"), 400, "{}}", 5},
        Case{"control byte in a comment", kHeader + "T=5{ ;\x01\nC=1{A=t1}}", 400, "\x01", 5},
        Case{"NUL in an octet string", tx(std::string("MF=t1{M{L{v=0") + '\0' + "}}}"), 400,
             std::string(1, '\0'), 5},
        Case{"# in a digit map", tx("MF=t1{DM={(1|#)}}"), 400, "#", 5},
        Case{"termination id over 64 characters", tx("MF=a" + std::string(64, 'b')), 400, "abbb", 5},
        // What megaco reads and the ABNF does not have (the README lists them).
        Case{"a dash in a profile name", tx("SC=ROOT{SV{MT=RS,RE=\"901\",PF=ResGW-x/1}}"), 400, "ResGW-x", 5},
        Case{"a dash in a termination id", tx("MF=line-1"), 400, "line-1", 5},
        Case{"a dot in a termination id", tx("MF=line.1"), 400, "line.1", 5},
        Case{"white space inside a digit map range", tx("MF=t1{DM={[1 - 9]xxx}}"), 400, "- 9", 5},
        Case{"message ends early", kHeader + "T=5{C=1{A=t1", 400, "", 5}));

INSTANTIATE_TEST_SUITE_P(
    Versions, TextErrors,
    ::testing::Values(Case{"version 3", "MEGACO/3 [1.2.3.4]\nT=1{C=1{A=t1}}", 406, "3 [", -1},
                      Case{"EmergencyOff in version 1", tx("EGO,A=t1"), 400, "EGO", 5},
                      Case{"individual audit in version 1", tx("AV=t1{AT{M{O{MO}}}}"), 400, "{O", 5},
                      Case{"Z timer in version 1", tx("MF=t1{DM={Z:3,1}}"), 400, "Z:", 5},
                      Case{"topology stream in version 1", tx("TP{a,b,OW,ST=2},A=t1"), 400, "=2", 5}));

INSTANTIATE_TEST_SUITE_P(
    NotCarried, TextErrors,
    ::testing::Values(
        Case{"statistics inside stream parameters", tx("MF=t1{M{ST=1{O{MO=SR},SA{a/b}}}}", kHeader2), 501,
             "{a/b", 5},
        Case{"statistics beside stream parameters", tx("MF=t1{M{SA{a/b}}}", kHeader2), 501, "{a/b", 5},
        Case{"an audit item as an audit return parameter", kHeader + "P=5{C=1{AV=t1{M}}}", 501, "}}}", 5},
        Case{"a signal parameter other than Stream in an individual audit",
             tx("AV=t1{AT{SG{s/x{SY=BR}}}}", kHeader2), 501, "=BR", 5},
        // H.248.1 allows each parameter once; the records hold one.
        Case{"a ServiceChange of two extension parameters", tx("SC=ROOT{SV{MT=RS,RE=1,X-ab=1,X-cd=2}}"), 501,
             "=2", 5},
        Case{"a ServiceChange of two audit items", tx("SC=ROOT{SV{MT=RS,RE=1,M,E}}", kHeader2), 501, "}}}}",
             5}));

INSTANTIATE_TEST_SUITE_P(
    Bounds, TextErrors,
    ::testing::Values(Case{"message over its bound",
                           tx("MF=t1{M{L{" + std::string(kMaxTextMessageBytes, 'v') + "}}}"), 510, "MEGACO",
                           -1},
                      Case{"list over its bound", tx("MF=t1{SG{" + items("a/b", kMaxListItems + 1) + "}}"),
                           510, "}}}}", 5}));

// The records bound is reached somewhere inside the last actions: find where.
TEST(TextErrors, RecordsBoundFailsPartWay) {
  std::string text = kHeader + "T=5{" + items(("C=1{" + items("A=t", 1000) + "}").c_str(), 12) + "}";
  CodecError err;
  EXPECT_FALSE(decode(text, &err));
  EXPECT_EQ(err.code, 510);
  EXPECT_LT(err.where, text.size());
  EXPECT_GT(err.where, text.size() / 3);
}

// A message's records are bounded by its size and the commands it carries:
// the densest legal commands read however many there are (a hundred S=tN in
// 627 bytes, sixty A=$, five actions of a thousand S=a), a message over the
// cap does not (six actions of a thousand S=a: 24 KB that would take 4.5
// MB), nor one of other records past its bytes' share (a Modify of a
// thousand Events descriptors, which H.248.1 allows once each).
TEST(TextErrors, RecordsAreBoundedByTheMessagesSizeAndCommands) {
  auto numbered = [](const char* item, size_t n) {
    std::string s;
    for (size_t i = 1; i <= n; ++i) s += (i > 1 ? "," : "") + std::string(item) + std::to_string(i);
    return s;
  };
  auto actions = [](const std::string& commands, size_t n) {
    return kHeader + "T=5{" + items(("C=1{" + commands + "}").c_str(), n) + "}";
  };
  CodecError err;
  for (const std::string& dense :
       {kHeader + "T=4{C=1{" + numbered("S=t", 100) + "}}", actions(items("A=$", 60), 1),
        actions(items("S=a", 1024), 5), actions(items("S=rtp/1", 1024), 5),
        actions(items("MF=rtp/1{M{O{MO=SR}}}", 1024), 1)})
    EXPECT_TRUE(decode(dense, &err)) << dense.size() << " bytes: " << err.text;
  for (const std::string& over :
       {actions(items("S=a", 1024), 6), actions("MF=t1{" + items("E", 1024) + "}", 1)}) {
    EXPECT_FALSE(decode(over, &err)) << over.size() << " bytes";
    EXPECT_EQ(err.code, 510);
    EXPECT_EQ(err.text, "Insufficient resources: message records over their bound");
  }
}

// Every cut of a message that uses most of the grammar fails cleanly, with an
// offset inside what it was given (ASan sees any read past it: each cut is a
// buffer of its own size).
TEST(TextErrors, EveryCutOfAMessageFails) {
  const std::string full =
      "AU=0x01020304:0x00000005:0x0102030405060708090A0B0C\n"
      "MEGACO/2 [2001:db8::1]:2944 ;c\n"
      "T=10{C=${PR=3,EG,TP{a,b,OW,ST=2},A=${M{ST=1{O{MO=SR,RV=ON,a/"
      "b=[1:2]},L{v=0\r\na=x:\\}\r\n}},TS{SI=IV,BF=SP}},"
      "E=1{al/of{EM{SG{x/y{NC={TO}}},E=2{a/b}},DM={T:4,([1-3]x.|E)}}},SG{SL=1{a/b{SY=BR}}},EB{a/b{ST=1}},"
      "AT{M,SA{a/b},E=2{a/b}}},SC=ROOT{SV{MT=RS,RE=\"901\",AD=[1.2.3.4]:5,20010203T04050607,X-ab=\"z\"}}}}"
      "P=11{C=1{AV=C{t1},N=t2{ER=400{\"x\"}}}}PN=12{}K{1-2}";
  ASSERT_TRUE(decode(full)) << "the whole message decodes";
  for (size_t n = 0; n < full.size(); ++n) {
    auto cut = std::make_unique<U8[]>(n ? n : 1);
    std::memcpy(cut.get(), full.data(), n);
    CodecError err;
    MsgPtr m(mgkit::codec::decodeText(cut.get(), n, &err));
    // The only cuts that are messages end a transaction (or the last ack).
    if (m) {
      EXPECT_TRUE(full[n - 1] == '}') << n;
      continue;
    }
    EXPECT_EQ(err.code, 400) << n << ": " << err.text;
    EXPECT_LE(err.where, n) << n;
  }
}

}  // namespace
