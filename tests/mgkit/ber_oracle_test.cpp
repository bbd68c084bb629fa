// The binary codec against Erlang/OTP megaco's, run as a black box over a
// corpus of text messages (tests/mgkit/ber_corpus): megaco reads each text
// message and writes it in BER; ours must read that, and what we write from
// the records must read in megaco as the message megaco read from the text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "codec/mgco_codec.h"
#include "mgkit/mgco_utl.h"
#include "testsupport/escript_oracle.h"

namespace {

using mgkit::codec::CodecError;
namespace fs = std::filesystem;

const std::string kOracle = MGKIT_BER_ORACLE;
const fs::path kCorpus = MGKIT_BER_CORPUS;

class BerOracle : public testing::Test {
 protected:
  void SetUp() override {
    if (!mgtest::oracleAvailable(kOracle, "megaco")) GTEST_SKIP() << "escript or erlang-megaco missing";
    ASSERT_FALSE(tmp_.path().empty());
    for (const fs::path& p : mgtest::filesIn(kCorpus, ".txt")) texts_.push_back(p.string());
    ASSERT_FALSE(texts_.empty());
  }

  // megaco's BER of every corpus message, by name.
  std::map<std::string, std::string> megacoBer() {
    std::vector<std::string> args = {"encode", tmp_.path().string()}, out;
    args.insert(args.end(), texts_.begin(), texts_.end());
    EXPECT_TRUE(mgtest::runEscript(kOracle, args, &out));
    std::map<std::string, std::string> ber;
    for (const mgtest::OracleLine& l : mgtest::verdicts(out)) {
      EXPECT_EQ(l.verdict, "ok") << l.name << ":" << l.detail;
      ber[l.name] = mgtest::readWhole(tmp_.path() / (l.name + ".ber"));
    }
    EXPECT_EQ(ber.size(), texts_.size());
    return ber;
  }

  mgtest::TempDir tmp_;
  std::vector<std::string> texts_;
};

TEST_F(BerOracle, MegacosEncodingsDecodeInOursAndOursDecodeInMegacoAsTheText) {
  for (const auto& [name, ber] : megacoBer()) {
    CodecError err;
    MgMgcoMsg* msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(ber.data()), ber.size(), &err);
    ASSERT_NE(msg, nullptr) << name << ": " << err.code << " " << err.text << " at " << err.where;
    std::string ours;
    EXPECT_TRUE(mgkit::codec::encodeBinary(*msg, &ours, &err)) << name << ": " << err.text;
    mgUtlDelMgMgcoMsg(msg);
    mgtest::writeWhole(tmp_.path() / (name + ".ours"), ours);
  }
  std::vector<std::string> args = {"compare", tmp_.path().string()}, out;
  args.insert(args.end(), texts_.begin(), texts_.end());
  ASSERT_TRUE(mgtest::runEscript(kOracle, args, &out));
  ASSERT_EQ(out.size(), texts_.size());
  for (const mgtest::OracleLine& l : mgtest::verdicts(out))
    EXPECT_TRUE(l.verdict == "same" || l.verdict == "same-bytes") << l.name << ":" << l.detail;
}

}  // namespace
