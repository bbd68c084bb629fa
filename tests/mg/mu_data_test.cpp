// The user layer's data path: received traffic to the application's
// callbacks (a transaction dumped first), the six sends down to the H.248
// layer, their refusals, and SAP ids outside the table.
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "testsupport/mgt_builders.h"
#include "mu_harness.h"
#include "zlq_mg/zlq_mg_dump.h"

namespace {

using mutest::MuHarness;

// What reached the application's mg callbacks.
struct AppCall {
  char kind = 0;  // t txn, c cmd, s txn status, S status, C control cfm, A audit cfm
  SuId suId = 0;
  U32 transId = 0;
  Reason reason = 0;
  std::string dumpAtCall;  // eventprint.txt when a transaction came
  std::thread::id thread;
  std::string text{};  // a transaction status's
};

std::mutex appMu;
std::condition_variable appCv;
std::vector<AppCall> appCalls;  // guarded by appMu

void record(AppCall c) {
  c.thread = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> lock(appMu);
    appCalls.push_back(std::move(c));
  }
  appCv.notify_all();
}

std::vector<AppCall> waitApp(std::size_t n) {
  std::unique_lock<std::mutex> lock(appMu);
  appCv.wait_for(lock, std::chrono::seconds(10), [n] { return appCalls.size() >= n; });
  return appCalls;
}

std::string readDump() {
  std::ifstream in("eventprint.txt");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The application: owns the transactions and status indications it gets.
void onTxn(Pst*, SuId suId, MgMgcoMsg* msg) {
  record({'t', suId, mgtest::txnIdOf(msg), 0, readDump(), {}});
  cmFreeMem(msg);
}
void onCmd(Pst*, SuId suId, MgMgcoCommand* cmd) { record({'c', suId, cmd->transId.val, 0, {}, {}}); }
void onTxnSta(Pst*, SuId suId, MgMgcoInd* ind) {
  record({'s',
          suId,
          ind->transId.val,
          0,
          {},
          {},
          std::string(reinterpret_cast<const char*>(ind->err.text.val), ind->err.text.len)});
  cmFreeMem(ind);
}
void onSta(Pst*, SuId suId, MgMgtSta* sta) { record({'S', suId, sta->transId.val, 0, {}, {}}); }
std::atomic<bool> auditFromCntrlCfm{false};
std::atomic<S16> nestedSend{-1};

// While set, the control confirm's callback hands an audit on its SAP to
// another thread and waits for that send, a bounded time.
std::atomic<bool> auditByHelper{false};
std::thread helper;
std::promise<S16> helperSent;
std::atomic<S16> helperResult{-1};

void onCntrl(Pst*, SuId suId, MgMgtCntrl* c, Reason r) {
  record({'C', suId, c->transId.val, r, {}, {}});
  if (auditFromCntrlCfm.exchange(false)) {
    MgMgtAudit audit{};
    audit.peerId = mgtest::u32(77);
    nestedSend = zlq_mgco_send_audit_req(suId, &audit);
  }
  if (auditByHelper.exchange(false)) {
    std::future<S16> sent = helperSent.get_future();
    helper = std::thread([suId] {
      MgMgtAudit audit{};
      audit.peerId = mgtest::u32(78);
      helperSent.set_value(zlq_mgco_send_audit_req(suId, &audit));
    });
    if (sent.wait_for(std::chrono::seconds(5)) == std::future_status::ready) helperResult = sent.get();
  }
}
// An audit carries no id: the peer it names (none the layer knows) tags it.
void onAudit(Pst*, SuId suId, MgMgtAudit* a, Reason r) { record({'A', suId, a->peerId.val, r, {}, {}}); }

// What the H.248 layer took from the user layer.
std::mutex layerMu;
std::condition_variable layerCv;
std::vector<std::pair<Event, SpId>> layerTook;  // guarded by layerMu
// While set, the layer lingers in each request and counts how many it had
// in hand at once.
std::atomic<bool> linger{false};
std::atomic<int> inHand{0};
std::atomic<int> mostInHand{0};

void layerSaw(const Pst*, Event event, SpId spId, const void*) {
  if (linger) {
    int now = ++inHand;
    int most = mostInHand;
    while (now > most && !mostInHand.compare_exchange_weak(most, now)) {
    }
    usleep(200);
    --inHand;
  }
  {
    std::lock_guard<std::mutex> lock(layerMu);
    layerTook.emplace_back(event, spId);
  }
  layerCv.notify_all();
}
std::vector<std::pair<Event, SpId>> tookByLayer() {
  std::lock_guard<std::mutex> lock(layerMu);
  return layerTook;
}
// What the layer took once it had n requests (fewer when they never came).
std::vector<std::pair<Event, SpId>> waitTook(std::size_t n) {
  std::unique_lock<std::mutex> lock(layerMu);
  layerCv.wait_for(lock, std::chrono::seconds(10), [n] { return layerTook.size() >= n; });
  return layerTook;
}

std::string dumpText(MgMgcoMsg* msg) {
  char* text = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&text, &len);
  mgAccEvntPrntMgMgcoMsg(msg, fp);
  std::fclose(fp);
  std::string s(text, len);
  std::free(text);
  return "The megaco message is: " + s;
}

