// Discovery and detection behind two host adapters that reach the same three
// emulated modules: what a probe records, what detection takes once, and the
// adapters it passes over. Each detection waits out the 3 s discovery window
// once per adapter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "context/app_ctx.h"
#include "emulator_suite.h"
#include "testsupport/library_cfg.h"
#include "testsupport/log_capture.h"
#include "testsupport/simnet.h"
#include "zlqtc/zlqtc_modules.h"

namespace {

using zlqtest::LogCapture;

constexpr unsigned kModules = 3;

class DiscoveryOnEmulator : public zlqtest::EmulatorSuite<DiscoveryOnEmulator> {
 public:
  static zlqtest::SimNet::Options NetOptions() {
    zlqtest::SimNet::Options options;
    options.modules = kModules;
    options.second_adapter = true;
    return options;
  }

 protected:
  void TearDown() override {
    EmulatorSuite::TearDown();
    if (Sim()) {
      Sim()->control("fault-clear");
      Sim()->control("set * tdm-timestamp 12648430");
    }
  }

  // One configured interface per adapter MAC given, each taking every module.
  static zlqtc_init_cfg_t Cfg(std::initializer_list<std::string> adapters) {
    zlqtc_init_cfg_t cfg = zlqtest::LibraryCfg("", 0x0A4D0000);
    const zlqtc_host_nic_vocallo_cfg_t model = cfg.host_nic_vocallo_cfg[0];
    cfg.host_nic_vocallo_sz = 0;
    for (const std::string& mac : adapters) {
      zlqtc_host_nic_vocallo_cfg_t& host = cfg.host_nic_vocallo_cfg[cfg.host_nic_vocallo_sz++];
      host = model;
      std::snprintf(host.host_mac.mac_str, sizeof host.host_mac.mac_str, "%s", mac.c_str());
    }
    return cfg;
  }
  static std::string First() { return zlqtest::LibraryMacText(Sim()->host_mac()); }
  static std::string Second() { return zlqtest::LibraryMacText(Sim()->second_host_mac()); }
  static std::string ModuleMac(unsigned m) { return zlqtest::LibraryMacText(Sim()->module_mac(m, 0)); }
  static bool InHost(const std::string& command) { return Sim()->net().in_host(command); }
  static bool InPeer(const std::string& command) { return Sim()->net().in_peer(command); }

