// How binary constructs with no text of their own map onto the records
// (RECORDS.md): termination ids, mIds, values, ids no table names, digit
// map names, SDP. Each table goes both ways where the mapping does. And
// lengths in either of BER's forms.
#include <gtest/gtest.h>

#include <string>

#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_mid.h"
#include "h248/codec/ber_names.h"
#include "h248/codec/ber_sdp.h"
#include "h248/codec/ber_termid.h"
#include "h248/codec/ber_values.h"
#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco_utl.h"
#include "ber_messages.h"
#include "testsupport/mgco_builder.h"

namespace {

using namespace mgkit::codec::ber;
using mgkit::codec::CodecError;
using mgkit::codec::ItemKind;

std::string unhex(const std::string& h) { return bertest::bytesOfHex(h); }
std::string hex(const std::string& s) { return bertest::hexOf(s); }

std::string tlv(U8 id, const std::string& content) {
  return std::string(1, static_cast<char>(id)) + static_cast<char>(content.size()) + content;
}

// A PropertyParm of one value.
std::string prop(const std::string& name, const std::string& value) {
  return tlv(kSequenceId, tlv(ctx(0), name) + tlv(ctxCons(1), tlv(kOctetStringId, value)));
}

// What failed, after the error's standard text ("Syntax error in message: ").
std::string detail(const std::string& text) {
  const size_t colon = text.find(": ");
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

std::string str(const TknStrOSXL& s) { return s.pres ? std::string(reinterpret_cast<const char*>(s.val), s.len) : "(absent)"; }

class Mapping : public testing::Test {
 protected:
  // Reads the one element in hex with read(reader, element); the error
  // text when it fails, "" otherwise.
  template <class F>
  std::string read(const std::string& h, F read) {
    bytes_ = unhex(h);
    err_ = CodecError{};
    Reader r(reinterpret_cast<const U8*>(bytes_.data()), mem_.get(), &err_);
    size_t pos = 0;
    Tlv t;
    if (r.element(pos, bytes_.size(), &t)) read(r, t);
    return r.ok() ? "" : detail(err_.text);
  }
  // The hex write(encoder) writes, or "refused: <why>".
  template <class F>
  std::string write(F write) {
    std::string out;
    err_ = CodecError{};
    Encoder e(&out, &err_);
    write(e);
    e.w.finish();
    return e.ok() ? hex(out) : "refused: " + detail(err_.text);
  }

  mgtest::Msg mem_;
  std::string bytes_;
  CodecError err_;
};

// ---- termination ids ----

std::string termText(const MgMgcoTermId& t) {
  switch (t.type.val) {
    case MGT_TERMID_ROOT: return "ROOT";
    case MGT_TERMID_ALL: return "ALL";
    case MGT_TERMID_CHOOSE: return "CHOOSE";
  }
  return str(t.name.loc);
}

struct TermRow {
  const char* wire;  // TerminationID, hex
  const char* text;  // as read: ROOT, ALL, CHOOSE or the name
  bool canonical;    // written back byte for byte
};

const TermRow kTermIds[] = {
    {"300ca0008108ffffffffffffffff", "ROOT", true},
    {"300aa0030401578103000000", "CHOOSE", true},
    {"300aa0030401d78103000000", "ALL", true},
    {"3007a0008103011e55", "00000001/00011110/01010101", true},
    {"3009a0008105010203ff00", "00000001/00000010/00000011/11111111/00000000", true},
    {"300aa0030401c78103011e00", "00000001/00011110/*", true},
    {"300aa0030401878103011e00", "00000001/00011110/*", false},  // one level: the last level anyway
    {"300aa0030401d48103800000", "100*", true},
    {"300aa0030401d4810380ffff", "100*", false},  // bits below the wildcard are ignored
    {"300da00604010f0401878103010000", "00000001/$/*", false},
    {"300ba000810701020304050607", "00000001/00000010/00000011/00000100/00000101/00000110/00000111", true},
    {"3008a003040147810100", "CHOOSE", false},  // one octet: "$" all the same
    {"3009a0030401c781020100", "00000001/*", false},
};

TEST_F(Mapping, TerminationIdsReadAsLevelsOfBinaryDigitsAndWriteBack) {
  for (const TermRow& row : kTermIds) {
    SCOPED_TRACE(row.wire);
    MgMgcoTermId term{};
    ASSERT_EQ(read(row.wire, [&](Reader& r, const Tlv& t) { readTermId(r, t, &term); }), "");
    EXPECT_EQ(termText(term), row.text);
    const std::string again = write([&](Encoder& e) { writeTermId(e, kSequenceId, term); });
    if (row.canonical) {
      EXPECT_EQ(again, row.wire);
    }
    MgMgcoTermId reread{};
    ASSERT_EQ(read(again, [&](Reader& r, const Tlv& t) { readTermId(r, t, &reread); }), "");
    EXPECT_EQ(termText(reread), row.text);
  }
}

TEST_F(Mapping, TerminationIdsWithoutABinaryFormAreRefusedOrFail) {
  const struct {
    const char* wire;
    const char* error;
  } bad[] = {
      {"300da00604010f04010b8103000000", "two wildcards in one level"},
      {"300da0060401570401078103000000", "wildcard after one for all lower levels"},
      {"300aa0030401188103000000", "wildcard past the id"},
      // Text writes no pathNAME of a first level all wildcard with levels
      // after it, nor one over 64 characters.
      {"300da0060401170401478103001e00", "termination id with no text form"},
      {"300da00604011704014781030a1e00", "termination id with no text form"},
      {"300aa0030401978103000100", "termination id with no text form"},
      {"300ca000810801020304050607ff", "termination id with no text form"},
      {"3004a0008100", "string length out of range"},
      {"300da000810901020304050607080900", "string length out of range"},
  };
  for (const auto& b : bad) EXPECT_EQ(read(b.wire, [](Reader& r, const Tlv& t) {
                                          MgMgcoTermId term{};
                                          readTermId(r, t, &term);
                                        }),
                                        b.error);
  for (const char* name : {"tr/1/2", "0000000", "00000001/", "00000001*", "00000001@mg", "",
                           "11111111/11111111/11111111/11111111/11111111/11111111/11111111/11111111",
                           "1/1/1/1/1/1/1/1/1", "$/00011110/$",
                           "00000001/00000010/00000011/00000100/00000101/00000110/00000111/00001000"}) {
    SCOPED_TRACE(name);
    mgtest::Msg m;
    MgMgcoTermId* t = m.termId(name);
    if (std::string(name) == "00000001@mg") {
      t->name.loc = m.osxl("00000001");
      t->name.dom = m.osxl("mg");
    }
    EXPECT_EQ(write([&](Encoder& e) { writeTermId(e, kSequenceId, *t); }).rfind("refused", 0), 0u);
  }
}

// ---- mIds ----

TEST_F(Mapping, MidsReadAsTheirCanonicalTextAndWriteBack) {
  const struct {
    const char* wire;  // the MId alternative
    const char* text;
  } rows[] = {
      {"a00b80047c7c7cde810300d903", "[124.124.124.222]:55555"},
      {"a00680040a000001", "[10.0.0.1]"},
      {"a115801020010db8000000000000000000000001810105", "[2001:db8::1]:5"},
      {"a215800f6d67632e6578616d706c652e6e657481020b80", "<mgc.example.net>:2944"},
      {"830a676174657761795f3137", "gateway_17"},
      {"83086d67406c6f63616c", "mg@local"},
      {"84030a0b0c", "MTP{0A0B0C}"},
      {"840200ab", "MTP{00AB}"},
      // megaco writes MTP{00AB} as the text of its digits, not Annex A's
      // octets: each reads the other's as another point code.
      {"840430304142", "MTP{30304142}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TknStrOSXL mid{};
    ASSERT_EQ(read(row.wire, [&](Reader& r, const Tlv& t) { readMidText(r, t, &mid); }), "");
    EXPECT_EQ(str(mid), row.text);
    EXPECT_EQ(write([&](Encoder& e) { writeMidText(e, mid); }), row.wire);
  }
  for (const char* text : {"[1.2.3]", "[1.2.3.04]", "<bad name>", "MTP{ABC}", "MTP{0A0B0C0D0E}", "[::1]:70000",
                           "[10.0.0.1]2944", "gateway 17"}) {
    SCOPED_TRACE(text);
    mgtest::Msg m;
    const TknStrOSXL mid = m.osxl(text);
    EXPECT_EQ(write([&](Encoder& e) { writeMidText(e, mid); }), "refused: mid not in its canonical form");
  }
  TknStrOSXL mid{};
  EXPECT_EQ(read("a206800462612064", [&](Reader& r, const Tlv& t) { readMidText(r, t, &mid); }), "bad domain name");
}

TEST_F(Mapping, ServiceChangeAddressesReadAsMidRecords) {
  MgMgcoMid mid{};
  ASSERT_EQ(read("80020b80", [&](Reader& r, const Tlv& t) { readServiceChangeAddress(r, t, &mid); }), "");
  EXPECT_EQ(mid.type.val, MGT_MID_PORT);
  EXPECT_EQ(mid.u.port.val, 2944);
  EXPECT_EQ(write([&](Encoder& e) { writeServiceChangeAddress(e, mid); }), "80020b80");
  EXPECT_EQ(write([&](Encoder& e) { writeMid(e, mid); }), "refused: a port alone is no MId");
  mid = {};
  ASSERT_EQ(read("84086d67406c6f63616c", [&](Reader& r, const Tlv& t) { readServiceChangeAddress(r, t, &mid); }), "");
  EXPECT_EQ(mid.type.val, MGT_MID_DEVICE);
  EXPECT_EQ(str(mid.u.dName.loc) + " at " + str(mid.u.dName.dom), "mg at local");
  EXPECT_EQ(write([&](Encoder& e) { writeServiceChangeAddress(e, mid); }), "84086d67406c6f63616c");
}

// ---- lengths ----

// X.690 8.1.3.6: a constructed element's length may be left indefinite, its
// content closed by end-of-contents octets; such a message reads as the
// one with every length given.
TEST(BerForms, IndefiniteLengthsReadAsDefiniteOnes) {
  const std::string header = "MEGACO/1 [124.124.124.222]:55555\n";
  for (const char* body :
       {"T=1{C=1{MF=00000001/00000010{M{ST=1{O{MO=SR,nt/jit=40},L{v=0\nc=IN IP4 $\n}}},"
        "E=2{al/of{EM{SG{cg/rt},E=3{al/on}}},dd/ce{DM={T:4,(xx|x.T)}}},SG{cg/rt{NC={TO}}}}}}",
        "P=2{C=5{AV=00000001{M{TS{SI=IV}},PG{al-1}},SC=ROOT{SV{V=1}}}}", "PN=3{}K{1-2}"}) {
    SCOPED_TRACE(body);
    CodecError err;
    const std::string text = header + body;
    MgMgcoMsg* msg = mgkit::codec::decodeText(reinterpret_cast<const U8*>(text.data()), text.size(), &err);
    ASSERT_NE(msg, nullptr) << err.text;
    std::string definite, again;
    ASSERT_TRUE(mgkit::codec::encodeBinary(*msg, &definite, &err)) << err.text;
    mgUtlDelMgMgcoMsg(msg);
    const std::string open = bertest::indefinite(definite);
    ASSERT_GT(open.size(), definite.size());
    msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(open.data()), open.size(), &err);
    ASSERT_NE(msg, nullptr) << err.text << " at " << err.where;
    EXPECT_TRUE(mgkit::codec::encodeBinary(*msg, &again, &err)) << err.text;
    EXPECT_EQ(hex(again), hex(definite));
    mgUtlDelMgMgcoMsg(msg);
  }
}

// ---- values ----

// A value is typed only in the form we write the type in, so that what a
// peer wrote goes back byte for byte: a dialled number keeps its zeros.
TEST_F(Mapping, ValueOctetsAreTypedOnlyWhenTheyWriteBackTheSame) {
  const struct {
    const char* octets;
    U8 type;
    S64 number;  // the value of a number or boolean
  } rows[] = {
      {"40", MGT_VALUE_UINT32, 40},
      {"0", MGT_VALUE_UINT32, 0},
      {"4294967295", MGT_VALUE_UINT32, 4294967295},
      {"0040", MGT_VALUE_OCTSTRXL, 0},
      {"00", MGT_VALUE_OCTSTRXL, 0},
      {"0800123456", MGT_VALUE_OCTSTRXL, 0},
      {"4294967296", MGT_VALUE_OCTSTRXL, 0},
      {"0x1f", MGT_VALUE_HEX_UINT32, 31},
      {"0x0", MGT_VALUE_HEX_UINT32, 0},
      {"0xffffffff", MGT_VALUE_HEX_UINT32, 4294967295},
      {"0x00ff", MGT_VALUE_OCTSTRXL, 0},
      {"0x1F", MGT_VALUE_OCTSTRXL, 0},
      {"0X1f", MGT_VALUE_OCTSTRXL, 0},
      {"0x", MGT_VALUE_OCTSTRXL, 0},
      {"0x100000000", MGT_VALUE_OCTSTRXL, 0},
      {"-12", MGT_VALUE_SINT32, -12},
      {"-0", MGT_VALUE_SINT32, 0},
      {"-2147483648", MGT_VALUE_SINT32, -2147483648LL},
      {"-007", MGT_VALUE_OCTSTRXL, 0},
      {"-00", MGT_VALUE_OCTSTRXL, 0},
      {"-2147483649", MGT_VALUE_OCTSTRXL, 0},
      {"on", MGT_VALUE_BOOL, 1},
      {"off", MGT_VALUE_BOOL, 0},
      {"ON", MGT_VALUE_OCTSTRXL, 0},
      {"Off", MGT_VALUE_OCTSTRXL, 0},
      {"", MGT_VALUE_OCTSTRXL, 0},
      {"IN IP4 $", MGT_VALUE_OCTSTRXL, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.octets);
    MgMgcoValue v{};
    Reader r(nullptr, mem_.get(), &err_);
    ASSERT_TRUE(readValue(r, reinterpret_cast<const U8*>(row.octets), std::strlen(row.octets), &v));
    EXPECT_EQ(v.type.val, row.type);
    switch (row.type) {
      case MGT_VALUE_UINT32: EXPECT_EQ(v.u.uint.val, row.number); break;
      case MGT_VALUE_HEX_UINT32: EXPECT_EQ(v.u.hexUint.val, row.number); break;
      case MGT_VALUE_SINT32: EXPECT_EQ(v.u.sint.val, row.number); break;
      case MGT_VALUE_BOOL: EXPECT_EQ(v.u.boolean.val, row.number); break;
      default: EXPECT_EQ(str(v.u.osxl), row.octets);
    }
    EXPECT_EQ(write([&](Encoder& e) { writeValue(e, kOctetStringId, v); }), hex(tlv(kOctetStringId, row.octets)));
  }
}

// ---- extensions ----

// The experimental identifier is "X-" or "X+" and six characters, exactly
// eight octets (megaco refuses any other length): a shorter name has no
// binary form.
TEST_F(Mapping, ExtensionNamesAreSixCharactersAfterTheirPrefix) {
  for (const char* name : {"abcdef", "AB12cd", "abc", "a", "abcdefg"}) {
    SCOPED_TRACE(name);
    MgMgcoNonStdExtn x{};
    x.pres.pres = PRSNT_NODEF;
    x.id.type = mgtest::u8(MGT_EXTN_OPTIONAL);
    x.id.u.extnOpt = mgtest::inlineStr<TknStr8>(name);
    x.val.type = mgtest::u8(MGT_PARMVAL_EQ);
    x.val.u.eq.type = mgtest::u8(MGT_VALUE_UINT32);
    x.val.u.eq.u.uint = mgtest::u32(1);
    const std::string wire = write([&](Encoder& e) { writeNonStandardData(e, kSequenceId, x); });
    if (std::strlen(name) != 6) {
      EXPECT_EQ(wire, "refused: extension name not of six characters");
      continue;
    }
    EXPECT_EQ(wire, hex(tlv(kSequenceId, tlv(ctxCons(0), tlv(ctx(2), std::string("X-") + name)) + tlv(ctx(1), "1"))));
    MgMgcoNonStdExtn back{};
    ASSERT_EQ(read(wire, [&](Reader& r, const Tlv& t) { readNonStandardData(r, t, &back); }), "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.id.u.extnOpt.val), back.id.u.extnOpt.len), name);
  }
}

// Each form of a parameter's value goes through the binary form and back to
// the same text: "{a}" is a list of alternatives of one, not "= a"; a
// quoted dialled number comes back bare, as the same string.
TEST_F(Mapping, ParameterValueFormsGoThroughBinaryAndBack) {
  const struct {
    const char* written;
    const char* back;
  } rows[] = {{"=40", "=40"},           {"={40}", "={40}"},   {"={40,50}", "={40,50}"}, {"=[40,50]", "=[40,50]"},
              {"=[40:50]", "=[40:50]"}, {">40", ">40"},       {"<40", "<40"},           {"#40", "#40"},
              {"=\"0800\"", "=0800"},   {"=\"ON\"", "=\"ON\""}};
  const std::string head = "!/1 [124.124.124.222]:55555\nT=1{C=1{MF=00000001/00000010/00000011{M{O{nt/jit";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.written);
    const std::string text = head + row.written + "}}}}}";
    CodecError err;
    MgMgcoMsg* fromText = mgkit::codec::decodeText(reinterpret_cast<const U8*>(text.data()), text.size(), &err);
    ASSERT_NE(fromText, nullptr) << err.text;
    std::string binary, again;
    ASSERT_TRUE(mgkit::codec::encodeBinary(*fromText, &binary, &err)) << err.text;
    MgMgcoMsg* fromBinary = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(binary.data()), binary.size(), &err);
    ASSERT_NE(fromBinary, nullptr) << err.text;
    EXPECT_TRUE(mgkit::codec::encodeText(*fromBinary, &again, &err)) << err.text;
    EXPECT_EQ(again, head + row.back + "}}}}}");
    mgUtlDelMgMgcoMsg(fromText);
    mgUtlDelMgMgcoMsg(fromBinary);
  }
}