class MuData : public MuHarness {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zlq_mu_data_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(getcwd(old_, sizeof old_), old_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    {
      std::lock_guard<std::mutex> lock(appMu);
      appCalls.clear();
    }
    {
      std::lock_guard<std::mutex> lock(layerMu);
      layerTook.clear();
    }
    MuHarness::SetUp();
    mgStubObserve(layerSaw);
  }
  void TearDown() override {
    MuHarness::TearDown();
    ASSERT_EQ(chdir(old_), 0);
    std::remove((dir_ + "/eventprint.txt").c_str());
    rmdir(dir_.c_str());
  }
  zlq_mg_event_interface_t table() override {
    zlq_mg_event_interface_t t = mgtest::table();
    t.mg = {onTxn, onCmd, onTxnSta, onSta, onCntrl, onAudit};
    return t;
  }

  // A SAP configured and bound on the coupling of selector.
  void ready(SuId su, SpId sp, Selector selector) {
    configure(su, sp, selector);
    bind(su);
    std::lock_guard<std::mutex> lock(layerMu);
    layerTook.clear();
  }

  std::string dir_;
  char old_[4096] = {};
};

class BothCouplings : public MuData, public ::testing::WithParamInterface<Selector> {};

TEST_P(BothCouplings, ReceivedTransactionIsDumpedBeforeTheApplicationGetsIt) {
  ready(2, 6, GetParam());
  MgMgcoMsg* msg = mgtest::newTxnMsg("[10.0.0.9]:2944", 501);
  const std::string want = dumpText(msg);
  ASSERT_EQ(mgStubInjectTxn(6, msg), ROK);  // the application frees it
  auto calls = waitApp(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, 't');
  EXPECT_EQ(calls[0].suId, 2);
  EXPECT_EQ(calls[0].transId, 501u);
  EXPECT_EQ(calls[0].dumpAtCall, want);
  if (GetParam() == 0) {
    EXPECT_NE(calls[0].thread, std::this_thread::get_id()) << "on the user layer's task";
  } else {
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id()) << "on the delivering thread";
  }
}

TEST_P(BothCouplings, OtherIndicationsReachTheirCallbacks) {
  ready(4, 7, GetParam());
  mgtest::Arena arena;
  MgMgcoCommand cmd = mgtest::command(arena, 601, MGT_ADD);
  MgMgtSta sta{};
  sta.transId = mgtest::u32(603);
  MgMgcoUpdateCntxt* upd = mgtest::newEvent<MgMgcoUpdateCntxt>(604);
  mgtest::takeLog();
  ASSERT_EQ(mgStubInjectCmd(7, &cmd), ROK);
  ASSERT_EQ(mgStubInjectTxnSta(7, mgtest::newEvent<MgMgcoInd>(602)), ROK);
  ASSERT_EQ(mgStubInjectSta(7, &sta), ROK);
  ASSERT_EQ(mgStubInjectUpdCtxt(7, upd), ROK);  // freed by the user layer, never shown
  MgMgtCntrl cntrl{};
  cntrl.transId = mgtest::u32(605);
  MgMgtAudit audit{};
  audit.peerId = mgtest::u32(606);
  ASSERT_EQ(zlq_mgco_send_cntrl_req(4, &cntrl), ROK);
  ASSERT_EQ(zlq_mgco_send_audit_req(4, &audit), ROK);
  auto calls = waitApp(5);
  ASSERT_EQ(calls.size(), 5u);
  std::string kinds;
  for (const AppCall& c : calls) {
    kinds += c.kind;
    EXPECT_EQ(c.suId, 4);
  }
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, "ACScs");
  const std::map<char, U32> ids = {{'C', 605}, {'A', 606}, {'c', 601}, {'s', 602}, {'S', 603}};
  for (const AppCall& c : calls) EXPECT_EQ(c.transId, ids.at(c.kind)) << c.kind;
  EXPECT_EQ(request(control(STGEN, 0, AENA, 9), false), LCM_PRIM_NOK);  // all delivered
  // Packed, the user layer gets its own copy of the update; direct, the very one.
  char line[96];
  std::snprintf(line, sizeof line, "MU MgcoUpdCtxtInd: suId[4] Cntxt pointer[0x%lx]\n",
                reinterpret_cast<unsigned long>(upd));
  bool seen = false;
  for (const auto& l : mgtest::takeLog()) {
    if (l.first != ZLQ_LOGLEVEL_INFO) continue;
    seen |= GetParam() == 0 ? l.second.rfind("MU MgcoUpdCtxtInd: suId[4] Cntxt pointer[0x", 0) == 0
                            : l.second == line;
  }
  EXPECT_TRUE(seen);
}

