// Module contexts: the list, set-up, session identity, session counting,
// round-trip figures and MAC admission.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "context/app_ctx.h"
#include "util/bounded_text.h"
#include "testsupport/log_capture.h"

namespace {

// Builds modules on the list and checks that each test leaves none behind.
class ModuleList : public ::testing::Test {
 protected:
  // Removes what the test left on the list, then expects the count back at 0, so a removal that
  // unlinks a module without counting it down fails here.
  void TearDown() override {
    while (app_ctx_head != nullptr) zlq_free_and_dequeue_app_ctx(app_ctx_head);
    EXPECT_EQ(app_ctx_available.load(), 0);
  }

  // The list owns the context returned. The low byte of the id ends the MAC text, so module 1 is
  // "00-1a-2b-3c-4d-01", which the session count test expects in its log line. The check is an
  // EXPECT because a fatal assertion cannot be used in a function that returns a value.
  tOCTVOCSAMPLES_APP_CTX* AddModule(std::uint16_t id) {
    tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
    EXPECT_EQ(zlq_alloc_and_queue_app_ctx(&ctx), 0);
    ctx->idx = id;
    std::snprintf(ctx->MacAddrStr, sizeof ctx->MacAddrStr, "00-1a-2b-3c-4d-%02x",
                  static_cast<unsigned>(id & 0xFFu));
    return ctx;
  }
};

TEST_F(ModuleList, NewestFirstAndCounted) {
  auto* first = AddModule(1);
  auto* second = AddModule(2);
  EXPECT_EQ(app_ctx_head, second);
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(app_ctx_available.load(), 2);
  EXPECT_EQ(first->host_ready.load(), 0);
  // 480 is the highest slot a session id can name, so the slots are free up to the last one.
  EXPECT_EQ(first->rtp_session_idx[480].init.load(), kZlqSlotFree);

  // Null asks for the start of the round, which is the head of the list.
  EXPECT_EQ(zlq_get_next_app_dev(nullptr), second);
  EXPECT_EQ(zlq_get_next_app_dev(second), first);
  EXPECT_EQ(zlq_get_next_app_dev(first), second) << "wraps to the head after the last";

  EXPECT_EQ(zlqtc_module_exist(first), 0);
  // The context is gone after this call, so what follows looks only at the other module.
  EXPECT_EQ(zlq_free_and_dequeue_app_ctx(first), 0);
  EXPECT_EQ(zlqtc_module_exist(second), 0);
  EXPECT_EQ(zlqtc_module_exist(nullptr), -1);
  // Removing the last entry must clear the link of the one before it, or the list would end in a
  // released context.
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(app_ctx_available.load(), 1);
}

TEST_F(ModuleList, RemovingAnUnlistedContextReleasesItAndFails) {
  AddModule(1);
  // Allocated on its own and never queued; release() hands it over, so the call has to free it
  // even though it returns -1. The count stays at 1 because only listed modules are counted.
  auto stray = std::make_unique<tOCTVOCSAMPLES_APP_CTX>();
  EXPECT_EQ(zlq_free_and_dequeue_app_ctx(stray.release()), -1);  // released inside; ASan checks
  EXPECT_EQ(app_ctx_available.load(), 1);
  EXPECT_EQ(zlq_free_and_dequeue_app_ctx(nullptr), -1);
}

// The cursor must survive the removal of another module and become null only when its own module
// goes; otherwise it would point at released memory.
TEST_F(ModuleList, RemovalClearsTheRoundRobinCursor) {
  auto* a = AddModule(1);
  auto* b = AddModule(2);
  {
    zlq::MutexLock guard(g_zlqtc_lock);
    g_cur_app = a;
  }
  zlq_free_and_dequeue_app_ctx(b);
  EXPECT_EQ(g_cur_app, a);
  zlq_free_and_dequeue_app_ctx(a);
  EXPECT_EQ(g_cur_app, nullptr);
}

TEST_F(ModuleList, LookupById) {
  auto* one = AddModule(1);
  auto* two = AddModule(2);
  tOCTVOCSAMPLES_APP_CTX* found = nullptr;
  EXPECT_EQ(zlqtc_get_app_session_from_id(1, &found), 0);
  EXPECT_EQ(found, one);
  EXPECT_EQ(zlqtc_get_app_session_from_id(2, &found), 0);
  EXPECT_EQ(found, two);
  // Cut to 16 bits, 0x10001 would be 1 and find the first module, so this catches an id narrowed
  // before it is compared.
  EXPECT_EQ(zlqtc_get_app_session_from_id(0x10001u, &found), -1) << "an id above 0xFFFF never matches";
  // The pointer still held the second module from the lookup before, so null shows that a failed
  // lookup clears it.
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(zlqtc_get_app_session_from_id(3, &found), -1);
}

TEST_F(ModuleList, SetUpFromTheInterfaceEntry) {
  zlqtc_init_cfg_t cfg{};
  zlqtc_host_nic_vocallo_cfg_t& nic = cfg.host_nic_vocallo_cfg[0];
  nic.vocallo_base_udp_port = 20000;
  nic.vocallo_ip = 0x0A000010u;
  nic.vocallo_ip_netmask = 0xFFFFFF00u;
  auto* ctx = AddModule(0);
  // Set to values other than 0 so that the checks below show set-up resetting them.
  ctx->host_ready = 1;
  ctx->current_udp_port = 8;
  ASSERT_EQ(zlq_init_app_ctx(ctx, &cfg, &nic, 7, 2), 0);
  EXPECT_EQ(ctx->idx, 7);
  EXPECT_EQ(ctx->group_idx, 2u);
  // For group 2 the port base lies 4000 above the interface's 20000, and the address 2 above
  // 0x0A000010.
  EXPECT_EQ(ctx->base_udp_port, 24000u);
  EXPECT_EQ(ctx->vocallo_ip, 0x0A000012u);
  EXPECT_EQ(ctx->vocallo_ip_netmask, 0xFFFFFF00u);
  EXPECT_EQ(ctx->host_ready.load(), 0);
  EXPECT_EQ(ctx->current_udp_port, 0u);
  EXPECT_TRUE(zlq_handle_is_none(ctx->hVocalloHost));
  EXPECT_EQ(ctx->host_cfg, &nic);
  EXPECT_EQ(ctx->g_cfg, &cfg);
  for (const auto* cname : {ctx->szRtpMemberRtcpCnameA, ctx->szHostRtcpCnameA}) {
    const std::string text(cname);
    // Together the two checks ask for text on both sides of the '@'. With no '@' at all, find()
    // returns npos, which passes the first check and fails the second.
    EXPECT_GT(text.find('@'), 0u) << text;
    EXPECT_LT(text.find('@'), text.size() - 1) << text;
  }
  EXPECT_STRNE(ctx->szRtpMemberRtcpCnameA, ctx->szHostRtcpCnameA);
}

TEST_F(ModuleList, SessionIdentityEncodeAndDecode) {
  auto* ctx = AddModule(1);
  auto& slot5 = ctx->rtp_session_idx[5];
  slot5.idx = 5;
  // The module id goes in the upper 16 bits and the slot's own idx in the lower: 1 << 16 | 5 =
  // 0x10005. The idx therefore has to be set first.
  EXPECT_EQ(zlqtc_set_rtp_session_id(&slot5, 1), 0x10005u);

  // One slot is held and the other shared, as a lookup must find both; only a free slot counts as
  // no session.
  ctx->rtp_session_idx[480].init = kZlqSlotHeld;
  ctx->rtp_session_idx[5].init = kZlqSlotShared;
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* found = nullptr;
  EXPECT_EQ(zlqtc_get_rtp_session_from_id(0x10000u + 480, &found), 0);
  EXPECT_EQ(found, &ctx->rtp_session_idx[480]);
  EXPECT_EQ(zlqtc_get_rtp_session_from_id(0x10005u, &found), 0);
  EXPECT_EQ(found, &slot5);

  // Ids with a part out of range are logged as errors, while well-formed ids with nothing behind
  // them fail silently.
  struct Refused {
    std::uint32_t id;
    bool logged;
  };
  const Refused refused[] = {
      {0x00000005u, true},                                                   // module part 0
      {0x00010000u, true},                                                   // slot 0
      {0x00010000u + 481, true}, {0x0001FFFFu, true}, {0x00010006u, false},  // module exists, slot free
      {0x00020005u, false},                                                  // no such module
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.id);
    zlqtest::LogCapture log;
    // Preset to a real slot, so that null afterwards proves the failed lookup cleared it.
    found = &slot5;
    EXPECT_EQ(zlqtc_get_rtp_session_from_id(r.id, &found), -1);
    EXPECT_EQ(found, nullptr);
    if (r.logged) {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].level, ZLQTC_LOGLEVEL_ERROR);
      char expected[128];
      // For 0x00000005 the line carries app_id=0, rtp_id=5 and session_id=0x00000005.
      std::snprintf(expected, sizeof expected,
                    "zlqtc_get_rtp_session_from_id: Error: Invalid app_id=%i rtp_id=%i session_id=0x%08X\n",
                    static_cast<int>(r.id >> 16), static_cast<int>(r.id & 0xFFFF), r.id);
      EXPECT_EQ(log.lines()[0].text, expected);
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

TEST_F(ModuleList, SessionCountAtItsLimits) {
  auto* ctx = AddModule(1);
  {
    zlqtest::LogCapture log;
    // The count is unsigned, so a decrement at 0 must be refused, or it would wrap to a huge
    // value.
    EXPECT_EQ(zlq_dec_app_ctx(ctx), 1);
    EXPECT_EQ(ctx->current_sessions.load(), 0u);
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "zlq_dec_app_ctx called with current_sessions=0\n"));
  }
  EXPECT_EQ(zlq_inc_app_ctx(ctx), 0);
  EXPECT_EQ(ctx->current_sessions.load(), 1u);
  EXPECT_EQ(zlq_dec_app_ctx(ctx), 0);
  EXPECT_EQ(ctx->current_sessions.load(), 0u);

  // The count may reach 481; only a count above 480 refuses.
  ctx->current_sessions = 480;
  EXPECT_EQ(zlq_inc_app_ctx(ctx), 0);
  EXPECT_EQ(ctx->current_sessions.load(), 481u);
  {
    zlqtest::LogCapture log;
    // With 481 already above 480, the call fails and leaves the count as it was.
    EXPECT_EQ(zlq_inc_app_ctx(ctx), 1);
    EXPECT_EQ(ctx->current_sessions.load(), 481u);
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_INFO,
                             "zlq_inc_app_ctx() AppCtx (00-1a-2b-3c-4d-01) Max Session Reached 481!\n"));
  }
  zlqtest::LogCapture log;
  EXPECT_EQ(zlq_inc_app_ctx(nullptr), 1);
  EXPECT_EQ(zlq_dec_app_ctx(nullptr), 1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "zlq_inc_app_ctx() AppCtx is null!\n"));
}

