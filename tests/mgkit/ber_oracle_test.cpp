// The binary codec against Erlang/OTP megaco's, run as a black box over a
// corpus of text messages (tests/mgkit/ber_corpus, whose termination ids
// have the binary form): megaco reads each text message and writes it in
// BER; ours must read that, and what we write from the records must read in
// megaco as the message megaco read from the text. Our text codec's reading
// of that corpus and of its own (tests/mgkit/corpus/text) must encode in
// binary to what megaco reads as the text, and a message read from either
// encoding must be the same records.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco_utl.h"
#include "mgkit/mgco_values.h"
#include "testsupport/escript_oracle.h"

namespace {

using mgkit::codec::CodecError;
namespace fs = std::filesystem;

const std::string kOracle = MGKIT_BER_ORACLE;
const fs::path kCorpus = MGKIT_BER_CORPUS;
const fs::path kTextCorpus = MGKIT_TEXT_CORPUS;

// Why a message of the text corpus has no binary form (README): names that
// are no levels of binary digits, and what only text writes.
const char* const kNoBinaryForm[] = {
    "termination name not in the binary id form",
    "termination name with a domain has no binary form",
    "wildcarded command reply",
    "audited signals missing",
    "audited local or remote with SDP",
    "digit map name not of the form dialplanNN",
};

std::string text(const std::string& path) { return mgtest::readWhole(path); }

MgMgcoMsg* decodeText(const std::string& t, CodecError* err) {
  return mgkit::codec::decodeText(reinterpret_cast<const U8*>(t.data()), t.size(), err);
}

// What every test needs of megaco, asked once: whether it is there, and its
// BER of the corpus.
struct Megaco {
  bool available = false;
  std::map<std::string, std::string> ber;  // by name
  std::string trouble;                     // why its BER is incomplete
};

const Megaco& megaco() {
  static const Megaco m = [] {
    Megaco m;
    if (!(m.available = mgtest::oracleAvailable(kOracle, "megaco"))) return m;
    mgtest::TempDir tmp;
    std::vector<std::string> args = {"encode", tmp.path().string()}, out;
    for (const fs::path& p : mgtest::filesIn(kCorpus, ".txt")) args.push_back(p.string());
    if (!mgtest::runEscript(kOracle, args, &out)) m.trouble = "the escript failed";
    for (const mgtest::OracleLine& l : mgtest::verdicts(out)) {
      if (l.verdict != "ok") m.trouble += l.name + ": " + l.detail + "\n";
      m.ber[l.name] = mgtest::readWhole(tmp.path() / (l.name + ".ber"));
    }
    return m;
  }();
  return m;
}

class BerOracle : public testing::Test {
 protected:
  void SetUp() override {
    if (!megaco().available) GTEST_SKIP() << "escript or erlang-megaco missing";
    ASSERT_FALSE(tmp_.path().empty());
    for (const fs::path& p : mgtest::filesIn(kCorpus, ".txt")) texts_.push_back(p.string());
    ASSERT_FALSE(texts_.empty());
    for (const fs::path& p : mgtest::filesIn(kTextCorpus, "")) theirs_.push_back(p.string());
    ASSERT_FALSE(theirs_.empty());
    ASSERT_EQ(megaco().trouble, "");
    ASSERT_EQ(megaco().ber.size(), texts_.size());
  }

  const std::map<std::string, std::string>& megacoBer() { return megaco().ber; }

  // megaco's verdicts on DIR/<name>.ours against each text; it cannot read
  // an IPv6 mId in BER at all.
  void expectMegacoReadsOursAsTheText(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"compare", tmp_.path().string()}, out;
    args.insert(args.end(), files.begin(), files.end());
    ASSERT_TRUE(mgtest::runEscript(kOracle, args, &out));
    ASSERT_EQ(out.size(), files.size());
    for (const mgtest::OracleLine& l : mgtest::verdicts(out))
      EXPECT_TRUE(l.verdict == "same" || l.verdict == "same-bytes" ||
                  (l.verdict == "megaco-cannot" && l.detail == "IPv6 addresses"))
          << l.name << ":" << l.detail;
  }

  mgtest::TempDir tmp_;
  std::vector<std::string> texts_;   // tests/mgkit/ber_corpus
  std::vector<std::string> theirs_;  // the text codec's corpus
};

