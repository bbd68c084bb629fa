// Module bring-up without a network: detection's configuration refusals and
// its one-start rule, the room a module's position leaves, the per-module
// accessors on listed contexts, reset's flags and the time helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "module/init_cfg.h"
#include "module/discover_seam.h"
#include "fake_module.h"
#include "testsupport/library_cfg.h"
#include "testsupport/log_capture.h"
#include "context/module_objects.h"
#include "zlqtc/zlqtc_modules.h"

namespace {

using zlqtest::FakeModule;
using zlqtest::LogCapture;

// Drives detection with one spoiled setting at a time and reads the outcome from the return value,
// the output count and the captured log. The accessor tests go round detection: their fixture
// queues three contexts by hand and a FakeModule answers the commands. The context list, the id
// counter, the started mark and the adapter query are shared by the whole process, so a test that
// changes one of them has to put it back before the next test runs. The configuration built here
// is the good starting point that the spoilers and the fixture share.
zlqtc_init_cfg_t GoodCfg() { return zlqtest::LibraryCfg("02-00-00-00-00-01", 0x0A000100); }

// One spoiled setting and the log line it must cause. spoil is a plain function pointer, so the
// lambdas in the table cannot capture; they change the configuration handed to them by reference.
struct CfgErrorCase {
  const char* name;
  void (*spoil)(zlqtc_init_cfg_t&);
  const char* line;  // the refusal, in the order detection checks
  int level;
};

// Each refusal happens before the network is touched; the library stays
// started, so a second detection is refused until deactivation.
TEST(Detection, ConfigurationErrorsAreRefusedAndLeaveTheLibraryStarted) {
  // The first row zeroes the gateway as well as the host address, so two checks would fail and the
  // order of the checks decides which line appears.
  const CfgErrorCase cases[] = {
      {"host ip and gateway 0",
       [](auto& c) { c.host_nic_vocallo_cfg[0].host_ip = 0, c.host_nic_vocallo_cfg[0].gateway_ip = 0; },
       "ZTQTC: Configuration Error: Host IP not specified\n", ZLQTC_LOGLEVEL_INFO},
      {"netmask 0", [](auto& c) { c.host_nic_vocallo_cfg[0].host_ip_netmask = 0; },
       "ZTQTC: Configuration Error: Host Netmask not specified\n", ZLQTC_LOGLEVEL_INFO},
      {"gateway 0", [](auto& c) { c.host_nic_vocallo_cfg[0].gateway_ip = 0; },
       "ZTQTC: Configuration Error: Gateway IP not specified\n", ZLQTC_LOGLEVEL_INFO},
      {"mode 3", [](auto& c) { c.operation_mode = 3; }, "ZLQTC: Error cfg mode value is not in range 3\n",
       ZLQTC_LOGLEVEL_ERROR},
      {"client naming 33 interfaces",
       [](auto& c) { c.operation_mode = ZLQTC_MODE_SOAP_CLIENT, c.host_nic_vocallo_sz = 33; },
       "ZLQTC: Error host_nic_vocallo_sz value is not in range 33\n", ZLQTC_LOGLEVEL_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Capture and configuration are made anew for each row, so neither a line nor a spoiled field
    // of an earlier row can carry over.
    LogCapture log;
    zlqtc_init_cfg_t cfg = GoodCfg();
    c.spoil(cfg);
    // 7 is a value detection would not produce here; reading 0 afterwards proves that the refusal
    // wrote the count.
    int detected = 7;
    EXPECT_EQ(zlqtc_detect_init_modules(&cfg, &detected), -1);
    EXPECT_EQ(detected, 0);
    // The version line comes out even when the configuration is refused.
    EXPECT_TRUE(
        log.Contains(ZLQTC_LOGLEVEL_INFO,
                     "Zelqora Transcoding Library ver=1.4.0.0 rev=286b4c0 firmware=01.04.08-B7-PR\n"));
    EXPECT_TRUE(log.Contains(c.level, c.line));
    EXPECT_FALSE(log.Contains(ZLQTC_LOGLEVEL_INFO, "Found Host/Local MAC")) << "no discovery after a refusal";
    if (std::string(c.name) == "host ip and gateway 0") {
      EXPECT_FALSE(log.Contains(ZLQTC_LOGLEVEL_INFO, "Gateway IP not specified")) << "only the first error";
    }

    // Both refusals return -1, so only the critical lines show that this one comes from the
    // one-start rule and not from the spoiled setting.
    EXPECT_EQ(zlqtc_detect_init_modules(&cfg, &detected), -1);
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_CRIT,
                             "zlqtc_detect_init_modules: Error detect_init already executed (init=1)!\n"));
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_CRIT,
                             "zlqtc_detect_init_modules: Run disable before retrying detect_init!\n"));
    // Without this the next row would meet the already-executed refusal instead of its own
    // configuration error.
    EXPECT_EQ(zlqtc_deactivate_modules(), 0);
  }
}

