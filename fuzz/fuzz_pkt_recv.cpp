// Feeds one arbitrary received frame (0..1502 bytes) to the receive path of
// an instance with an open session, commands waiting on every command queue
// and, on request, a discovery running. Afterwards every packet must lie on
// exactly one list and no ready packet may claim more than its buffer.
// Input: one mode byte (bit 0: sends fail from now on; bit 1: discovery
// running), then the frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "zlq_wire/byte_order.h"
#include "inst_lock.h"
#include "pkt_api_internal.h"
#include "pkt_api_link_parms.h"
#include "octvc1/octvc1_main.h"

namespace {

using namespace octvc1;

constexpr uint8_t kLocalMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr uint8_t kModuleMac[6] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x01};
constexpr uint8_t kModeSendFails = 0x1;
constexpr uint8_t kModeDiscovering = 0x2;

bool g_send_fails = false;
int g_handle = 0;  // any non-null address will do

tOCT_INT32 Open(tPOCT_VOID, tPOCT_VOID, tPOCT_VOID* out) {
  *out = &g_handle;
  return 0;
}
tOCT_INT32 OpenLoopBack(tPOCT_VOID, tPOCT_VOID* out) {
  *out = &g_handle;
  return 0;
}
tOCT_INT32 Close(tPOCT_VOID) { return 0; }
tOCT_INT32 Send(tPOCT_VOID, tPOCT_VOID, const tOCT_UINT8*, tOCT_UINT32 len) {
  return g_send_fails ? -1 : static_cast<tOCT_INT32>(len);
}
tOCT_INT32 Recv(tPOCT_VOID, tOCT_UINT32, tOCT_UINT8*, tOCT_UINT32) { return -1; }
tOCT_INT32 Select(tPOCT_VOID, tOCT_UINT32, tOCT_UINT32, tPOCT_VOID*, tOCT_UINT32*) { return 0; }

// Two connections of two sessions (so that routing by index matters), no
// timer running out during a run.
tOCTVC1_PKT_API_INST_INIT_PARMS Parms() {
  tOCTVC1_PKT_API_INST_INIT_PARMS p = LinkInstParms(kLocalMac);
  p.ulMaxConnection = p.ulMaxSession = 2;
  p.ulMaxSyncCmd = p.ulMaxPendingRsp = p.ulMaxPendingEvt = p.ulMaxPendingData = 2;
  p.ulCmdTimeoutMs = p.ulLongCmdTimeoutMs = p.ulNoResponseCmdTimeoutMs = 60000;
  p.TransportFunc = {Open, Close, Send, Recv, Select, OpenLoopBack};
  return p;
}