TEST_P(BothCouplings, SendsReachTheLayerAndAReplyCanBeLoopedBack) {
  ready(1, 3, GetParam());
  mgStubLoopback(TRUE);
  mgtest::Arena arena;
  MgMgcoCommand cmd = mgtest::command(arena, 2, MGT_ADD);
  MgMgcoCtxt ctxt{};
  ASSERT_EQ(zlq_mgco_send_msg(1, mgtest::newTxnMsg("gw", 701)), ROK);
  ASSERT_EQ(zlq_mgco_send_cmd(1, &cmd), ROK);
  ASSERT_EQ(zlq_mgco_send_err(1, mgtest::newEvent<MgMgcoInd>(3)), ROK);
  ASSERT_EQ(zlq_mgco_send_axn_req(1, &ctxt), ROK);
  auto calls = waitApp(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, 't');
  EXPECT_EQ(calls[0].transId, 701u);
  EXPECT_EQ(calls[0].suId, 1);
  auto took = waitTook(4);
  ASSERT_EQ(took.size(), 4u);
  EXPECT_EQ(took[0], std::make_pair(Event(EVTMGTMGCOTXNREQ), SpId(3)));
  EXPECT_EQ(took[1], std::make_pair(Event(EVTMGTMGCOCMDREQ), SpId(3)));
  EXPECT_EQ(took[2], std::make_pair(Event(EVTMGTMGCOERRREQ), SpId(3)));
}

TEST_P(BothCouplings, ALowerRefusalIsTheSendersResultAndTheSenderKeepsItsMessage) {
  ready(0, 0, GetParam());
  mgStubAnswerRequests(MGSTUB_REFUSE);
  MgMgcoMsg* msg = mgtest::newTxnMsg("r", 9);
  MgMgcoInd* err = mgtest::newEvent<MgMgcoInd>(10);
  S16 msgRet = zlq_mgco_send_msg(0, msg);
  S16 errRet = zlq_mgco_send_err(0, err);
  if (GetParam() == 0) {
    EXPECT_EQ(msgRet, ROK) << "posted to the layer's queue: handed over";
    EXPECT_EQ(errRet, ROK);
  } else {
    EXPECT_EQ(msgRet, RFAILED);
    EXPECT_EQ(errRet, RFAILED);
    EXPECT_EQ(mgtest::txnIdOf(msg), 9u);
    mgUtlDelMgMgcoMsg(msg);
    mgUtlDelMgMgcoInd(err);
  }
}

INSTANTIATE_TEST_SUITE_P(Selectors, BothCouplings, ::testing::Values(Selector{0}, Selector{1}),
                         [](const auto& info) { return info.param == 0 ? "Packed" : "Direct"; });

// Each send, with what it logs for an unconfigured SAP.
struct SendCase {
  const char* name;
  S16 (*send)(SuId suId, mgtest::Arena& arena);
  const char* unconfigured;  // none for the error send
};