  // The map entry of an adapter, null when it was not counted.
  static const zlqtc_nic_vocallo_map_t* MapEntry(const std::string& adapter) {
    for (std::uint32_t p = 0; p < zlqtc_nv_map_sz; ++p) {
      if (adapter == zlqtc_nv_map[p].nic_mac.mac_str) return &zlqtc_nv_map[p];
    }
    return nullptr;
  }
  static const zlqtc_vocallo_map_t* Recorded(const zlqtc_nic_vocallo_map_t& entry, unsigned m) {
    for (int x = 0; x < entry.voc_mods_sz; ++x) {
      if (ModuleMac(m) == entry.voc_map[x].v_mac.mac_str) return &entry.voc_map[x];
    }
    return nullptr;
  }
};

// Module 0 reads a zero TDM register, module 1 fails its probe on both ports;
// modules 0 and 2 are found behind both adapters and detected once each.
TEST_F(DiscoveryOnEmulator, ProbeOutcomesAndModulesReachedTwice) {
  ASSERT_EQ(Sim()->control("set 0 tdm-timestamp 0"), "ok\n");
  ASSERT_EQ(Sim()->control("fault 1 MAIN_MSG_REGISTER_READ rc cOCTVC1_GENERIC_RC_HANDLE_INVALID"), "ok\n");
  LogCapture log;
  const zlqtc_init_cfg_t cfg = Cfg({First(), Second()});
  int detected = 0;
  ASSERT_EQ(zlqtc_detect_init_modules(&cfg, &detected), 0);
  EXPECT_EQ(detected, 2);

  ASSERT_EQ(zlqtc_nv_map_sz, 2u);
  for (const std::string& adapter : {First(), Second()}) {
    SCOPED_TRACE(adapter);
    const zlqtc_nic_vocallo_map_t* entry = MapEntry(adapter);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->voc_mods_sz, 2);
    const zlqtc_vocallo_map_t* zero_tdm = Recorded(*entry, 0);
    const zlqtc_vocallo_map_t* healthy = Recorded(*entry, 2);
    ASSERT_NE(zero_tdm, nullptr);
    ASSERT_NE(healthy, nullptr);
    EXPECT_EQ(zero_tdm->tdm_timestamp_reg, 1u);
    EXPECT_EQ(zero_tdm->error, 1u);
    EXPECT_EQ(healthy->tdm_timestamp_reg, 0u);
    EXPECT_EQ(healthy->error, 0u);
    EXPECT_EQ(Recorded(*entry, 1), nullptr) << "a failed probe records nothing";
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "ZLQTC: Nic=" + adapter + " Voc=" + ModuleMac(1) +
                                                       ": Error: Failed to get vocallo information"));
  }
  for (unsigned m : {0u, 2u}) {
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_INFO, ModuleMac(m) + " : Already detected\n")) << m;
  }
  // Both detected through the adapter walked first.
  for (std::uint16_t position = 1; position <= 2; ++position) {
    std::uint16_t id = 0;
    ASSERT_EQ(zlqtc_module_get_instance(position, &id), 0);
    tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
    ASSERT_EQ(zlqtc_get_app_session_from_id(id, &ctx), 0);
    EXPECT_TRUE(ctx->MacAddrStr == ModuleMac(0) || ctx->MacAddrStr == ModuleMac(2)) << ctx->MacAddrStr;
    EXPECT_EQ(std::memcmp(ctx->abyProcessorCtrlMacAddr, zlqtc_nv_map[0].nic_mac.mac, 6), 0);
  }
}

// An adapter behind which nothing answers is logged and not counted.
TEST_F(DiscoveryOnEmulator, AdapterWithNothingBehindIt) {
  ASSERT_TRUE(InPeer("ip link set zp1 nomaster"));
  LogCapture log;
  const zlqtc_init_cfg_t cfg = Cfg({First(), Second()});
  int detected = 0;
  const int rc = zlqtc_detect_init_modules(&cfg, &detected);
  EXPECT_TRUE(InPeer("ip link set zp1 master zb0"));
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(detected, static_cast<int>(kModules));
  EXPECT_EQ(zlqtc_nv_map_sz, 1u);
  EXPECT_NE(MapEntry(First()), nullptr);
  EXPECT_EQ(MapEntry(Second()), nullptr);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_INFO, "No vocallo found at Host/Local MAC=" + Second() + "\n"));
}

// Two adapters with one MAC match one configured interface: the second is
// passed over.
TEST_F(DiscoveryOnEmulator, DuplicateAdapterMac) {
  const std::string mac = zlqtest::mac_text(Sim()->host_mac());
  const std::string own = zlqtest::mac_text(Sim()->second_host_mac());
  // Down: its frames must not teach the bridge the shared MAC.
  ASSERT_TRUE(InHost("ip link set zh1 down"));
  ASSERT_TRUE(InHost("ip link set zh1 address " + mac));
  LogCapture log;
  const zlqtc_init_cfg_t cfg = Cfg({First()});
  int detected = 0;
  const int rc = zlqtc_detect_init_modules(&cfg, &detected);
  EXPECT_TRUE(InHost("ip link set zh1 address " + own));
  EXPECT_TRUE(InHost("ip link set zh1 up"));
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(detected, static_cast<int>(kModules));
  EXPECT_EQ(zlqtc_nv_map_sz, 2u);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "ZLQTC: Ignoring Host/Local MAC [1]: " + First() + ":  Duplicate MAC.\n"));
}

}  // namespace
