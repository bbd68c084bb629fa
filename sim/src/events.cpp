// CPU-usage report events of the emulated modules.
#include "events.h"

#include <array>
#include <chrono>
#include <cstring>

#include "zlq_wire/byte_order.h"
#include "zlq_wire/frame.h"
#include "octvc1/octvc1_msg_def.h"

namespace dspsim {

namespace {

namespace frame = octvc1::frame;

struct Route {
  Mac to{}, from{};
  uint32_t fifo = 0;
};

// Tries the forwarder named in the event set-up first, then the host that last sent a command. A
// default set-up holds an all-zero handle, whose kind word never matches the table's, so it ends
// in the fallback; so does the handle of a closed forwarder.
bool FindRoute(Module& m, Route* route) {
  if (const Forwarder* f = m.forwarders.Find(m.events.dest_obj)) {
    *route = Route{f->dest, f->src, f->fifo_id};
    return true;
  }
  // last_host is still all zero until a command has come in; *route is then left as it was.
  if (m.last_host == Mac{}) return false;
  *route = Route{m.last_host, m.mac(m.last_port), m.events.dest_fifo};
  return true;
}

// Keeps the low 32 bits, so the value wraps to 0 every 2^32 ms, about 49.7 days of the steady
// clock.
uint32_t NowMs() {
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch() /
                               std::chrono::milliseconds(1));
}

}  // namespace

bool SendCpuReport(State& state, Module& m, uint32_t percent, std::string* why) {
  Route route;
  if (!FindRoute(m, &route)) {
    if (why) *why = "module " + std::to_string(m.index()) + " knows no host yet";
    return false;
  }
  // Stored once a route is known but before the send, so a failed send still leaves the new load
  // in place.
  m.cpu_percent = percent;
  std::array<uint8_t, frame::kFHeaderLen + sizeof(tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT)> data{};
  const uint32_t f_words[7] = {cOCTVC1_MAIN_PROCESS_VSPMGR, 0, 0, m.events.dest_port, route.fifo, NowMs(),
                               cOCTVOCNET_PKT_SUBTYPE_EVENT};
  for (size_t i = 0; i < 7; ++i) octvc1::StoreBe32(data.data() + 4 * i, f_words[i]);
  tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT evt{};
  evt.Header.ulLength = sizeof evt;
  evt.Header.ulEventId = cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID;
  evt.Header.ulUserEventId = m.events.user_event_id;
  evt.hProcess = cOCTVC1_MAIN_PROCESS_VSPMGR;
  evt.ulProcessCpuUsagePercent = percent;
  OctVc1EvtHostToNet(&evt, sizeof evt);
  std::memcpy(data.data() + frame::kFHeaderLen, &evt, sizeof evt);

  std::array<uint8_t, frame::kMaxFrameLen> out;
  frame::RoutingHeader routing = frame::MakeDirectRouting(route.to.data(), route.from.data());
  size_t n = frame::BuildDataFrame(frame::MutableBytes{out.data(), out.size()}, routing,
                                   cOCTPKT_HDR_FORMAT_EVENT_DATA, frame::ByteView{data.data(), data.size()});
  if (n == 0 || !state.Send(out.data(), n)) {
    if (why) *why = "send failed";
    return false;
  }
  ++state.stats.events;
  return true;
}

void StopCpuReports(State& state, unsigned module) {
  auto it = state.cpu_schedules.find(module);
  if (it == state.cpu_schedules.end()) return;
  state.timers.Cancel(it->second);
  state.cpu_schedules.erase(it);
}

void ScheduleCpuReports(State& state, unsigned module, uint32_t percent, uint32_t period_ms) {
  // Overwriting the map entry alone would lose the old timer's id, and that timer would go on
  // re-arming itself beside the new one.
  StopCpuReports(state, module);
  // A zero period would make each tick due again at the moment it ran, so it becomes 1 ms.
  auto period = std::chrono::milliseconds(period_ms == 0 ? 1 : period_ms);
  // Each report re-arms the next; a module with no host yet just waits.
  struct Tick {
    State* state;
    unsigned module;
    uint32_t percent;
    std::chrono::milliseconds period;
    void operator()(TimerQueue::Clock::time_point now) const {
      // The module is looked up by number on each tick, and the result of the report is ignored,
      // so a failed send does not end the series.
      if (Module* m = state->ModuleAt(module)) SendCpuReport(*state, *m, percent, nullptr);
      // Goes into the same map slot, so StopCpuReports finds the tick that is pending now.
      state->cpu_schedules[module] = state->timers.At(now + period, *this);
    }
  };
  Tick tick{&state, module, percent, period};
  state.cpu_schedules[module] = state.timers.At(TimerQueue::Clock::now() + period, tick);
}

}  // namespace dspsim
