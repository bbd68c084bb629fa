// The text codec against an independent one: Debian's Erlang/OTP megaco, run
// as a black box by oracle/megaco_text.escript, which prints each message as
// megaco's decoder reads it (its canonical form). Skipped when escript or
// megaco is not installed (scripts/setup installs both).
//  - The corpus (corpus/text, written from the ABNF): our decode and encode
//    of each message reads, in megaco, as the message itself.
//  - Messages megaco writes, in its pretty and its compact form: each
//    decodes in ours, and our encoding reads in megaco as megaco's own.
//  - Bad messages: rejected by ours with the error named, and by megaco
//    where it checks them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "text_codec.h"

using namespace textcodec;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string quote(const std::string& s) { return "'" + s + "'"; }

// Runs the escript; its output lines, and its exit status in *status.
std::vector<std::string> escript(const std::string& args, int* status) {
  std::string cmd = "escript " + quote(ZLQ_MEGACO_TEXT_ESCRIPT) + " " + args + " 2>/dev/null";
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    *status = -1;
    return lines;
  }
  std::string line;
  for (int c; (c = std::fgetc(p)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  int rc = pclose(p);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return lines;
}

// Our decode and encode of a file's message, or an empty string with why.
std::string ours(const std::string& text, std::string* why) {
  CodecError err;
  MsgPtr m = decode(text, &err);
  if (!m) {
    *why = "decode: " + err.text + " at " + std::to_string(err.where);
    return "";
  }
  std::string out;
  if (!mgkit::codec::encodeText(*m, &out, &err)) *why = "encode: " + err.text;
  return out;
}

struct Bad {
  const char* what;
  std::string text;
  U16 code;            // our error
  bool megacoRejects;  // what megaco says; false rows show where it checks less
};

const std::string kV1 = "MEGACO/1 [192.0.2.1]:2944\n";
const std::string kV2 = "MEGACO/2 [192.0.2.1]:2944\n";

std::vector<Bad> badMessages() {
  return {
      {"ServiceChange without its Reason", kV1 + "T=1{C=-{SC=ROOT{SV{MT=RS}}}}", 400, true},
      {"an unterminated string", kV1 + "T=1{C=-{SC=ROOT{SV{MT=RS,RE=\"901}}}}", 400, true},
      {"a message over the bound", kV1 + "T=1{C=1{MF=t1{M{L{v=0\n" + std::string(70000, 'a'), 510, true},
      {"Method twice", kV1 + "T=1{C=-{SC=ROOT{SV{MT=RS,MT=FO,RE=\"1\"}}}}", 400, true},
      {"ServiceChangeAddress beside MgcIdToTry", kV1 + "T=1{C=-{SC=ROOT{SV{MT=RS,RE=\"1\",AD=5,MG=<a.b>}}}}",
       400, true},
      {"Local twice in a stream", kV1 + "T=1{C=1{MF=t1{M{ST=1{L{},L{}}}}}}", 400, true},
      {"a priority over UINT16", kV1 + "T=1{C=1{PR=65536,A=t1}}", 400, true},
      {"a transaction id over UINT32", kV1 + "T=4294967296{C=1{A=t1}}", 400, true},
      {"an empty action", kV1 + "T=1{C=1{}}", 400, true},
      {"an ack range without its end", kV1 + "K{5-}", 400, true},
      {"EmergencyOff in version 1", kV1 + "T=1{C=1{EGO,A=t1}}", 400, true},
      {"an individual audit in version 1", kV1 + "T=1{C=1{AV=t1{AT{M{O{MO}}}}}}", 400, true},
      {"statistics inside stream parameters", kV2 + "T=1{C=1{MF=t1{M{ST=1{O{MO=SR},SA{a/b}}}}}}", 501, true},
      // Text that breaks the ABNF where megaco does not look.
      {"a package item written g/1", kV1 + "T=1{C=1{MF=t1{SG{g/1}}}}", 400, false},
      {"a + in a TerminationID", kV1 + "T=1{C=1{A=t+1}}", 400, false},
      {"a # in a digit map", kV1 + "T=1{C=1{MF=t1{DM={(1|#)}}}}", 400, false},
      {"no white space after the version", "MEGACO/1[192.0.2.1] T=1{C=1{A=t1}}", 400, false},
      {"a Z timer in version 1", kV1 + "T=1{C=1{MF=t1{DM={Z:3,1}}}}", 400, false},
  };
}

// Valid H.248 text that megaco does not read; ours does, and writes it so
// that megaco reads it where another form means the same.
struct Gap {
  const char* what;
  std::string text;
  bool megacoReadsOurs;
};
const std::vector<Gap> kMegacoGaps = {
    {"an empty Signals descriptor with its braces", kV1 + "T=1{C=1{MF=t1{SG{}}}}", true},
    {"Notify with an error descriptor", kV1 + "T=1{C=1{N=t1{OE=1{al/on},ER=518{\"full\"}}}}", false},
    {"an extension method", kV1 + "T=1{C=-{SC=ROOT{SV{MT=X-ven,RE=\"901\"}}}}", false},
    {"an escaped brace in SDP", kV1 + "T=1{C=1{MF=t1{M{L{v=0\na=x:\\}\n}}}}}", false},
    {"a device name as ServiceChangeAddress", kV1 + "T=1{C=-{SC=ROOT{SV{MT=RS,RE=\"901\",AD=gw/2@a.b}}}}",
     false},
    {"an individual audit of two media parameters", kV2 + "T=1{C=1{AV=t1{AT{M{O{MO},TS{SI}}}}}}", false},
};

// Messages megaco writes that are not H.248.1 text; ours refuses them (400).
const std::map<std::string, const char*> kMegacoWritesWrong = {
    {"context_properties_v2.pretty", "EmergencyOff written as EmergencyOffToken"},
    {"modify_events_signals.pretty", "an event's digit map value without its ="},
    {"modify_events_signals.compact", "an event's digit map value without its ="},
};

class MegacoOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v escript >/dev/null 2>&1") != 0) return;
    int status = 0;
    char pattern[] = "/tmp/zlq_text_oracle.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* sub : {"megaco", "ours", "bad"}) fs::create_directory(dir_ / sub);

    for (const auto& e : fs::directory_iterator(ZLQ_TEXT_CORPUS))
      if (e.is_regular_file() && e.path().filename().string()[0] != '.') corpus_.push_back(e.path());
    std::sort(corpus_.begin(), corpus_.end());

    std::string files;
    for (const fs::path& p : corpus_) files += " " + quote(p);
    for (const std::string& f : escript("write " + quote(dir_ / "megaco") + files, &status))
      written_.push_back(f);
    if (status == 77) return;  // no megaco
    ASSERT_EQ(status, 0) << "the escript does not run";
    ready_ = true;

    // Ours of every message, then one canonical run over everything.
    std::vector<fs::path> all = corpus_;
    all.insert(all.end(), written_.begin(), written_.end());
    for (const fs::path& p : all) {
      std::string why;
      std::string out = ours(readFile(p), &why);
      if (!why.empty()) why_[p.filename()] = why;
      writeFile(oursOf(p), out);
    }
    std::vector<Bad> bad = badMessages();
    for (size_t i = 0; i < bad.size(); ++i) writeFile(dir_ / "bad" / std::to_string(i), bad[i].text);
    for (size_t i = 0; i < kMegacoGaps.size(); ++i) {
      std::string why;
      writeFile(dir_ / "bad" / ("gap" + std::to_string(i)), kMegacoGaps[i].text);
      writeFile(dir_ / "bad" / ("gap" + std::to_string(i) + ".ours"), ours(kMegacoGaps[i].text, &why));
    }

    std::vector<fs::path> canonFiles = all;
    for (const fs::path& p : all) canonFiles.push_back(oursOf(p));
    for (size_t i = 0; i < bad.size(); ++i) canonFiles.push_back(dir_ / "bad" / std::to_string(i));
    for (size_t i = 0; i < kMegacoGaps.size(); ++i) {
      canonFiles.push_back(dir_ / "bad" / ("gap" + std::to_string(i)));
      canonFiles.push_back(dir_ / "bad" / ("gap" + std::to_string(i) + ".ours"));
    }
    files.clear();
    for (const fs::path& p : canonFiles) files += " " + quote(p);
    std::vector<std::string> lines = escript("canon" + files, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(lines.size(), canonFiles.size());
    for (size_t i = 0; i < lines.size(); ++i) canon_[canonFiles[i]] = lines[i];
  }

  static void TearDownTestSuite() {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "escript or Erlang/OTP megaco is not installed";
  }

  static fs::path oursOf(const fs::path& p) { return dir_ / "ours" / p.filename(); }
  static std::string canonOf(const fs::path& p) { return canon_.count(p) ? canon_[p] : "missing"; }
  static bool ok(const std::string& canon) { return canon.rfind("ok ", 0) == 0; }

  static inline bool ready_ = false;
  static inline fs::path dir_;
  static inline std::vector<fs::path> corpus_, written_;
  static inline std::map<fs::path, std::string> canon_;
  static inline std::map<fs::path, std::string> why_;
};