S16 sendMsg(SuId su, mgtest::Arena&) {
  MgMgcoMsg* msg = mgtest::newTxnMsg("m", 1);
  S16 ret = zlq_mgco_send_msg(su, msg);
  if (ret != ROK) mgUtlDelMgMgcoMsg(msg);  // still the caller's
  return ret;
}
S16 sendCmd(SuId su, mgtest::Arena& arena) {
  MgMgcoCommand cmd = mgtest::command(arena, 1, MGT_ADD);
  return zlq_mgco_send_cmd(su, &cmd);
}
S16 sendErr(SuId su, mgtest::Arena&) {
  MgMgcoInd* ind = mgtest::newEvent<MgMgcoInd>(1);
  S16 ret = zlq_mgco_send_err(su, ind);
  if (ret != ROK) mgUtlDelMgMgcoInd(ind);
  return ret;
}
S16 sendAxn(SuId su, mgtest::Arena&) {
  MgMgcoCtxt ctxt{};
  return zlq_mgco_send_axn_req(su, &ctxt);
}
S16 sendCntrl(SuId su, mgtest::Arena&) {
  MgMgtCntrl c{};
  return zlq_mgco_send_cntrl_req(su, &c);
}
S16 sendAudit(SuId su, mgtest::Arena&) {
  MgMgtAudit a{};
  return zlq_mgco_send_audit_req(su, &a);
}

const SendCase kSends[] = {
    {"zlq_mgco_send_msg", sendMsg, " zlq_mgco_send_msg request on unconfigured sap"},
    {"zlq_mgco_send_cmd", sendCmd, " zlq_mgco_send_cmd request on unconfigured sap"},
    {"zlq_mgco_send_err", sendErr, nullptr},
    {"zlq_mgco_send_axn_req", sendAxn, "  request on unconfigured sap"},
    {"zlq_mgco_send_cntrl_req", sendCntrl, "  request on unconfigured sap"},
    {"zlq_mgco_send_audit_req", sendAudit, "  request on unconfigured sap"},
};

TEST_F(MuData, SendsOnUnconfiguredDeletedOrMissingSapsAreRefused) {
  ready(5, 5, 1);
  EXPECT_EQ(request(control(STSSAP, 5, ADEL, 1), false), LCM_PRIM_OK);
  mgtest::Arena arena;
  for (const SendCase& k : kSends) {
    for (SuId su : {SuId(5), SuId(9)}) {  // deleted, never configured
      mgtest::takeLog();
      EXPECT_EQ(k.send(su, arena), RFAILED) << k.name;
      auto log = mgtest::takeLog();
      if (k.unconfigured != nullptr) {
        ASSERT_EQ(log.size(), 1u) << k.name;
        EXPECT_EQ(log[0], mgtest::LogLine(ZLQ_LOGLEVEL_ERROR, k.unconfigured));
      } else {
        EXPECT_TRUE(log.empty()) << k.name;
      }
    }
    for (SuId bad : {SuId(-1), SuId(MAX_MG_SAPS), SuId(32767)}) {
      mgtest::takeLog();
      EXPECT_EQ(k.send(bad, arena), RFAILED) << k.name << " " << bad;
      std::string want = std::string(" ") + k.name + " request on invalid sap[" + std::to_string(bad) + "]";
      EXPECT_EQ(mgtest::takeLog(), std::vector<mgtest::LogLine>({{ZLQ_LOGLEVEL_ERROR, want}}));
    }
  }
  EXPECT_EQ(tookByLayer(), (std::vector<std::pair<Event, SpId>>{{EVTMGTUBNDREQ, 5}}))
      << "only the delete's unbind reached the layer";
}

TEST_F(MuData, SelectorsWithoutACouplingRefuseTheRequest) {
  struct Case {
    Selector selector;
    const char* log;  // for a transaction
  };
  const Case cases[] = {{2, "Improper selector for MuLiMgtMgcoTxnReq\n"},
                        {4, "Improper selector for MuLiMgtMgcoTxnReq\n"},
                        {5, " MgcoTxnReq: Invalid PST or selector \n"}};
  for (const Case& k : cases) {
    Pst pst{};
    pst.selector = k.selector;
    mgtest::takeLog();
    MgMgcoMsg* msg = mgtest::newTxnMsg("s", 1);
    EXPECT_EQ(MuLiMgtMgcoTxnReq(&pst, 3, msg), RFAILED);
    EXPECT_TRUE(logged(mgtest::takeLog(), ZLQ_LOGLEVEL_ERROR, k.log)) << k.log;
    mgUtlDelMgMgcoMsg(msg);  // still ours
    MgMgtCntrl c{};
    EXPECT_EQ(MuLiMgtCntrlReq(&pst, 3, &c), RFAILED);
  }
  EXPECT_TRUE(tookByLayer().empty());
}

