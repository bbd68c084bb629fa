// Instance sizing, initialisation bounds, termination, and termination
// racing a thread that waits inside the instance.
#include <atomic>
#include <cstring>
#include <future>
#include <set>
#include <thread>

#include "inst_layout.h"
#include "octosal.h"
#include "inst_lock.h"
#include "osal_lock.h"
#include "pkt_api_fixture.h"

namespace {

using namespace octvc1;

TEST_F(PktApiTest, LibrarySizingGivesThirteenQueuesAndSixtyFourPackets) {
  tOCT_UINT32 size = Size();
  EXPECT_EQ(Size(), size);
  // A block with guard bytes behind it: initialisation must stay inside.
  block_ = std::make_unique<fake::Block>(size + 64);
  std::memset(block_->bytes() + size, 0xEE, 64);
  ASSERT_EQ(OctVc1PktApiInstInit(block_->inst(), &parms_), 0u);
  inst_ = block_->inst();
  for (int i = 0; i < 64; ++i) ASSERT_EQ(block_->bytes()[size + i], 0xEE) << i;
  const tPKTAPI_CNCT_INF& last = inst_->paCnctInf[inst_->ulCnctCnt - 1];
  EXPECT_EQ(reinterpret_cast<uint8_t*>(last.paSessInf + last.ulSessCnt), block_->bytes() + size);

  EXPECT_EQ(inst_->ulPktQCnt, 13u);
  EXPECT_EQ(inst_->ulPktCnt, 64u);
  const uint32_t owned[13] = {0, 8, 8, 32, 8, 1, 1, 1, 1, 1, 1, 1, 1};
  for (uint32_t q = 0; q < 13; ++q)
    EXPECT_EQ(PktApiPktQueueCountGet(kListFree, &inst_->paPktQ[q]), owned[q]) << "queue " << q;
  for (uint32_t i = 0; i < inst_->ulPktCnt; ++i) {
    const tPKTAPI_PKT_INF& pkt = inst_->paPktInf[i];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&pkt) % alignof(void*), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pkt.RecvParms.pPayload) % 4,
              2u);  // header after 14 bytes is 4-aligned
    EXPECT_EQ(pkt.RecvParms.ulMaxPayloadLength, 1502u);
  }
  EXPECT_EQ(inst_->paPktInf[0].ulOwnerQ, 1u);
  EXPECT_EQ(inst_->paPktInf[63].ulOwnerQ, 12u);
}

TEST_F(PktApiTest, SizeGrowsWithEveryCount) {
  tOCT_UINT32 base = Size();
  for (tOCT_UINT32 tOCTVC1_PKT_API_INST_INIT_PARMS::*field :
       {&tOCTVC1_PKT_API_INST_INIT_PARMS::ulMaxConnection, &tOCTVC1_PKT_API_INST_INIT_PARMS::ulMaxSession,
        &tOCTVC1_PKT_API_INST_INIT_PARMS::ulMaxSyncCmd, &tOCTVC1_PKT_API_INST_INIT_PARMS::ulMaxPendingRsp,
        &tOCTVC1_PKT_API_INST_INIT_PARMS::ulMaxPendingEvt,
        &tOCTVC1_PKT_API_INST_INIT_PARMS::ulMaxPendingData}) {
    auto saved = parms_;
    parms_.*field += 1;
    EXPECT_GT(Size(), base);
    parms_ = saved;
  }
}

TEST_F(PktApiTest, OutOfBoundsParametersAreRefused) {
  struct Case {
    const char* what;
    void (*change)(tOCTVC1_PKT_API_INST_INIT_PARMS*);
  } cases[] = {
      {"0 connections", [](auto* p) { p->ulMaxConnection = 0; }},
      {"17 connections", [](auto* p) { p->ulMaxConnection = 17; }},
      {"0 sessions", [](auto* p) { p->ulMaxSession = 0; }},
      {"17 sessions", [](auto* p) { p->ulMaxSession = 17; }},
      {"256 sync commands", [](auto* p) { p->ulMaxSyncCmd = 256; }},
      {"command timeout 0", [](auto* p) { p->ulCmdTimeoutMs = 0; }},
      {"long timeout 0", [](auto* p) { p->ulLongCmdTimeoutMs = 0; }},
      {"no-response timeout 0", [](auto* p) { p->ulNoResponseCmdTimeoutMs = 0; }},
      {"broadcast local MAC", [](auto* p) { std::memset(p->abyLocalMac, 0xFF, 6); }},
      {"null local MAC", [](auto* p) { std::memset(p->abyLocalMac, 0, 6); }},
  };
  fake::Block block(1 << 20);
  for (const Case& c : cases) {
    auto p = fake::LibraryParms(&wire_);
    c.change(&p);
    EXPECT_EQ(OctVc1PktApiInstInit(block.inst(), &p), cOCTVC1_PKT_API_RC_BAD_PARAM) << c.what;
  }
  tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms_, 0};
  parms_.ulMaxConnection = 0xFF;
  EXPECT_EQ(OctVc1PktApiInstGetSize(&size), cOCTVC1_PKT_API_RC_BAD_PARAM);
  parms_ = fake::LibraryParms(&wire_);
  parms_.ulMaxPendingEvt = 0xFFFFFFFFu;  // the block would not fit 32 bits
  EXPECT_EQ(OctVc1PktApiInstGetSize(&size), cOCTVC1_PKT_API_RC_BAD_PARAM);
  parms_ = fake::LibraryParms(&wire_);
  auto* misaligned = reinterpret_cast<tPOCTVC1_PKT_API_INST>(block.bytes() + 1);
  EXPECT_EQ(OctVc1PktApiInstInit(misaligned, &parms_), cOCTVC1_PKT_API_RC_BAD_PARAM);
  EXPECT_EQ(wire_.opens.load(), 0);
}