TEST_F(MegacoOracle, CorpusReadsTheSameAfterOurDecodeAndEncode) {
  ASSERT_GE(corpus_.size(), 40u);
  for (const fs::path& p : corpus_) {
    const std::string name = p.filename();
    ASSERT_TRUE(ok(canonOf(p))) << name << ": megaco does not read the corpus message: " << canonOf(p);
    EXPECT_EQ(why_.count(name), 0u) << name << ": " << why_[name];
    EXPECT_EQ(canonOf(oursOf(p)), canonOf(p)) << name << "\nours: " << readFile(oursOf(p));
  }
}

TEST_F(MegacoOracle, MessagesMegacoWritesDecodeAndReadBackTheSame) {
  ASSERT_GE(written_.size(), 2 * corpus_.size() - 8) << "megaco wrote too few messages";
  for (const fs::path& p : written_) {
    const std::string name = p.filename();
    ASSERT_TRUE(ok(canonOf(p))) << name << ": megaco does not read its own message";
    auto wrong = kMegacoWritesWrong.find(name);
    if (wrong != kMegacoWritesWrong.end()) {
      EXPECT_EQ(why_[name].rfind("decode: Syntax error", 0), 0u)
          << name << " (" << wrong->second << ") should not decode: " << why_[name];
      continue;
    }
    EXPECT_EQ(why_.count(name), 0u) << name << ": " << why_[name] << "\n" << readFile(p);
    EXPECT_EQ(canonOf(oursOf(p)), canonOf(p)) << name << "\nours: " << readFile(oursOf(p));
  }
}