// Until its bind is confirmed, a SAP takes no send: each is refused with one
// line that names the SAP and the bind, whatever the coupling, and a
// transaction message's transactions are reported refused, with their ids
// and why, as the layer reports its own refusals.
TEST_F(MuData, AnUnboundSapRefusesEverySendAndSaysWhy) {
  std::size_t statuses = 0;
  for (Selector selector : {Selector{0}, Selector{1}}) {
    SCOPED_TRACE(selector);
    configure(6, 6, selector);  // never bound
    mgtest::Arena arena;
    for (const SendCase& k : kSends) {
      mgtest::takeLog();
      EXPECT_EQ(k.send(6, arena), RFAILED) << k.name;
      const std::string says =
          std::string(k.name) + ": user SAP 6 is not bound (zlq_cntrl_mu, ABND_ENA): request refused\n";
      EXPECT_EQ(mgtest::takeLog(), std::vector<mgtest::LogLine>({{ZLQ_LOGLEVEL_ERROR, says}})) << k.name;
    }
    auto calls = waitApp(++statuses);
    ASSERT_EQ(calls.size(), statuses) << "one status for the one transaction";
    EXPECT_EQ(calls.back().kind, 's');
    EXPECT_EQ(calls.back().suId, 6);
    EXPECT_EQ(calls.back().transId, 1u);
    EXPECT_EQ(calls.back().text, "its user SAP is not bound");
  }
  EXPECT_TRUE(tookByLayer().empty()) << "nothing reached the layer";
}

TEST_F(MuData, NoCallbackForADeletedOrMissingSap) {
  ready(7, 7, 1);
  EXPECT_EQ(request(control(STSSAP, 7, ADEL, 1), false), LCM_PRIM_OK);
  MgMgcoMsg* msg = mgtest::newTxnMsg("d", 1);
  EXPECT_EQ(mgStubInjectTxn(7, msg), RFAILED) << "the layer was told: unbound";
  mgUtlDelMgMgcoMsg(msg);
  // Even when the H.248 layer still delivers, nothing reaches the application.
  Pst pst{};
  mgtest::Arena arena;
  MgMgcoCommand cmd = mgtest::command(arena, 1, MGT_ADD);
  MgMgtSta sta{};
  MgMgtCntrl cntrl{};
  MgMgtAudit audit{};
  mgtest::takeLog();
  for (SuId su : {SuId(7), SuId(-1), SuId(MAX_MG_SAPS), SuId(32767)}) {
    EXPECT_EQ(MuLiMgtMgcoTxnInd(&pst, su, mgtest::newTxnMsg("d", 2)), ROK);  // freed there
    EXPECT_EQ(MuLiMgtMgcoTxnStaInd(&pst, su, mgtest::newEvent<MgMgcoInd>(3)), ROK);
    EXPECT_EQ(MuLiMgtMgcoUpdCtxtInd(&pst, su, mgtest::newEvent<MgMgcoUpdateCntxt>(4)), ROK);
    EXPECT_EQ(MuLiMgtMgcoCmdInd(&pst, su, &cmd), ROK);
    EXPECT_EQ(MuLiMgtStaInd(&pst, su, &sta), ROK);
    EXPECT_EQ(MuLiMgtCntrlCfm(&pst, su, &cntrl, 0), ROK);
    EXPECT_EQ(MuLiMgtAuditCfm(&pst, su, &audit, 0), ROK);
  }
  auto log = mgtest::takeLog();
  EXPECT_TRUE(logged(log, ZLQ_LOGLEVEL_ERROR, "MU MgcoTxnInd on unconfigured sap[7]\n"));
  EXPECT_TRUE(logged(log, ZLQ_LOGLEVEL_ERROR, "MU MgcoTxnInd: invalid sap[-1]\n"));
  EXPECT_TRUE(logged(log, ZLQ_LOGLEVEL_ERROR, "MU StaInd: invalid sap[32767]\n"));
  std::lock_guard<std::mutex> lock(appMu);
  EXPECT_TRUE(appCalls.empty());
}

// A layer coupled by direct calls answers within the send; the application
// may send again on the same SAP from that answer's callback.
TEST_F(MuData, ACallbackWithinASendMaySendOnTheSameSap) {
  ready(2, 2, 1);
  auditFromCntrlCfm = true;
  MgMgtCntrl cntrl{};
  cntrl.transId = mgtest::u32(76);
  EXPECT_EQ(zlq_mgco_send_cntrl_req(2, &cntrl), ROK);
  EXPECT_EQ(nestedSend.load(), ROK);
  auto calls = waitApp(2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, 'C');
  EXPECT_EQ(calls[1].kind, 'A');
  EXPECT_EQ(calls[1].transId, 77u);
}

