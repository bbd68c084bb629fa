// Module bring-up against the scripted library: the order of the library
// calls, what each outcome logs, and the poll thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bringup.h"
#include "testsupport/fake_tc.h"
#include "testsupport/in_order.h"
#include "zlqtc/zlqtc_modules.h"
#include "server_log.h"
#include "settings.h"

namespace {

using std::chrono::milliseconds;

// Scripts a fake module library, runs BringUpModules on it, and compares the recorded library
// calls and captured log lines with what that script should give. Modules sets the detected
// modules and the activation count, and Calls reads back the call list. The fake's state and the
// server's settings are shared by the whole process, so SetUp resets both, and the tests that loop
// over cases reset the fake again for each one. A ServerLog has to exist before the bring-up call,
// since it records only while it lives.
class BringUp : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_tc::Reset();
    zlqsrv::ResetSettings();
  }
  // The activation count is set apart from the module list, so a test can make the two disagree:
  // two modules with a count of 1 give "Detected 2 modules but Activated 1".
  static void Modules(std::vector<fake_tc::Module> modules, int activated) {
    auto fake = fake_tc::Get();
    fake.state.modules = std::move(modules);
    fake.state.activated = activated;
  }
  // Returns a copy of the list, so a comparison works on a snapshot.
  static std::vector<std::string> Calls() { return fake_tc::Get().state.calls; }
};

TEST_F(BringUp, OneOfTwoActivated) {
  // The two modules fail in opposite ways. Module 7 has 0 then -1: its reset completes, yet it is
  // reported as faulty and gets no threshold. Module 6 has -1 then 0: its reset fails, yet it
  // still gets its threshold, so a failed reset must not end its bring-up.
  Modules({{7, "02-5a-51-4d-02-00", 0, -1}, {6, "02-5a-51-4d-01-00", -1, 0}}, 1);
  // Values other than the defaults 90 and 80, so "threshold 6 70 20" can only come from these
  // settings.
  zlqsrv::zlqtc_cpu_high = 70;
  zlqsrv::zlqtc_cpu_low = 20;
  zlqtest::ServerLog log;
  // Partial activation still counts as success, so the result is 0.
  ASSERT_EQ(zlqsrv::BringUpModules(milliseconds(0)), 0);
  // The whole list is compared, which fixes the order: every reset comes before activation, and
  // the dumps are read only after it.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "detect_init_modules", "reset 7", "reset 6", "activate_modules",
                         "read_sid 7 /tmp/zlqtc-02-5a-51-4d-02-00-ssi.bin",
                         "read_sid 6 /tmp/zlqtc-02-5a-51-4d-01-00-ssi.bin", "threshold 6 70 20"}));
  EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_INFO, "02-5a-51-4d-02-00: Reset Complete\n"));
  EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_ERROR,
                      "02-5a-51-4d-01-00: Error: Zelqora Transcoding Module failed to reset\n"));
  EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_ERROR, "Error: Detected 2 modules but Activated 1\n"));
  EXPECT_TRUE(log.Has(
      ZLQTC_LOGLEVEL_ERROR,
      "02-5a-51-4d-02-00: Zelqora Trancode retreived dump file: /tmp/zlqtc-02-5a-51-4d-02-00-ssi.bin\n"));
  EXPECT_TRUE(
      log.Has(ZLQTC_LOGLEVEL_ERROR, "02-5a-51-4d-02-00: Error: Zelqora Transcoding Module is Faulty!\n"));
  EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_INFO, "02-5a-51-4d-01-00: Setting cpu threshold Hi=70/Lo=20\n"));
  EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_DEBUG, "Vocallo Detected=2 Activated=1\n"));
  // The poll thread runs on.
  const int polls = fake_tc::Get().state.polls;
  // The count was sampled after bring-up returned, so a higher one proves that polling outlives
  // the call. The pause must be long enough for at least one poll.
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_GT(fake_tc::Get().state.polls, polls);
}

TEST_F(BringUp, AllActivatedTakeTheDefaultThresholdsAndNoDumpIsRead) {
  // Two detected and two activated: with the counts equal, the expected calls hold no read_sid.
  Modules({{2, "m2"}, {1, "m1"}}, 2);
  ASSERT_EQ(zlqsrv::BringUpModules(milliseconds(0)), 0);
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"detect_init_modules", "reset 2", "reset 1", "activate_modules",
                                      "threshold 2 90 80", "threshold 1 90 80"}));
}

