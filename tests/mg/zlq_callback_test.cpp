// A blocking call (configuration, control, status) made from inside one of
// the application's callbacks is refused at once, before anything is sent,
// with one line in the log: nothing of it is carried out, and the stack's
// threads, which the callback holds, go on serving the application's own
// calls.
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>

#include "socket_peer.h"
#include "stack_setup.h"
#include "testsupport/mgt_builders.h"

namespace {

using namespace mgtest;

constexpr U32 kOtherPeer = 7;

// What the first callback's blocking calls returned.
std::atomic<int> callbacks{0};
std::atomic<int32_t> cfgResult{-99};
std::atomic<int32_t> staResult{-99};

// A peer of its own (an action) and a server's status.
void blockingCalls() {
  if (callbacks.fetch_add(1) != 0) return;
  Pst mg = toLayer(ENTMG, 0);
  MgMngmt peer = mgPeerCfg(kOtherPeer, kMgSap, "<other>:2944");
  cfgResult = zlq_cfg_mg(&mg, &peer);
  MgMngmt sta = block<MgMngmt>(STSERVER, 0);
  MgMngmt cfm{};
  staResult = zlq_sta_mg(&mg, &sta, &cfm);
}

void alarmCalls(Pst*, MgMngmt*) { blockingCalls(); }
void txnCalls(Pst*, SuId, MgMgcoMsg* msg) {
  blockingCalls();
  cmFreeMem(msg);
}

template <typename Cond>
bool eventually(Cond cond) {
  for (int i = 0; i < 5000 && !cond(); ++i) usleep(1000);
  return cond();
}

int linesWith(const std::vector<LogLine>& log, const std::string& text) {
  int n = 0;
  for (const auto& [level, line] : log) n += level == ZLQ_LOGLEVEL_ERROR && line == text ? 1 : 0;
  return n;
}

struct Case {
  const char* name;
  // Starts the stack so that the callback comes; false when it cannot.
  std::function<void(zlq_mg_event_interface_t&)> start;
};

TEST(BlockingCallFromACallback, IsRefusedAtOnceAndNothingOfItIsCarriedOut) {
  socktest::Socket taken(AF_INET, SOCK_DGRAM, "127.0.0.1");
  const Case cases[] = {
      {"an alarm, on the stack manager's thread",
       [&](zlq_mg_event_interface_t& t) {
         t.sm.zlq_mg_alarm = alarmCalls;
         StackSetup setup;
         setup.serverPort = taken.port();
         setup.bindTsap = false;
         startStack(t, setup);
         // The server cannot open: the alarms come while the stack manager
         // has this bind's confirm still to store.
         Pst mg = toLayer(ENTMG, 0);
         auto bind = cntrl<MgMngmt>(STTSAP, 0, ABND_ENA);
         EXPECT_EQ(zlq_cntrl_mg(&mg, &bind), LCM_PRIM_NOK);
       }},
      {"a transaction, on the thread that hands it up",
       [](zlq_mg_event_interface_t& t) {
         t.mg.zlq_mgco_txn_ind = txnCalls;
         startStack(t);
         ASSERT_EQ(mgStubInjectTxn(kMgSap, newTxnMsg("<mgc>:2944", 5)), ROK);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    callbacks = 0;
    cfgResult = staResult = -99;
    zlq_mg_event_interface_t t = table();
    c.start(t);
    ASSERT_TRUE(eventually([] { return staResult != -99; })) << "the callback came";
    EXPECT_EQ(cfgResult, RFAILED);
    EXPECT_EQ(staResult, RFAILED);

    Pst mg = toLayer(ENTMG, 0);
    MgMngmt sta = block<MgMngmt>(STGCPENT, kOtherPeer);
    MgMngmt cfm{};
    EXPECT_EQ(zlq_sta_mg(&mg, &sta, &cfm), LCM_PRIM_NOK) << "the callback's peer was never configured";
    auto log = takeLog();
    EXPECT_EQ(
        linesWith(log, "zlq_cfg_mg(): a blocking call cannot be made from a callback: request not sent\n"),
        1);
    EXPECT_EQ(
        linesWith(log, "zlq_sta_mg(): a blocking call cannot be made from a callback: request not sent\n"),
        1);
    stopStack();
  }
}

}  // namespace
