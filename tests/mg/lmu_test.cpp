// Management messages of the user layer: every element and confirm packed
// through a task queue and unpacked again; damaged and unknown messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "catch_task.h"
#include "mu/lmu_pack.h"
#include "mg_test_app.h"
#include "mgkit/ssi.h"

namespace {

// Runs management messages through pack, queue and unpack, and compares what the unpacker's
// handler gets with what was packed. A packer posts to a catching task; the test takes the message
// from there and calls the unpacker itself, so handlers run on the test's own thread and leave
// their arguments in seen. Both seen and the captured log are shared, and must be emptied before
// the step whose effect is counted. Later tests feed short messages, use up the region's memory
// and call the packers that send nothing.
constexpr Ent kCatcher = 0x51;

// What the last handler call got.
struct Seen {
  int calls = 0;
  Pst pst{};
  MuMngmt blk{};
};
Seen seen;

// Copies both blocks, so checks made after the call do not rest on the unpacker's own storage.
S16 keep(Pst* pst, MuMngmt* blk) {
  ++seen.calls;
  seen.pst = *pst;
  seen.blk = *blk;
  return ROK;
}
// Records like keep but fails, which shows whether an unpacker passes the handler's result on
// (requests) or drops it (confirms).
S16 keepRefusing(Pst* pst, MuMngmt* blk) {
  keep(pst, blk);
  return RFAILED;
}

// The wider fields get values whose bytes differ, so a cut or swapped one shows up: 0xBEEF cut to
// a byte would come back as 0xEF. For a configuration request, elmnt decides which part of the
// block is packed.
Header fullHeader(S16 elmnt) {
  Header h{};
  h.msgLen = 0x1234;
  h.msgType = 3;
  h.version = 4;
  h.seqNmb = 0xBEEF;
  h.entId = {ENTMU, 2};
  h.elmId = {elmnt, 7, -8, 9};
  h.transId = 0xA1B2C3D4;
  h.response = {0, 1, 2, {0, 3}};
  return h;
}

void expectSameHeader(const Header& a, const Header& b) {
  EXPECT_EQ(0, std::memcmp(&a.elmId, &b.elmId, sizeof a.elmId));
  EXPECT_EQ(a.transId, b.transId);
  EXPECT_EQ(a.msgLen, b.msgLen);
  EXPECT_EQ(a.seqNmb, b.seqNmb);
  EXPECT_EQ(a.entId.ent, b.entId.ent);
  EXPECT_EQ(a.entId.inst, b.entId.inst);
  EXPECT_EQ(a.response.mem.pool, b.response.mem.pool);
}

class Lmu : public ::testing::Test {
 protected:
  // The catcher is built once the general part is up. Emptying the log last drops the lines
  // written during start-up.
  void SetUp() override {
    zlq_mg_event_interface_t t = mgtest::table();
    ASSERT_EQ(zlq_mg_init_gen(&t), 0);
    catcher_ = std::make_unique<mgtest::CatchTask>(kCatcher);
    ASSERT_TRUE(catcher_->ok());
    seen = Seen{};
    mgtest::takeLog();
  }
  void TearDown() override {
    // Destroys the task while the general part still exists; left to the fixture's destructor, it
    // would go only after zlq_mg_free_gen.
    catcher_.reset();
    ASSERT_EQ(zlq_mg_free_gen(), 0);
  }

  // Selector, event and destination instance stay 0; the packer fills in the event. The source
  // values reappear in the log checks, process 0x11 there also as decimal 17.
  static Pst toCatcher() {
    Pst pst{};
    pst.dstEnt = kCatcher;
    pst.srcEnt = ENTSM;
    pst.srcProcId = 0x11;
    pst.dstProcId = 0x22;
    pst.srcInst = 3;
    return pst;
  }

  // Packs with pack, takes the message at the catcher, unpacks with unpack.
  template <typename Pack, typename Unpack>
  S16 roundTrip(Pack pack, Unpack unpack, MuMngmt blk, Event wantEvent) {
    Pst pst = toCatcher();
    EXPECT_EQ(pack(&pst, &blk), ROK);
    EXPECT_EQ(pst.event, wantEvent);
    mgtest::Caught c = catcher_->next();
    // Not an ASSERT, because gtest's fatal checks return without a value and cannot be used in a
    // function that returns S16.
    EXPECT_NE(c.mBuf, nullptr);
    EXPECT_EQ(c.pst.event, wantEvent);
    return unpack(c.pst, c.mBuf);
  }