TEST_F(BringUp, FailedDetectionOrActivationIsReturned) {
  // A failed detection must stop before any reset, while a failed activation comes after the
  // resets and must not go on to dumps or thresholds.
  struct Case {
    int detect_result;
    int activate_result;
    std::vector<std::string> calls;
  } cases[] = {
      {-1, 0, {"detect_init_modules"}},
      {0, -1, {"detect_init_modules", "reset 1", "activate_modules"}},
  };
  for (const Case& c : cases) {
    // Both rows run in one fixture, so without this the second call list would start with the
    // calls of the first.
    fake_tc::Reset();
    Modules({{1, "m1"}}, 0);
    fake_tc::Get().state.detect_init_result = c.detect_result;
    fake_tc::Get().state.activate_result = c.activate_result;
    zlqtest::ServerLog log;
    testing::internal::CaptureStderr();
    EXPECT_EQ(zlqsrv::BringUpModules(milliseconds(0)), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Calls(), c.calls);
    const bool activation_failed = c.activate_result != 0;
    // Comparing two booleans checks both directions: the activation message must be the whole of
    // stderr when activation failed, and must not be when detection failed.
    EXPECT_EQ(err == "Failed to activate transcoding modules! Please check the logs.\n", activation_failed)
        << err;
    EXPECT_EQ(
        log.Has(ZLQTC_LOGLEVEL_ERROR, "Failed to activate transcoding modules! Please check the logs.\n"),
        activation_failed);
  }
}

// A failed detection says where discovery saw modules: the configured
// interfaces come from the block, the rest from the library's map. No
// interface of this host has these MACs, so they are named by MAC text.
TEST_F(BringUp, FailedDetectionSaysWhereModulesWereSeen) {
  const std::string configured = "02-00-00-00-00-01";
  struct Adapter {
    const char* mac;
    int modules;
  };
  // In the second row the adapters hold 2, 0 and 1 modules. The one with 0 is the configured
  // interface and is left out of the "found behind" line, which also has to switch between
  // "modules" and "module".
  struct Case {
    const char* what;
    std::vector<Adapter> map;
    std::vector<std::string> lines;  // each at ERROR, in this order
    std::string absent;
  } cases[] = {
      {"no adapter answered",
       {},
       {"Error: no module found behind the configured interfaces (" + configured + "): the server ends\n"},
       "which the configuration does not name"},
      {"modules only behind interfaces not configured",
       {{"02-00-00-00-00-09", 2}, {"02-00-00-00-00-01", 0}, {"02-00-00-00-00-0a", 1}},
       {"Error: modules found behind 02-00-00-00-00-09 (2 modules), 02-00-00-00-00-0a (1 module), which the "
        "configuration does not name\n",
        "Error: no module found behind the configured interfaces (" + configured + "): the server ends\n"},
       "could be used"},
      {"modules behind the configured interface that detection did not take",
       {{"02-00-00-00-00-01", 1}},
       {"Error: no module behind the configured interfaces (" + configured +
        ") could be used (1 module found): the server ends\n"},
       "which the configuration does not name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    fake_tc::Get().state.detect_init_result = -1;
    zlqsrv::g_init.host_nic_vocallo_sz = 1;
    std::snprintf(zlqsrv::g_init.host_nic_vocallo_cfg[0].host_mac.mac_str, ZLQTC_MAC_STR_SZ, "%s",
                  configured.c_str());
    for (const Adapter& adapter : c.map) {
      // Appends to the library's global map; the entry and its count must grow together.
      zlqtc_nic_vocallo_map_t& entry = zlqtc_nv_map[zlqtc_nv_map_sz++];
      std::snprintf(entry.nic_mac.mac_str, ZLQTC_MAC_STR_SZ, "%s", adapter.mac);
      entry.voc_mods_sz = adapter.modules;
    }
    zlqtest::ServerLog log;
    EXPECT_EQ(zlqsrv::BringUpModules(milliseconds(0)), -1);
    for (const std::string& line : c.lines) EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_ERROR, line)) << log.All();
    // The check above finds each line at its level but not their sequence; this one adds the
    // order.
    EXPECT_TRUE(zlqtest::InOrder(log.All(), c.lines));
    EXPECT_EQ(log.All().find(c.absent), std::string::npos) << log.All();
  }
}

}  // namespace
