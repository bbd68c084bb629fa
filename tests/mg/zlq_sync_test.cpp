// Blocking configuration, control and status calls over the stack: every
// layer, coupling and kind of answer; refusals at once; several callers;
// the status call against a confirm that comes too late.
#include <atomic>
#include <functional>
#include <thread>
#include <tuple>
#include <vector>

#include "mngmt_blocks.h"
#include "mgkit/testing/mngmt_hooks.h"

// The AddressSanitizer runtime looks for a function of this name, hence the C linkage, and reads
// its options from it. The option lets it notice a write into the frame of a function that has
// returned, which statusIntoDeadFrame depends on. In a build without the sanitizer nothing calls
// it.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }

namespace {

using namespace mgtest;

enum class Layer { Tucl, Mg };

struct Answer {
  // What the layer is told to answer, whatever it would have said by itself.
  U8 mode;
  // What the blocking call must then return; -1 marks the case where no confirm arrives and the
  // call times out.
  int32_t result;
  const char* name;
};
const Answer kAnswers[] = {
    {MGKIT_ANSWER_OK, LCM_PRIM_OK, "Ok"},
    {MGKIT_ANSWER_NOK, LCM_PRIM_NOK, "Refused"},
    {MGKIT_ANSWER_NDONE, LCM_PRIM_OK_NDONE, "NotDone"},
    {MGKIT_ANSWER_NONE, -1, "None"},
};

Ent entOf(Layer l) { return l == Layer::Tucl ? ENTHI : ENTMG; }

// The general configuration has to come before any SAP of the same layer, or the layer refuses the
// SAP. The selector goes into the post, which picks the coupling, and also into the block.
int32_t configureGen(Layer l, Selector sel) {
  Pst pst = toLayer(entOf(l), sel);
  if (l == Layer::Tucl) {
    HiMngmt cfg = hiGenCfg(sel);
    return zlq_cfg_tucl(&pst, &cfg);
  }
  MgMngmt cfg = mgGenCfg(sel);
  return zlq_cfg_mg(&pst, &cfg);
}

// Serves as the probe request: the tests first change how the layer answers and then look at what
// this call returns.
int32_t configureSap(Layer l, Selector sel) {
  Pst pst = toLayer(entOf(l), sel);
  if (l == Layer::Tucl) {
    HiMngmt cfg = hiSapCfg(1);
    return zlq_cfg_tucl(&pst, &cfg);
  }
  MgMngmt cfg = mgSsapCfg(1);
  return zlq_cfg_mg(&pst, &cfg);
}

int32_t enableAlarms(Layer l, Selector sel) {
  Pst pst = toLayer(entOf(l), sel);
  if (l == Layer::Tucl) {
    auto c = cntrl<HiMngmt>(STGEN, 0, AENA, SAUSTA);
    return zlq_cntrl_tucl(&pst, &c);
  }
  auto c = cntrl<MgMngmt>(STGEN, 0, AENA, SAUSTA);
  return zlq_cntrl_mg(&pst, &c);
}

class RoundTrip : public StackTest,
                  public ::testing::WithParamInterface<std::tuple<Layer, Selector, Answer>> {};

TEST_P(RoundTrip, CallReturnsTheLayersAnswer) {
  auto [layer, sel, answer] = GetParam();
  // Done while the layer still answers naturally. With the answer mode set first, the general
  // configuration would itself be refused or time out.
  ASSERT_EQ(configureGen(layer, sel), LCM_PRIM_OK);
  ASSERT_EQ(mgkitTstSetAnswer(entOf(layer), answer.mode), ROK);
  takeLog();

  const bool none = answer.result == -1;
  EXPECT_EQ(configureSap(layer, sel), answer.result);
  if (!none) {  // one time-out is enough
    EXPECT_EQ(enableAlarms(layer, sel), answer.result);
  }

  auto log = takeLog();
  // Comparing with the flag checks both directions: the time-out line must be there when no
  // confirm comes and must be absent otherwise. The recovery line below follows the same rule.
  EXPECT_EQ(logHas(log, ZLQ_LOGLEVEL_CRIT, "SS7 Command timed out for transid="), none);
  EXPECT_EQ(logHas(log, ZLQ_LOGLEVEL_ERROR, "Zelqora VRAK attempting to recover...\n"), none);
  // Neither a prompt answer nor a complete time-out counts as a delay; the warning belongs to a
  // confirm that comes late but in time.
  EXPECT_FALSE(logHas(log, ZLQ_LOGLEVEL_WARN, "SS7 Command delayed"));
  if (layer == Layer::Mg && answer.result == LCM_PRIM_NOK) {
    EXPECT_TRUE(logHas(log, ZLQ_LOGLEVEL_INFO, "Status: failed, reason: "));
  }
  if (layer == Layer::Mg && answer.result == LCM_PRIM_OK_NDONE) {
    EXPECT_TRUE(logHas(log, ZLQ_LOGLEVEL_INFO, "Status: deferred processing\n"));
  }
}

// Every layer, coupling and answer; the 2 s time-out of a missing confirm
// once per layer, on a coupling of its own.
std::vector<std::tuple<Layer, Selector, Answer>> roundTrips() {
  std::vector<std::tuple<Layer, Selector, Answer>> all;
  for (Layer layer : {Layer::Tucl, Layer::Mg}) {
    for (Selector sel : {0, 1}) {
      for (const Answer& a : kAnswers) {
        bool timesOut = a.result == -1;
        // Keeps the time-out for TUCL on selector 0 and for the H.248 layer on selector 1. Each
        // layer thus has 2 x 3 answered cases and one time-out, 14 in all.
        if (timesOut && sel != (layer == Layer::Tucl ? 0 : 1)) continue;
        all.emplace_back(layer, sel, a);
      }
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(LayerCouplingAnswer, RoundTrip, ::testing::ValuesIn(roundTrips()),
                         [](const auto& info) {
                           // Test names have to be unique and free of punctuation, so they are
                           // joined from plain words: the H.248 layer with selector 1 and no
                           // answer becomes "MgDirectNone".
                           return std::string(std::get<0>(info.param) == Layer::Tucl ? "Tucl" : "Mg") +
                                  (std::get<1>(info.param) == 0 ? "Packed" : "Direct") +
                                  std::get<2>(info.param).name;
                         });

using Sync = StackTest;

TEST_F(Sync, ALateConfirmIsReportedAsADelayOnEitherLayer) {
  for (Layer layer : {Layer::Tucl, Layer::Mg}) {
    for (Selector sel : {0, 1}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(layer)) + "/" + std::to_string(sel));
      ASSERT_EQ(configureGen(layer, sel), LCM_PRIM_OK);
      ASSERT_EQ(mgkitTstSetAnswer(entOf(layer), MGKIT_ANSWER_HOLD), ROK);
      takeLog();
      // The release needs a thread of its own, because this one is blocked in configureSap until
      // the confirm arrives.
      std::thread peer([layer] {
        usleep(300 * 1000);  // well beyond 100 steps even on a loaded host
        mgkitTstReleaseHeld(entOf(layer), nullptr);
      });
      // The confirm comes after about 0.3 s, well within the 2 s time-out, so the call still
      // succeeds and only the warning tells of the delay.
      EXPECT_EQ(configureSap(layer, sel), LCM_PRIM_OK);
      peer.join();
      EXPECT_TRUE(logHas(takeLog(), ZLQ_LOGLEVEL_WARN, "SS7 Command delayed"));
      // The answer mode lasts until it is changed, so without this the general configuration of
      // the next round would be held back too.
      ASSERT_EQ(mgkitTstSetAnswer(entOf(layer), MGKIT_ANSWER_NATURAL), ROK);
    }
  }
}

TEST_F(Sync, NaturalRefusalsCarryTheLayersReason) {
  Pst pst = toLayer(ENTMG, 0);
  MgMngmt ssap = mgSsapCfg(0);
  EXPECT_EQ(zlq_cfg_mg(&pst, &ssap), LCM_PRIM_NOK);  // before the general configuration
  auto log = takeLog();
  EXPECT_TRUE(logHas(log, ZLQ_LOGLEVEL_INFO, "general configuration not done"));

  ASSERT_EQ(configureGen(Layer::Mg, 0), LCM_PRIM_OK);
  MgMngmt tsap = mgTsapCfg(0, 3);
  // The transport SAP is accepted although the TUCL SAP it refers to does not exist yet; that is
  // only checked when it is bound.
  ASSERT_EQ(zlq_cfg_mg(&pst, &tsap), LCM_PRIM_OK);
  auto bind = cntrl<MgMngmt>(STTSAP, 0, ABND_ENA);
  EXPECT_EQ(zlq_cntrl_mg(&pst, &bind), LCM_PRIM_NOK);  // TUCL SAP 3 not configured
  EXPECT_TRUE(logHas(takeLog(), ZLQ_LOGLEVEL_INFO, "peer sap not configured"));

  ASSERT_EQ(configureGen(Layer::Tucl, 0), LCM_PRIM_OK);
  Pst hiPst = toLayer(ENTHI, 0);
  HiMngmt hiSap = hiSapCfg(3);
  ASSERT_EQ(zlq_cfg_tucl(&hiPst, &hiSap), LCM_PRIM_OK);
  // The same bind goes through once TUCL SAP 3 exists, so the earlier refusal has left the
  // transport SAP usable.
  EXPECT_EQ(zlq_cntrl_mg(&pst, &bind), LCM_PRIM_OK);
}

struct Refusal {
  const char* name;
  std::function<int32_t()> call;
  const char* report;  // kit error report expected, or null
};

TEST_F(Sync, RequestsRefusedAtOnceReturnOneWithoutWaiting) {
  // Static, so that the lambdas below can use the blocks without capturing them.
  static HiMngmt hiBlk = hiGenCfg(0);
  static MgMngmt mgBlk = mgGenCfg(0);
  static MgMngmt cfm;
  const Refusal cases[] = {
      {"tucl selector 2",
       [] {
         Pst p = toLayer(ENTHI, 2);
         return zlq_cfg_tucl(&p, &hiBlk);
       },
       nullptr},
      {"tucl null block",
       [] {
         Pst p = toLayer(ENTHI, 0);
         return zlq_cfg_tucl(&p, nullptr);
       },
       nullptr},
      {"tucl control null post", [] { return zlq_cntrl_tucl(nullptr, &hiBlk); }, nullptr},
      {"mg selector 2",
       [] {
         Pst p = toLayer(ENTMG, 2);
         return zlq_cfg_mg(&p, &mgBlk);
       },
       "Improper selector for SmMiLmgCfgReq"},
      {"mg control selector 2",
       [] {
         Pst p = toLayer(ENTMG, 2);
         return zlq_cntrl_mg(&p, &mgBlk);
       },
       "Improper selector for SmMiLmgCntrlReq"},
      {"mg selector 3",
       [] {
         Pst p = toLayer(ENTMG, 3);
         return zlq_cfg_mg(&p, &mgBlk);
       },
       nullptr},
      {"mg status selector 2",
       [] {
         Pst p = toLayer(ENTMG, 2);
         return zlq_sta_mg(&p, &mgBlk, &cfm);
       },
       "Improper selector for SmMiLmgStaReq"},
      {"mg status null buffer",
       [] {
         Pst p = toLayer(ENTMG, 0);
         return zlq_sta_mg(&p, &mgBlk, nullptr);
       },
       nullptr},
      {"layer without a task",
       [] {
         // The post is addressed to the user layer, whose task this test does not start, so the
         // request cannot be delivered.
         Pst p = toLayer(ENTMU, 0);
         return zlq_cfg_mg(&p, &mgBlk);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // RFAILED is not the -1 of a time-out; together with the absence of a time-out line it shows
    // that the call never began to wait.
    EXPECT_EQ(c.call(), RFAILED);
    auto log = takeLog();
    EXPECT_FALSE(logHas(log, ZLQ_LOGLEVEL_CRIT, "timed out"));
    if (c.report != nullptr) {
      EXPECT_TRUE(logHas(log, ZLQ_LOGLEVEL_ERROR, c.report));
    }
  }
}

TEST_F(Sync, NoWaitControlReturnsOneAndIgnoresTheConfirm) {
  ASSERT_EQ(configureGen(Layer::Mg, 0), LCM_PRIM_OK);
  Pst pst = toLayer(ENTMG, 0);
  auto c = cntrl<MgMngmt>(STGEN, 0, AENA, SATRC);
  // The 1 says nothing about the outcome: the TUCL call below returns it as well, although the
  // layer refuses that request.
  EXPECT_EQ(zlq_cntrl_mg_nowait(&pst, &c), 1);
  Pst hiPst = toLayer(ENTHI, 1);
  auto h = cntrl<HiMngmt>(STGEN, 0, AENA, SATRC);
  EXPECT_EQ(zlq_cntrl_tucl_nowait(&hiPst, &h), 1);  // refused by the layer: no general config
  // The trace enable took effect, confirmed or not.
  MgTrc trc{};
  Data pdu[] = {1, 2, 3};
  // The call did not wait, so the layer may not have enabled the trace yet. The loop tries up to
  // 1000 times, 1 ms apart, and the check after it decides.
  for (int i = 0; i < 1000 && mgTstRaiseTrace(&trc, pdu, 3) != ROK; ++i) usleep(1000);
  EXPECT_EQ(mgTstRaiseTrace(&trc, pdu, 3), ROK);
}

struct MuCase {
  const char* name;
  Selector sel;
  MuMngmt (*block)();
  bool control;
  // A -1 also means that the report is expected at critical level, since a time-out is logged
  // there and a refusal at error level.
  int32_t result;
  const char* report;  // ERROR line expected, or null
};

TEST_F(Sync, UserLayerAnswersThroughItsQueue) {
  // The fixture does not run the user layer's task, so this test starts it and has to stop it
  // again at the end.
  zlq_mg_init_mu();
  // The cases share one running layer, so their order counts: the first needs it unconfigured, and
  // the second configures it for those that follow.
  const MuCase cases[] = {
      {"a SAP before the general configuration", 0,
       [] {
         auto m = block<MuMngmt>(STSSAP);
         m.t.sapCfg.ssapId = 3;
         m.t.sapCfg.dstEnt = ENTMG;
         return m;
       },
       false, LCM_PRIM_NOK, "MuMiLmuCfgReq: sap[3] before the general configuration\n"},
      {"general configuration", 0,
       [] {
         auto m = block<MuMngmt>(STGEN);
         m.t.cfg.nmbSap = MAX_MG_SAPS;
         return m;
       },
       false, LCM_PRIM_OK, nullptr},
      {"general control is never carried out", 0,
       [] {
         auto m = block<MuMngmt>(STGEN);
         m.t.cntrl.action = AENA;
         return m;
       },
       true, LCM_PRIM_NOK, nullptr},
      {"bind of an unconfigured SAP", 0,
       [] {
         auto m = block<MuMngmt>(STSSAP, 3);
         m.t.cntrl.action = ABND_ENA;
         return m;
       },
       true, LCM_PRIM_NOK, "Bind request on unconfigured SAP\n"},
      {"element the interface does not carry: no confirm", 0, [] { return block<MuMngmt>(99); }, false, -1,
       "SS7 Command timed out"},
      {"direct call refused at once", 1, [] { return block<MuMngmt>(STGEN); }, false, RFAILED,
       "SmMiLmuCfgReq Invalid post or selector value \n"},
      {"control with selector 1", 1, [] { return block<MuMngmt>(STGEN); }, true, RFAILED,
       "SmMiLmuCntrlReq Invalid post or selector value \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pst pst = toLayer(ENTMU, c.sel);
    MuMngmt m = c.block();
    EXPECT_EQ(c.control ? zlq_cntrl_mu(&pst, &m) : zlq_cfg_mu(&pst, &m), c.result);
    auto log = takeLog();
    if (c.report != nullptr) {
      EXPECT_TRUE(logHas(log, c.result == -1 ? ZLQ_LOGLEVEL_CRIT : ZLQ_LOGLEVEL_ERROR, c.report));
    }
    // Picks the cases in which a confirm really came back. A time-out has none, and requests with
    // selector 1 are turned away before they reach the layer.
    if (c.result >= 0 && c.sel == 0) {
      EXPECT_TRUE(logHas(log, ZLQ_LOGLEVEL_INFO, "Cfm from GCP APP Proc"));
    }
  }
  zlq_mg_free_mu();
}

// Configures the H.248 layer for status requests on the given coupling.
void configureForStatus(Selector sel) {
  // A failed ASSERT leaves only this helper; the calling test carries on with a layer that is
  // partly configured.
  ASSERT_EQ(configureGen(Layer::Mg, sel), LCM_PRIM_OK);
  Pst pst = toLayer(ENTMG, sel);
  // Configures ids 0 to MG_MAX_SSAPS - 1, so MG_MAX_SSAPS is the first id without a SAP, which the
  // tests use to provoke a refusal.
  for (SpId id = 0; id < MG_MAX_SSAPS; ++id) {
    MgMngmt ssap = mgSsapCfg(id);
    ASSERT_EQ(zlq_cfg_mg(&pst, &ssap), LCM_PRIM_OK);
  }
  // Peer 7 is tied to SAP 2, so a status of SAP 2 should show one associated peer with this id and
  // name.
  MgMngmt peer = mgPeerCfg(7, 2, "<mgc.example>:2944");
  ASSERT_EQ(zlq_cfg_mg(&pst, &peer), LCM_PRIM_OK);
}

TEST_F(Sync, StatusFillsTheCallersBufferFromTheLayersState) {
  // The second round configures the same layer again, so repeated configuration has to be accepted
  // and peer 7 must still be counted once.
  for (Selector sel : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(sel));
    configureForStatus(sel);
    Pst pst = toLayer(ENTMG, sel);
    MgMngmt sta = block<MgMngmt>(STSSAP, 2);
    MgMngmt cfm;
    std::memset(&cfm, 0xA5, sizeof cfm);
    ASSERT_EQ(zlq_sta_mg(&pst, &sta, &cfm), LCM_PRIM_OK);
    const MgSSAPSta& s = cfm.t.ssta.s.mgSSAPSta;
    EXPECT_EQ(cfm.hdr.transId, sta.hdr.transId);
    EXPECT_EQ(s.sapId, 2);
    EXPECT_EQ(s.state, LMG_SAP_UBND_DIS);
    ASSERT_EQ(s.numAssocPeer, 1);
    EXPECT_EQ(s.peerInfo[0].id.val, 7u);
    // The name is taken by its length, so no terminating zero is relied on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.peerInfo[0].mid.val), s.peerInfo[0].mid.len),
              "<mgc.example>:2944");

    MgMngmt unknown = block<MgMngmt>(STSSAP, MG_MAX_SSAPS);  // no such SAP
    std::memset(&cfm, 0xA5, sizeof cfm);
    EXPECT_EQ(zlq_sta_mg(&pst, &unknown, &cfm), LCM_PRIM_NOK);
    // Two untouched fill bytes read as 0xA5A5, so the status still has that value only if the
    // refusal left it alone.
    EXPECT_EQ(cfm.cfm.status, 0xA5A5) << "buffer written on a refusal";
  }
}

// Asks for a status whose confirm the layer holds back, from a frame of
// its own that is gone when the confirm is finally sent.
int32_t statusIntoDeadFrame() {
  MgMngmt cfm;
  std::memset(&cfm, 0, sizeof cfm);
  Pst pst = toLayer(ENTMG, 1);
  MgMngmt sta = block<MgMngmt>(STSSAP, 2);
  return zlq_sta_mg(&pst, &sta, &cfm);
}

TEST_F(Sync, LateStatusConfirmNeverWritesTheCallersBuffer) {
  configureForStatus(1);
  ASSERT_EQ(mgkitTstSetAnswer(ENTMG, MGKIT_ANSWER_HOLD), ROK);
  takeLog();

  // Both this call and the one below time out, which leaves two confirms held in the layer: one
  // for a buffer that is gone, one for a buffer that still exists.
  EXPECT_EQ(statusIntoDeadFrame(), -1);
  MgMngmt kept;
  // A live buffer with a known pattern shows a late write by plain comparison, even in a build
  // without the sanitizer.
  std::memset(&kept, 0x5A, sizeof kept);
  Pst pst = toLayer(ENTMG, 1);
  MgMngmt sta = block<MgMngmt>(STSSAP, 2);
  EXPECT_EQ(zlq_sta_mg(&pst, &sta, &kept), -1);
  EXPECT_TRUE(takeLog().empty()) << "the status wait gives up silently";

  U32 released = 0;
  ASSERT_EQ(mgkitTstReleaseHeld(ENTMG, &released), ROK);  // direct calls, on this thread
  EXPECT_EQ(released, 2u);
  MgMngmt untouched;
  std::memset(&untouched, 0x5A, sizeof untouched);
  // By now both held confirms have been delivered, so a write into the buffer would have happened
  // already.
  EXPECT_EQ(std::memcmp(&kept, &untouched, sizeof kept), 0);
}

TEST_F(Sync, ConcurrentCallersEachGetTheirOwnAnswer) {
  configureForStatus(0);
  constexpr int kThreads = 8;
  constexpr int kRounds = 25;
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([t, &wrong] {
      for (int r = 0; r < kRounds; ++r) {
        // Mixes the couplings: in the same round, neighbouring threads use different ones, and
        // each thread switches from round to round.
        auto sel = static_cast<Selector>((t + r) % 2);
        Pst pst = toLayer(ENTMG, sel);
        // Spreads the ids over threads and rounds, so that an answer handed to the wrong caller is
        // likely to carry another SAP id. Thread 2 in round 3, for example, asks for 53 modulo
        // MG_MAX_SSAPS.
        auto sapId = static_cast<SpId>((t * kRounds + r) % MG_MAX_SSAPS);
        MgMngmt sta = block<MgMngmt>(STSSAP, sapId);
        MgMngmt cfm{};
        // The buffer is only looked at when the call succeeded; after a refusal it would not have
        // been filled.
        if (zlq_sta_mg(&pst, &sta, &cfm) != LCM_PRIM_OK || cfm.t.ssta.s.mgSSAPSta.sapId != sapId) ++wrong;
        // Adding the thread number keeps the id outside the valid range for every thread. Refusals
        // mixed with successes make a swapped answer visible as a wrong result.
        MgMngmt bad = block<MgMngmt>(STSSAP, MG_MAX_SSAPS + t);
        if (zlq_cntrl_mg(&pst, &bad) != LCM_PRIM_NOK) ++wrong;  // no such SAP
        MgMngmt ssap = mgSsapCfg(sapId);
        if (zlq_cfg_mg(&pst, &ssap) != LCM_PRIM_OK) ++wrong;
      }
    });
  }
  // The threads hold a reference to the counter, so they must all have ended before it is read and
  // goes out of scope.
  for (auto& c : callers) c.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
