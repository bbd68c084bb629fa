// Module bring-up end to end against two emulated modules on a test network:
// discovery and detection, activation outcomes, reset, restore, deactivation
// and detection again. Every detection waits out the 3 s discovery window, so
// one network serves every test and each test detects as few times as it can.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "emulator_suite.h"
#include "testsupport/library_cfg.h"
#include "testsupport/log_capture.h"
#include "testsupport/simnet.h"
#include "zlqtc/zlqtc_modules.h"

namespace {

using zlqtest::LogCapture;

constexpr unsigned kModules = 2;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class BringUpOnEmulator : public zlqtest::EmulatorSuite<BringUpOnEmulator> {
 public:
  static zlqtest::SimNet::Options NetOptions() {
    zlqtest::SimNet::Options options;
    options.modules = kModules;
    return options;
  }

 protected:
  void TearDown() override {
    EmulatorSuite::TearDown();
    if (Sim()) RestoreEmulator();
  }

  // The emulator's defaults: no faults, the expected firmware, a running
  // TDM timestamp, eight features.
  static void RestoreEmulator() {
    Sim()->control("fault-clear");
    Sim()->control("set * firmware 01.04.08-B7-PR");
    Sim()->control("set * tdm-timestamp 12648430");
    Sim()->control("set * licence 8");
  }

  // One host interface: the test network's, with the listed modules (none:
  // every module).
  zlqtc_init_cfg_t Cfg(std::initializer_list<std::string> module_macs = {}) const {
    zlqtc_init_cfg_t cfg =
        zlqtest::LibraryCfg(zlqtest::LibraryMacText(Sim()->host_mac()), 0x0A4D0000);  // 10.77.0.0/24
    zlqtc_host_nic_vocallo_cfg_t& host = cfg.host_nic_vocallo_cfg[0];
    for (const std::string& mac : module_macs) {
      std::snprintf(host.vocallo_macs[host.vocallo_macs_sz++].mac_str, ZLQTC_MAC_STR_SZ, "%s", mac.c_str());
    }
    return cfg;
  }

  static std::string ModuleMac(unsigned m) { return zlqtest::LibraryMacText(Sim()->module_mac(m, 0)); }

  // The emulator's index of a detected module.
  static unsigned EmulatorIndex(uint16_t id) {
    for (unsigned m = 0; m < kModules; ++m) {
      if (ModuleMac(m) == zlqtc_module_mac(id)) return m;
    }
    ADD_FAILURE() << "module " << id << " is not an emulated one";
    return 0;
  }

  // Ids from the head of the module list (the module detected last) on.
  static std::pair<uint16_t, uint16_t> HeadAndTail() {
    uint16_t head = 0, tail = 0;
    EXPECT_EQ(zlqtc_module_get_instance(1, &head), 0);
    EXPECT_EQ(zlqtc_module_get_instance(2, &tail), 0);
    return {head, tail};
  }

  // True once `done` holds, polling for up to five seconds.
  template <class Done>
  static bool Eventually(Done done) {
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  // A count line of the emulator for one module ("links 2").
  static bool Holds(unsigned m, const std::string& line) {
    return Sim()->control("count " + std::to_string(m)).find(line + "\n") != std::string::npos;
  }
};

TEST_F(BringUpOnEmulator, DetectionTakesTheListedModuleOnceAndTheAccessorsDescribeIt) {
  LogCapture log;
  const zlqtc_init_cfg_t cfg = Cfg({Upper(ModuleMac(1))});  // MAC texts compare without regard to case
  int detected = -1;
  ASSERT_EQ(zlqtc_detect_init_modules(&cfg, &detected), 0);
  EXPECT_EQ(detected, 1);
  EXPECT_EQ(zlqtc_detected_vocallo_modules(), 1);

  // Both ports of each module are cabled: discovery records each module once.
  ASSERT_EQ(zlqtc_nv_map_sz, 1u);
  EXPECT_EQ(zlqtc_nv_map[0].voc_mods_sz, static_cast<int>(kModules));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, ModuleMac(0) + " : Not in cfg list\n"));

  uint16_t id = 0;
  ASSERT_EQ(zlqtc_module_get_instance(1, &id), 0);
  EXPECT_STREQ(zlqtc_module_mac(id), ModuleMac(1).c_str());
  int port = -1;
  zlqtc_module_get_eth_port(id, &port);
  EXPECT_EQ(port, 0);
  char firmware[64];
  EXPECT_EQ(zlqtc_module_get_sw_version(id, firmware, sizeof firmware), 0);
  EXPECT_STREQ(firmware, "01.04.08-B7-PR");
  int capacity = -1;
  EXPECT_EQ(zlqtc_module_get_capacity(id, &capacity), 0);
  EXPECT_EQ(capacity, 480);  // the emulator licenses 960 channels
  EXPECT_EQ(zlqtc_is_module_active(id), -1) << "detected, not yet activated";
}

