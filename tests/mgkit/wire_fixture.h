// The H.248 layer's wire through its management and user interfaces, with
// the stand-in text codec, a clock the test moves and a peer socket of the
// test on loopback. Management and the user are coupled by direct calls
// and recorded by the test hooks.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "fake_codec.h"
#include "layer_requests.h"
#include "mgkit/hi_layer.h"
#include "mgkit/mg_layer.h"
#include "mgkit/mgt.h"
#include "mgkit/ss_task.h"
#include "mgkit/testing/mg_stub.h"
#include "mgkit/wire_status.h"
#include "socket_peer.h"
#include "txn_fixture.h"
#include "user_hooks.h"
#include "wire/wire_engine.h"

namespace wiretest {

namespace txn = mgkit::txn;

using mgkit_test::UpCall;
using socktest::Socket;

struct Layout {
  bool tcp = false;
  bool ipv6 = false;
  U32 maxTxn = 100;
  U8 rspAck = 0;
  U8 encoding = LMG_ENC_TEXT;  // the peer's
};

constexpr U32 kPeerId = 1;
constexpr SpId kSap = 0;

class WireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The H.248 layer's task, which calls a user coupled by direct call;
    // its start is a fresh start of the layer, as is the TUCL's here.
    ASSERT_EQ(SInit(), ROK);
    SSTskId task = 0;
    ASSERT_EQ(SRegTTsk(ENTMG, 0, TTNORM, PRIOR0, mgActvInit, mgActvTsk), ROK);
    ASSERT_EQ(SCreateSTsk(0, &task), ROK);
    ASSERT_EQ(SAttachTTsk(ENTMG, 0, task), ROK);
    hiActvInit(ENTHI, 0, 0, PWR_UP);
    mgStubReset();
    mgkit_test::clearManagerCalls();
    mgkit_test::clearUpCalls();
    mgkit::wire::replaceCodec(LMG_ENC_TEXT, &faketext::kCodec);
    wire().useClock(&clock);
  }
  void TearDown() override {
    hiActvInit(ENTHI, 0, 0, PWR_UP);  // closes every socket
    SDeInit();                        // and the H.248 layer ends with its task
    wire().useClock(nullptr);
    mgkit::wire::replaceCodec(LMG_ENC_TEXT, nullptr);
    mgStubReset();
  }

  static mgkit::wire::Wire& wire() { return mgkit::wire::Wire::instance(); }
  const char* host() const { return setup.ipv6 ? "::1" : "127.0.0.1"; }
  int family() const { return setup.ipv6 ? AF_INET6 : AF_INET; }

  // Brings both layers up with one peer (the test's socket) and one server,
  // and binds the user to the peer's SAP.
  void start(Layout s = {}) {
    setup = s;
    peer = std::make_unique<Socket>(family(), s.tcp ? SOCK_STREAM : SOCK_DGRAM, host());
    if (s.tcp) {
      ASSERT_TRUE(peer->listen());
    }
    ASSERT_TRUE(ok(hi(STGEN, 0, TCFG, [](HiMngmt& m) {
      m.t.cfg.hiGen.numSaps = 4;
      m.t.cfg.hiGen.lmPst = mgkit_test::toManager(ENTHI);
    })));
    ASSERT_TRUE(ok(hi(STTSAP, 0, TCFG, [](HiMngmt& m) { m.t.cfg.hiSap.spId = 0; })));
    ASSERT_TRUE(ok(mg(STGEN, 0, TCFG, [&](MgMngmt& m) {
      m.t.cfg.genCfg = MgGenCfg{4, 4, 4, 4, s.maxTxn, 4, s.rspAck, 100, 1500, 0, mgkit_test::toManager(ENTMG)};
    })));
    ASSERT_TRUE(ok(mg(STSSAP, 0, TCFG, [](MgMngmt& m) { m.t.cfg.sSAP.sel = 1; })));
    ASSERT_TRUE(ok(mg(STTSAP, 0, TCFG, [](MgMngmt& m) { m.t.cfg.tSAP.dstEnt = ENTHI; })));
    ASSERT_TRUE(ok(configurePeer(kPeerId, peer->port())));
    ASSERT_TRUE(ok(configureServer(0, 0)));
    ASSERT_TRUE(ok(mg(STTSAP, 0, TCNTRL, [](MgMngmt& m) { m.t.cntrl.action = ABND_ENA; })));
    MgTptSrvSta sta = serverStatus(0);
    ASSERT_EQ(sta.state, LMG_SRV_OPEN);
    serverPort = sta.tptAddr.type == CM_TPTADDR_IPV4 ? sta.tptAddr.u.ipv4TptAddr.port : sta.tptAddr.u.ipv6TptAddr.port;
    ASSERT_NE(serverPort, 0);
    Pst user = userPost();
    ASSERT_EQ(MgUiMgtBndReq(&user, 0, kSap), ROK);
    ASSERT_TRUE(mgkit_test::waitUpCalls(1));
    mgkit_test::clearUpCalls();
  }

  CmStatus configurePeer(U32 id, U16 port) { return configurePeer(id, port, setup.encoding); }
  CmStatus configurePeer(U32 id, U16 port, U8 encoding) {
    return mg(STGCPENT, 0, TCFG, [&](MgMngmt& m) {
      MgGcpEntCfg& p = m.t.cfg.mgGcpEnt;
      p.peerId = id;
      p.sSAPId = kSap;
      p.peerAddrTbl.count = 1;
      if (setup.ipv6) {
        p.peerAddrTbl.netAddr[0].type = CM_NETADDR_IPV6;
        p.peerAddrTbl.netAddr[0].u.ipv6NetAddr[15] = 1;
      } else {
        p.peerAddrTbl.netAddr[0].type = CM_NETADDR_IPV4;
        p.peerAddrTbl.netAddr[0].u.ipv4NetAddr = 0x7F000001;
      }
      p.port = port;
      p.transportType = setup.tcp ? LMG_TPT_TCP : LMG_TPT_UDP;
      p.encodingScheme = encoding;
      p.version = LMG_VER_PROF_MGCO_H248_1_0;
    });
  }

  CmStatus configureServer(U16 id, U16 port) {
    return mg(STSERVER, 0, TCFG, [&](MgMngmt& m) {
      MgTptSrvCfg& s = m.t.cfg.tptSrvr;
      s.srvId = id;
      s.transportType = setup.tcp ? LMG_TPT_TCP : LMG_TPT_UDP;
      if (setup.ipv6) {
        s.tptAddr.type = CM_TPTADDR_IPV6;
        s.tptAddr.u.ipv6TptAddr.ipv6NetAddr[15] = 1;
        s.tptAddr.u.ipv6TptAddr.port = port;
      } else {
        s.tptAddr.type = CM_TPTADDR_IPV4;
        s.tptAddr.u.ipv4TptAddr.address = 0x7F000001;
        s.tptAddr.u.ipv4TptAddr.port = port;
      }
    });
  }

  MgTptSrvSta serverStatus(U16 id) {
    EXPECT_TRUE(ok(mg(STSERVER, static_cast<S16>(id), TSSTA, nullptr)));
    return mgkit_test::lastConfirm().mg.t.ssta.s.mgTptSrvSta;
  }

  // ---- the user ----

  static Pst userPost() {
    Pst p{};
    p.srcEnt = ENTMU;
    p.dstEnt = ENTMG;
    p.selector = 1;
    return p;
  }

  // Sends the fake text's records as the user; the layer's result.
  S16 userSends(const std::string& text) {
    mgkit::codec::CodecError err;
    MgMgcoMsg* msg = faketext::decode(reinterpret_cast<const U8*>(text.data()), text.size(), &err);
    EXPECT_NE(msg, nullptr) << text;
    Pst pst = userPost();
    S16 ret = MgUiMgtMgcoTxnReq(&pst, kSap, msg);
    if (ret != ROK) mgUtlDelMgMgcoMsg(msg);
    return ret;
  }

  // Waits for n up-calls in all and gives the ones after the first `from`.
  static std::vector<UpCall> upCalls(std::size_t n, std::size_t from = 0) {
    EXPECT_TRUE(mgkit_test::waitUpCalls(n)) << "waiting for " << n << " up-calls";
    auto calls = mgkit_test::upCalls();
    return std::vector<UpCall>(calls.begin() + static_cast<long>(std::min(from, calls.size())), calls.end());
  }

  // ---- the peer ----

  // A message from the peer's socket (UDP) or connection (TCP).
  void peerSends(const std::string& text) {
    if (setup.tcp) {
      ASSERT_TRUE(conn);
      ASSERT_TRUE(conn->write(socktest::tpkt(text)));
    } else {
      ASSERT_TRUE(peer->sendTo(text, host(), serverPort));
    }
  }
  // The next message the peer gets; nothing when none comes.
  std::optional<std::string> peerGets(int ms = socktest::kArrivesMs) {
    if (!setup.tcp) return peer->receive(ms);
    if (!conn) {
      auto fd = peer->accept(ms);
      if (!fd) return std::nullopt;
      conn = std::make_unique<Socket>(*fd, family());
    }
    return conn->readFrame(ms);
  }
  // Moves the clock and runs the layer's timers.
  void advance(mgkit::txn::Millis ms) {
    clock.advance(ms);
    wire().tickNow();
  }

  // ---- management, by direct call to the recording manager ----

  template <typename M, typename Fill>
  static CmStatus layer(S16 elmnt, S16 inst, U8 kind, Fill fill) {
    auto m = mgkit_test::requestBlock<M>(elmnt, inst);
    if constexpr (!std::is_same_v<Fill, std::nullptr_t>) fill(m);
    mgkit_test::request(m, kind);
    return mgkit_test::lastConfirm().cfm;
  }
  template <typename Fill>
  static CmStatus hi(S16 elmnt, S16 inst, U8 kind, Fill fill) {
    return layer<HiMngmt>(elmnt, inst, kind, fill);
  }
  template <typename Fill>
  static CmStatus mg(S16 elmnt, S16 inst, U8 kind, Fill fill) {
    return layer<MgMngmt>(elmnt, inst, kind, fill);
  }
  static bool ok(CmStatus s) { return s.status == LCM_PRIM_OK; }

  Layout setup;
  txntest::ManualClock clock;
  std::unique_ptr<Socket> peer;
  std::unique_ptr<Socket> conn;  // TCP: the connection the layer made to the peer
  U16 serverPort = 0;
};

// What a message of the fake codec says, after its header line.
inline std::string body(const std::optional<std::string>& msg) {
  if (!msg) return "<nothing>";
  auto nl = msg->find('\n');
  return nl == std::string::npos ? *msg : msg->substr(nl + 1);
}

inline const char* kPeerHeader = "MEGACO/1 [127.0.0.1]:2944\n";

}  // namespace wiretest