TEST_F(BerOracle, MegacosEncodingsDecodeInOursAndOursDecodeInMegacoAsTheText) {
  for (const auto& [name, ber] : megacoBer()) {
    CodecError err;
    MgMgcoMsg* msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(ber.data()), ber.size(), &err);
    ASSERT_NE(msg, nullptr) << name << ": " << err.code << " " << err.text << " at " << err.where;
    std::string ours, text;
    EXPECT_TRUE(mgkit::codec::encodeBinary(*msg, &ours, &err)) << name << ": " << err.text;
    // Each came from text: what the binary reading holds has a text form.
    EXPECT_TRUE(mgkit::codec::encodeText(*msg, &text, &err)) << name << ": " << err.text;
    mgUtlDelMgMgcoMsg(msg);
    mgtest::writeWhole(tmp_.path() / (name + ".ours"), ours);
  }
  expectMegacoReadsOursAsTheText(texts_);
}

TEST_F(BerOracle, OurTextReadingEncodesToWhatMegacoReadsAsTheText) {
  std::vector<std::string> encoded;
  std::vector<std::string> files = texts_;
  files.insert(files.end(), theirs_.begin(), theirs_.end());
  for (const std::string& f : files) {
    const std::string name = fs::path(f).stem().string();
    CodecError err;
    MgMgcoMsg* msg = decodeText(text(f), &err);
    ASSERT_NE(msg, nullptr) << name << ": " << err.text;
    std::string ours;
    const bool ok = mgkit::codec::encodeBinary(*msg, &ours, &err);
    mgUtlDelMgMgcoMsg(msg);
    if (ok) {
      mgtest::writeWhole(tmp_.path() / (name + ".ours"), ours);
      encoded.push_back(f);
      continue;
    }
    // Every message written for the binary form has it; the text corpus
    // may hold what only text can write.
    EXPECT_NE(std::find(theirs_.begin(), theirs_.end(), f), theirs_.end()) << name << ": " << err.text;
    const std::string why = err.text.substr(err.text.find(": ") + 2);
    EXPECT_NE(std::find(std::begin(kNoBinaryForm), std::end(kNoBinaryForm), why), std::end(kNoBinaryForm))
        << name << ": " << err.text;
  }
  expectMegacoReadsOursAsTheText(encoded);
}

// The records read from the text and from megaco's BER of it, compared in
// the one form where text-only differences (quotes, white space in SDP, the
// order of audit tokens) do not show: our binary encoding of them.
TEST_F(BerOracle, TextAndBinaryReadTheSameRecords) {
  for (const auto& [name, ber] : megacoBer()) {
    CodecError err;
    MgMgcoMsg* fromBinary = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(ber.data()), ber.size(), &err);
    ASSERT_NE(fromBinary, nullptr) << name << ": " << err.text;
    MgMgcoMsg* fromText = decodeText(text((kCorpus / (name + ".txt")).string()), &err);
    ASSERT_NE(fromText, nullptr) << name << ": " << err.text;
    std::string a, b;
    EXPECT_TRUE(mgkit::codec::encodeBinary(*fromBinary, &a, &err)) << name << ": " << err.text;
    EXPECT_TRUE(mgkit::codec::encodeBinary(*fromText, &b, &err)) << name << ": " << err.text;
    EXPECT_EQ(a, b) << name;
    mgUtlDelMgMgcoMsg(fromBinary);
    mgUtlDelMgMgcoMsg(fromText);
  }
}

// What a peer wrote in SDP and values, through megaco's BER both ways: a
// Modify with one LocalControl property and one Local per row. Read from
// megaco's BER, the records hold the SDP with CRLF line ends and the value
// as written (typed only in the form we write the type in); written again
// they are megaco's bytes; and our reading of the text writes megaco's BER
// of it too, also after going back to text.
struct KeptRow {
  const char* name;
  const char* value;      // as written in the text
  const char* read;       // the value read from BER
  const char* local;      // the SDP as written in the text
  const char* sdp;        // read from BER
};

const KeptRow kKept[] = {
    {"session_name_none", "\"0800123456\"", "string 0800123456", "v=0\r\ns= \r\nc=IN IP4 $\r\n",
     "v=0\r\ns= \r\nc=IN IP4 $\r\n"},
    {"cr_line_ends", "0800", "string 0800", "v=0\rs=-\rc=IN IP4 $\r", "v=0\r\ns=-\r\nc=IN IP4 $\r\n"},
    {"trailing_white_space", "\"00\"", "string 00", "\n  v=0\n  c=IN IP4 $ \t\n  m=audio 0 RTP/AVP 0\n ",
     "v=0\r\nc=IN IP4 $ \t\r\nm=audio 0 RTP/AVP 0\r\n"},
    {"upper_case_word", "\"ON\"", "string ON", "v=0\n", "v=0\r\n"},
    {"hex_leading_zeros", "0x00ff", "string 0x00ff", "v=0\n", "v=0\r\n"},
    {"negative_leading_zeros", "\"-007\"", "string -007", "v=0\n", "v=0\r\n"},
    {"number", "40", "uint 40", "v=0\n", "v=0\r\n"},
    {"negative", "-7", "sint -7", "v=0\n", "v=0\r\n"},
    {"hex", "0X1F", "hex 31", "v=0\n", "v=0\r\n"},  // a bare word is case-blind: megaco writes 0x1f
    {"quoted_hex", "\"0x1f\"", "hex 31", "v=0\n", "v=0\r\n"},  // BER has no quotes to tell them apart
    {"boolean", "on", "bool 1", "v=0\n", "v=0\r\n"},
};