// ---- names no table holds ----

struct NameRow {
  const char* wire;  // PkgdName octets
  const char* read;  // package/item, "#n" for a number
};

std::string nameText(const MgMgcoPkg& p, const MgMgcoName& n) {
  std::string s = p.pkgType.val == MGT_PKG_ALL  ? "*"
                  : p.pkgType.val == MGT_PKG_KNOWN ? "#" + std::to_string(p.id.val)
                                                   : str(p.name);
  s += "/";
  if (n.type.val == 1) return s + "*";
  return s + (n.type.val == 2 ? "#" + std::to_string(n.u.id.val) : str(n.u.name));
}

TEST_F(Mapping, PkgdNamesByNameOrByNumberAndBack) {
  const NameRow rows[] = {
      {"00090005", "al/of"},
      {"00060001", "dd/std"},  // an item of the package dd extends
      {"000c0007", "rtp/#7"},  // jit is a statistic of rtp, not an event
      {"00090077", "al/#119"},
      {"00ff0001", "#255/#1"},
      {"0000b001", "#0/#45057"},  // Annex C tags have no package name
      {"0009ffff", "al/*"},
      {"ffffffff", "*/*"},
  };
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.wire);
    MgMgcoPkg pkg{};
    MgMgcoName name{};
    ASSERT_EQ(read(std::string("8004") + row.wire,
                   [&](Reader& r, const Tlv& t) { readPkgdName(r, t, ItemKind::Event, &pkg, &name); }),
              "");
    EXPECT_EQ(nameText(pkg, name), row.read);
    EXPECT_EQ(write([&](Encoder& e) { writePkgdName(e, ctx(0), ItemKind::Event, pkg, name); }),
              std::string("8004") + row.wire);
  }
  mgtest::Msg m;
  MgMgcoPkg pkg{};
  pkg.pkgType = mgtest::u8(MGT_PKG_UNKNOWN);
  pkg.name = m.osxl("xyz");
  MgMgcoName name{};
  name.type = mgtest::u8(0);
  name.u.name = m.osxl("of");
  EXPECT_EQ(write([&](Encoder& e) { writePkgdName(e, ctx(0), ItemKind::Event, pkg, name); }),
            "refused: package without a binary id");
  pkg.name = m.osxl("AL");
  name.u.name = m.osxl("nosuch");
  EXPECT_EQ(write([&](Encoder& e) { writePkgdName(e, ctx(0), ItemKind::Event, pkg, name); }),
            "refused: item without a binary id");
  EXPECT_EQ(read("8004ffff0001", [&](Reader& r, const Tlv& t) { readPkgdName(r, t, ItemKind::Event, &pkg, &name); }),
            "package wildcard with a named item");
}

