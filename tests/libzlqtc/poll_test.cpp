// The event poll and the CPU-threshold setter, against scripted module
// events and commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "context/app_ctx.h"
#include "cmds/cmd_execute.h"
#include "fake_events.h"
#include "fake_module.h"
#include "testsupport/log_capture.h"
#include "context/module_event.h"
#include "cmds/module_maint.h"
#include "module/module_poll.h"
#include "zlqtc/zlqtc_poll.h"

namespace {

using zlqtest::CpuReport;
using zlqtest::ScriptedEvent;

constexpr const char* kMac1 = "00-1a-2b-3c-4d-01";

// Ready modules on the list, each with its own event queue; no module is
// left behind.
class Poll : public ::testing::Test {
 protected:
  void TearDown() override {
    while (app_ctx_head != nullptr) zlq_free_and_dequeue_app_ctx(app_ctx_head);
    // The module list and this counter are global, so a context left behind here would show up in
    // the next test. Emptying the list must bring the counter back to 0 as well.
    EXPECT_EQ(app_ctx_available.load(), 0);
  }

  // Queues a context and makes it look like a module the poll will read: host_ready set, a high
  // threshold, and a scripted event queue. The MAC text ends in the low byte of the id, so id 1
  // gives 00-1a-2b-3c-4d-01.
  tOCTVOCSAMPLES_APP_CTX* AddReadyModule(std::uint16_t id, std::uint8_t high = 90) {
    tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
    // EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_EQ(zlq_alloc_and_queue_app_ctx(&ctx), 0);
    ctx->idx = id;
    std::snprintf(ctx->MacAddrStr, sizeof ctx->MacAddrStr, "00-1a-2b-3c-4d-%02x",
                  static_cast<unsigned>(id & 0xFFu));
    ctx->host_ready = 1;
    ctx->max_cpu_threshold = high;
    events.Attach(ctx);
    return ctx;
  }

  std::size_t LinesAt(int level) const {
    std::size_t n = 0;
    for (const auto& l : log.lines()) n += l.level == level ? 1 : 0;
    return n;
  }

  zlqtest::LogCapture log;
  zlqtest::FakeEvents events;
};

// With a high threshold of 90, a load of 90 already sets busy and 89 clears it. The steps share
// one module and alternate, so each of them has to change the flag left by the one before. Read as
// signed, 0xFFFFFFFF would be -1 and clear the flag.
TEST_F(Poll, ReportsAtAboveAndBelowTheHighThresholdSetAndClearBusy) {
  auto* m = AddReadyModule(1, 90);
  m->current_sessions = 7;
  struct Step {
    tOCT_UINT32 load;
    std::uint8_t busy;
    const char* line;
  };
  const Step steps[] = {
      {90, 1, "Error: 00-1a-2b-3c-4d-01 Module Set Busy: cpu load 90 sessions 7\n"},
      {89, 0, "Error: 00-1a-2b-3c-4d-01 Module Clear Busy: cpu load 89 sessions 7\n"},
      {95, 1, "Error: 00-1a-2b-3c-4d-01 Module Set Busy: cpu load 95 sessions 7\n"},
      {0, 0, "Error: 00-1a-2b-3c-4d-01 Module Clear Busy: cpu load 0 sessions 7\n"},
      {0xFFFFFFFFu, 1, "Module Set Busy"},  // compared unsigned
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.load);
    events.Queue(m, CpuReport(s.load));
    // Removes the lines of the step before; otherwise the short text of the last step would match
    // the line logged for load 95.
    zlqtest::CapturedLog().clear();
    EXPECT_EQ(zlqtc_poll(), 0);
    EXPECT_EQ(m->cpu_limit.load(), s.busy);
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, s.line));
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, "Error: 00-1a-2b-3c-4d-01 CPU Threshold Limit "));
  }
}