TEST_F(MegacoOracle, BadMessagesAreRejected) {
  std::vector<Bad> bad = badMessages();
  for (size_t i = 0; i < bad.size(); ++i) {
    CodecError err;
    EXPECT_FALSE(decode(bad[i].text, &err)) << bad[i].what;
    EXPECT_EQ(err.code, bad[i].code) << bad[i].what << ": " << err.text;
    std::string canon = canonOf(dir_ / "bad" / std::to_string(i));
    EXPECT_EQ(!ok(canon), bad[i].megacoRejects) << bad[i].what << ": megaco says " << canon.substr(0, 200);
  }
  for (size_t i = 0; i < kMegacoGaps.size(); ++i) {
    const Gap& gap = kMegacoGaps[i];
    std::string why;
    EXPECT_FALSE(ours(gap.text, &why).empty()) << gap.what << ": " << why;
    EXPECT_FALSE(ok(canonOf(dir_ / "bad" / ("gap" + std::to_string(i)))))
        << gap.what << ": megaco reads it now";
    EXPECT_EQ(ok(canonOf(dir_ / "bad" / ("gap" + std::to_string(i) + ".ours"))), gap.megacoReadsOurs)
        << gap.what << ": megaco says "
        << canonOf(dir_ / "bad" / ("gap" + std::to_string(i) + ".ours")).substr(0, 200);
  }
}

}  // namespace
