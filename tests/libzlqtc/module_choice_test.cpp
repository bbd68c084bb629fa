// Module choice: round robin over the module list, the modules it passes
// over, start_module, the one lock it keeps, and the module port pool and
// slot numbering beneath it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "session/module_choice.h"
#include "session/port_pool.h"
#include "session_fixture.h"

namespace {

using zlqtest::kModuleBasePort;

// Creates and frees transcoding sessions on a short list of modules and checks which module serves
// each one, which are passed over, and how ports and slots are numbered. Serve stores the ids of
// the sessions it creates, and TearDown frees those before the sanity check; a test that calls
// Create must free its own sessions. Several tests write a module's counters or flags directly to
// force a limit, and a forced session count has to be put back before teardown. Tests that call
// the port pool directly hold the module's lock while they do so.
class ModuleChoice : public zlqtest::SessionTest {
 protected:
  // The modules that serve `n` creations of distinct codec pairs (no
  // sharing); 0 for a refused one.
  std::vector<int> Serve(int n, int start_module = 0) {
    std::vector<int> served;
    for (int i = 0; i < n; ++i) {
      // The request is the same each time. Sharing happens with a mirrored request, sides a and b
      // swapped, so a repeat takes a new session.
      zlqtc_codec_request_t request = Request(ZLQTC_CODEC_PCMU, 20, ZLQTC_CODEC_PCMA, 20);
      zlqtc_codec_reply_t reply{};
      if (zlqtc_create_transcoding_session(&request, &reply, start_module) == 0) {
        // Despite its name, this field carries the id of the module that served the request.
        served.push_back(static_cast<int>(reply.codec_module_session_idx));
        ids_.push_back(reply.codec_rtp_session_idx);
      } else {
        EXPECT_EQ(reply.result, ZLTC_ERROR_ALL_CHANNELS_BUSY);
        served.push_back(0);
      }
    }
    return served;
  }
  void FreeAll() {
    for (std::uint32_t id : ids_) EXPECT_EQ(Free(id), 0);
    // Clearing the list keeps a second FreeAll from freeing the same ids again.
    ids_.clear();
  }
  void TearDown() override {
    FreeAll();
    EXPECT_EQ(zlqtc_all_free_sanity_check(), 0);
    SessionTest::TearDown();
  }

  std::vector<std::uint32_t> ids_;
};

TEST_F(ModuleChoice, ConsecutiveCreationsStartOnConsecutiveModules) {
  AddModules(3);  // list: 3, 2, 1
  EXPECT_EQ(Serve(4), (std::vector<int>{3, 2, 1, 3}));
  // The fourth creation took module 3, so the cursor rests on module 2, the next in the list.
  EXPECT_EQ(g_cur_app, &Module(2)) << "the cursor stays behind the module taken";
}

// Each way a module can be out of service is passed over the same way.
struct OutOfService {
  const char* name;
  // A plain function pointer, so the lambdas given below cannot capture anything.
  void (*apply)(tOCTVOCSAMPLES_APP_CTX&);
};

class ModulePassedOver : public ModuleChoice, public ::testing::WithParamInterface<OutOfService> {};

TEST_P(ModulePassedOver, TheOthersServeInTurn) {
  AddModules(3);
  GetParam().apply(Module(2));
  EXPECT_EQ(Serve(4), (std::vector<int>{3, 1, 3, 1}));
  for (auto* m : {&Module(1), &Module(3)}) EXPECT_EQ(m->current_sessions.load(), 2u);
  EXPECT_EQ(Serve(1, 2), (std::vector<int>{0})) << "the only module allowed is out";
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "ZLQTC: failed all channels busy: start_module=2!\n"));
  // The Full case claims kZlqMaxSessions sessions that do not exist; the count must be true again
  // before TearDown runs its sanity check.
  Module(2).current_sessions = 0;  // it served nothing
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Flags, ModulePassedOver,
    ::testing::Values(OutOfService{"NotReady", [](tOCTVOCSAMPLES_APP_CTX& m) { m.host_ready = 0; }},
                      OutOfService{"Fatal", [](tOCTVOCSAMPLES_APP_CTX& m) { m.fatal = 2; }},
                      OutOfService{"CpuBusy", [](tOCTVOCSAMPLES_APP_CTX& m) { m.cpu_limit = 1; }},
                      OutOfService{"SessionLimit", [](tOCTVOCSAMPLES_APP_CTX& m) { m.session_limit = 1; }},
                      OutOfService{"Full",
                                   [](tOCTVOCSAMPLES_APP_CTX& m) { m.current_sessions = kZlqMaxSessions; }}),
    [](const ::testing::TestParamInfo<OutOfService>& info) { return std::string(info.param.name); });