TEST_F(BringUpOnEmulator, ActivateResetRestoreDeactivateAndDetectAgain) {
  LogCapture log;
  const zlqtc_init_cfg_t cfg = Cfg();
  int detected = 0;
  ASSERT_EQ(zlqtc_detect_init_modules(&cfg, &detected), 0);
  ASSERT_EQ(detected, static_cast<int>(kModules));
  EXPECT_EQ(zlqtc_detect_init_modules(&cfg, &detected), -1) << "one detection per start";
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_CRIT, "Error detect_init already executed (init=1)!\n"));
  const auto [head, tail] = HeadAndTail();
  EXPECT_EQ(head, tail + 1) << "ids in detection order";

  int activated = -1;
  ASSERT_EQ(zlqtc_activate_modules(&cfg, &activated), 0);
  EXPECT_EQ(activated, 2);
  for (uint16_t id : {head, tail}) {
    EXPECT_EQ(zlqtc_is_module_active(id), 0);
    EXPECT_TRUE(Holds(EmulatorIndex(id), "links 2"));
    EXPECT_TRUE(Holds(EmulatorIndex(id), "hosts 1"));
    EXPECT_TRUE(Holds(EmulatorIndex(id), "forwarders 1"));
  }

  // The reset returns once sent; the module restarts on its own time.
  const unsigned reset_module = EmulatorIndex(tail);
  ASSERT_EQ(zlqtc_module_reset(tail), 0);
  EXPECT_TRUE(Eventually([&] { return Holds(reset_module, "resets 1"); }));
  EXPECT_EQ(zlqtc_is_module_active(tail), -1);
  EXPECT_EQ(zlqtc_is_module_active(head), 0);

  ASSERT_EQ(zlqtc_activate_modules(&cfg, &activated), 0);
  EXPECT_EQ(activated, 2);
  EXPECT_EQ(zlqtc_is_module_active(tail), 0);
  EXPECT_TRUE(Holds(reset_module, "links 2"));

  EXPECT_EQ(zlqtc_module_restore_session(head), 0);
  EXPECT_TRUE(Holds(EmulatorIndex(head), "links 0")) << "restore frees the module's objects";
  char firmware[64];
  EXPECT_EQ(zlqtc_module_get_sw_version(head, firmware, sizeof firmware), 0)
      << "the new link carries commands";
  EXPECT_EQ(zlqtc_module_restore_session(999), -1);

  EXPECT_EQ(zlqtc_deactivate_modules(), 0);
  EXPECT_EQ(zlqtc_detected_vocallo_modules(), 0);
  EXPECT_STREQ(zlqtc_module_mac(head), "N/A");
  for (unsigned m = 0; m < kModules; ++m) {
    EXPECT_TRUE(Holds(m, "links 0"));
    EXPECT_TRUE(Holds(m, "hosts 0"));
  }

  ASSERT_EQ(zlqtc_detect_init_modules(&cfg, &detected), 0) << "deactivation allows a new detection";
  EXPECT_EQ(detected, static_cast<int>(kModules));
  const auto [new_head, new_tail] = HeadAndTail();
  EXPECT_EQ(new_tail, head + 1) << "ids keep growing";
  EXPECT_EQ(new_head, head + 2);
}

struct ActivationCase {
  const char* name;
  bool on_head;      // the module walked first (detected last), else the other
  const char* verb;  // control request for that module: verb, its index, what
  const char* what;
  int result;
  int activated;
  bool head_active;
  bool tail_active;
  const char* line;  // ERROR line expected
};

// A module that fails a step is left out; the other is still activated,
// except after a firmware mismatch, which ends the walk and says how many
// modules were readied before it.
TEST_F(BringUpOnEmulator, ActivationOutcomes) {
  const ActivationCase cases[] = {
      {"zero TDM register", true, "set", "tdm-timestamp 0", 0, 1, false, true,
       "Invalid Vocallo Firmware Configuration (TDMTimeStamp=0)\n"},
      {"feature table at its limit", true, "set", "licence endless", 0, 1, false, true,
       "Error: Failed to obtain vocallo licnese max license modules reached 100\n"},
      {"failure mid-chain", true, "fault", "MAIN_MSG_OCT1010_INFO rc cOCTVC1_GENERIC_RC_HANDLE_INVALID", 0, 1,
       false, true, "Error: cOCTVC1_MAIN_MSG_OCT1010_INFO_CID failed, rc = 0x0a000005"},
      {"wrong firmware after a ready module", false, "set", "firmware 01.03.02-B1-PR", -1, 1, true, false,
       "but your K-series hardware has version 01.03.02-B1-PR\n"},
      {"wrong firmware first", true, "set", "firmware 01.03.02-B1-PR", -1, 0, false, true,
       "Please follow instructions at '"},
  };
  LogCapture log;
  const zlqtc_init_cfg_t cfg = Cfg();
  int detected = 0;
  ASSERT_EQ(zlqtc_detect_init_modules(&cfg, &detected), 0);
  ASSERT_EQ(detected, static_cast<int>(kModules));
  const auto [head, tail] = HeadAndTail();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int activated = -1;
    ASSERT_EQ(zlqtc_activate_modules(&cfg, &activated), 0) << "a clean start";
    ASSERT_EQ(activated, 2);

    const std::string request =
        std::string(c.verb) + " " + std::to_string(EmulatorIndex(c.on_head ? head : tail)) + " " + c.what;
    ASSERT_EQ(Sim()->control(request), "ok\n") << request;
    EXPECT_EQ(zlqtc_activate_modules(&cfg, &activated), c.result);
    EXPECT_EQ(activated, c.activated);
    EXPECT_EQ(zlqtc_is_module_active(head) == 0, c.head_active);
    EXPECT_EQ(zlqtc_is_module_active(tail) == 0, c.tail_active);
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, c.line));
    RestoreEmulator();
  }
}

}  // namespace