// The module starts busy, and a load of 85 lies above its low threshold of 80 but below the high
// one of 90. The flag is cleared all the same, so only the high threshold decides.
TEST_F(Poll, LowThresholdIsNotComparedOnTheHost) {
  auto* m = AddReadyModule(1, 90);
  m->min_cpu_threshold = 80;
  m->cpu_limit = 1;
  events.Queue(m, CpuReport(85));  // between low and high
  zlqtc_poll();
  EXPECT_EQ(m->cpu_limit.load(), 0);
}

// One poll takes at most one event per module. The first handles 95 for both modules and leaves
// the 10 queued for a, and the second poll handles that and clears its flag.
TEST_F(Poll, EachReadyModuleIsAskedOnceWithoutWaitingUnderItsLock) {
  auto* a = AddReadyModule(1);
  auto* b = AddReadyModule(2);
  events.Queue(a, CpuReport(95));
  events.Queue(a, CpuReport(10));  // waits for the next poll
  events.Queue(b, CpuReport(95));

  zlqtc_poll();
  EXPECT_EQ(a->cpu_limit.load(), 1);
  EXPECT_EQ(b->cpu_limit.load(), 1);
  EXPECT_EQ(events.Pending(a), 1u);
  ASSERT_EQ(events.calls().size(), 2u);
  EXPECT_EQ(events.calls()[0].module, b) << "list order: newest first";
  for (const auto& call : events.calls()) {
    // The lock of the module is held during the read, so a wait here would block other users of
    // that module; a timeout of 0 returns at once.
    EXPECT_EQ(call.timeout_ms, 0u);
    EXPECT_EQ(call.mask, cOCTVC1_PKT_API_RCV_MASK_EVENT);
    EXPECT_TRUE(call.lock_held);
  }
  zlqtc_poll();
  EXPECT_EQ(a->cpu_limit.load(), 0);
}

TEST_F(Poll, ModulesThatAreNotReadyAreSkippedSilently) {
  auto* idle = AddReadyModule(1);
  idle->host_ready = 0;
  // A load of 99 would set the busy flag if the poll did read this module, which gives the checks
  // below their meaning.
  events.Queue(idle, CpuReport(99));
  EXPECT_EQ(zlqtc_poll(), 0);
  EXPECT_EQ(events.CallsFor(idle), 0u);
  EXPECT_EQ(idle->cpu_limit.load(), 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(Poll, NoModulesNothingToDo) {
  EXPECT_EQ(zlqtc_poll(), 0);
  EXPECT_TRUE(events.calls().empty());
}

// The fatal flag goes from 1, not yet reported, to 2, reported, at the first poll. From then on
// the module is neither reported nor read, so the queued load of 99 never reaches the busy flag.
TEST_F(Poll, FatalModuleIsReportedOnceAndNoLongerRead) {
  auto* m = AddReadyModule(1);
  events.Queue(m, CpuReport(99));
  m->fatal = 1;
  zlqtc_poll();
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "00-1a-2b-3c-4d-01: Module has crashed (Fatal) \n"));
  EXPECT_EQ(m->fatal.load(), 2);

  // A later command that meets the fatal code again does not bring the
  // report back.
  zlqtest::FakeModule module;
  // Running into the fatal code must not set the flag back to 1, or the next poll would report the
  // crash a second time.
  module.Fail(cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_TIMEOUT_FATAL_ERROR);
  EXPECT_NE(zlqtc_cleanup_resources(m), 0);
  EXPECT_EQ(m->fatal.load(), 2);

  zlqtest::CapturedLog().clear();
  zlqtc_poll();
  zlqtc_poll();
  EXPECT_FALSE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "Module has crashed"));
  // Covers all three polls, since the recorded calls are not cleared in between.
  EXPECT_EQ(events.CallsFor(m), 0u);
  EXPECT_EQ(m->cpu_limit.load(), 0);
}

