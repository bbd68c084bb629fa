// The H.248 layer's exchange on its own: on a fake transport, a clock the test
// moves, the stand-in text codec and a recording layer above. Everything
// happens on the test's thread, in the calls it makes; nothing waits.
#pragma once

#include <memory>

#include "fake_transport.h"
#include "txn_fixture.h"
#include "exchange_parts.h"

namespace exchangetest {

namespace txn = mgkit::txn;

// Port of the test's peer; the server's is FakeTransport::kChosenPort.
constexpr U16 kPeerPort = 2944;

// A peer as the fake transport sees it: an address and, over TCP, the
// connection it uses.
struct Peer {
  tpt::Endpoint at;
  tpt::ConnId conn = tpt::kNoConn;
};

class ExchangeTest : public ::testing::Test {
 protected:
  const char* host() const { return setup.ipv6 ? "::1" : "127.0.0.1"; }

  // The exchange with one peer (the test's) and one server, configured as the
  // layer's management would.
  void start(Layout s = {}) {
    setup = s;
    peer = Peer{endpoint(host(), kPeerPort)};
    exchange = std::make_unique<mgkit::exchange::Exchange>(transport, clock, kCodecs, up);
    exchange->configure(genCfg(s));
    ASSERT_EQ(transport.ticker(), exchange.get()) << "its transport ticks it";
    exchange->tick();  // as the transport's thread does once it has a ticker
    configurePeer(kPeerId, kPeerPort, s.encoding);
    ASSERT_EQ(exchange->openServer(serverCfg(s, 0, 0), 0), 0);
  }
  void configurePeer(U32 id, U16 port, U8 encoding) { exchange->setPeer(peerCfg(setup, id, port, encoding)); }
  Peer otherPeer(const char* host, U16 port) const { return Peer{endpoint(host, port)}; }

  // ---- the user ----
  // Sends the stand-in text's records as the user; the exchange's result.
  S16 userSends(const std::string& text, SpId sap = kSap) {
    return exchangetest::userSends(*exchange, text, sap);
  }
  std::vector<UpCall> upCalls(std::size_t n, std::size_t from = 0) { return up.calls(n, from); }

  // ---- a peer: a datagram (UDP) or a frame on its connection (TCP) ----
  void peerSends(const std::string& bytes) { sends(peer, bytes); }
  std::optional<std::string> peerGets() { return gets(peer); }
  void sends(Peer& p, const std::string& bytes) {
    if (!setup.tcp) return transport.datagram(0, p.at, bytes);
    connects(p);
    if (p.conn != tpt::kNoConn) transport.frame(p.conn, bytes);
  }
  // A message of len bytes, over the bound (the transport tells, it keeps none).
  void sendsTooLong(Peer& p, std::size_t len) {
    if (!setup.tcp) return transport.tooLongDatagram(0, p.at, len);
    connects(p);
    if (p.conn != tpt::kNoConn) transport.tooLongFrame(p.conn, len);
  }
  // Over TCP, the peer's connection: the one it has, or a new one to the server.
  void connects(Peer& p) {
    if (p.conn == tpt::kNoConn) p.conn = transport.connTo(p.at).value_or(tpt::kNoConn);
    if (p.conn == tpt::kNoConn) p.conn = transport.connectFrom(0, p.at);
    ASSERT_NE(p.conn, tpt::kNoConn) << "the connection was refused";
  }
  // The next message the exchange sent the peer, and from which server.
  std::optional<std::string> gets(Peer& p, tpt::ServerKey* server = nullptr) {
    if (setup.tcp && p.conn == tpt::kNoConn) p.conn = transport.connTo(p.at).value_or(tpt::kNoConn);
    auto sent = transport.next(p.at);
    if (!sent) return std::nullopt;
    EXPECT_EQ(sent->conn, setup.tcp ? p.conn : tpt::kNoConn) << "on the peer's connection, or a datagram";
    if (server != nullptr) *server = sent->server;
    return sent->bytes;
  }

  // Moves the clock and runs the exchange's timers, as its transport's thread would.
  void advance(txn::Millis ms) {
    clock.advance(ms);
    exchange->tick();
  }

  Layout setup;
  txntest::ManualClock clock;
  FakeTransport transport;
  UpRecorder up;
  std::unique_ptr<mgkit::exchange::Exchange> exchange;
  Peer peer;
};

}  // namespace exchangetest