TEST_F(ModuleChoice, StartModuleNamesTheOnlyModuleAllowed) {
  AddModules(3);
  EXPECT_EQ(Serve(3, 1), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Serve(2, 9), (std::vector<int>{0, 0})) << "no module has id 9";
  // Serving on module 1, the last in the list, wrapped the cursor to module 3. The two refused
  // requests for id 9 must leave it there.
  EXPECT_EQ(Serve(1), (std::vector<int>{3})) << "the cursor went back to where the failed walk started";
}

TEST_F(ModuleChoice, EveryModuleBusyIsRefusedWithoutAnyLockLeft) {
  AddModules(2);
  Module(1).cpu_limit = 1;
  Module(2).cpu_limit = 1;
  EXPECT_EQ(Serve(1, 0), (std::vector<int>{0}));
  // The refusal comes before any application callback runs and before any command goes to a
  // module.
  EXPECT_TRUE(app.Calls().empty());
  EXPECT_TRUE(fake.sent().empty());
  EXPECT_EQ(ModuleLocksHeld(), 0);
}

TEST_F(ModuleChoice, NoModuleAtAll) { EXPECT_EQ(Serve(1), (std::vector<int>{0})); }

TEST_F(ModuleChoice, FullModuleStillSharesWithAMirrorRequest) {
  AddModules(1);
  const zlqtc_codec_reply_t first = Create(PcmuToG729());
  // One real session exists, but the module now looks full: a new codec pair is refused, while the
  // mirrored request joins the existing session and needs no new one.
  Module(1).current_sessions = kZlqMaxSessions;
  EXPECT_EQ(Serve(1), (std::vector<int>{0}));
  const zlqtc_codec_reply_t shared = Create(G729ToPcmu());
  EXPECT_EQ(shared.codec_rtp_session_idx, first.codec_rtp_session_idx);
  Module(1).current_sessions = 1;
  // Two creations hold this one session id, so it takes two frees to release it.
  EXPECT_EQ(Free(first.codec_rtp_session_idx), 0);
  EXPECT_EQ(Free(first.codec_rtp_session_idx), 0);
}

TEST_F(ModuleChoice, CallbacksRunUnderTheChosenModulesLockAlone) {
  AddModules(3);
  std::vector<int> held;
  app.on_port = [&] { held.push_back(ModuleLocksHeld()); };
  EXPECT_EQ(Serve(2), (std::vector<int>{3, 2}));
  // Two creations with two legs each give four port callbacks, and each must see exactly one
  // module lock held.
  EXPECT_EQ(held, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_FALSE(LockedElsewhere(g_zlqtc_lock));
}

TEST_F(ModuleChoice, InvalidRequestDoesNotMatchAMirrorAndIsCheckedOnce) {
  AddModules(2);
  const zlqtc_codec_reply_t first = Create(PcmuToG729());
  const auto mirror = static_cast<std::uint16_t>(first.codec_module_session_idx);
  // Picks whichever of the two modules did not serve the first session.
  tOCTVOCSAMPLES_APP_CTX& full = Module(mirror == 1 ? 2 : 1);
  full.current_sessions = kZlqMaxSessions;  // passed over: the request meets both modules
  zlqtc_codec_request_t bad = G729ToPcmu();
  // Apart from this value the request mirrors the first session, so it would be shared if validity
  // were not checked before matching.
  bad.a.ms = 15;
  zlqtc_codec_reply_t reply{};
  EXPECT_EQ(zlqtc_create_transcoding_session(&bad, &reply, 0), 1);
  EXPECT_EQ(reply.result, ZLTC_ERROR_INVALID_CODEC_REQ);
  const auto& lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const zlqtest::LogLine& l) {
                            return l.level == ZLQTC_LOGLEVEL_ERROR &&
                                   l.text == "Error invalid A ms value 15 - must be multiple of 10\n";
                          }),
            1);
  full.current_sessions = 0;
  // The first session's slot is still held after the refused request.
  EXPECT_EQ(Module(mirror).rtp_session_idx[1].init.load(), kZlqSlotHeld);
  EXPECT_EQ(Free(first.codec_rtp_session_idx), 0);
}