TEST_F(ModuleList, RoundTripMaximumUnderConcurrentCommands) {
  auto* ctx = AddModule(1);
  EXPECT_TRUE(zlq_note_exec_time(ctx, 3));
  EXPECT_FALSE(zlq_note_exec_time(ctx, 3)) << "an equal round trip is no new maximum";
  EXPECT_FALSE(zlq_note_exec_time(ctx, 1));
  // The current figure follows the latest command even when it is lower, while the maximum stays
  // at 3.
  EXPECT_EQ(ctx->current_exec_time.load(), 1u);
  EXPECT_EQ(ctx->max_exec_time.load(), 3u);

  // Counts how often the largest value is reported as a new maximum. Two threads that both claimed
  // it, or an update that got lost, would make this differ from 1.
  std::atomic<int> new_max_of_top{0};
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (std::uint32_t ms = 1; ms <= 2000; ++ms) {
        // Gives each thread its own values, as t is 0 to 3 and the step is 4. The largest, 2000 *
        // 4 + 3 = 8003, comes once, from the last thread's last round.
        const std::uint32_t value = ms * 4 + t;
        if (zlq_note_exec_time(ctx, value) && value == 2000 * 4 + 3) ++new_max_of_top;
      }
    });
  }
  // The threads use the context and the counter by reference, so they must end before the results
  // are read.
  for (auto& th : threads) th.join();
  EXPECT_EQ(ctx->max_exec_time.load(), 2000u * 4 + 3);
  EXPECT_EQ(new_max_of_top.load(), 1);
}