// A null line means that the module fits, and then the log must stay empty.
struct RoomCase {
  const char* name;
  uint32_t base_port;
  uint32_t ip;
  uint32_t mask;
  uint32_t position;
  int expected;
  const char* line;
};

TEST(Detection, ModuleRoomIsRefusedNotWrapped) {
  const RoomCase cases[] = {
      {"last whole block", 63536, 0x0A000164, 0xFFFFFF00, 0, 0, nullptr},
      {"block passing 65535", 60000, 0x0A000164, 0xFFFFFF00, 2, -1, "UDP ports 64000..65999 pass 65535"},
      {"base already past the top", 70000, 0x0A000164, 0xFFFFFF00, 0, -1,
       "UDP ports 70000..71999 pass 65535"},
      {"last address of the subnet", 20000, 0x0A0001FE, 0xFFFFFF00, 1, 0, nullptr},
      {"address leaving the subnet", 20000, 0x0A0001FE, 0xFFFFFF00, 2, -1, "leaves subnet"},
      {"address wrapping past 255.255.255.255", 20000, 0xFFFFFFFF, 0, 1, -1, "leaves subnet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    zlqtc_host_nic_vocallo_cfg_t host{};
    host.vocallo_base_udp_port = c.base_port;
    host.vocallo_ip = c.ip;
    host.vocallo_ip_netmask = c.mask;
    EXPECT_EQ(zlq_check_module_room(host, c.position, "02-5a-51-4d-01-00"), c.expected);
    if (c.line != nullptr)
      EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, c.line));
    else
      EXPECT_TRUE(log.lines().empty());
  }
}

// Adapter 0 reports an all-zero MAC, adapter 1 one that no interface has.
tOCT_UINT32 ZeroThenUnknownAdapter(tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS* query) {
  const tOCT_UINT8 unknown[6] = {0x02, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  // Only indexes 0 and 1 exist; the not-found code for later ones gives the walk its end.
  if (query->ulAdaptorIndex > 1) return cOCTVC1_PKT_API_RC_LOCAL_MAC_INDEX_NOT_FOUND;
  std::memset(query->abyLocalMac, 0, 6);
  if (query->ulAdaptorIndex == 1) std::memcpy(query->abyLocalMac, unknown, 6);
  return 0;
}

// An all-zero adapter is passed over without a word; the walk goes on.
TEST(Discovery, AllZeroAdapterIsNeitherLoggedNorCounted) {
  LogCapture log;
  // The replaced query is process-wide. It is put back right after the call, before the checks, so
  // later tests do not see these two adapters.
  zlq_set_local_mac_query_for_test(&ZeroThenUnknownAdapter);
  const zlqtc_init_cfg_t cfg = GoodCfg();
  zlqtc_nic_vocallo_map_t* map = nullptr;
  uint32_t count = 7;
  EXPECT_EQ(zlqtc_get_nic_vocallo_map(&cfg, &map, &count), -1);
  zlq_set_local_mac_query_for_test(nullptr);
  EXPECT_EQ(count, 0u);
  // The caller's pointer is set to the library's own map even though the call fails and the count
  // is 0.
  EXPECT_EQ(map, zlqtc_nv_map);
  EXPECT_FALSE(log.Contains(ZLQTC_LOGLEVEL_INFO, "[0]"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_INFO, "ZLQTC: Found Host/Local MAC [1]: 02-ee-ee-ee-ee-ee\n"));
  // Adapter 1 is reported as found, but no interface carries its MAC, so opening the packet API on
  // it fails and nothing is counted.
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "zlqtc_get_nic_vocallo_map(): ZLQTC: Failed to InitializePktApiInst ulResult=0x"));
}

