// The event poll, the CPU thresholds and the module dump against emulated
// modules on a test network, through the real packet API: thresholds go out
// as commands, CPU reports come back as events through the forwarder the
// library opened, and the dump travels in file commands. One module: the
// harness shares one packet-API instance among its modules, where the
// library gives each module an instance of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/emulated_modules.h"
#include "testsupport/log_capture.h"
#include "zlqtc/zlqtc_file.h"
#include "zlqtc/zlqtc_poll.h"

namespace {

using zlqtest::EmulatedModules;

class PollOnTheNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    std::string why;
    emu_ = EmulatedModules::Create(1, &why);
    ASSERT_TRUE(emu_) << why;
    emu_->ClearCommandLog();
  }
  void TearDown() override { emu_.reset(); }

  // Polls until the module's busy flag reads `busy`: a report crosses the
  // network on its own time, and each poll only looks once.
  bool PollUntilBusyIs(unsigned position, std::uint8_t busy) {
    for (int i = 0; i < 1000; ++i) {
      EXPECT_EQ(zlqtc_poll(), 0);
      if (emu_->module(position).cpu_limit.load() == busy) return true;
      usleep(2000);
    }
    return false;
  }

  std::vector<std::uint32_t> CommandsOf(int module) {
    std::vector<std::uint32_t> ids;
    for (const auto& l : emu_->CommandLog()) {
      if (l.module == module) ids.push_back(l.cmd);
    }
    return ids;
  }

  zlqtest::LogCapture log_;
  std::unique_ptr<EmulatedModules> emu_;
};

TEST_F(PollOnTheNetwork, ReportsAtAboveAndBelowTheHighThresholdSetAndClearBusy) {
  ASSERT_EQ(zlqtc_module_set_cpu_threshold(1, 90, 80), 0);
  EXPECT_EQ(CommandsOf(0), (std::vector<std::uint32_t>{cOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CID,
                                                       cOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CID}));

  ASSERT_EQ(emu_->Control("event 0 cpu 90"), "ok\n");
  EXPECT_TRUE(PollUntilBusyIs(0, 1)) << "a report at the threshold sets busy";
  ASSERT_EQ(emu_->Control("event 0 cpu 89"), "ok\n");
  EXPECT_TRUE(PollUntilBusyIs(0, 0)) << "one below clears it";
  ASSERT_EQ(emu_->Control("event 0 cpu 100"), "ok\n");
  EXPECT_TRUE(PollUntilBusyIs(0, 1));
  EXPECT_TRUE(log_.Contains(ZLQTC_LOGLEVEL_ERROR, "Module Clear Busy: cpu load 89 sessions 0"));
}

TEST_F(PollOnTheNetwork, RefusedThresholdsSendNothing) {
  EXPECT_EQ(zlqtc_module_set_cpu_threshold(1, 96, 80), -1);
  EXPECT_EQ(zlqtc_module_set_cpu_threshold(1, 80, 80), -1);
  EXPECT_EQ(zlqtc_module_set_cpu_threshold(2, 90, 80), -1) << "no module 2";
  EXPECT_TRUE(emu_->CommandLog().empty());
}

TEST_F(PollOnTheNetwork, DumpIsCopiedInChunksAndDeletedOnTheModule) {
  ASSERT_EQ(emu_->Control("file-put 0 sys/ssi.bin 1000"), "ok\n");
  char dir[] = "/tmp/zlq-dump-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string local = std::string(dir) + "/zlqtc-" + emu_->module(0).MacAddrStr + "-ssi.bin";

  ASSERT_EQ(zlqtc_module_read_sid(1, local.c_str()), 0);
  std::ifstream in(local, std::ios::binary);
  const std::vector<unsigned char> got{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(got.size(), 1000u);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i % 251) << i;
  struct stat st {};
  ASSERT_EQ(stat(local.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(CommandsOf(0),
            (std::vector<std::uint32_t>{cOCTVC1_MAIN_MSG_FILE_OPEN_CID, cOCTVC1_MAIN_MSG_FILE_READ_CID,
                                        cOCTVC1_MAIN_MSG_FILE_READ_CID, cOCTVC1_MAIN_MSG_FILE_READ_CID,
                                        cOCTVC1_MAIN_MSG_FILE_READ_CID, cOCTVC1_MAIN_MSG_FILE_CLOSE_CID,
                                        cOCTVC1_MAIN_MSG_FILE_DELETE_CID}));
  EXPECT_EQ(emu_->Control("file-size 0 sys/ssi.bin"), "err no file sys/ssi.bin\n");

  EXPECT_EQ(zlqtc_module_read_sid(1, local.c_str()), -1) << "the dump is gone";
  std::remove(local.c_str());
  rmdir(dir);
}

}  // namespace