// Three polls: a failed receive, an event with another id, and an empty queue. The busy flag
// starts at 1 and must stay there throughout.
TEST_F(Poll, FailuresAndForeignEventsAreLoggedAndChangeNothing) {
  auto* m = AddReadyModule(1);
  m->cpu_limit = 1;
  ScriptedEvent failure;
  failure.rc = cOCTVC1_PKT_API_RC_INST_TERMINATED;
  ScriptedEvent foreign = CpuReport(10);
  // Keeps the payload of a report with load 10, which would clear the busy flag if the poll
  // ignored the id. The log shows the id in decimal: 0x00210003 is 2162691.
  foreign.event_id = 0x00210003;

  events.Queue(m, failure);
  zlqtc_poll();
  // The poll's own line shows only -1; the actual return code appears in the separate receive line
  // checked next.
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "00-1a-2b-3c-4d-01: Got error -1\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: OctVc1PktApiInstRecv() failed, rc = 0x0a0a0106"));

  events.Queue(m, foreign);
  zlqtc_poll();
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "00-1a-2b-3c-4d-01: Got unknown event 2162691\n"));
  EXPECT_EQ(m->cpu_limit.load(), 1);

  zlqtest::CapturedLog().clear();
  zlqtc_poll();  // nothing pending
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(Poll, ReportShorterThanItClaimsIsIgnoredAndCounted) {
  auto* m = AddReadyModule(1, 90);
  m->cpu_limit = 1;
  ScriptedEvent cut = CpuReport(10);
  // The load is the last word of the report, so cutting 4 of the 24 bytes removes just that and
  // leaves 20.
  cut.payload.resize(sizeof(tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT) - 4);  // load word missing
  // The counter runs for the whole process, so the test compares with its earlier value and not
  // with a fixed number.
  const auto before = zlq_poll_short_event_count();
  events.Queue(m, cut);
  zlqtc_poll();
  EXPECT_EQ(m->cpu_limit.load(), 1) << "a missing load must not read as 0";
  EXPECT_EQ(zlq_poll_short_event_count(), before + 1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "Got short cpu usage report, 20 of 24 bytes"));
}

// An empty queue returns the timeout code and not -1, which lets a caller tell it from a real
// failure. The id is preset to 7 to show that a timeout leaves it alone.
TEST(WaitForEvent, NothingPendingTimesOutSilently) {
  zlqtest::LogCapture log;
  zlqtest::FakeEvents events;
  zlqtest::TestModule module;
  events.Attach(module.ctx.get());
  unsigned char payload[1500];
  unsigned int id = 7;
  EXPECT_EQ(zlqtc_wait_for_event(module.ctx.get(), payload, sizeof payload, &id, 0),
            static_cast<int>(cOCTVC1_PKT_API_RC_TIMEOUT));
  EXPECT_EQ(id, 7u);
  EXPECT_TRUE(log.lines().empty());

  events.Queue(module.ctx.get(), CpuReport(42));
  EXPECT_EQ(zlqtc_wait_for_event(module.ctx.get(), payload, sizeof payload, &id, 0), 0);
  EXPECT_EQ(id, cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID);
  tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT evt;
  // Copied out because a plain byte buffer need not be aligned for the event structure.
  std::memcpy(&evt, payload, sizeof evt);
  // The caller has to convert the fields itself before using them.
  EXPECT_EQ(evt.ulProcessCpuUsagePercent, htonl(42)) << "left in network order";
}

// Threshold setter: which pairs are refused before anything is stored or
// sent, and what an accepted pair sends.
struct ThresholdCase {
  // Plain signed ints, so that negative values can be passed to the setter and refused.
  int high;
  int low;
  bool accepted;
};

// Poll derives from the plain gtest fixture, so the parameter access has to be added as a second
// base.
class Thresholds : public Poll, public ::testing::WithParamInterface<ThresholdCase> {};

