// The exchange as its management sees it: servers open with their transport
// SAP and close when disabled; a socket that cannot open is refused and
// reported with its cause, and so is a bind that cannot open its servers;
// the convergence layer shut down under it is seen; a peer that cannot be
// reached is refused at configuration; traces show each message while
// switched on; status and counters show what the exchange does.
#include <unistd.h>

#include <memory>

#include "layer_fixture.h"

namespace exchangetest {
namespace {

using mgkit_test::ManagerCall;

std::vector<ManagerCall> alarms() {
  std::vector<ManagerCall> out;
  for (const ManagerCall& c : mgkit_test::managerCalls()) {
    if (c.what == "HiStaInd" || c.what == "MgStaInd") out.push_back(c);
  }
  return out;
}

// Whether a socket of the test can take the port: the layer holds it not.
bool portFree(int type, U16 port) {
  Socket s(AF_INET, type, nullptr);
  sockaddr_storage ss = s.address("127.0.0.1", port);
  return ::bind(s.fd(), reinterpret_cast<sockaddr*>(&ss), s.length()) == 0;
}

// Each over UDP and over TCP.
class LayerOverEachTransport : public LayerTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool tcp() const { return GetParam(); }
};

TEST_P(LayerOverEachTransport, ServersOpenAndCloseWithTheirControls) {
  start({tcp()});
  const int type = tcp() ? SOCK_STREAM : SOCK_DGRAM;
  EXPECT_FALSE(portFree(type, serverPort));
  ASSERT_TRUE(ok(mg(STSERVER, 0, TCNTRL, [](MgMngmt& m) { m.t.cntrl.action = ADISIMM; })));
  EXPECT_EQ(serverStatus(0).state, LMG_SRV_CLOSED);
  EXPECT_TRUE(portFree(type, serverPort)) << "disabled: its socket is closed";
  ASSERT_TRUE(ok(mg(STSERVER, 0, TCNTRL, [](MgMngmt& m) { m.t.cntrl.action = AENA; })));
  EXPECT_EQ(serverStatus(0).state, LMG_SRV_OPEN);
  const U16 again = serverStatus(0).tptAddr.u.ipv4TptAddr.port;
  ASSERT_TRUE(ok(mg(STTSAP, 0, TCNTRL, [](MgMngmt& m) { m.t.cntrl.action = AUBND_DIS; })));
  EXPECT_TRUE(portFree(type, again)) << "its transport SAP unbound: closed";
  ASSERT_TRUE(ok(mg(STTSAP, 0, TCNTRL, [](MgMngmt& m) { m.t.cntrl.action = ABND_ENA; })));
  const U16 third = serverStatus(0).tptAddr.u.ipv4TptAddr.port;
  EXPECT_FALSE(portFree(type, third));
  ASSERT_TRUE(ok(mg(STGEN, 0, TCNTRL, [](MgMngmt& m) { m.t.cntrl.action = ASHUTDOWN; })));
  EXPECT_TRUE(portFree(type, third)) << "shut down: closed";
}

TEST_F(LayerTest, AServerThatCannotOpenIsRefusedAndReportedWithItsCause) {
  start();
  Socket taken(AF_INET, SOCK_DGRAM, "127.0.0.1");
  struct Case {
    const char* why;
    U32 address;
    U16 port;
    U16 cause;
    bool needsUser;  // root may use any port
  };
  const Case cases[] = {
      {"address in use", 0x7F000001, taken.port(), LHI_CAUSE_ADDR_IN_USE, false},
      {"no permission", 0x7F000001, 1, LHI_CAUSE_NO_PERMISSION, true},
      {"no such address here", 0xC0000201, 0, LHI_CAUSE_ADDR_NOT_AVAIL, false},  // 192.0.2.1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.needsUser && ::geteuid() == 0) continue;
    mgkit_test::clearManagerCalls();
    CmStatus st = mg(STSERVER, 0, TCFG, [&](MgMngmt& m) {
      m.t.cfg.tptSrvr.srvId = 1;
      m.t.cfg.tptSrvr.transportType = LMG_TPT_UDP;
      m.t.cfg.tptSrvr.tptAddr.type = CM_TPTADDR_IPV4;
      m.t.cfg.tptSrvr.tptAddr.u.ipv4TptAddr.address = c.address;
      m.t.cfg.tptSrvr.tptAddr.u.ipv4TptAddr.port = c.port;
    });
    EXPECT_EQ(st.status, LCM_PRIM_NOK);
    EXPECT_EQ(st.reason, LMG_REASON_SRVROPEN_FAILED);
    EXPECT_EQ(serverStatus(1).state, LMG_SRV_CLOSED);
    auto raised = alarms();
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].what, "HiStaInd");
    EXPECT_EQ(raised[0].hi.t.usta.alarm.event, LHI_EVENT_SRV_OPEN_FAIL);
    EXPECT_EQ(raised[0].hi.t.usta.alarm.cause, c.cause);
    EXPECT_EQ(raised[1].what, "MgStaInd");
    EXPECT_EQ(raised[1].mg.t.usta.alarm.event, LMG_EVENT_TPTSRV);
    EXPECT_EQ(raised[1].mg.t.usta.alarmInfo.u.srvSta.tptAddr.u.ipv4TptAddr.address, c.address);
  }
  EXPECT_EQ(serverStatus(0).state, LMG_SRV_OPEN) << "the other server is untouched";
}