TEST_F(Mapping, DigitMapNamesAreDialplanAndTwoDigitsOrNumbers) {
  const struct {
    const char* wire;
    const char* read;
  } rows[] = {{"80020102", "dialplan12"}, {"80020000", "dialplan00"}, {"80020a00", "#2560"}, {"80020109", "dialplan19"}};
  for (const auto& row : rows) {
    const std::string wire = row.wire;
    MgMgcoName name{};
    ASSERT_EQ(read(wire, [&](Reader& r, const Tlv& t) { readDigitMapName(r, t, &name); }), "");
    EXPECT_EQ(name.type.val == 2 ? "#" + std::to_string(name.u.id.val) : str(name.u.name), row.read);
    EXPECT_EQ(write([&](Encoder& e) { writeDigitMapName(e, ctx(0), name); }), wire);
  }
  mgtest::Msg m;
  for (const char* bad : {"dialplan1", "dialplan1a", "plan12", "dialplan123"}) {
    MgMgcoName name{};
    name.type = mgtest::u8(0);
    name.u.name = m.osxl(bad);
    EXPECT_EQ(write([&](Encoder& e) { writeDigitMapName(e, ctx(0), name); }),
              "refused: digit map name not of the form dialplanNN");
  }
}

// ---- SDP ----

// A LocalRemoteDescriptor of SDP lines, grouped: {{"v=0", "c=..."}, ...}.
std::string sdpGroups(std::initializer_list<std::initializer_list<const char*>> groups) {
  static const std::string letters = "vosiuepcbzkatrm";
  std::string g;
  for (auto group : groups) {
    std::string props;
    for (const char* line : group) {
      const char tag = static_cast<char>(0x01 + letters.find(line[0]));
      props += prop(std::string("\x00\x00\xb0", 3) + tag, line + 2);
    }
    g += tlv(kSequenceId, props);
  }
  return hex(tlv(ctxCons(1), tlv(ctxCons(0), g)));
}