  std::unique_ptr<mgtest::CatchTask> catcher_;
};

TEST_F(Lmu, ControlRequestsComeBackWithTheirThreeValuesAndHeader) {
  struct Case {
    U8 action, subAction, status;
  };
  // The pair 5 and 6 would show exchanged fields; 0xFF and 0x80 would show a lost top bit.
  const Case cases[] = {{ABND_ENA, 0, 0}, {ADEL, 5, 6}, {AUBND_DIS, 0xFF, 0x80}};
  for (const Case& k : cases) {
    MuMngmt blk{};
    blk.hdr = fullHeader(STSSAP);
    blk.t.cntrl.dt = {1, 2, 3, 4, 5, 6, 7};  // not carried
    blk.t.cntrl.action = k.action;
    blk.t.cntrl.subAction = k.subAction;
    blk.t.cntrl.status = k.status;
    seen = Seen{};
    S16 ret = roundTrip(
        cmPkLmuCntrlReq, [](Pst p, Buffer* m) { return cmUnpkLmuCntrlReq(keep, &p, m); }, blk,
        EVTLMUCNTRLREQ);
    EXPECT_EQ(ret, ROK);
    ASSERT_EQ(seen.calls, 1);
    expectSameHeader(seen.blk.hdr, blk.hdr);
    EXPECT_EQ(seen.blk.t.cntrl.action, k.action);
    EXPECT_EQ(seen.blk.t.cntrl.subAction, k.subAction);
    EXPECT_EQ(seen.blk.t.cntrl.status, k.status);
    const DateTime zero{};
    // The time was set to 1 to 7 before packing, so zeros here mean that the handler got a cleared
    // time and no leftovers.
    EXPECT_EQ(0, std::memcmp(&seen.blk.t.cntrl.dt, &zero, sizeof zero));
  }
}

TEST_F(Lmu, SapConfigurationComesBackFieldForField) {
  MuMngmt blk{};
  blk.hdr = fullHeader(STSSAP);
  // A negative number, 0x7FFF and 0xABCD would show a lost sign or byte. The destination named
  // here is only data; the message itself travels by toCatcher's Pst.
  blk.t.sapCfg = {-3, 0x7FFF, {0, 2}, 0xABCD, ENTMG, 4, 5, 6, 1};
  S16 ret = roundTrip(
      cmPkLmuCfgReq, [](Pst p, Buffer* m) { return cmUnpkLmuCfgReq(keep, &p, m); }, blk, EVTLMUCFGREQ);
  EXPECT_EQ(ret, ROK);
  ASSERT_EQ(seen.calls, 1);
  expectSameHeader(seen.blk.hdr, blk.hdr);
  const MuSAP_t &a = blk.t.sapCfg, &b = seen.blk.t.sapCfg;
  EXPECT_EQ(b.ssapId, a.ssapId);
  EXPECT_EQ(b.spId, a.spId);
  EXPECT_EQ(b.mem.region, a.mem.region);
  EXPECT_EQ(b.mem.pool, a.mem.pool);
  EXPECT_EQ(b.dstProcId, a.dstProcId);
  EXPECT_EQ(b.dstEnt, a.dstEnt);
  EXPECT_EQ(b.dstInst, a.dstInst);
  EXPECT_EQ(b.dstPrior, a.dstPrior);
  EXPECT_EQ(b.dstRoute, a.dstRoute);
  EXPECT_EQ(b.selector, a.selector);
}

TEST_F(Lmu, GeneralConfigurationCarriesEightPostFieldsButNoSource) {
  MuMngmt blk{};
  blk.hdr = fullHeader(STGEN);
  blk.t.cfg.nmbSap = 25;
  Pst& sm = blk.t.cfg.sm;
  // Gets 13 values, including those for fields that must not travel: eight are compared with the
  // original below, and five must read 0.
  sm = {0x0102, 0x0304, ENTSM, 5, ENTMU, 6, 7, 8, 9, 0, 3, 1, 0x55};
  S16 ret = roundTrip(
      cmPkLmuCfgReq, [](Pst p, Buffer* m) { return cmUnpkLmuCfgReq(keepRefusing, &p, m); }, blk,
      EVTLMUCFGREQ);
  EXPECT_EQ(ret, RFAILED) << "the handler's result comes back";
  ASSERT_EQ(seen.calls, 1);
  const Pst& got = seen.blk.t.cfg.sm;
  EXPECT_EQ(seen.blk.t.cfg.nmbSap, 25);
  EXPECT_EQ(got.dstProcId, sm.dstProcId);
  EXPECT_EQ(got.dstEnt, sm.dstEnt);
  EXPECT_EQ(got.dstInst, sm.dstInst);
  EXPECT_EQ(got.prior, sm.prior);
  EXPECT_EQ(got.route, sm.route);
  EXPECT_EQ(got.region, sm.region);
  EXPECT_EQ(got.pool, sm.pool);
  EXPECT_EQ(got.selector, sm.selector);
  EXPECT_EQ(got.srcProcId, 0);
  EXPECT_EQ(got.srcEnt, 0);
  EXPECT_EQ(got.srcInst, 0);
  EXPECT_EQ(got.event, 0);
  EXPECT_EQ(got.intfVer, 0);
}

TEST_F(Lmu, ConfirmsCarryStatusAndHeaderAndLogThePost) {
  using Pack = S16 (*)(Pst*, MuMngmt*);
  using Unpack = S16 (*)(Pst p, Buffer * m);
  struct Case {
    Pack pack;
    Unpack unpack;
    Event event;
  };
  const Case cases[] = {
      {cmPkLmuCfgCfm, [](Pst p, Buffer* m) { return cmUnpkLmuCfgCfm(keepRefusing, &p, m); }, EVTLMUCFGCFM},
      {cmPkLmuCntrlCfm, [](Pst p, Buffer* m) { return cmUnpkLmuCntrlCfm(keepRefusing, &p, m); },
       EVTLMUCNTRLCFM},
  };
  for (const Case& k : cases) {
    MuMngmt blk{};
    blk.hdr = fullHeader(STSSAP);
    blk.cfm = {LCM_PRIM_NOK, 0x4242};
    seen = Seen{};
    // Emptied here so that the single line expected below comes from this round trip alone.
    mgtest::takeLog();
    EXPECT_EQ(roundTrip(k.pack, k.unpack, blk, k.event), ROK) << "confirms return 0";
    ASSERT_EQ(seen.calls, 1);
    expectSameHeader(seen.blk.hdr, blk.hdr);
    EXPECT_EQ(seen.blk.cfm.status, LCM_PRIM_NOK);
    EXPECT_EQ(seen.blk.cfm.reason, 0x4242);
    auto log = mgtest::takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], mgtest::LogLine(ZLQ_LOGLEVEL_INFO,
                                      "pst->src (ProcId[0x11], Ent[0xe], Inst[0x3]) dst "
                                      "(ProcId[0x22], Ent[0x51], Inst[0x0]) \n"));
  }
}

