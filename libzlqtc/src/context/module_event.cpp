// One event of a module, read from its packet-API instance.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "context/event_recv_seam.h"
#include "context/module_event.h"
#include "octvc1/octvc1_rc.h"

// Waits for one event of a module by calling the receive function held in an atomic pointer, which
// is loaded afresh for each wait, so a swapped function takes effect from the next call. The
// payload goes straight into the caller's buffer, while the event id and byte count are set only
// on success.
std::atomic<zlq_inst_recv_fn> zlq_inst_recv{&OctVc1PktApiInstRecv};

int zlq_wait_for_event_bytes(tOCTVOCSAMPLES_APP_CTX* ctx, void* payload, std::uint32_t payload_size,
                             std::uint32_t* event_id, std::uint32_t* received, std::uint32_t timeout_ms) {
  if (ctx == nullptr || payload == nullptr || payload_size == 0 || event_id == nullptr) return -1;
  tOCTVC1_PKT_API_INST_RECV_PARMS parms{};
  parms.PktRcvMask = cOCTVC1_PKT_API_RCV_MASK_EVENT;
  parms.ulTimeoutMs = timeout_ms;
  parms.pPayload = payload;
  parms.ulMaxPayloadLength = payload_size;
  const tOCT_UINT32 rc = zlq_inst_recv.load()(ctx->PktApiInfo.pPktApiInst, &parms);
  // A timeout is passed back as its own code and not logged, so a caller can tell a quiet module
  // from a failed receive, which gives -1.
  if (rc == cOCTVC1_PKT_API_RC_TIMEOUT) return static_cast<int>(rc);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: OctVc1PktApiInstRecv() failed, rc = 0x%08x (%s)\n", rc, octvc1_rc2string(rc));
    return -1;
  }
  // What a short event did not fill reads as zero, never as an older event.
  if (parms.ulRcvPayloadLength < payload_size) {
    // A 20-byte event in a 64-byte buffer has bytes 20 to 63 cleared.
    std::memset(static_cast<std::uint8_t*>(payload) + parms.ulRcvPayloadLength, 0,
                payload_size - parms.ulRcvPayloadLength);
  }
  *event_id = parms.Info.Evt.ulEvtId;
  if (received != nullptr) *received = std::min(parms.ulRcvPayloadLength, payload_size);
  return 0;
}

extern "C" int zlqtc_wait_for_event(tOCTVOCSAMPLES_APP_CTX* AppCtx, void* abyPayload,
                                    unsigned int abyPayload_size, unsigned int* event_id,
                                    unsigned int f_ulTimeoutMs) {
  return zlq_wait_for_event_bytes(AppCtx, abyPayload, abyPayload_size, event_id, nullptr, f_ulTimeoutMs);
}