// Contexts listed as detection leaves them, ids 1..n (n at the head).
class Accessors : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_ = GoodCfg();
    for (std::uint16_t id = 1; id <= 3; ++id) {
      tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
      ASSERT_EQ(zlq_alloc_and_queue_app_ctx(&ctx), 0);
      // The last argument is the module's position from zero, so id 1 gets position 0.
      zlq_init_app_ctx(ctx, &cfg_, &cfg_.host_nic_vocallo_cfg[0], id, id - 1u);
      zlq_forget_module_objects(ctx);
      // The id goes into the fifth byte of the MAC, which lets a test tell the modules apart: id 2
      // reads 02-5a-51-4d-02-00.
      std::snprintf(ctx->MacAddrStr, sizeof ctx->MacAddrStr, "02-5a-51-4d-%02x-00", id);
      // Only module 2 gets port 1, so a correct port lookup differs from a plain zero.
      ctx->vocallo_eth_port = id == 2 ? 1 : 0;
    }
  }
  // This also runs after a test that has already deactivated the library, so deactivating with an
  // empty list must return 0 too.
  void TearDown() override {
    EXPECT_EQ(zlqtc_deactivate_modules(), 0);
    EXPECT_EQ(zlqtc_detected_vocallo_modules(), 0);
    EXPECT_EQ(app_ctx_head, nullptr);
  }
  // The lookup's result is dropped and callers use the pointer unchecked, so ask only for the ids
  // 1 to 3 that SetUp listed.
  tOCTVOCSAMPLES_APP_CTX* Ctx(std::uint16_t id) {
    tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
    zlqtc_get_app_session_from_id(id, &ctx);
    return ctx;
  }

  LogCapture log_;
  // Lives until after TearDown, so the commands that deactivation sends still reach it.
  FakeModule fake_;
  // Each context is set up with the address of this member. TearDown frees the contexts while the
  // fixture, and so this object, still exists.
  zlqtc_init_cfg_t cfg_{};
};

TEST_F(Accessors, WalkAndIdentity) {
  EXPECT_EQ(zlqtc_detected_vocallo_modules(), 3);
  // Positions count from 1 at the head of the list, where the newest context sits: position 1
  // gives id 3 and position 3 gives id 1. Positions 0 and 4 lie outside the list and must leave
  // the output at 0xABCD.
  const std::pair<std::uint16_t, int> positions[] = {{1, 3}, {2, 2}, {3, 1}, {0, -1}, {4, -1}};
  for (const auto& [position, id] : positions) {
    std::uint16_t got = 0xABCD;
    EXPECT_EQ(zlqtc_module_get_instance(position, &got), id < 0 ? -1 : 0) << position;
    EXPECT_EQ(got, id < 0 ? 0xABCD : id) << position;
  }
  EXPECT_STREQ(zlqtc_module_mac(2), "02-5a-51-4d-02-00");
  EXPECT_STREQ(zlqtc_module_mac(9), "N/A");
  int port = -5;
  zlqtc_module_get_eth_port(2, &port);
  EXPECT_EQ(port, 1);
  // port still holds 1 from the call before, so this check depends on that order.
  zlqtc_module_get_eth_port(9, &port);
  EXPECT_EQ(port, 1) << "nothing written for an unknown id";
}

TEST_F(Accessors, CapacityIsHalfTheEighthFeatureCappedAt480) {
  // The division drops the remainder before the cap applies: 961 gives 480, 500 gives 250, and
  // 1200 would give 600 but is held at 480.
  const std::pair<std::uint32_t, int> cases[] = {{1200, 480}, {500, 250}, {961, 480}, {0, 0}};
  for (const auto& [value, capacity] : cases) {
    Ctx(1)->ModuleLicensingRsp[7].ulLicenseValue = value;  // a one-entry walk leaves entry 8 as it was
    int got = -1;
    EXPECT_EQ(zlqtc_module_get_capacity(1, &got), 0);
    EXPECT_EQ(got, capacity) << value;
  }
  // For an unknown id the output keeps the value it had, here -1.
  int got = -1;
  EXPECT_EQ(zlqtc_module_get_capacity(9, &got), -1);
  EXPECT_EQ(got, -1);
}