std::string keptMessage(const KeptRow& row) {
  return std::string("MEGACO/1 [124.124.124.222]:55555\nTransaction = 7 { Context = 5 { Modify = "
                     "00000001/00000010/00000011 { Media { Stream = 1 { LocalControl { nt/jit = ") +
         row.value + " }, Local {" + row.local + "} } } } } }";
}

std::string describe(const MgMgcoValue& v) {
  switch (v.type.val) {
    case MGT_VALUE_UINT32: return "uint " + std::to_string(v.u.uint.val);
    case MGT_VALUE_HEX_UINT32: return "hex " + std::to_string(v.u.hexUint.val);
    case MGT_VALUE_SINT32: return "sint " + std::to_string(v.u.sint.val);
    case MGT_VALUE_BOOL: return "bool " + std::to_string(v.u.boolean.val);
    case MGT_VALUE_OCTSTRXL: return "string " + std::string(reinterpret_cast<const char*>(v.u.osxl.val), v.u.osxl.len);
  }
  return "type " + std::to_string(v.type.val);
}

const MgMgcoStreamParm& keptStream(const MgMgcoMsg& m) {
  return m.body.u.tl.txns[0]->u.req.al.actns[0]->cl.cmds[0]->cmd.u.mod.dl.descs[0]->u.media.parms[0]->u.stream.sl;
}

std::string binary(const MgMgcoMsg& m) {
  CodecError err;
  std::string out;
  return mgkit::codec::encodeBinary(m, &out, &err) ? out : "error: " + err.text;
}

TEST_F(BerOracle, SdpAndValuesKeepWhatThePeerWroteBothWays) {
  std::vector<std::string> files, out;
  for (const KeptRow& row : kKept) {
    files.push_back((tmp_.path() / (std::string(row.name) + ".txt")).string());
    mgtest::writeWhole(files.back(), keptMessage(row));
  }
  std::vector<std::string> args = {"encode", tmp_.path().string()};
  args.insert(args.end(), files.begin(), files.end());
  ASSERT_TRUE(mgtest::runEscript(kOracle, args, &out));
  for (const mgtest::OracleLine& l : mgtest::verdicts(out)) ASSERT_EQ(l.verdict, "ok") << l.name << ": " << l.detail;

  for (const KeptRow& row : kKept) {
    SCOPED_TRACE(row.name);
    const std::string theirs = mgtest::readWhole(tmp_.path() / (std::string(row.name) + ".ber"));
    CodecError err;
    MgMgcoMsg* fromBinary = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(theirs.data()), theirs.size(), &err);
    ASSERT_NE(fromBinary, nullptr) << err.text;
    const MgMgcoStreamParm& sp = keptStream(*fromBinary);
    EXPECT_EQ(describe(sp.lcl.parms[0]->u.propParm.val.u.eq), row.read);
    EXPECT_EQ(sp.loc.sdp.pres ? std::string(reinterpret_cast<const char*>(sp.loc.sdp.val), sp.loc.sdp.len) : "(no SDP)",
              row.sdp);
    EXPECT_EQ(binary(*fromBinary), theirs);

    MgMgcoMsg* fromText = decodeText(keptMessage(row), &err);
    ASSERT_NE(fromText, nullptr) << err.text;
    EXPECT_EQ(binary(*fromText), theirs);
    std::string again;
    ASSERT_TRUE(mgkit::codec::encodeText(*fromBinary, &again, &err)) << err.text;
    MgMgcoMsg* backFromText = decodeText(again, &err);
    ASSERT_NE(backFromText, nullptr) << err.text;
    EXPECT_EQ(binary(*backFromText), theirs) << again;
    mgUtlDelMgMgcoMsg(fromBinary);
    mgUtlDelMgMgcoMsg(fromText);
    mgUtlDelMgMgcoMsg(backFromText);
  }
}

}  // namespace