struct MacCase {
  const char* name;
  std::uint32_t listed;  // vocallo_macs_sz
  const char* module;
  int expected;
};

TEST(MacAdmission, ModulesOfAnInterface) {
  zlqtc_host_nic_vocallo_cfg_t nic{};
  zlqtc::CopyText(nic.vocallo_macs[0].mac_str, "00-1A-2B-3C-4D-5E");
  zlqtc::CopyText(nic.vocallo_macs[1].mac_str, "00-1a-2b-3c-4d-60");
  // Filled in but past the count of 2 used below, to show that the count decides and not the
  // contents of the table.
  zlqtc::CopyText(nic.vocallo_macs[2].mac_str, "00-1a-2b-3c-4d-61");
  const MacCase cases[] = {
      {"empty list admits all", 0, "00-ff-ff-ff-ff-ff", 0},
      {"32 entries admit all", 32, "00-ff-ff-ff-ff-ff", 0},
      {"more than 32 admit all", 40, "00-ff-ff-ff-ff-ff", 0},
      {"listed, other case", 2, "00-1a-2b-3c-4d-5e", 0},
      {"second entry", 2, "00-1A-2B-3C-4D-60", 0},
      {"beyond the used entries", 2, "00-1a-2b-3c-4d-61", -1},
      {"not listed", 2, "00-1a-2b-3c-4d-5f", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nic.vocallo_macs_sz = c.listed;
    EXPECT_EQ(zlqtc_check_vocallo_mac_list(&nic, c.module), c.expected);
  }
  // No interface admits nothing, unlike an interface whose list is empty.
  EXPECT_EQ(zlqtc_check_vocallo_mac_list(nullptr, "00-1a-2b-3c-4d-5e"), -1);
}

TEST(MacAdmission, HostInterfaceOfAnAdapter) {
  zlqtc_init_cfg_t cfg{};
  // Three entries are filled but two are in use, so the third address must not be found.
  cfg.host_nic_vocallo_sz = 2;
  zlqtc::CopyText(cfg.host_nic_vocallo_cfg[0].host_mac.mac_str, "aa-bb-cc-dd-ee-01");
  zlqtc::CopyText(cfg.host_nic_vocallo_cfg[1].host_mac.mac_str, "aa-bb-cc-dd-ee-02");
  zlqtc::CopyText(cfg.host_nic_vocallo_cfg[2].host_mac.mac_str, "aa-bb-cc-dd-ee-03");
  zlqtc_host_nic_vocallo_cfg_t* found = nullptr;
  EXPECT_EQ(zlqtc_check_host_mac_list(&cfg, &found, "AA-BB-CC-DD-EE-02"), 0);
  EXPECT_EQ(found, &cfg.host_nic_vocallo_cfg[1]);
  EXPECT_EQ(zlqtc_check_host_mac_list(&cfg, &found, "aa-bb-cc-dd-ee-03"), -1)
      << "only the used entries count";
  EXPECT_EQ(found, nullptr);

  // A count beyond the table, and a MAC text filling its field without a
  // terminator, stay within the block.
  cfg.host_nic_vocallo_sz = 1000;
  // Leaves no terminator in this entry's field, so a comparison that looked for one would run on
  // past the field.
  std::memset(cfg.host_nic_vocallo_cfg[31].host_mac.mac_str, 'f', ZLQTC_MAC_STR_SZ);
  EXPECT_EQ(zlqtc_check_host_mac_list(&cfg, &found, "00-00-00-00-00-00"), -1);
}

TEST(BoundedText, FieldsWithoutTerminator) {
  char field[8];
  std::memcpy(field, "ABCDEFGH", 8);
  EXPECT_EQ(zlqtc::FieldText(field), "ABCDEFGH");
  // The temporary lives to the end of the full expression, long enough for the comparison to read
  // its text.
  EXPECT_STREQ(zlqtc::Terminated(field).data(), "ABCDEFGH");
  char small[4];
  zlqtc::CopyText(small, zlqtc::FieldText(field));
  // Four bytes hold three characters and the terminator, so the text is cut rather than left open.
  EXPECT_STREQ(small, "ABC");
  zlqtc::CopyText(field, "xy");
  EXPECT_EQ(zlqtc::FieldText(field), "xy");
  // This byte held 'H' before, so the copy clears the end of the field and does not just put a
  // terminator after "xy".
  EXPECT_EQ(field[7], '\0');
}

}  // namespace