TEST_F(Accessors, FirmwareTextIsCopiedTerminatedAndPadded) {
  tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP rsp{};
  std::memset(rsp.szFirmwareVersion, 'F', sizeof rsp.szFirmwareVersion);  // a full field, no terminator
  fake_.ReplyTo(rsp);
  char small[10];
  std::memset(small, 'x', sizeof small);
  // Ten bytes take nine characters and the terminator, although the field itself has no terminator
  // to stop at.
  EXPECT_EQ(zlqtc_module_get_sw_version(1, small, sizeof small), 0);
  EXPECT_EQ(std::string(small), std::string(9, 'F'));

  // Bytes of the field behind the new terminator are still 'F', so the zero expected at the end of
  // the big buffer cannot come from copying the whole field.
  std::strcpy(rsp.szFirmwareVersion, "01.04.08-B7-PR");
  fake_.ReplyTo(rsp);
  char big[64];
  std::memset(big, 'x', sizeof big);
  EXPECT_EQ(zlqtc_module_get_sw_version(1, big, sizeof big), 0);
  EXPECT_STREQ(big, "01.04.08-B7-PR");
  EXPECT_EQ(big[63], '\0') << "zero-padded";

  fake_.FailTo(cOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CID, cOCTVC1_PKT_API_RC_TIMEOUT);
  // The buffer is filled with 'x' again, so the text found afterwards was written by the failing
  // call. A caller has to look at the return value to know that the text is an older one.
  std::memset(big, 'x', sizeof big);
  EXPECT_EQ(zlqtc_module_get_sw_version(1, big, sizeof big), -1);
  EXPECT_STREQ(big, "01.04.08-B7-PR") << "the last text read";
  EXPECT_EQ(zlqtc_module_get_sw_version(9, big, sizeof big), -1);
}

TEST_F(Accessors, ActiveMeansReadyAndNotFatal) {
  Ctx(1)->host_ready = 1;
  Ctx(2)->host_ready = 1;
  Ctx(2)->fatal = 1;
  // 0 means active and -1 means not. Module 2 is ready but fatal, module 3 was never made ready,
  // and id 9 is not listed.
  EXPECT_EQ(zlqtc_is_module_active(1), 0);
  EXPECT_EQ(zlqtc_is_module_active(2), -1);
  EXPECT_EQ(zlqtc_is_module_active(3), -1);
  EXPECT_EQ(zlqtc_is_module_active(9), -1);
}