std::vector<uint8_t> Command(uint32_t cmd_id) {
  std::vector<uint8_t> m(24, 0);
  StoreBe32(&m[0], 24);
  StoreBe32(&m[8], cmd_id);
  return m;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// Sends `cmd_id` on the packet of `queue`, to wait on its waiting list.
void Queue(tPKTAPI_SESS_INF* sess, uint32_t queue, uint32_t cmd_id, uint32_t answers) {
  tPKTAPI_INST_INF* inst = sess->pCnct->pInst;
  tPKTAPI_PKT_INF* pkt = PktApiPktQueueGet(kListFree, &inst->paPktQ[queue]);
  Check(pkt != nullptr);
  std::vector<uint8_t> cmd = Command(cmd_id);
  Check(PktApiSessCmdSend(sess, 0, nullptr, cmd.data(), WaitingList(queue), answers, pkt) == 0);
}

// Every packet on exactly one list, the lists well linked, and no ready
// packet longer than a buffer.
void CheckLists(tPKTAPI_INST_INF* inst) {
  std::vector<int> seen(inst->ulPktCnt, 0);
  for (uint32_t q = 0; q < inst->ulPktQCnt; ++q) {
    for (uint32_t l = 0; l < kListCnt; ++l) {
      const tPKTAPI_PKT_Q& list = inst->paPktQ[q].aQueue[l];
      uint32_t count = 0;
      const tPKTAPI_PKT_INF* previous = nullptr;
      for (const tPKTAPI_PKT_INF* p = list.pPktHead; p != nullptr; p = p->pNext) {
        ptrdiff_t index = p - inst->paPktInf;
        Check(index >= 0 && static_cast<uint32_t>(index) < inst->ulPktCnt);
        Check(p->pPrevious == previous);
        Check(++seen[static_cast<size_t>(index)] == 1);
        Check(++count <= inst->ulPktCnt);
        if (l == kListReady) Check(p->RecvParms.ulRcvPayloadLength <= kPktBufferSize);
        previous = p;
      }
      Check(list.pPktTail == previous && list.ulPktCnt == count);
    }
  }
  for (int s : seen) Check(s == 1);
}

struct Instance {
  Instance() : parms(Parms()) {
    tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms, 0};
    Check(OctVc1PktApiInstGetSize(&size) == 0);
    block.resize(size.ulRequiredSize / sizeof(std::max_align_t) + 1);
    inst = reinterpret_cast<tPOCTVC1_PKT_API_INST>(block.data());
    Check(OctVc1PktApiInstInit(inst, &parms) == 0);
  }
  ~Instance() {
    tOCTVC1_PKT_API_INST_TERM_PARMS term{1};
    Check(OctVc1PktApiInstTerm(inst, &term) == 0);
  }
  tOCTVC1_PKT_API_INST_INIT_PARMS parms;
  std::vector<std::max_align_t> block;
  tPOCTVC1_PKT_API_INST inst = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  if (size > kPktBufferSize) size = kPktBufferSize;
  g_send_fails = false;

  Instance instance;
  tPKTAPI_INST_INF* inst = instance.inst;
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS cnct{};
  std::memcpy(cnct.abyRemoteMac, kModuleMac, 6);
  Check(OctVc1PktApiCnctOpen(inst, &cnct) == 0);
  tOCTVC1_PKT_API_SESS_OPEN_PARMS sess{};
  Check(OctVc1PktApiSessOpen(cnct.pConnection, &sess) == 0);  // id 0x00010000
  // Transaction ids 0 and 1 asynchronous, 2 and 3 synchronous.
  Queue(sess.pSession, kQueueAsyncCmd, 0x00110001, 1);
  Queue(sess.pSession, kQueueAsyncCmd, 0x00110002, 1);
  Queue(sess.pSession, kQueueFirstSync, 0x00110003, 1);
  Queue(sess.pSession, kQueueFirstSync + 1, 0x0011401C, 1);
  if (mode & kModeDiscovering) {
    tOCTVC1_PKT_API_SESS_OPEN_PARMS discover{};
    Check(OctVc1PktApiSessOpen(&inst->DiscoverCnct, &discover) == 0);
    inst->DiscoverSess.hSession.store(cOCTVC1_DISCOVERY_SESSION_INSTANCE
                                      << cOCTVC1_SESSION_ID_INSTANCE_SHIFT);
    Queue(&inst->DiscoverSess, kQueueDiscover, cOCTVC1_MAIN_MSG_OCT1010_INFO_CID, kDiscoverPktCnt);
  }
  g_send_fails = (mode & kModeSendFails) != 0;
  CheckLists(inst);

  std::vector<uint8_t> frame(data, data + size);  // exact size: reads past it are caught
  {
    OsalLock lock(inst->hMutex);
    PktApiInstHandleRecvPkt(inst, frame.data(), static_cast<uint32_t>(frame.size()));
  }
  CheckLists(inst);

  // Read out whatever became ready, into a buffer of exactly the limit.
  std::vector<uint8_t> out(kPktBufferSize);
  tOCTVC1_PKT_API_INST_RECV_PARMS r{};
  r.PktRcvMask =
      cOCTVC1_PKT_API_RCV_MASK_RSP | cOCTVC1_PKT_API_RCV_MASK_EVENT | cOCTVC1_PKT_API_RCV_MASK_DATA;
  r.pPayload = out.data();
  r.ulMaxPayloadLength = static_cast<tOCT_UINT32>(out.size());
  for (int i = 0; i < 64; ++i) {
    r.ulTimeoutMs = 0;
    tOCT_UINT32 rc = OctVc1PktApiInstRecv(inst, &r);
    if (rc == cOCTVC1_PKT_API_RC_TIMEOUT) break;
    Check(rc == 0 && r.ulRcvPayloadLength <= kPktBufferSize);
  }
  for (uint32_t q : {uint32_t{kQueueFirstSync}, uint32_t{kQueueFirstSync + 1}, uint32_t{kQueueDiscover}}) {
    tOCTVC1_PKT_API_INST_RECV_PARMS sync{};
    sync.pPayload = out.data();
    sync.ulMaxPayloadLength = static_cast<tOCT_UINT32>(out.size());
    sync.ulTimeoutMs = 0;
    while (PktApiInstRecv(inst, &q, 1, q, &sync) == 0) Check(sync.ulRcvPayloadLength <= kPktBufferSize);
  }
  CheckLists(inst);
  return 0;
}