TEST_F(PktApiTest, IncompleteTransportTableMeansTheEthernetTransport) {
  parms_.TransportFunc.pfnTransportApiRecv = nullptr;
  parms_.abyLocalMac[5] = 0x77;  // no adapter has it
  fake::Block block(Size());
  EXPECT_EQ(OctVc1PktApiInstInit(block.inst(), &parms_), cOCTVC1_PKT_API_RC_TRANSPORT_ERROR);
  EXPECT_EQ(wire_.opens.load(), 0);
  EXPECT_EQ(block.inst()->ulMagic, 0u);  // undone
}

TEST_F(PktApiTest, TerminationWithOpenConnections) {
  Init();
  tPOCTVC1_PKT_API_CNCT cnct = OpenCnct(1);
  ASSERT_NE(OpenSess(cnct), nullptr);
  tOCTVC1_PKT_API_INST_TERM_PARMS gentle{0};
  EXPECT_EQ(OctVc1PktApiInstTerm(inst_, &gentle), cOCTVC1_PKT_API_RC_INST_CNCT_DEP);
  EXPECT_EQ(inst_->fReady.load(), 1u);  // still usable
  tOCTVC1_PKT_API_CNCT_INFO_PARMS info{};
  EXPECT_EQ(OctVc1PktApiCnctInfo(cnct, &info), 0u);

  tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
  EXPECT_EQ(OctVc1PktApiInstTerm(inst_, &force), 0u);
  EXPECT_EQ(inst_->ulMagic, 0u);
  EXPECT_EQ(wire_.closes.load() + CountClosed(), 2);  // transport and loopback
  EXPECT_EQ(OctVc1PktApiCnctOpen(inst_, nullptr), cOCTVC1_PKT_API_RC_BAD_PARAM);
}

// The bridge is the first slot, so a termination that closed in slot order
// would close it first. The test holds the bridged connection's lock: the
// termination stops inside that connection's close, holding the instance
// lock, and the bridge must still be open at that moment.
TEST_F(PktApiTest, TerminationClosesBridgedConnectionsFirst) {
  parms_.ulMaxConnection = 2;
  Init();
  tPOCTVC1_PKT_API_CNCT bridge = OpenCnct(1);
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS p{};
  p.abyRemoteMac[5] = 9;
  ASSERT_EQ(OctVc1PktApiCnctBridgedOpen(bridge, &p), 0u);
  tPOCTVC1_PKT_API_CNCT bridged = p.pConnection;
  std::future<tOCT_UINT32> term;
  {
    OsalLock hold(bridged->hMutex);
    term = std::async(std::launch::async, [this] {
      tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
      return OctVc1PktApiInstTerm(inst_, &force);
    });
    // The termination is stuck in the bridged connection's close once it
    // keeps the instance lock (bounded wait).
    int busy = 0;
    for (int i = 0; i < 2000 && busy < 20; ++i) {
      OsalLock probe(inst_->hMutex, 0);
      busy = probe.owns() ? 0 : busy + 1;
      probe.Release();
      OctOsalSleepMs(nullptr, 1);
    }
    ASSERT_EQ(busy, 20);
    EXPECT_NE(bridge->RemoteMacKey.load(), 0u);
    EXPECT_NE(bridged->RemoteMacKey.load(), 0u);
  }
  EXPECT_EQ(term.get(), 0u);
  EXPECT_EQ(inst_->ulMagic, 0u);
}