TEST_F(Lmu, UnknownElementTravelsAsABareHeaderAndIsDroppedUnread) {
  MuMngmt blk{};
  blk.hdr = fullHeader(42);
  blk.t.cntrl.action = ABND_ENA;
  Pst pst = toCatcher();
  // This report goes to stdout and not to the log callback, so takeLog would not show it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(cmPkLmuCfgReq(&pst, &blk), ROK);
  std::string out = testing::internal::GetCapturedStdout();
  // The source file by its name, never the build machine's path.
  EXPECT_EQ(out.rfind("lmu.cpp:cmPkLmuCfgReq:", 0), 0u) << out;
  EXPECT_NE(out.find(" NOT IMPLEMENTED\n"), std::string::npos) << out;
  mgtest::Caught c = catcher_->next();
  ASSERT_NE(c.mBuf, nullptr);
  MsgLen len = 0;
  SFndLenMsg(c.mBuf, &len);
  // Packs the same header alone to learn its length, so the check needs no fixed size. Equal
  // lengths mean that the action did not travel.
  Buffer* hdrOnly = nullptr;
  ASSERT_EQ(SGetMsg(0, 0, &hdrOnly), ROK);
  cmPkHeader(&blk.hdr, hdrOnly);
  MsgLen hdrLen = 0;
  SFndLenMsg(hdrOnly, &hdrLen);
  SPutMsg(hdrOnly);
  EXPECT_EQ(len, hdrLen);
  EXPECT_EQ(cmUnpkLmuCfgReq(keep, &c.pst, c.mBuf), RFAILED);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_TRUE(mgtest::takeLog().empty()) << "dropped without a report";
}

