// The stack manager's task: messages from unknown sources and with unknown
// events are released and reported; alarms reach the application's
// callbacks by either coupling; traces are logged, dumped and released.
#include <atomic>
#include <functional>

#include "common/zlq_internal.h"
#include "mngmt_blocks.h"
#include "mgkit/testing/mngmt_hooks.h"

namespace {

using namespace mgtest;

// Tests the stack manager's task from both ends: messages are posted to it as if from a layer, and
// alarms and traces are raised inside the layers through test hooks. The outcome appears on the
// stack's threads, so tests poll with eventually() for a log line, a callback count or an empty
// message pool. The callbacks share these atomics with the test thread, and the fixture resets the
// two counters for each test.
std::atomic<int> tuclAlarms{0};
std::atomic<int> mgAlarms{0};
std::atomic<U16> lastCause{0};

void onTuclAlarm(Pst* pst, HiMngmt* usta) {
  // The cause is stored before the count goes up, so a test that sees the new count also reads its
  // cause. An alarm from the wrong source is counted but leaves the old cause, which fails the
  // comparison.
  if (pst->srcEnt == ENTHI) lastCause = usta->t.usta.alarm.cause;
  ++tuclAlarms;
}

void onMgAlarm(Pst* pst, MgMngmt* usta) {
  if (pst->srcEnt == ENTMG) lastCause = usta->t.usta.alarm.cause;
  ++mgAlarms;
}

// Waits (bounded) until the stack's threads made cond true.
bool eventually(const std::function<bool()>& cond) {
  // At least two seconds in all, 2000 sleeps of 1000 microseconds, with a last try after the final
  // sleep. The condition runs many times, so one that empties the log has to keep what it took.
  for (int i = 0; i < 2000; ++i) {
    if (cond()) return true;
    usleep(1000);
  }
  return cond();
}

// Restarts the stack with the recording alarm callbacks and brings up the stack manager, TUCL and
// H.248 layers, but not the user layer.
class Routing : public StackTest {
 protected:
  void SetUp() override {
    StackTest::SetUp();
    // The base class has already initialised the stack with its own callbacks, so that must be
    // undone before the next init.
    zlq_mg_free_gen();  // restart with recording alarm callbacks
    zlq_mg_event_interface_t t = table();
    t.sm.zlq_tucl_alarm = onTuclAlarm;
    t.sm.zlq_mg_alarm = onMgAlarm;
    ASSERT_EQ(zlq_mg_init_gen(&t), 0);
    zlq_mg_init_sm();
    zlq_mg_init_tucl();
    zlq_mg_init_mg();
    tuclAlarms = 0;
    mgAlarms = 0;
    takeLog();
  }

  static void postToManager(Ent src, Event event) {
    Buffer* m = nullptr;
    ASSERT_EQ(SGetMsg(0, 0, &m), ROK);
    // Four bytes of filler, enough to make a message but not a valid confirm.
    SPkU32(0xC0FFEE, m);
    Pst pst;
    set_dest_sm_pst(&pst);
    // Set after set_dest_sm_pst, which fills in the whole post, so that the pretended source and
    // event are the ones that count.
    pst.srcEnt = src;
    pst.event = event;
    ASSERT_EQ(SPstTsk(&pst, m), ROK);
  }