TEST_F(Mapping, SdpLinesArePropertyGroupsSplitAtEachVersionLine) {
  const std::string wire = sdpGroups({{"v=0", "c=IN IP4 $", "m=audio $ RTP/AVP 0"}, {"v=0", "a=ptime:20"}});
  MgMgcoLocalDesc d{};
  ASSERT_EQ(read(wire, [&](Reader& r, const Tlv& t) { readLocalRemote(r, t, &d); }), "");
  EXPECT_EQ(str(d.sdp), "v=0\r\nc=IN IP4 $\r\nm=audio $ RTP/AVP 0\r\nv=0\r\na=ptime:20\r\n");
  EXPECT_FALSE(d.addParms.num.pres);
  EXPECT_EQ(write([&](Encoder& e) { writeLocalRemote(e, ctxCons(1), d); }), wire);

  // Line ends (CR, LF or both), indentation and blank lines as text
  // writes them do not matter.
  mgtest::Msg m;
  d.sdp = m.osxl("  v=0\n\tc=IN IP4 $\r\n\nm=audio $ RTP/AVP 0\rv=0\r\r\na=ptime:20");
  EXPECT_EQ(write([&](Encoder& e) { writeLocalRemote(e, ctxCons(1), d); }), wire);
  for (const char* bad : {"v=0\nhello\n", "v=0\nx=1\n", "=0\n"}) {
    d.sdp = m.osxl(bad);
    EXPECT_EQ(write([&](Encoder& e) { writeLocalRemote(e, ctxCons(1), d); }), "refused: SDP line without a property tag");
  }
}