// The module starts with 50 and 40. A refused pair must leave both values untouched and send
// nothing; an accepted pair is stored and then sent in two commands, the monitor first and the
// event mask second.
TEST_P(Thresholds, CheckedStoredAndProgrammed) {
  const ThresholdCase c = GetParam();
  auto* m = AddReadyModule(1, 50);
  m->min_cpu_threshold = 40;
  m->hForwarder.aulHandle[0] = 0x11;
  m->ulForwarderFifoId = 0x22;
  zlqtest::FakeModule module;

  const int rc = zlqtc_module_set_cpu_threshold(1, c.high, c.low);
  if (!c.accepted) {
    EXPECT_EQ(rc, -1);
    const std::string line = "Error: invalid cpu thresholds high=" + std::to_string(c.high) +
                             " (max=95) low=" + std::to_string(c.low) + " \n";
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, line));
    EXPECT_EQ(m->max_cpu_threshold.load(), 50);
    EXPECT_EQ(m->min_cpu_threshold.load(), 40);
    EXPECT_TRUE(module.sent().empty());
    return;
  }
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(m->max_cpu_threshold.load(), c.high);
  EXPECT_EQ(m->min_cpu_threshold.load(), c.low);
  const auto monitor = module.SentOf<tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD>();
  const auto events_on = module.SentOf<tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD>();
  ASSERT_EQ(monitor.size(), 1u);
  ASSERT_EQ(events_on.size(), 1u);
  EXPECT_EQ(module.SentIds().front(), cOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CID);
  EXPECT_EQ(monitor[0].ulAlarmThresholdHighPercent, static_cast<tOCT_UINT32>(c.high));
  EXPECT_EQ(monitor[0].ulAlarmThresholdLowPercent, static_cast<tOCT_UINT32>(c.low));
  // Tests just this bit, so the setter may turn on other events in the same mask.
  EXPECT_EQ(events_on[0].ulEventMask & cOCTVC1_MAIN_EVT_MASK_PROCESS_CPU_USAGE_REPORT,
            cOCTVC1_MAIN_EVT_MASK_PROCESS_CPU_USAGE_REPORT);
  EXPECT_EQ(events_on[0].hEventDestObj.aulHandle[0], 0x11u);
  EXPECT_EQ(events_on[0].ulEventDestObjFifoId, 0x22u);
}

// The accepted pairs include both edges, 95/94 and 1/0. 96 exceeds the maximum, 80/80 and 0/0 fail
// because low must be below high, and -5/-10 is in the right order but negative.
INSTANTIATE_TEST_SUITE_P(Pairs, Thresholds,
                         ::testing::Values(ThresholdCase{95, 94, true}, ThresholdCase{90, 80, true},
                                           ThresholdCase{1, 0, true}, ThresholdCase{96, 80, false},
                                           ThresholdCase{80, 80, false}, ThresholdCase{80, 85, false},
                                           ThresholdCase{90, -1, false}, ThresholdCase{0, 0, false},
                                           ThresholdCase{-5, -10, false}));

// Three ways to get -1: an id that is not on the list, which sends nothing, a refused monitor
// command, which stops before the event command, and a refused event command.
TEST_F(Poll, ThresholdsOfAnUnknownModuleOrARefusedCommandFail) {
  AddReadyModule(1);
  zlqtest::FakeModule module;
  EXPECT_EQ(zlqtc_module_set_cpu_threshold(2, 90, 80), -1);
  EXPECT_TRUE(module.sent().empty());

  module.FailTo(cOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CID, cOCTVC1_MAIN_RC_CPU_USAGE_THRESHOLD_INVALID);
  EXPECT_EQ(zlqtc_module_set_cpu_threshold(1, 90, 80), -1);
  EXPECT_EQ(module.SentIds(), std::vector<tOCT_UINT32>{cOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CID})
      << "events are not turned on after a refused monitor";

  module.ClearSent();
  module.FailTo(cOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CID, cOCTVC1_MAIN_RC_CPU_USAGE_THRESHOLD_INVALID);
  EXPECT_EQ(zlqtc_module_set_cpu_threshold(1, 90, 80), -1);
}

}  // namespace
