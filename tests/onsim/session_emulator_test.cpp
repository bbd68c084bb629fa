// Sessions in library mode against emulated modules on a test network,
// through the real packet API: the main road as the emulator's command log
// records it, failures injected in the emulator with what must be undone, the
// module's own capacity, and threads creating and freeing on two modules,
// each ending with no object left on the emulated modules.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testsupport/app_callbacks.h"
#include "testsupport/emulated_modules.h"
#include "testsupport/log_capture.h"
#include "octvc1/octvc1_rc.h"
#include "testsupport/session_commands.h"
#include "zlqtc/zlqtc_session.h"

namespace {

using zlqtest::App;
using zlqtest::EmulatedModules;
using Logged = EmulatedModules::Logged;

using namespace zlqtest::cmd;

// Fixture for tests that each choose their number of modules through Start. TearDown then checks
// from three sides that nothing is left: the library's own count, the objects on the emulated
// modules and the resources the application handed out.
class SessionsOnEmulator : public ::testing::Test {
 protected:
  void Start(unsigned modules) {
    ZLQ_REQUIRE_ROOT();
    std::string why;
    emu_ = EmulatedModules::Create(modules, &why);
    ASSERT_TRUE(emu_) << why;
    zlqtest::UseAppCallbacks(g_init);
    // Empties the log so that the first Log() of a test holds only commands sent after Start.
    emu_->ClearCommandLog();
  }
  void TearDown() override {
    // TearDown also runs when Start was skipped or failed, and emu_ is null then.
    if (!emu_) return;
    EXPECT_EQ(zlqtc_all_free_sanity_check(), 0);
    EXPECT_EQ(emu_->SessionObjectsLeft(), 0u);
    EXPECT_EQ(app_.Outstanding(), 0u);
    // The emulator goes last, since the checks above still ask it for its objects.
    emu_.reset();
  }

  // Both legs use 20 ms and RTCP is on; fields not set here stay zero. usr_priv points at app_,
  // the object whose outstanding resources TearDown counts.
  zlqtc_codec_request_t Request(std::uint32_t codec_a, std::uint32_t codec_b) {
    zlqtc_codec_request_t r{};
    r.usr_priv = &app_;
    r.tag = 1;
    r.rtcp_enable = 1;
    r.a.codec_id = codec_a;
    r.a.ms = 20;
    r.b.codec_id = codec_b;
    r.b.ms = 20;
    return r;
  }
  // The commands the emulator received, with the module that took each.
  std::vector<Logged> Log() {
    // Reading also clears, so each call returns only the commands since the previous one and a
    // test can compare one step at a time.
    std::vector<Logged> log = emu_->CommandLog();
    emu_->ClearCommandLog();
    return log;
  }
  // Builds the expected log for one module, with the return code 0 for each command. The module
  // number is an index from 0.
  static std::vector<Logged> On(int module, const std::vector<tOCT_UINT32>& ids) {
    std::vector<Logged> out;
    for (tOCT_UINT32 id : ids) out.push_back({module, id, 0});
    return out;
  }

