// The H.248 layer as an application runs it: its management and user
// interfaces, coupled by direct calls and recorded by the test hooks, its
// task and the convergence layer's sockets, with a peer socket of the test
// on loopback. The layer has its own codecs and clock: the messages are
// H.248 text.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "layer_requests.h"
#include "mgkit/hi_layer.h"
#include "mgkit/mg_layer.h"
#include "mgkit/mgt.h"
#include "mgkit/ss_task.h"
#include "mgkit/testing/mg_stub.h"
#include "socket_peer.h"
#include "text_codec.h"
#include "user_hooks.h"
#include "exchange_parts.h"

namespace exchangetest {

using socktest::Socket;

class LayerTest : public ::testing::Test {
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
  }
  void TearDown() override {
    hiActvInit(ENTHI, 0, 0, PWR_UP);  // closes every socket
    SDeInit();                        // and the H.248 layer ends with its task
    mgStubReset();
  }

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
      m.t.cfg.genCfg = genCfg(s);
      m.t.cfg.genCfg.sm = mgkit_test::toManager(ENTMG);
    })));
    ASSERT_TRUE(ok(mg(STSSAP, 0, TCFG, [](MgMngmt& m) { m.t.cfg.sSAP.sel = 1; })));
    ASSERT_TRUE(ok(mg(STTSAP, 0, TCFG, [](MgMngmt& m) { m.t.cfg.tSAP.dstEnt = ENTHI; })));
    ASSERT_TRUE(ok(configurePeer(kPeerId, peer->port())));
    ASSERT_TRUE(ok(configureServer(0, 0)));
    ASSERT_TRUE(ok(mg(STTSAP, 0, TCNTRL, [](MgMngmt& m) { m.t.cntrl.action = ABND_ENA; })));
    MgTptSrvSta sta = serverStatus(0);
    ASSERT_EQ(sta.state, LMG_SRV_OPEN);
    serverPort = portOf(sta.tptAddr);
    ASSERT_NE(serverPort, 0);
    Pst user = userPost();
    ASSERT_EQ(MgUiMgtBndReq(&user, 0, kSap), ROK);
    ASSERT_TRUE(mgkit_test::waitUpCalls(1));
    mgkit_test::clearUpCalls();
  }

  CmStatus configurePeer(U32 id, U16 port) {
    return mg(STGCPENT, 0, TCFG,
              [&](MgMngmt& m) { m.t.cfg.mgGcpEnt = peerCfg(setup, id, port, setup.encoding); });
  }

  CmStatus configureServer(U16 id, U16 port) {
    return mg(STSERVER, 0, TCFG, [&](MgMngmt& m) { m.t.cfg.tptSrvr = serverCfg(setup, id, port); });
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

  // Sends H.248 text as the user, after the user's header; the layer's
  // result. No transaction id (Transaction = 0) lets the layer count it.
  S16 userSends(const std::string& text) {
    textcodec::MsgPtr msg = textcodec::decode(kUserHeader + text);
    EXPECT_TRUE(msg) << text;
    if (!msg) return RFAILED;
    MgMgcoTxn& t = textcodec::txn(*msg);
    if (t.type.val == MGT_TXNREQ && t.u.req.transId.val == 0) t.u.req.transId.pres = NOTPRSNT;
    Pst pst = userPost();
    if (MgUiMgtMgcoTxnReq(&pst, kSap, msg.get()) != ROK) return RFAILED;
    msg.release();  // the layer's now
    return ROK;
  }

  // Waits for n up-calls in all and gives the ones after the first `from`.
  static std::vector<UpCall> upCalls(std::size_t n, std::size_t from = 0) {
    EXPECT_TRUE(mgkit_test::waitUpCalls(n)) << "waiting for " << n << " up-calls";
    auto calls = mgkit_test::upCalls();
    return std::vector<UpCall>(calls.begin() + static_cast<long>(std::min(from, calls.size())), calls.end());
  }

  // ---- the peer ----

  // H.248 text from the peer's socket (UDP) or connection (TCP), after the
  // peer's header.
  void peerSends(const std::string& text) { peerSendsBytes(kPeerHeader + text); }
  void peerSendsBytes(const std::string& text) {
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
  std::unique_ptr<Socket> peer;
  std::unique_ptr<Socket> conn;  // TCP: the connection the layer made to the peer
  U16 serverPort = 0;
};

// What an H.248 text message says, in short form, after its header line.
inline std::string said(const std::optional<std::string>& text) {
  if (!text) return "<nothing>";
  textcodec::MsgPtr msg = textcodec::decode(*text);
  if (!msg) return "<not H.248 text>";
  return body(textcodec::encode(*msg));
}

}  // namespace exchangetest