// The answer to a send reaches the application with no lock of the user
// layer held: its callback may wait for another thread's send on the SAP.
TEST_F(MuData, ACallbackMayWaitForAnotherThreadsSendOnTheSameSap) {
  ready(2, 2, 1);
  helperSent = std::promise<S16>();
  helperResult = -1;
  auditByHelper = true;
  MgMgtCntrl cntrl{};
  cntrl.transId = mgtest::u32(79);
  EXPECT_EQ(zlq_mgco_send_cntrl_req(2, &cntrl), ROK);
  ASSERT_TRUE(helper.joinable());
  helper.join();  // ends once the send is out, also when the callback gave up
  EXPECT_EQ(helperResult.load(), ROK) << "the helper's send did not come back while the callback waited";
  auto calls = waitApp(2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, 'C');
  EXPECT_EQ(calls[1].kind, 'A');
  EXPECT_EQ(calls[1].transId, 78u);
}

// Configuration and deletion on the user layer's thread while another
// thread keeps sending on the same SAP: the SAP's lock is never re-made
// under a sender, and every send ends with a plain result.
TEST_F(MuData, SendsRaceWithReconfigurationAndDeletion) {
  ready(3, 3, 1);
  std::atomic<bool> stop{false};
  std::atomic<int> odd{0};
  std::thread sender([&] {
    while (!stop) {
      MgMgtAudit audit{};
      S16 ret = zlq_mgco_send_audit_req(3, &audit);
      if (ret != ROK && ret != RFAILED) ++odd;
    }
  });
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(request(sapCfg(3, 3, 1, 1000 + i), true), LCM_PRIM_OK);
    EXPECT_EQ(request(control(STSSAP, 3, i % 2 ? ABND_ENA : ADEL, 2000 + i), false), LCM_PRIM_OK);
  }
  stop = true;
  sender.join();
  EXPECT_EQ(odd.load(), 0);
}

// Sends on one SAP reach a directly coupled layer one at a time.
TEST_F(MuData, SendsOnOneSapAreHandedDownOneAtATime) {
  ready(4, 4, 1);
  linger = true;
  mostInHand = 0;
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([] {
      for (int i = 0; i < 50; ++i) {
        MgMgcoCtxt ctxt{};
        EXPECT_EQ(zlq_mgco_send_axn_req(4, &ctxt), ROK);
      }
    });
  }
  for (auto& s : senders) s.join();
  linger = false;
  EXPECT_EQ(mostInHand.load(), 1);
  EXPECT_EQ(tookByLayer().size(), 200u);
}

// The whole road through the management interface: configure, bind,
// receive a transaction, answer it.
TEST_F(MuData, ConfigureBindReceiveAndReply) {
  MuMngmt gen{};
  gen.hdr.elmId.elmnt = STGEN;
  EXPECT_EQ(request(gen, true), LCM_PRIM_OK);
  EXPECT_EQ(request(sapCfg(0, 1, 0, 1), true), LCM_PRIM_OK);
  EXPECT_EQ(request(control(STSSAP, 0, ABND_ENA, 2), false), LCM_PRIM_OK);
  MgMgcoMsg* received = mgtest::newTxnMsg("[192.0.2.1]:2944", 4242);
  const std::string receivedDump = dumpText(received);
  ASSERT_EQ(mgStubInjectTxn(1, received), ROK);
  auto calls = waitApp(1);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].transId, 4242u);
  EXPECT_EQ(calls[0].dumpAtCall, receivedDump);

  mgStubLoopback(TRUE);  // the reply comes back as if the peer echoed it
  MgMgcoMsg* reply = mgtest::newTxnMsg("[192.0.2.2]:2944", calls[0].transId);
  const std::string replyDump = dumpText(reply);
  ASSERT_EQ(zlq_mgco_send_msg(0, reply), ROK);
  calls = waitApp(2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].transId, 4242u);
  EXPECT_EQ(calls[1].dumpAtCall, replyDump);
  EXPECT_EQ(tookByLayer().back().first, EVTMGTMGCOTXNREQ);
}

}  // namespace