  zlqtest::LogCapture log_;
  App app_;
  std::unique_ptr<EmulatedModules> emu_;
};

TEST_F(SessionsOnEmulator, MainRoadPcmuToG729) {
  Start(2);
  zlqtc_codec_request_t request = Request(ZLQTC_CODEC_PCMU, ZLQTC_CODEC_G729AB);
  zlqtc_codec_reply_t reply{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 0) << reply.result;
  // The upper 16 bits hold 2 and the lower 16 bits hold 1. The module called 2 here is index 1 in
  // the log, which is why its address is kModuleIp + 1 and the commands are expected from On(1,
  // ...).
  EXPECT_EQ(reply.codec_rtp_session_idx, 0x00020001u) << "module 2 heads the list";
  EXPECT_EQ(reply.a.codec_ip, EmulatedModules::kModuleIp + 1);
  EXPECT_EQ(reply.a.codec_udp_port, 22002u);
  EXPECT_EQ(reply.b.codec_udp_port, 22004u);
  EXPECT_EQ(reply.a.host_ip, EmulatedModules::kHostIp);
  EXPECT_EQ(reply.a.iana_code, 0u);
  EXPECT_EQ(reply.b.iana_code, 18u);
  EXPECT_EQ(reply.tx_fd, App::Handle(zlqtest::kFirstHostPort));
  // The same three commands run for one side and then for the other, and CN follows once both
  // sides exist.
  EXPECT_EQ(Log(), On(1, {TO, RO, AM, TO, RO, AM, CN}));
  EXPECT_EQ(emu_->Control("count 1").find("terms 2\nrtp-sessions 2\nmembers 2\n") != std::string::npos, true);

  zlqtc_rtp_stats_t stats;
  EXPECT_EQ(zlqtc_rtp_get_status(reply.codec_rtp_session_idx, ZLQTC_RTP_SESSION_B, &stats), 0);
  // Throws away whatever the status query sent, so the next comparison sees the commands of the
  // free alone.
  Log();

  EXPECT_EQ(zlqtc_free_transcoding_session(&reply), 0);
  // Freeing goes backwards: DC undoes the connection first, then each side is taken down in the
  // reverse order of its creation.
  EXPECT_EQ(Log(), On(1, {DC, DM, RC, TC, DM, RC, TC}));
  EXPECT_EQ(app_.Calls().back(), "destroy 40002");
}

// A failure the emulator injects during creation, and the commands that
// must follow it to leave nothing on the module.
struct InjectedFailure {
  const char* name;
  const char* fault;  // emulator control line
  int result;
  // The whole expected sequence, from the first command through the failing one to those that
  // clean up.
  std::vector<tOCT_UINT32> sent;
};

class CreateFailureOnEmulator : public SessionsOnEmulator,
                                public ::testing::WithParamInterface<InjectedFailure> {};

// Sends the same request twice. Each fault is armed for one use, so the first creation fails and
// the second must succeed on the same module, which shows that the cleanup left it usable.
TEST_P(CreateFailureOnEmulator, LeavesNothingBehind) {
  Start(1);
  const InjectedFailure& f = GetParam();
  ASSERT_EQ(emu_->Control(f.fault), "ok\n");
  zlqtc_codec_request_t request = Request(ZLQTC_CODEC_PCMU, ZLQTC_CODEC_G729AB);
  zlqtc_codec_reply_t reply{};
  EXPECT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 1);
  EXPECT_EQ(reply.result, f.result);
  std::vector<tOCT_UINT32> ids;
  // Only the ids are compared, because On would expect return code 0 even for the command made to
  // fail.
  for (const Logged& l : Log()) ids.push_back(l.cmd);
  EXPECT_EQ(ids, f.sent);
  EXPECT_EQ(emu_->SessionObjectsLeft(), 0u);

  // The module serves the next request.
  ASSERT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 0) << reply.result;
  EXPECT_EQ(zlqtc_free_transcoding_session(&reply), 0);
}

// The cleanup depends on how far creation came. A refused TO needs none, and a refused RO is
// followed by TC alone, with no RC. A dropped AM is still followed by DM, as silence does not tell
// whether the module acted. When CN is refused, DC is sent all the same, then both sides are taken
// down; this case reports result 6 where the others report 5.
INSTANTIATE_TEST_SUITE_P(
    Points, CreateFailureOnEmulator,
    ::testing::Values(
        InjectedFailure{"TermOpen",
                        "fault 0 VSPMP_VOC_MSG_TERM_OPEN rc cOCTVC1_GENERIC_RC_HANDLE_INVALID times 1",
                        5,
                        {TO}},
        InjectedFailure{"RtpOpen",
                        "fault 0 NET_MSG_RTP_SESSION_OPEN rc cOCTVC1_GENERIC_RC_HANDLE_INVALID times 1",
                        5,
                        {TO, RO, TC}},
        InjectedFailure{"MemberTimeout",
                        "fault 0 NET_MSG_RTP_SESSION_ACTIVATE_MEMBER drop times 1",
                        5,
                        {TO, RO, AM, DM, RC, TC}},
        InjectedFailure{"Connect",
                        "fault 0 VSPMP_VOC_MSG_TERM_CONNECT rc cOCTVC1_GENERIC_RC_HANDLE_INVALID times 1",
                        6,
                        {TO, RO, AM, TO, RO, AM, CN, DC, DM, RC, TC, DM, RC, TC}}),
    [](const ::testing::TestParamInfo<InjectedFailure>& info) { return std::string(info.param.name); });

