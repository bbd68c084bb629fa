// CPU-usage reports: where they go, what they carry, and their schedule.
#include <chrono>

#include "testsupport/sim_fixture.h"

namespace simtest {
namespace {

using octvc1::DefaultImage;

// Checks the CPU-usage events that modules send unasked, which land in the fixture's sent_ list
// instead of being returned by Feed. A report needs a destination: the host that last sent the
// module a command, or a forwarder set up for events. Tests therefore give the module one first,
// trigger reports by control request or timer, then collect them with Sent, which empties the list
// so that later checks see only new frames.
class Events : public ModulesInMemory {
 protected:
  std::vector<Reply> Sent() {
    std::vector<Reply> out;
    for (const Bytes& f : sent_) out.push_back(Parse(f));
    sent_.clear();
    return out;
  }
  uint32_t Percent(const Reply& r) {
    tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT evt{};
    // Copies the event out of the byte buffer before converting it from network to host order,
    // which also leaves the stored frame unchanged.
    std::memcpy(&evt, r.frame.data() + r.view.event_offset, sizeof evt);
    OctVc1EvtNetToHost(&evt, sizeof evt);
    return evt.ulProcessCpuUsagePercent;
  }
};

TEST_F(Events, AModuleThatNeverHeardFromAHostHasNowhereToReport) {
  EXPECT_EQ(Control("event 0 cpu 50"), "err module 0 knows no host yet\n");
  EXPECT_TRUE(sent_.empty());
}

TEST_F(Events, AReportGoesToTheLastHostFromThePortItUsed) {
  Mac other_host{{0x02, 0, 0, 0, 0, 0x77}};
  Feed(CommandFrame(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), ModMac(0, 1),
                    Stamp{0x00010000, 0, true}, other_host));
  ASSERT_EQ(Control("event 0 cpu 93"), "ok\n");
  std::vector<Reply> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].IsEvent());
  EXPECT_EQ(sent[0].view.format, cOCTPKT_HDR_FORMAT_EVENT_DATA);
  EXPECT_EQ(sent[0].view.event.ulEventId, cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID);
  EXPECT_EQ(sent[0].view.event.ulLength, sizeof(tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT));
  EXPECT_EQ(Percent(sent[0]), 93u);
  EXPECT_EQ(sent[0].From(), ModMac(0, 1));
  EXPECT_EQ(0, std::memcmp(sent[0].frame.data(), other_host.data(), 6));
}

TEST_F(Events, ReportsFollowTheForwarderNamedByTheEventSetUp) {
  auto fwd = DefaultImage<tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD>();
  Mac collector{{0x02, 0, 0, 0, 0, 0x42}};
  std::memcpy(fwd.DestMacAddress.abyMacAddress, collector.data(), 6);
  std::memcpy(fwd.SrcMacAddress.abyMacAddress, ModMac(0, 0).data(), 6);
  auto opened = Ok(fwd);
  auto evt = DefaultImage<tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD>();
  evt.ulEventMask = cOCTVC1_MAIN_EVT_MASK_PROCESS_CPU_USAGE_REPORT;
  evt.hEventDestObj = opened.hForward;
  evt.ulEventDestObjFifoId = opened.ulFifoId;
  Ok(evt);

  ASSERT_EQ(Control("event 0 cpu 12"), "ok\n");
  std::vector<Reply> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(0, std::memcmp(sent[0].frame.data(), collector.data(), 6));
  EXPECT_EQ(sent[0].view.f.VocNetHeader.ulDestFifoId, opened.ulFifoId);

  // The command goes to module 0 again, now with a port address of module 1 as its source.
  std::memcpy(fwd.SrcMacAddress.abyMacAddress, ModMac(1, 0).data(), 6);
  EXPECT_EQ(Rc(fwd), cOCTVC1_CPP_RC_FORWARD_OPEN_SOURCE_MAC_ADDRESS);  // not one of its ports
}

TEST_F(Events, ScheduledReportsKeepComingUntilStopped) {
  // Gives the module a host to report to; without one there would be nowhere to send.
  Ok(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>());
  ASSERT_EQ(Control("schedule 0 cpu 40 100"), "ok\n");
  auto now = dspsim::TimerQueue::Clock::now();
  // The time is passed in, so nothing waits. Runs at 150, 300 and 450 ms are each further apart
  // than the 100 ms period, so each sends one report.
  for (int i = 1; i <= 3; ++i) state_.timers.RunDue(now + std::chrono::milliseconds(150 * i));
  std::vector<Reply> sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(Percent(sent[2]), 40u);
  ASSERT_EQ(Control("schedule 0 off"), "ok\n");
  state_.timers.RunDue(now + std::chrono::seconds(10));
  EXPECT_TRUE(sent_.empty());
  // Stopping removes the timer itself and does not merely silence it.
  EXPECT_EQ(state_.timers.size(), 0u);
}

}  // namespace
}  // namespace simtest