TEST_F(LayerTest, ABindWhoseServerCannotOpenIsRefusedAndLeavesTheSapUnbound) {
  start();
  ASSERT_TRUE(ok(mg(STTSAP, 0, TCNTRL, [](MgMngmt& m) { m.t.cntrl.action = AUBND_DIS; })));
  auto taken = std::make_unique<Socket>(AF_INET, SOCK_DGRAM, "127.0.0.1");
  ASSERT_TRUE(ok(configureServer(1, taken->port()))) << "unbound: configured, not opened";
  mgkit_test::clearManagerCalls();
  auto bind = [] { return mg(STTSAP, 0, TCNTRL, [](MgMngmt& m) { m.t.cntrl.action = ABND_ENA; }); };
  CmStatus st = bind();
  EXPECT_EQ(st.status, LCM_PRIM_NOK);
  EXPECT_EQ(st.reason, LMG_REASON_SRVROPEN_FAILED);
  ASSERT_EQ(alarms().size(), 2u) << "the alarms say why";
  EXPECT_EQ(alarms()[0].hi.t.usta.alarm.cause, LHI_CAUSE_ADDR_IN_USE);
  ASSERT_TRUE(ok(mg(STTSAP, 0, TSSTA, nullptr)));
  EXPECT_EQ(mgkit_test::lastConfirm().mg.t.ssta.s.mgTSAPSta.state, LMG_SAP_UBND_DIS);
  EXPECT_EQ(serverStatus(0).state, LMG_SRV_CLOSED) << "nothing half bound";
  EXPECT_EQ(serverStatus(1).state, LMG_SRV_CLOSED);

  taken.reset();
  EXPECT_TRUE(ok(bind())) << "the port free: a second bind opens both";
  EXPECT_EQ(serverStatus(0).state, LMG_SRV_OPEN);
  EXPECT_EQ(serverStatus(1).state, LMG_SRV_OPEN);
}

// The convergence layer shut down under a running H.248 layer: each of its
// servers is seen closed and raises the H.248 layer's alarm, and the peer
// it no longer reaches is reported lost.
TEST_P(LayerOverEachTransport, AConvergenceLayerShutDownUnderTheLayerIsSeen) {
  start({tcp()});
  ASSERT_EQ(userSends("Transaction = 0 { Context = - { Subtract = ROOT } }"), ROK);
  ASSERT_TRUE(peerGets());
  peerSends("Reply = 1 { Context = - { Subtract = ROOT } }");
  EXPECT_EQ(upCalls(2)[0].status, MGT_STA_PEER_UP);
  mgkit_test::clearManagerCalls();
  ASSERT_TRUE(ok(hi(STGEN, 0, TCNTRL, [](HiMngmt& m) { m.t.cntrl.action = ASHUTDOWN; })));
  EXPECT_EQ(serverStatus(0).state, LMG_SRV_CLOSED);
  const auto raised = alarms();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].what, "MgStaInd");
  EXPECT_EQ(raised[0].mg.t.usta.alarm.event, LMG_EVENT_TPTSRV);
  EXPECT_EQ(raised[0].mg.t.usta.alarmInfo.u.srvSta.state, LMG_SRV_CLOSED);
  const auto calls = upCalls(3, 2);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, EVTMGTSTAIND);
  EXPECT_EQ(calls[0].status, MGT_STA_PEER_DOWN);
  EXPECT_EQ(calls[0].reason, MGT_CAUSE_PEER_NO_SERVER);
}

