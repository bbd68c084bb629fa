// The H.248 layer's PDU traces: a copy of the bytes while they are on,
// nothing while they are off.
#include "mngmt/mg_trace.h"

#include <atomic>
#include <vector>

#include "mngmt/answer.h"
#include "mngmt/mg_state.h"

namespace mgkit {

namespace {

constexpr TraceToManager<MgMngmt> kTrcInd{cmPkLmgTrcInd, SmMiLmgTrcInd};

// Mirrors MgLayer::trc for the wire, which may not take the layer's lock.
std::atomic<bool> tracing{false};

SuId tsapOf(U16 srvId) {
  MgLayer& l = mgLayer();
  std::lock_guard<std::mutex> lock(l.mu);
  auto it = l.servers.find(srvId);
  return it != l.servers.end() ? it->second.cfg.tSAPId : 0;
}

}  // namespace

void mgSetTracing(bool on) { tracing.store(on, std::memory_order_relaxed); }

std::function<void()> mgTraceOf(U16 evnt, U16 srvId, const MgGcpEntCfg& peer, const U8* data,
                                std::size_t len) {
  if (!tracing.load(std::memory_order_relaxed)) return {};
  MgTrc trc{};
  trc.peerId.id = {PRSNT_NODEF, peer.peerId};
  trc.peerId.mid = peer.mid;
  trc.evnt = evnt;
  return [trc, srvId, bytes = std::vector<Data>(data, data + len)]() mutable {
    trc.sapId = tsapOf(srvId);
    mgRaiseTrace(trc, bytes.data(), static_cast<MsgLen>(bytes.size()));
  };
}

S16 mgRaiseTrace(const MgTrc& trc, const Data* bytes, MsgLen len) {
  return raiseTrace(ENTMG, managerPostOf(mgLayer(), &MgLayer::trc), &trc, bytes, len, kTrcInd);
}

}  // namespace mgkit