TEST_F(Lmu, TruncatedMessagesAreReportedAndReachNoHandler) {
  // Every unpacker, given a message that ends too early.
  using Unpack = S16 (*)(Pst*, Buffer*);
  const Unpack unpackers[] = {
      [](Pst* p, Buffer* m) { return cmUnpkLmuCfgReq(keep, p, m); },
      [](Pst* p, Buffer* m) { return cmUnpkLmuCntrlReq(keep, p, m); },
      [](Pst* p, Buffer* m) { return cmUnpkLmuCfgCfm(keep, p, m); },
      [](Pst* p, Buffer* m) { return cmUnpkLmuCntrlCfm(keep, p, m); },
  };
  // Two ways to end early: a single byte, too short for a header, and a full header without the
  // fields that should go with it.
  for (bool headerOnly : {false, true}) {
    for (Unpack unpack : unpackers) {
      Buffer* m = nullptr;
      ASSERT_EQ(SGetMsg(0, 0, &m), ROK);
      if (headerOnly) {
        Header h = fullHeader(STSSAP);
        cmPkHeader(&h, m);  // the element's fields are missing
      } else {
        SPkU8(1, m);
      }
      Pst pst = toCatcher();
      seen = Seen{};
      EXPECT_NE(unpack(&pst, m), ROK);
      EXPECT_EQ(seen.calls, 0);
      // The report may be one of several lines, as confirms also log the post. takeLog empties the
      // sink for the next round too.
      bool reported = false;
      for (const auto& line : mgtest::takeLog())
        reported |= line.second.find("Unpacking failure") != std::string::npos;
      EXPECT_TRUE(reported);
    }
  }
}

// Bytes of the region still free, and messages alive, as the kit reports them.
std::pair<U32, std::string> regionState() {
  // Empties the log before the query, so that log[0] is the query's own line, and again after it.
  // Lines of an earlier step are lost, so a caller must take those first.
  mgtest::takeLog();
  U32 avail = 0;
  EXPECT_EQ(SRegInfoShow(0, &avail), ROK);
  auto log = mgtest::takeLog();
  std::string text = log.empty() ? "" : log[0].second;
  return {avail, text.substr(0, text.find(" messages"))};
}

// Takes all of the region but room bytes: most as event memory, the last
// few kilobytes, to the byte, as a message.
struct RegionFill {
  explicit RegionFill(U32 room) {
    Mem mem{0, 0};
    U32 left = regionState().first;
    // The test also keeps the unsigned subtraction from wrapping. With 100000 bytes left and room
    // 3, bulk asks for 100000 - 3 - 4096 = 95901, leaving at most 4099 for the message.
    if (left > room + kTopUp) {
      EXPECT_EQ(cmAllocEvnt(left - room - kTopUp, 2048, &mem, &bulk), ROK);
    }
    EXPECT_EQ(SGetMsg(0, 0, &topUp), ROK);
    // Measured again, since the allocations may take more than was asked for. With 4000 bytes left
    // and room 3, 3997 are appended; the last check demands that exactly room bytes remain.
    left = regionState().first;
    std::vector<Data> bytes(left > room ? left - room : 0);
    EXPECT_EQ(SAddPstMsgMult(bytes.data(), static_cast<MsgLen>(bytes.size()), topUp), ROK);
    EXPECT_EQ(regionState().first, room);
  }
  ~RegionFill() {
    SPutMsg(topUp);
    cmFreeMem(bulk);
  }
  static constexpr U32 kTopUp = 4096;
  Ptr bulk = nullptr;
  Buffer* topUp = nullptr;
};

