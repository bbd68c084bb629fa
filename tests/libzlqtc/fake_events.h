// Scripted module events behind the event-receive seam: each module's
// instance gets its own queue of events; a receive with an empty queue times
// out. Every receive is recorded with whether the module lock was held.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <thread>
#include <vector>

#include "context/app_ctx.h"
#include "context/event_recv_seam.h"
#include "octvc1/octvc1_main.h"
#include "octvc1/octvc1_msg_def.h"

namespace zlqtest {

struct ScriptedEvent {
  tOCT_UINT32 rc = 0;
  tOCT_UINT32 event_id = 0;
  std::vector<unsigned char> payload;  // network order, header first
};

// A CPU-usage report of `load` percent as the module sends it.
inline ScriptedEvent CpuReport(tOCT_UINT32 load) {
  tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT evt{};
  evt.Header.ulLength = sizeof evt;
  evt.Header.ulEventId = cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID;
  evt.hProcess = 1;
  evt.ulProcessCpuUsagePercent = load;
  OctVc1EvtHostToNet(&evt, sizeof evt);
  ScriptedEvent e;
  e.event_id = cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID;
  e.payload.resize(sizeof evt);
  std::memcpy(e.payload.data(), &evt, sizeof evt);
  return e;
}

struct RecvCall {
  tOCTVOCSAMPLES_APP_CTX* module;
  tOCT_UINT32 timeout_ms;
  tOCT_UINT32 mask;
  bool lock_held;
};

class FakeEvents {
 public:
  FakeEvents() {
    Current() = this;
    zlq_set_inst_recv_for_test(&Recv);
  }
  ~FakeEvents() {
    zlq_set_inst_recv_for_test(nullptr);
    Current() = nullptr;
  }
  FakeEvents(const FakeEvents&) = delete;
  FakeEvents& operator=(const FakeEvents&) = delete;

  // Gives the module an instance of its own and queues events for it.
  void Attach(tOCTVOCSAMPLES_APP_CTX* ctx) {
    ctx->PktApiInfo.pPktApiInst = reinterpret_cast<tPOCTVC1_PKT_API_INST>(ctx);  // only compared, never used
    queues_[ctx];
  }
  void Queue(tOCTVOCSAMPLES_APP_CTX* ctx, ScriptedEvent e) { queues_[ctx].push_back(std::move(e)); }
  std::size_t Pending(tOCTVOCSAMPLES_APP_CTX* ctx) { return queues_[ctx].size(); }

  const std::vector<RecvCall>& calls() const { return calls_; }
  std::size_t CallsFor(const tOCTVOCSAMPLES_APP_CTX* ctx) const {
    std::size_t n = 0;
    for (const auto& c : calls_) n += c.module == ctx ? 1 : 0;
    return n;
  }

 private:
  static FakeEvents*& Current() {
    static FakeEvents* current = nullptr;
    return current;
  }

  static bool HeldElsewhere(zlq::Mutex& m) {
    bool held = false;
    std::thread probe([&] {
      held = !m.try_lock();
      if (!held) m.unlock();
    });
    probe.join();
    return held;
  }

  static tOCT_UINT32 Recv(tPOCTVC1_PKT_API_INST inst, tOCTVC1_PKT_API_INST_RECV_PARMS* parms) {
    FakeEvents& self = *Current();
    auto* ctx = reinterpret_cast<tOCTVOCSAMPLES_APP_CTX*>(inst);
    self.calls_.push_back({ctx, parms->ulTimeoutMs, parms->PktRcvMask, HeldElsewhere(ctx->lock)});
    auto& queue = self.queues_[ctx];
    if (queue.empty()) return cOCTVC1_PKT_API_RC_TIMEOUT;
    ScriptedEvent e = std::move(queue.front());
    queue.pop_front();
    if (e.rc != 0) return e.rc;
    const auto length = static_cast<tOCT_UINT32>(e.payload.size());
    std::memcpy(parms->pPayload, e.payload.data(), std::min(length, parms->ulMaxPayloadLength));
    parms->RcvPktType = cOCTVC1_PKT_API_RCV_PKT_TYPE_EVENT;
    parms->ulRcvPayloadLength = length;
    parms->Info.Evt.ulEvtId = e.event_id;
    return length > parms->ulMaxPayloadLength ? cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE : 0;
  }

  std::map<tOCTVOCSAMPLES_APP_CTX*, std::deque<ScriptedEvent>> queues_;
  std::vector<RecvCall> calls_;
};

}  // namespace zlqtest