INSTANTIATE_TEST_SUITE_P(Transports, LayerOverEachTransport, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Tcp" : "Udp"); });

TEST_F(LayerTest, APeerThatCannotBeReachedIsRefusedWithAReason) {
  start();
  struct Case {
    const char* why;
    void (*spoil)(MgGcpEntCfg&);
    U16 reason;
  };
  const Case cases[] = {
      {"no address", [](MgGcpEntCfg& p) { p.peerAddrTbl.count = 0; }, LMG_REASON_PEER_NO_ADDRESS},
      {"address of no kind", [](MgGcpEntCfg& p) { p.peerAddrTbl.netAddr[0].type = 9; }, LCM_REASON_INVALID_PAR_VAL},
      {"encoding of no kind", [](MgGcpEntCfg& p) { p.encodingScheme = 3; }, LMG_REASON_ENCODING_UNSUPPORTED},
      {"version 3", [](MgGcpEntCfg& p) { p.version = LMG_VER_PROF_MGCO_H248_3_0; }, LMG_REASON_VERSION_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CmStatus st = mg(STGCPENT, 0, TCFG, [&](MgMngmt& m) {
      MgGcpEntCfg& p = m.t.cfg.mgGcpEnt;
      p.peerId = 2;
      p.peerAddrTbl.count = 1;
      p.peerAddrTbl.netAddr[0].type = CM_NETADDR_IPV4;
      p.peerAddrTbl.netAddr[0].u.ipv4NetAddr = 0x7F000003;
      p.encodingScheme = LMG_ENC_TEXT;
      p.version = LMG_VER_PROF_MGCO_H248_2_0;
      c.spoil(p);
    });
    EXPECT_EQ(st.status, LCM_PRIM_NOK);
    EXPECT_EQ(st.reason, c.reason);
  }
}

std::vector<ManagerCall> traces() {
  std::vector<ManagerCall> out;
  for (const ManagerCall& c : mgkit_test::managerCalls()) {
    if (c.what == "MgTrcInd") out.push_back(c);
  }
  return out;
}

std::vector<Data> bytesOf(const std::string& s) { return std::vector<Data>(s.begin(), s.end()); }

TEST_F(LayerTest, TracesShowEachPduEachWayWithItsBytesWhileSwitchedOn) {
  start();
  auto trace = [](U8 action) {
    return ok(mg(STGEN, 0, TCNTRL, [action](MgMngmt& m) {
      m.t.cntrl.action = action;
      m.t.cntrl.subAction = SATRC;
    }));
  };
  const std::string subtract = "{ Context = - { Subtract = ROOT } }";
  // Our request and its reply, and junk after a header and the answer to it.
  auto exchange = [&](U32 id) {
    EXPECT_EQ(userSends("Transaction = 0 " + subtract), ROK);
    auto request = peerGets();
    EXPECT_TRUE(request);
    const std::string reply = std::string(kPeerHeader) + "Reply = " + std::to_string(id) + " " + subtract;
    peerSendsBytes(reply);
    const std::string junk = std::string(kPeerHeader) + "junk";
    peerSendsBytes(junk);
    auto error = peerGets();
    EXPECT_TRUE(error);
    return std::vector<std::string>{request.value_or(""), reply, junk, error.value_or("")};
  };

  exchange(1);
  ASSERT_TRUE(ok(mg(STGEN, 0, TSTS, nullptr)));  // the exchange's lock once more: done with the junk
  EXPECT_TRUE(traces().empty()) << "off until switched on";

  ASSERT_TRUE(trace(AENA));
  mgkit_test::clearManagerCalls();
  const std::vector<std::string> pdus = exchange(2);
  const U16 expected[] = {LMG_TRC_EVT_MGCP_TX, LMG_TRC_EVT_MGCP_RX, LMG_TRC_EVT_MGCP_RX, LMG_TRC_EVT_MGCP_TX};
  std::vector<ManagerCall> seen;
  for (int waited = 0; waited < 2000 && seen.size() < pdus.size(); waited += 10) {
    ::usleep(10000);
    seen = traces();
  }
  ASSERT_EQ(seen.size(), pdus.size());
  for (std::size_t i = 0; i < pdus.size(); ++i) {
    SCOPED_TRACE(pdus[i]);
    const MgTrc& t = seen[i].mg.t.trc;
    EXPECT_EQ(t.evnt, expected[i]);
    EXPECT_EQ(seen[i].traced, bytesOf(pdus[i]));
    EXPECT_EQ(t.sapId, 0) << "the transport SAP of the server it went through";
    EXPECT_TRUE(t.peerId.id.pres);
    EXPECT_EQ(t.peerId.id.val, kPeerId);
    EXPECT_EQ(seen[i].mg.hdr.entId.ent, ENTMG);
  }

  ASSERT_TRUE(trace(ADISIMM));
  mgkit_test::clearManagerCalls();
  exchange(3);
  ::usleep(50000);
  EXPECT_TRUE(traces().empty()) << "switched off again";
}

// The exchange's figures reach the manager (they are shown in full with the
// exchange alone, on its clock).
TEST_F(LayerTest, StatusAndCountersShowWhatTheExchangeDoes) {
  start();
  const std::string subtract = "{ Context = - { Subtract = ROOT } }";
  ASSERT_EQ(userSends("Transaction = 0 " + subtract), ROK);
  ASSERT_TRUE(peerGets());
  peerSends("Transaction = 5 " + subtract);
  upCalls(2);
  ASSERT_TRUE(ok(mg(STGCPENT, kPeerId, TSSTA, nullptr)));
  MgPeerSta sta = mgkit_test::lastConfirm().mg.t.ssta.s.mgPeerSta;
  EXPECT_EQ(sta.numPendOgTxn, 1u);
  EXPECT_EQ(sta.numPendIcTxn, 1u);
  EXPECT_EQ(sta.peerId.val, kPeerId);

  peerSends("Reply = 1 " + subtract + " Reply = 77 " + subtract);
  upCalls(3);
  ASSERT_TRUE(ok(mg(STGCPENT, kPeerId, TSSTA, nullptr)));
  EXPECT_EQ(mgkit_test::lastConfirm().mg.t.ssta.s.mgPeerSta.numPendOgTxn, 0u);

  ASSERT_TRUE(ok(mg(STGCPENT, kPeerId, TSTS, nullptr)));
  MgPeerSts sts = mgkit_test::lastConfirm().mg.t.sts.s.peerSts;
  EXPECT_EQ(sts.numMsgTx, 1u);
  EXPECT_EQ(sts.numMsgRx, 2u);
  EXPECT_EQ(sts.numRspRx, 1u);
  EXPECT_EQ(sts.numFailRspRx, 1u) << "the reply to nothing";
  ASSERT_TRUE(ok(mg(STGEN, 0, TSTS, nullptr)));
  EXPECT_EQ(mgkit_test::lastConfirm().mg.t.sts.s.genSts.numMsgRx, 2u);

  ASSERT_TRUE(ok(hi(STTSAP, 0, TSTS, nullptr)));
  HiSts hiSts = mgkit_test::lastConfirm().hi.t.sts;
  EXPECT_EQ(hiSts.numTxMsg, 1u);
  EXPECT_EQ(hiSts.numRxMsg, 2u);
  EXPECT_GT(hiSts.numRxBytes, hiSts.numTxBytes);
}

// With one transaction outstanding at most, a peer's ids take 64 records
// at most: requests far apart, each refused (510), take one each. Past them
// a new one is refused all the same, never met with silence, but its
// refusal is not kept (its repeat is judged anew), which its statistics
// count.
TEST_F(LayerTest, ARefusalWithoutRoomToKeepItIsCounted) {
  start({false, false, 1});
  const U32 records =
      static_cast<U32>(1 * mgkit::txn::kCachedRepliesPerOutstanding * mgkit::txn::kIdRecordsPerCachedReply);
  // The first runs and takes one; every other id after it one more.
  for (U32 n = 0; n < records + 2; ++n)
    peerSends("Transaction = " + std::to_string(1 + 2 * n) + " { Context = - { Subtract = ROOT } }");
  // The first stays with the user: the Pendings sent for it, on a slow
  // machine among the refusals, are no answer to the others.
  auto nextButPending = [&](int ms) {
    for (;;) {
      auto got = peerGets(ms);
      if (!got || said(got) != "PN=1{}") return got;
    }
  };
  for (U32 n = 1; n < records + 2; ++n)
    EXPECT_EQ(said(nextButPending(socktest::kArrivesMs)),
              "P=" + std::to_string(1 + 2 * n) + "{ER=510{\"Insufficient Resources\"}}");
  EXPECT_FALSE(nextButPending(socktest::kQuietMs));
  ASSERT_TRUE(ok(mg(STGCPENT, kPeerId, TSTS, nullptr)));
  EXPECT_EQ(mgkit_test::lastConfirm().mg.t.sts.s.peerSts.numReqUnanswered, 2u) << "the last two";
}

}  // namespace
}  // namespace exchangetest