  // True once the kit reports no message in use.
  static bool noMessagesLeft() {
    // Clears the log so that an earlier pool report cannot match. This also throws away other
    // lines, so reports must be collected before this is called.
    takeLog();
    zlq_mg_reg_info_show();
    return logHas(takeLog(), ZLQ_LOGLEVEL_ERROR, "region 0: 0 messages");
  }
};

// One message the manager cannot use and the report it should cause; a null report means only the
// release is checked.
struct Unknown {
  const char* name;
  Ent src;
  Event event;
  int level;           // of the expected report, 0 for none
  const char* report;  // part of it
};

TEST_F(Routing, UnknownSourcesAndEventsAreReleased) {
  // The manager reports the source in decimal, so 0x42 appears as value 66 in the first row.
  const Unknown cases[] = {
      {"unknown source", 0x42, EVTLHICFGCFM, ZLQ_LOGLEVEL_ERROR, "code 6501 value 66: smActvTsk () Failed"},
      {"TUCL trace", ENTHI, EVTLHITRCIND, ZLQ_LOGLEVEL_ERROR, "code 6 value 0"},
      {"TUCL unknown event", ENTHI, 99, ZLQ_LOGLEVEL_ERROR, "code 6 value 0"},
      {"H.248 unknown event", ENTMG, 99, 0, nullptr},
      {"user layer unknown event", ENTMU, 0x77, ZLQ_LOGLEVEL_ERROR, " Not Supported Event[0x77]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LogLine> seen;
    postToManager(c.src, c.event);
    if (c.report != nullptr) {
      EXPECT_TRUE(eventually([&] {
        auto log = takeLog();
        seen.insert(seen.end(), log.begin(), log.end());
        return logHas(seen, c.level, c.report);
      }));
    }
    EXPECT_TRUE(eventually(noMessagesLeft));
  }
}

// Source and event are both valid here, so the message gets as far as unpacking and must be
// released on that error path.
TEST_F(Routing, ADamagedConfirmIsReportedAndReleased) {
  postToManager(ENTMG, EVTLMGCFGCFM);  // four bytes, far too short
  std::vector<LogLine> seen;
  EXPECT_TRUE(eventually([&] {
    auto log = takeLog();
    seen.insert(seen.end(), log.begin(), log.end());
    return logHas(seen, ZLQ_LOGLEVEL_ERROR, "Unpacking failure");
  }));
  EXPECT_TRUE(eventually(noMessagesLeft));
}

TEST_F(Routing, ConfirmsWithIdsOutsideTheTableAreNotStored) {
  S16 id = zlq_get_transId();
  MgMngmt buffer{};
  // A live transaction with a buffer, so a wrongly accepted confirm would have somewhere to write.
  zlq_set_result_buffer(id, &buffer);
  // Flips bit 8 and keeps the low eight bits: a tag ending in 0x105 would become 0x005.
  const U32 otherGeneration = zlq_transId_tag(id) ^ 0x100u;  // same id, an older request
  for (U32 transId : {0u, 255u, otherGeneration, 0xFFFFu, 0xFFFFFFFFu}) {
    MgMngmt mg{};
    mg.hdr.transId = transId;
    mg.cfm.status = LCM_PRIM_OK;
    // The buffer starts zeroed, so a 9 in it afterwards would show that a status confirm was
    // copied.
    mg.t.ssta.s.mgSSAPSta.sapId = 9;
    SmMiLmgStaCfm(nullptr, &mg);
    SmMiLmgCfgCfm(nullptr, &mg);
    HiMngmt hi{};
    hi.hdr.transId = transId;
    SmMiLhiCfgCfm(nullptr, &hi);
  }
  EXPECT_EQ(zlq_state[id].ret, ZLQ_INVALID_TRANSID);
  EXPECT_EQ(buffer.t.ssta.s.mgSSAPSta.sapId, 0);
  zlq_end_transId(id, -1);
}

TEST_F(Routing, AlarmsReachTheCallbacksByEitherCoupling) {
  for (Selector sel : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(sel));
    Pst hi = toLayer(ENTHI, sel);
    HiMngmt hiGen = hiGenCfg(sel);
    ASSERT_EQ(zlq_cfg_tucl(&hi, &hiGen), LCM_PRIM_OK);
    Pst mg = toLayer(ENTMG, sel);
    MgMngmt mgGen = mgGenCfg(sel);
    ASSERT_EQ(zlq_cfg_mg(&mg, &mgGen), LCM_PRIM_OK);

    HiUsta hiUsta{};
    hiUsta.alarm = {{}, LCM_CATEGORY_INTERFACE, LHI_EVENT_BNDREQ, 11};
    // The counters are not reset between the two rounds, so each round waits for one more than it
    // started with.
    int before = tuclAlarms;
    ASSERT_EQ(hiTstRaiseAlarm(&hiUsta), ROK);
    EXPECT_TRUE(eventually([&] { return tuclAlarms == before + 1; }));
    EXPECT_EQ(lastCause, 11);

    MgUsta mgUsta{};
    mgUsta.alarm = {{}, LCM_CATEGORY_RESOURCE, LCM_EVENT_DMEM_ALLOC_FAIL, 12};
    before = mgAlarms;
    ASSERT_EQ(mgTstRaiseAlarm(&mgUsta), ROK);
    EXPECT_TRUE(eventually([&] { return mgAlarms == before + 1; }));
    EXPECT_EQ(lastCause, 12);

    auto off = cntrl<MgMngmt>(STGEN, 0, ADISIMM, SAUSTA);
    ASSERT_EQ(zlq_cntrl_mg(&mg, &off), LCM_PRIM_OK);
    // The layer refuses at once, so there is no callback to wait for.
    EXPECT_EQ(mgTstRaiseAlarm(&mgUsta), RFAILED);  // the manager turned them off
    // Alarms go back on because the next round raises one without enabling them first.
    auto on = cntrl<MgMngmt>(STGEN, 0, AENA, SAUSTA);
    ASSERT_EQ(zlq_cntrl_mg(&mg, &on), LCM_PRIM_OK);
  }
}

TEST_F(Routing, TracesAreLoggedDumpedAndReleased) {
  for (Selector sel : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(sel));
    Pst mg = toLayer(ENTMG, sel);
    MgMngmt gen = mgGenCfg(sel);
    ASSERT_EQ(zlq_cfg_mg(&mg, &gen), LCM_PRIM_OK);
    MgTrc trc{};
    trc.sapId = 4;
    trc.evnt = LMG_TRC_EVT_MGCP_RX;
    const Data pdu[] = {'M', 'E', 'G', 'A', 'C', 'O'};
    // Traces, unlike alarms, have to be enabled before the layer sends any.
    EXPECT_EQ(mgTstRaiseTrace(&trc, pdu, sizeof pdu), RFAILED);  // not enabled yet
    auto on = cntrl<MgMngmt>(STGEN, 0, AENA, SATRC);
    ASSERT_EQ(zlq_cntrl_mg(&mg, &on), LCM_PRIM_OK);
    takeLog();

    ASSERT_EQ(mgTstRaiseTrace(&trc, pdu, sizeof pdu), ROK);
    std::vector<LogLine> seen;
    ASSERT_TRUE(eventually([&] {
      // Each pass empties the log, so the lines are gathered in seen; the header lines checked
      // below may have come in an earlier pass than the dump.
      auto log = takeLog();
      seen.insert(seen.end(), log.begin(), log.end());
      // The six PDU bytes in hex, 'M' being 4d and 'O' 4f, after the offset.
      return logHas(seen, ZLQ_LOGLEVEL_ERROR, "0000: 4d 45 47 41 43 4f");
    }));
    EXPECT_TRUE(logHas(seen, ZLQ_LOGLEVEL_INFO, "SMMG TrcInd: received "));
    EXPECT_TRUE(logHas(seen, ZLQ_LOGLEVEL_INFO, "For TSAP 4, peer "));
    EXPECT_TRUE(logHas(seen, ZLQ_LOGLEVEL_INFO, ": event = received MGCP PDU\n"));
    EXPECT_TRUE(eventually(noMessagesLeft));

    // Off again, so that the next round's check for a refused trace starts from the same state.
    auto off = cntrl<MgMngmt>(STGEN, 0, ADISIMM, SATRC);
    ASSERT_EQ(zlq_cntrl_mg(&mg, &off), LCM_PRIM_OK);
  }
}

}  // namespace