TEST_F(Accessors, ResetClearsServiceMarksButNotFatal) {
  tOCTVOCSAMPLES_APP_CTX* ctx = Ctx(1);
  ctx->host_ready = 1;
  ctx->session_limit = 2;
  ctx->cpu_limit = 1;
  ctx->fatal = 1;
  // This context has no command link, so the restart command itself fails.
  EXPECT_EQ(zlqtc_module_reset(1), -1);
  EXPECT_TRUE(log_.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD failed, rc = "));
  // The marks are cleared although the restart command failed, so the module does not count as
  // ready afterwards.
  EXPECT_EQ(ctx->host_ready, 0);
  EXPECT_EQ(ctx->session_limit, 0);
  EXPECT_EQ(ctx->cpu_limit, 0);
  EXPECT_EQ(ctx->fatal, 1);
  EXPECT_EQ(zlqtc_module_reset(9), -1);
}

// Deactivation frees every context, also those that never became ready.
TEST_F(Accessors, DeactivationFreesReadyAndNotReady) {
  Ctx(2)->host_ready = 1;
  fake_.ClearSent();
  EXPECT_EQ(zlqtc_deactivate_modules(), 0);
  EXPECT_EQ(zlqtc_detected_vocallo_modules(), 0);
  // One cleanup command goes out for each of the three contexts, though only module 2 was ready.
  EXPECT_EQ(fake_.SentOf<tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CMD>().size(), 3u);
  EXPECT_TRUE(fake_.SentOf<tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD>().empty()) << "no link was open";
}

// A ready module keeps its host; one that a failed set-up left with open
// objects gets them closed before new ones are opened, never overwritten.
TEST_F(Accessors, HostCreationRefusesAReadyModuleAndClosesLeftoversFirst) {
  tOCTVOCSAMPLES_APP_CTX* ctx = Ctx(1);
  ctx->host_ready = 1;
  // Drops what was sent before, so an empty list afterwards proves that the refusal came before
  // the first command.
  fake_.ClearSent();
  EXPECT_EQ(zlqtc_module_create_host(1), -1);
  EXPECT_TRUE(fake_.sent().empty());
  EXPECT_TRUE(log_.Contains(ZLQTC_LOGLEVEL_ERROR, "module 1 is ready, its host already exists"));

  ctx->host_ready = 0;
  // Four different handle values stand for a half-finished set-up and let the close commands be
  // matched to the fields they came from.
  ctx->ahEthLinks[0] = zlqtest::Handle(0x51);
  ctx->ahEthLinks[1] = zlqtest::Handle(0x52);
  ctx->hGateway = zlqtest::Handle(0x53);
  ctx->hVocalloHost = zlqtest::Handle(0x54);
  // The host is the first thing closed, so failing that command stops the call with everything
  // else still open.
  fake_.FailTo(cOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CID, cOCTVC1_GENERIC_RC_HANDLE_INVALID);
  EXPECT_EQ(zlqtc_module_create_host(1), -1);
  EXPECT_TRUE(fake_.SentOf<tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD>().empty())
      << "nothing opened over what is left";
  // The handle survives the failed close; without it the next call could not try to close the same
  // host again.
  EXPECT_TRUE(zlqtest::SameHandle(ctx->hVocalloHost, zlqtest::Handle(0x54)));

  fake_.ClearSent();
  EXPECT_EQ(zlqtc_module_create_host(1), 0);
  // Closing runs from the host through the gateway to both links, and only then are the links
  // opened and the gateway added.
  const std::vector<tOCT_UINT32> order = {
      cOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CID, cOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CID,
      cOCTVC1_NET_MSG_ETH_LINK_CLOSE_CID,   cOCTVC1_NET_MSG_ETH_LINK_CLOSE_CID,
      cOCTVC1_NET_MSG_ETH_LINK_OPEN_CID,    cOCTVC1_NET_MSG_ETH_LINK_OPEN_CID,
      cOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CID};
  const std::vector<tOCT_UINT32> sent = fake_.SentIds();
  // Must stop the test if fewer commands were sent, because the next line steps order.size()
  // elements into the vector. Further commands after this prefix are allowed.
  ASSERT_GE(sent.size(), order.size());
  EXPECT_EQ(std::vector<tOCT_UINT32>(sent.begin(), sent.begin() + order.size()), order);
  const auto closed = fake_.SentOf<tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD>();
  EXPECT_TRUE(zlqtest::SameHandle(closed[0].hEthLink, zlqtest::Handle(0x51)));
  EXPECT_TRUE(zlqtest::SameHandle(closed[1].hEthLink, zlqtest::Handle(0x52)));
}

// Ids are 16 bits wide and 0 names no module.
TEST(Detection, ModuleIdsSkipZeroWhenTheyWrap) {
  const int saved = g_appctx_idx;
  // The counter is a plain int and would run on past 16 bits. After 65534 and 65535 the next id is
  // 1, as 65536 would shrink to 0.
  g_appctx_idx = 65534;
  EXPECT_EQ(zlq_take_module_id(), 65534);
  EXPECT_EQ(zlq_take_module_id(), 65535);
  EXPECT_EQ(zlq_take_module_id(), 1);
  EXPECT_EQ(zlq_take_module_id(), 2);
  g_appctx_idx = saved;
}

TEST(TimeHelpers, LocalTimeAndFormat) {
  const time_t epoch = 0;
  struct tm now {};
  // Like the POSIX call, it hands back the caller's own buffer.
  EXPECT_EQ(zlqtc_localtime_r(&epoch, &now), &now);
  EXPECT_TRUE(now.tm_year == 70 || now.tm_year == 69);  // 1970 or the last day of 1969 west of UTC

  char text[64];
  std::memset(text, 'x', sizeof text);
  zlqtc_date_and_time_format(text, sizeof text);
  EXPECT_GT(std::strlen(text), 0u);

  char tiny[2];
  std::memset(tiny, 'x', sizeof tiny);
  // No date fits in two bytes. The result has to be an empty string with both bytes zeroed, not a
  // cut-off text or the old 'x'.
  zlqtc_date_and_time_format(tiny, sizeof tiny);
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(tiny[1], '\0');
}

}  // namespace