TEST_F(ModuleChoice, PortsAdvanceByTwoAndWrap) {
  AddModules(1);
  tOCTVOCSAMPLES_APP_CTX& m = Module(1);
  const zlqtc_codec_reply_t first = Create(PcmuToG729());
  // The offset is advanced before it is used, so the first port is base + 2. The second creation
  // gets +6 and +8 although +2 and +4 were freed: ports are not reused at once.
  EXPECT_EQ(first.a.codec_udp_port, kModuleBasePort + 2);
  EXPECT_EQ(first.b.codec_udp_port, kModuleBasePort + 4);
  EXPECT_EQ(Free(first.codec_rtp_session_idx), 0);
  const zlqtc_codec_reply_t second = Create(PcmuToG729());
  EXPECT_EQ(second.a.codec_udp_port, kModuleBasePort + 6);
  EXPECT_EQ(second.b.codec_udp_port, kModuleBasePort + 8);
  EXPECT_EQ(Free(second.codec_rtp_session_idx), 0);

  // The pool functions are called directly from here on, so the test takes the lock itself. The
  // creations above lock the module on their own, so the guard has to come after them.
  zlq::MutexLock guard(m.lock);
  // 1998 is the last even offset in the block of 2000; the next step reaches 2000 and wraps to 0.
  m.current_udp_port = 1998;
  EXPECT_EQ(zlq_get_next_vocallo_port(&m), static_cast<int>(kModuleBasePort)) << "offset 0 after the wrap";
  EXPECT_EQ(zlq_get_next_vocallo_port(&m), static_cast<int>(kModuleBasePort + 2));
  EXPECT_EQ(zlq_free_vocallo_port(&m, kModuleBasePort - 2), -1) << "below the block";
  EXPECT_EQ(zlq_free_vocallo_port(&m, kModuleBasePort + 2000), -1) << "past the block";
  EXPECT_EQ(zlq_free_vocallo_port(&m, kModuleBasePort), 0);
  EXPECT_EQ(zlq_free_vocallo_port(&m, kModuleBasePort), -1) << "already free";
  EXPECT_EQ(zlq_free_vocallo_port(&m, kModuleBasePort + 2), 0);
  // The even offsets 0 to 1998 number 1000. The frees above left them all available, so 1000 calls
  // succeed and the next one must fail.
  for (int i = 0; i < 1000; ++i) ASSERT_GE(zlq_get_next_vocallo_port(&m), 0);
  EXPECT_EQ(zlq_get_next_vocallo_port(&m), -1) << "every even offset taken";
  for (auto& taken : m.udp_port_idx) taken = 0;
}

TEST_F(ModuleChoice, SlotNumbersWrapPastSlotsInUse) {
  AddModules(1);
  tOCTVOCSAMPLES_APP_CTX& m = Module(1);
  const zlqtc_codec_reply_t kept = Create(PcmuToG729());  // slot 1
  // The slot number is also advanced before use, so the next session gets slot kZlqMaxSessions and
  // the one after has to wrap.
  m.rtp_session_id_next = kZlqMaxSessions - 1;
  const zlqtc_codec_reply_t at_480 = Create(Request(ZLQTC_CODEC_PCMA, 20, ZLQTC_CODEC_G722, 20));
  const zlqtc_codec_reply_t wrapped = Create(Request(ZLQTC_CODEC_PCMA, 20, ZLQTC_CODEC_G722, 20));
  EXPECT_EQ(at_480.codec_rtp_session_idx, 0x10000u + kZlqMaxSessions);
  // A session id here is 0x10000, for module 1, plus the slot. The wrap reaches slot 1, finds it
  // in use and moves on to 2, giving 0x10002.
  EXPECT_EQ(wrapped.codec_rtp_session_idx, 0x10002u) << "slot 1 is still in use";
  for (const auto* r : {&kept, &at_480, &wrapped}) EXPECT_EQ(Free(r->codec_rtp_session_idx), 0);
}

}  // namespace