TEST_F(Mapping, GroupsThatAreNoSdpAsWrittenStayPropertyGroups) {
  const std::string jit("\x00\x0b\x00\x07", 4), version("\x00\x00\xb0\x01", 4), conn("\x00\x00\xb0\x08", 4);
  const std::string lines[] = {
      // nt/jit beside an SDP line
      tlv(kSequenceId, prop(jit, "40") + prop(version, "0")),
      // a line of two values
      tlv(kSequenceId, tlv(kSequenceId, tlv(ctx(0), version) +
                                            tlv(ctxCons(1), tlv(kOctetStringId, "0") + tlv(kOctetStringId, "1")) +
                                            tlv(ctxCons(2), tlv(ctx(2), std::string(1, '\0'))))),
      // groups the lines would not make again: a group not started by v=,
      // a v= inside one, an empty one
      tlv(kSequenceId, prop(version, "0") + prop(conn, "IN IP4 $")) + tlv(kSequenceId, prop(conn, "IN IP4 $")),
      tlv(kSequenceId, prop(conn, "IN IP4 $") + prop(version, "0")),
      tlv(kSequenceId, ""),
  };
  for (const std::string& groups : lines) {
    const std::string wire = hex(tlv(ctxCons(1), tlv(ctxCons(0), groups)));
    SCOPED_TRACE(wire);
    MgMgcoLocalDesc d{};
    ASSERT_EQ(read(wire, [&](Reader& r, const Tlv& t) { readLocalRemote(r, t, &d); }), "");
    EXPECT_FALSE(d.sdp.pres);
    EXPECT_TRUE(d.addParms.num.pres);
    EXPECT_EQ(write([&](Encoder& e) { writeLocalRemote(e, ctxCons(1), d); }), wire);
  }
}

}  // namespace