// A thread waits for the instance lock, held by a receiver, when the
// instance is terminated: it is woken and leaves (with the terminated code,
// or with its connection if it got in first) before anything is destroyed
// under it. Repeated to give the race its chances; ASan checks the memory.
TEST_F(PktApiTest, TerminationWaitsForThreadsInside) {
  for (int round = 0; round < 10; ++round) {
    Init();
    tPKTAPI_INST_INF* inst = inst_;
    std::atomic<bool> receiver_holds{false};
    std::thread receiver([&] {
      // Plays the receive loop: one wait on the loopback per turn of the lock.
      InstEntry entry(inst);
      while (inst->fReady.load() != 0) {
        OsalLock lock(inst->hMutex, 50);
        if (!lock.owns()) continue;
        receiver_holds = true;
        tPOCT_VOID h = inst->hTransportLoopback;
        tOCT_UINT32 state = 0;
        if (inst->TransportFunc.pfnTransportApiSelect(inst->pTransportContext, 100, 1, &h, &state) <= 0)
          continue;
        uint32_t reason = 0;
        inst->TransportFunc.pfnTransportApiRecv(h, 0, reinterpret_cast<uint8_t*>(&reason), sizeof reason);
        if (reason == 4) break;
      }
    });
    while (!receiver_holds) OctOsalSleepMs(nullptr, 1);

    std::atomic<tOCT_UINT32> open_rc{1};
    std::thread opener([&] {
      tOCTVC1_PKT_API_CNCT_OPEN_PARMS p{};
      p.abyRemoteMac[5] = 1;
      open_rc = OctVc1PktApiCnctOpen(inst, &p);
    });
    while (inst->ulUsers.load() < 2 && open_rc.load() == 1) OctOsalSleepMs(nullptr, 0);

    tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
    EXPECT_EQ(OctVc1PktApiInstTerm(inst, &force), 0u);
    EXPECT_EQ(inst->ulMagic, 0u);
    opener.join();
    receiver.join();
    EXPECT_TRUE(open_rc == 0 || open_rc == cOCTVC1_PKT_API_RC_INST_TERMINATED) << std::hex << open_rc;
    EXPECT_EQ(wire_.opens.load(), CountClosed());
  }
}

// Many threads open and close sessions while the instance is terminated.
TEST_F(PktApiTest, TerminationUnderLoad) {
  parms_.ulMaxSession = 16;
  Init();
  tPOCTVC1_PKT_API_CNCT cnct = OpenCnct(1);
  tPKTAPI_INST_INF* inst = inst_;
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      while (!stop) {
        tOCTVC1_PKT_API_SESS_OPEN_PARMS p{};
        if (OctVc1PktApiSessOpen(cnct, &p) != 0) break;
        tOCTVC1_PKT_API_SESS_CLOSE_PARMS c{0};
        if (OctVc1PktApiSessClose(p.pSession, &c) != 0) break;
      }
    });
  }
  OctOsalSleepMs(nullptr, 20);
  tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
  EXPECT_EQ(OctVc1PktApiInstTerm(inst, &force), 0u);
  stop = true;
  for (auto& w : workers) w.join();
  EXPECT_EQ(inst->ulMagic, 0u);
}

// Two threads terminate one instance at once: one does it, the other is
// told the instance is terminated. Repeated to give the race its chances;
// ASan sees any read of what the winner tears down.
TEST_F(PktApiTest, SecondTerminationIsToldTheInstanceIsTerminated) {
  for (int round = 0; round < 50; ++round) {
    Init();
    OpenSess(OpenCnct(1));
    std::atomic<int> ready{0};
    auto terminate = [&] {
      ++ready;
      while (ready.load() < 2) {
      }
      tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
      return OctVc1PktApiInstTerm(inst_, &force);
    };
    auto first = std::async(std::launch::async, terminate);
    auto second = std::async(std::launch::async, terminate);
    std::multiset<tOCT_UINT32> results{first.get(), second.get()};
    EXPECT_EQ(results, (std::multiset<tOCT_UINT32>{0u, cOCTVC1_PKT_API_RC_INST_TERMINATED}))
        << "round " << round;
    EXPECT_EQ(inst_->ulMagic, 0u);
    // Later calls on the terminated record are refused the same way.
    tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
    EXPECT_EQ(OctVc1PktApiInstTerm(inst_, &force), cOCTVC1_PKT_API_RC_INST_TERMINATED);
    EXPECT_EQ(wire_.opens.load(), CountClosed());
  }
}

TEST_F(PktApiTest, InfoAccessorsAndVersion) {
  parms_.pOsContext = &wire_;
  Init();
  tOCTVC1_PKT_API_INST_INFO_PARMS info{};
  ASSERT_EQ(OctVc1PktApiInstInfo(inst_, &info), 0u);
  EXPECT_EQ(0, std::memcmp(info.abyLocalMac, fake::kLocalMac, 6));
  EXPECT_EQ(info.pTransportContext, &wire_);
  EXPECT_EQ(OctVc1PktApiHelperInstGetOsContext(inst_), &wire_);
  tPOCTVC1_PKT_API_CNCT cnct = OpenCnct(1);
  tPOCTVC1_PKT_API_SESS sess = OpenSess(cnct);
  EXPECT_EQ(OctVc1PktApiHelperSessGetCnct(sess), cnct);
  EXPECT_EQ(OctVc1PktApiHelperSessGetInst(sess), inst_);
  EXPECT_EQ(OctVc1PktApiHelperSessGetInst(nullptr), nullptr);

  tOCTVC1_PKT_API_GET_VERSION_PARMS version{};
  ASSERT_EQ(OctVc1PktApiGetVersion(&version), 0u);
  EXPECT_EQ(version.ulApiVersionId, 0x02081801u);
  EXPECT_STREQ(version.szApiVersion, "01.02.03.01");

  tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS mac{};
  mac.ulAdaptorIndex = 100000;
  EXPECT_EQ(OctVc1PktApiGetLocalMacAddr(&mac), cOCTVC1_PKT_API_RC_LOCAL_MAC_INDEX_NOT_FOUND);
}

}  // namespace