// A session takes two terminations, so with a maximum of 3 the first session leaves one. The
// second request gets its side A and fails on side B.
TEST_F(SessionsOnEmulator, ModuleCapacityTakesItOutUntilASessionIsFreed) {
  Start(1);
  ASSERT_EQ(emu_->Control("set 0 max-terms 3"), "ok\n");
  tOCTVOCSAMPLES_APP_CTX& module = emu_->module(0);
  zlqtc_codec_request_t request = Request(ZLQTC_CODEC_PCMU, ZLQTC_CODEC_G729AB);
  zlqtc_codec_reply_t first{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&request, &first, 0), 0);

  // Codecs unlike the first request's, so that this one needs a session of its own instead of
  // sharing the open one.
  zlqtc_codec_request_t other = Request(ZLQTC_CODEC_PCMA, ZLQTC_CODEC_G722);
  zlqtc_codec_reply_t reply{};
  EXPECT_EQ(zlqtc_create_transcoding_session(&other, &reply, 0), 1);
  EXPECT_EQ(reply.result, ZLTC_ERROR_FAILED_TO_CREATE_RTP_SESSION) << "side B found no termination left";
  // The failure set the limit to 1, the number of sessions then open. The next request is refused
  // with a different result, all channels busy.
  EXPECT_EQ(module.session_limit.load(), 1);
  EXPECT_EQ(zlqtc_create_transcoding_session(&other, &reply, 0), 1);
  EXPECT_EQ(reply.result, ZLTC_ERROR_ALL_CHANNELS_BUSY);

  EXPECT_EQ(zlqtc_free_transcoding_session(&first), 0);
  // Freeing the session lifts the limit back to 0, and the same request that was refused now
  // succeeds.
  EXPECT_EQ(module.session_limit.load(), 0);
  ASSERT_EQ(zlqtc_create_transcoding_session(&other, &reply, 0), 0);
  EXPECT_EQ(zlqtc_free_transcoding_session(&reply), 0);
}

TEST_F(SessionsOnEmulator, ThreadsCreateAndFreeOnTwoModules) {
  Start(2);
  constexpr int kThreads = 6;
  constexpr int kRounds = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // A packet time of its own: no thread shares another's session.
      const std::uint32_t ms = 10u * static_cast<std::uint32_t>(t + 1);
      for (int round = 0; round < kRounds; ++round) {
        zlqtc_codec_request_t request = Request(ZLQTC_CODEC_PCMU, ZLQTC_CODEC_PCMA);
        request.a.ms = request.b.ms = ms;
        zlqtc_codec_reply_t reply{};
        // A failed creation skips the free and counts as one failure for the round.
        if (zlqtc_create_transcoding_session(&request, &reply, 0) != 0 ||
            zlqtc_free_transcoding_session(&reply) != 0) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  int on_module[2] = {0, 0};
  for (const Logged& l : Log()) {
    // Each session opens two terminations, one for each side, so counting TO shows how the load
    // was spread over the modules.
    if (l.cmd == TO && l.module >= 0 && l.module < 2) ++on_module[l.module];
    EXPECT_EQ(l.rc, 0u);
  }
  EXPECT_GT(on_module[0], 0);
  EXPECT_GT(on_module[1], 0);
  // 6 threads with 40 rounds make 240 sessions, hence 480 openings; a smaller sum would mean that
  // some session was shared or not created.
  EXPECT_EQ(on_module[0] + on_module[1], 2 * kThreads * kRounds);
}

}  // namespace