TEST_F(Lmu, PackingFailuresAreReportedAndFreeTheirMessage) {
  using Pack = S16 (*)(Pst*, MuMngmt*);
  struct Case {
    const char* name;
    Pack pack;
    S16 elmnt;
  };
  const Case cases[] = {
      {"general configuration", cmPkLmuCfgReq, STGEN},
      {"SAP configuration", cmPkLmuCfgReq, STSSAP},
      {"control", cmPkLmuCntrlReq, STSSAP},
      {"configuration confirm", cmPkLmuCfgCfm, STSSAP},
      {"control confirm", cmPkLmuCntrlCfm, STSSAP},
  };
  // The baseline before any filling. It must be back at the end, as each fill's destructor runs
  // when its loop pass closes.
  const auto [start, messages] = regionState();
  for (U32 room : {0u, 3u}) {  // nothing fits; the fields' first bytes fit
    RegionFill fill(room);
    const auto filled = regionState();
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + ", room " + std::to_string(room));
      MuMngmt blk{};
      blk.hdr = fullHeader(k.elmnt);
      Pst pst = toCatcher();
      mgtest::takeLog();
      EXPECT_NE(k.pack(&pst, &blk), ROK);
      // Must come before regionState, which empties the log. The ASSERT after it keeps back() from
      // being called on an empty vector.
      auto log = mgtest::takeLog();
      ASSERT_FALSE(log.empty());
      const std::string& report = log.back().second;
      EXPECT_EQ(log.back().first, ZLQ_LOGLEVEL_ERROR);
      EXPECT_NE(report.find("ent 0x0e inst 3 proc 17 class 1 code 0 value 1: Packing failure"),
                std::string::npos)
          << report;
      EXPECT_EQ(regionState(), filled) << "message freed, nothing posted";
    }
  }
  EXPECT_EQ(regionState(), std::make_pair(start, messages));
}

TEST_F(Lmu, StatusStatisticsAndTraceAreNotCarried) {
  MuMngmt blk{};
  Pst pst = toCatcher();
  using Pack = S16 (*)(Pst*, MuMngmt*);
  const Pack packers[] = {cmPkLmuStaReq, cmPkLmuStaInd, cmPkLmuStaCfm, cmPkLmuStsCfm, cmPkLmuTrcInd};
  for (Pack pack : packers) EXPECT_EQ(pack(&pst, &blk), ROK);
  // Takes an Action as well, so it does not fit the table; with the five packers above it makes
  // six log lines.
  EXPECT_EQ(cmPkLmuStsReq(&pst, 0, &blk), ROK);
  auto log = mgtest::takeLog();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].first, ZLQ_LOGLEVEL_DEBUG);
  EXPECT_EQ(log[0].second, " lmu_unimpl.cpp:cmPkLmuStaReq NOT IMPLEMENTED\n");
  EXPECT_EQ(catcher_->pending(), 0u);

  // Unpackers release what they get; three call their handler with a zeroed block.
  using Unpack = S16 (*)(Pst*, Buffer*);
  struct Case {
    Unpack unpack;
    int calls;
  };
  const Case cases[] = {
      {[](Pst* p, Buffer* m) { return cmUnpkLmuStaReq(keep, p, m); }, 1},
      {[](Pst* p, Buffer* m) { return cmUnpkLmuStaInd(keep, p, m); }, 1},
      {[](Pst* p, Buffer* m) { return cmUnpkLmuStaCfm(keep, p, m); }, 1},
      {[](Pst* p, Buffer* m) {
         // keep has no Action parameter, so this row brings its own handler. That one leaves seen
         // alone, and the count stays 0 either way.
         return cmUnpkLmuStsReq([](Pst*, Action, MuMngmt*) -> S16 { return ROK; }, p, m);
       },
       0},
      {[](Pst* p, Buffer* m) { return cmUnpkLmuStsCfm(keep, p, m); }, 0},
      {[](Pst* p, Buffer* m) { return cmUnpkLmuTrcInd(keep, p, m); }, 0},
  };
  for (const Case& k : cases) {
    Buffer* m = nullptr;
    ASSERT_EQ(SGetMsg(0, 0, &m), ROK);
    SPkU32(0xFFFFFFFF, m);
    seen = Seen{};
    // A marker that keep overwrites with the unpacker's block: 0 below means the handler got a
    // zeroed status, neither this 9 nor the 0xFF bytes in the message.
    seen.blk.cfm.status = 9;
    EXPECT_EQ(k.unpack(&pst, m), ROK);
    EXPECT_EQ(seen.calls, k.calls);
    if (k.calls == 1) {
      EXPECT_EQ(seen.blk.cfm.status, 0);
    }
  }
}

}  // namespace
