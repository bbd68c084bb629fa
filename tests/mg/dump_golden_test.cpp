// Whole messages dumped to "eventprint.txt", byte for byte against the
// files in golden/. ZLQ_UPDATE_GOLDEN=1 rewrites them (review the diff).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testsupport/golden_messages.h"
#include "temp_cwd.h"
#include "zlq_mg/zlq_mg_dump.h"

using namespace mgtest;

namespace {

// One whole-message case. The name serves both as the test's name and, with ".txt" added, as the
// file it is compared with.
struct Golden {
  const char* name;
  void (*build)(Msg&);
};

// A new message needs a row here and a file of the same name, which an update run writes.
const Golden kGoldens[] = {
    {"add_request", golden::buildAddRequest},
    {"replies", golden::buildReplies},
    {"notify_service_change", golden::buildNotifyServiceChange},
    {"error", golden::buildErrorMessage},
};

std::filesystem::path goldenDir() { return ZLQ_GOLDEN_DIR; }

class GoldenDump : public TempCwd, public testing::WithParamInterface<Golden> {};

TEST_P(GoldenDump, MatchesFile) {
  Msg m;
  GetParam().build(m);
  ASSERT_EQ(mgAccEvntPrntMgtMgcoTxnReq(m.get()), 0);
  const std::string dumped = readFile("eventprint.txt");
  const auto file = goldenDir() / (std::string(GetParam().name) + ".txt");
  // Only the variable's presence counts, so even a value of 0 rewrites the files. The skip ends
  // the test before the comparison, so an update run doesn't show up as a pass.
  if (std::getenv("ZLQ_UPDATE_GOLDEN")) {
    std::ofstream(file, std::ios::binary) << dumped;
    GTEST_SKIP() << "rewrote " << file;
  }
  EXPECT_EQ(dumped, readFile(file.string())) << "differs from " << file;
}

INSTANTIATE_TEST_SUITE_P(Messages, GoldenDump, testing::ValuesIn(kGoldens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
