// The transport on its own: messages between a server and the test's
// sockets over UDP and TCP, from the server's address, the bounds of what
// a peer can make it hold (unsent bytes, connections from its host, time
// without a whole message), TCP_NODELAY, messages over a message's bound
// told and not kept, a burst held by the system and what it drops counted.
#include <gtest/gtest.h>

#include <netinet/tcp.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "socket_peer.h"
#include "convergence/transport/transport.h"

namespace {

using namespace mgkit::tpt;
using socktest::Socket;

// Records what the transport hands up.
class Recorder : public TransportUser {
 public:
  void received(ServerKey, ConnId conn, const Endpoint& from, const U8* data, std::size_t len) override {
    std::unique_lock<std::mutex> lock(mu);
    messages.emplace_back(reinterpret_cast<const char*>(data), len);
    lastFrom = from;
    lastConn = conn;
    cv.notify_all();
    cv.wait(lock, [&] { return !holding; });  // a user slow to take it
  }
  void tooLong(ServerKey, ConnId, const Endpoint&, std::size_t len) override {
    std::lock_guard<std::mutex> lock(mu);
    messages.push_back("<" + std::to_string(len) + " bytes>");
    cv.notify_all();
  }
  void hold(bool on) {
    std::lock_guard<std::mutex> lock(mu);
    holding = on;
    cv.notify_all();
  }
  std::size_t count() {
    std::lock_guard<std::mutex> lock(mu);
    return messages.size();
  }
  bool accepted(ServerKey, ConnId conn, const Endpoint&) override {
    std::lock_guard<std::mutex> lock(mu);
    lastConn = conn;
    return true;
  }
  void closed(ServerKey, ConnId, const Endpoint& peer, CloseCause cause, int) override {
    std::lock_guard<std::mutex> lock(mu);
    causes.push_back(cause);
    closedAt[peer.port()] = cause;
    closedOn = std::this_thread::get_id();
    cv.notify_all();
  }
  void serverFailed(ServerKey, int) override {}

  bool waitMessages(std::size_t n) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return messages.size() >= n; });
  }
  // Why the connection from port was closed, once the transport told.
  std::optional<CloseCause> closedFrom(U16 port) {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait_for(lock, std::chrono::seconds(5), [&] { return closedAt.count(port) != 0; });
    auto it = closedAt.find(port);
    return it == closedAt.end() ? std::nullopt : std::optional<CloseCause>(it->second);
  }

  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> messages;
  std::vector<CloseCause> causes;
  std::map<U16, CloseCause> closedAt;  // by the peer's port
  std::thread::id closedOn;
  Endpoint lastFrom;
  ConnId lastConn = kNoConn;
  bool holding = false;
};

// 127.0.0.1, or another loopback address.
Endpoint loopback(U16 port = 0, U32 address = 0x7F000001) {
  CmTptAddr a{};
  a.type = CM_TPTADDR_IPV4;
  a.u.ipv4TptAddr.address = address;
  a.u.ipv4TptAddr.port = port;
  return *endpointOf(a);
}

const U8* bytes(const std::string& s) { return reinterpret_cast<const U8*>(s.data()); }

// A connection the transport starts from server 1 to a socket of the test
// listening at host (127.0.0.x): the test's end of it, once accepted.
std::unique_ptr<Socket> startedTo(Transport& t, const char* host = "127.0.0.1") {
  Socket listening(AF_INET, SOCK_STREAM, host);
  in_addr a{};
  if (!listening.listen() || ::inet_pton(AF_INET, host, &a) != 1) return nullptr;
  if (t.connect(1, loopback(listening.port(), ntohl(a.s_addr))) == kNoConn) return nullptr;
  auto fd = listening.accept();
  return fd ? std::make_unique<Socket>(*fd, AF_INET) : nullptr;
}

Endpoint loopback6() {
  CmTptAddr a{};
  a.type = CM_TPTADDR_IPV6;
  a.u.ipv6TptAddr.ipv6NetAddr[15] = 1;
  return *endpointOf(a);
}

TEST(Transport, DatagramsBothWaysFromTheServersSocket) {
  const struct {
    int family;
    const char* host;
    Endpoint local;
  } cases[] = {{AF_INET, "127.0.0.1", loopback()}, {AF_INET6, "::1", loopback6()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    Recorder user;
    Transport t;
    Endpoint bound;
    ASSERT_EQ(t.open(ServerSpec{1, false, c.local, 3}, &user, &bound), 0);
    ASSERT_NE(bound.port(), 0) << "the port the system chose";
    Socket peer(c.family, SOCK_DGRAM, c.host);
    ASSERT_TRUE(peer.sendTo("hello", c.host, bound.port()));
    ASSERT_TRUE(user.waitMessages(1));
    EXPECT_EQ(user.messages[0], "hello");
    EXPECT_EQ(user.lastFrom.port(), peer.port());
    ASSERT_TRUE(t.sendTo(1, user.lastFrom, bytes("back"), 4));
    uint16_t fromPort = 0;
    EXPECT_EQ(peer.receive(socktest::kArrivesMs, &fromPort), "back");
    EXPECT_EQ(fromPort, bound.port());
    HiSts counters = t.counters(3, false);
    EXPECT_EQ(counters.numRxMsg, 1u);
    EXPECT_EQ(counters.numTxMsg, 1u);
    EXPECT_EQ(counters.numTxBytes, 4u);
    t.stop();
  }
}

TEST(Transport, AConnectionItStartsCarriesFramesBothWays) {
  Recorder user;
  Transport t;
  Endpoint bound;
  ASSERT_EQ(t.open(ServerSpec{1, true, loopback(), 0}, &user, &bound), 0);
  Socket peer(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(peer.listen());
  ConnId conn = t.connect(1, loopback(peer.port()));
  ASSERT_NE(conn, kNoConn);
  ASSERT_TRUE(t.sendOn(conn, bytes("first"), 5)) << "waits for the connection";
  auto fd = peer.accept();
  ASSERT_TRUE(fd);
  Socket accepted(*fd, AF_INET);
  EXPECT_EQ(accepted.readFrame(), "first");
  ASSERT_TRUE(accepted.write(socktest::tpkt("second") + socktest::tpkt("third")));
  ASSERT_TRUE(user.waitMessages(2));
  EXPECT_EQ(user.messages, (std::vector<std::string>{"second", "third"}));
  EXPECT_EQ(user.lastConn, conn);
  t.stop();
}

// The connection ends as any other does: its user is told after the call.
TEST(Transport, APeerThatReadsNothingGetsNoMoreMemory) {
  Recorder user;
  Transport t;
  Endpoint bound;
  ASSERT_EQ(t.open(ServerSpec{1, true, loopback(), 0}, &user, &bound), 0);
  Socket peer(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(peer.connectTo("127.0.0.1", bound.port()));
  ConnId conn = kNoConn;
  for (int i = 0; i < 100 && conn == kNoConn; ++i) {
    usleep(10000);
    std::lock_guard<std::mutex> lock(user.mu);
    conn = user.lastConn;
  }
  ASSERT_NE(conn, kNoConn);
  // The kernel's buffers take their share first; then the queue fills.
  const std::string big(kMaxMessageBytes, 'x');
  constexpr std::size_t kFarBeyond = 64u << 20;
  std::size_t sent = 0;
  while (sent < kFarBeyond && t.sendOn(conn, bytes(big), big.size())) sent += big.size();
  EXPECT_LT(sent, kFarBeyond) << "refused once the unsent bytes reach the bound";
  EXPECT_FALSE(t.connected(conn)) << "and the connection dropped";
  EXPECT_EQ(user.closedFrom(peer.port()), CloseCause::Overloaded) << "its user told";
  EXPECT_NE(user.closedOn, std::this_thread::get_id()) << "by the thread that serves, not within sendOn";
  t.stop();
}

// Each end of a connection writes every message at once (TCP_NODELAY).
TEST(Transport, EveryConnectionSendsAtOnce) {
  Recorder user;
  Transport t;
  Endpoint bound;
  ASSERT_EQ(t.open(ServerSpec{1, true, loopback(), 0}, &user, &bound), 0);
  auto started = startedTo(t);
  ASSERT_TRUE(started);
  Socket client(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(client.connectTo("127.0.0.1", bound.port()));
  ASSERT_TRUE(client.write(socktest::tpkt("hello")));
  ASSERT_TRUE(user.waitMessages(1));
  const struct {
    const char* what;
    const Socket& farEnd;
  } cases[] = {{"a connection it started", *started}, {"a connection it accepted", client}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int own = socktest::otherEndOf(c.farEnd);
    ASSERT_GE(own, 0) << "the transport's socket of it";
    int on = 0;
    socklen_t len = sizeof on;
    ASSERT_EQ(::getsockopt(own, IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
    EXPECT_NE(on, 0);
  }
  t.stop();
}

// Connections accepted from one host are bounded: past the bound the
// quietest of that host gives way to the new one (stream_watch_test has
// which). Other hosts, and the connections the transport starts, are not
// counted.
TEST(Transport, AHostsConnectionsAreBoundedAndTheQuietestGivesWay) {
  StreamLimits limits;
  limits.acceptedPerHost = 3;
  Recorder user;
  Transport t(nullptr, limits);
  Endpoint bound;
  ASSERT_EQ(t.open(ServerSpec{1, true, loopback(), 0}, &user, &bound), 0);
  ASSERT_TRUE(startedTo(t, "127.0.0.2")) << "its own connection to that host";
  auto fromHost = [&](const char* host) {
    auto s = std::make_unique<Socket>(AF_INET, SOCK_STREAM, host);
    EXPECT_TRUE(s->connectTo("127.0.0.1", bound.port()));
    return s;
  };
  auto spoke = fromHost("127.0.0.2");
  ASSERT_TRUE(spoke->write(socktest::tpkt("hello")));
  ASSERT_TRUE(user.waitMessages(1));
  auto older = fromHost("127.0.0.2");
  auto newer = fromHost("127.0.0.2");
  auto elsewhere = fromHost("127.0.0.1");
  EXPECT_FALSE(older->closedByPeer(socktest::kQuietMs)) << "three from its host: none gives way";
  auto fourth = fromHost("127.0.0.2");
  EXPECT_TRUE(older->closedByPeer()) << "the oldest without a message gives way";
  EXPECT_EQ(user.closedFrom(older->port()), CloseCause::GaveWay);
  for (const Socket* stays : {spoke.get(), newer.get(), fourth.get(), elsewhere.get()})
    EXPECT_FALSE(stays->closedByPeer(socktest::kQuietMs)) << "port " << stays->port();
  t.stop();
}

// A connection accepted that brings no whole message, and one that leaves
// a message unfinished, are closed after their limit; one between
// messages and one the transport started stay, however quiet.
TEST(Transport, ConnectionsPastALimitAreClosed) {
  StreamLimits limits;
  limits.idle = std::chrono::milliseconds(300);
  limits.halfFrame = std::chrono::milliseconds(200);
  Recorder user;
  Transport t(nullptr, limits);
  Endpoint bound;
  ASSERT_EQ(t.open(ServerSpec{1, true, loopback(), 0}, &user, &bound), 0);
  auto started = startedTo(t);
  ASSERT_TRUE(started);
  const std::string whole = socktest::tpkt("hello");
  const struct {
    const char* what;
    std::string sends;
    std::optional<CloseCause> closed;
  } cases[] = {
      // Those that stay first: were they timed, their time would be up first.
      {"a whole message", whole, std::nullopt},
      {"nothing", "", CloseCause::Idle},
      {"half a header", whole.substr(0, 2), CloseCause::HalfFrame},
      {"a whole message, then half of one", whole + whole.substr(0, 6), CloseCause::HalfFrame},
  };
  std::vector<std::unique_ptr<Socket>> clients;
  for (const auto& c : cases) {
    clients.push_back(std::make_unique<Socket>(AF_INET, SOCK_STREAM, "127.0.0.1"));
    ASSERT_TRUE(clients.back()->connectTo("127.0.0.1", bound.port()));
    if (!c.sends.empty()) {
      ASSERT_TRUE(clients.back()->write(c.sends));
    }
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (!cases[i].closed) continue;
    SCOPED_TRACE(cases[i].what);
    EXPECT_TRUE(clients[i]->closedByPeer());
    EXPECT_EQ(user.closedFrom(clients[i]->port()), cases[i].closed);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].closed) continue;
    SCOPED_TRACE(cases[i].what);
    EXPECT_FALSE(clients[i]->closedByPeer(socktest::kQuietMs));
  }
  EXPECT_FALSE(started->closedByPeer(socktest::kQuietMs)) << "the one it started";
  t.stop();
}

TEST(Transport, AMessageOverTheBoundIsToldNotKeptAndItsConnectionStays) {
  // Over IPv6 a datagram holds up to 65527 bytes; a TPKT frame up to 65531.
  Recorder user;
  Transport t;
  Endpoint udp, tcp;
  ASSERT_EQ(t.open(ServerSpec{1, false, loopback6(), 0}, &user, &udp), 0);
  ASSERT_EQ(t.open(ServerSpec{2, true, loopback(), 0}, &user, &tcp), 0);
  Socket datagrams(AF_INET6, SOCK_DGRAM, "::1");
  ASSERT_TRUE(datagrams.sendTo(std::string(kMaxMessageBytes + 20, 'x'), "::1", udp.port()));
  ASSERT_TRUE(user.waitMessages(1));
  Socket stream(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(stream.connectTo("127.0.0.1", tcp.port()));
  ASSERT_TRUE(stream.write(std::string("\x03\x00\xff\xff", 4) + std::string(65531, 'y') + socktest::tpkt("next")));
  ASSERT_TRUE(user.waitMessages(3));
  EXPECT_EQ(user.messages, (std::vector<std::string>{"<65527 bytes>", "<65531 bytes>", "next"}));
  EXPECT_TRUE(user.causes.empty()) << "the connection stays";
  t.stop();
}

// A burst that arrives while the user is busy waits in the system's buffer;
// what the system drops all the same is counted.
TEST(Transport, ABurstWaitsForTheUserAndWhatTheSystemDropsIsCounted) {
  struct Case {
    const char* what;
    std::size_t datagrams;
    std::size_t bytes;
    bool dropsSome;
  } cases[] = {{"5000 requests", 5000, 150, false}, {"far more than it holds", 20000, 8000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder user;
    Transport t;
    Endpoint bound;
    ASSERT_EQ(t.open(ServerSpec{1, false, loopback(), 3}, &user, &bound), 0);
    Socket peer(AF_INET, SOCK_DGRAM, "127.0.0.1");
    user.hold(true);
    ASSERT_TRUE(peer.sendTo("first", "127.0.0.1", bound.port()));
    ASSERT_TRUE(user.waitMessages(1));  // the transport's thread waits in it
    const std::string datagram(c.bytes, 'b');
    for (std::size_t i = 0; i < c.datagrams; ++i) ASSERT_TRUE(peer.sendTo(datagram, "127.0.0.1", bound.port()));
    user.hold(false);
    // The system tells its count with the next datagram it keeps.
    std::size_t got = 0;
    for (int quiet = 0; quiet < 20; ++quiet) {
      usleep(20000);
      if (user.count() != got) quiet = 0;
      got = user.count();
    }
    ASSERT_TRUE(peer.sendTo("last", "127.0.0.1", bound.port()));
    ASSERT_TRUE(user.waitMessages(got + 1));
    const HiSts counters = t.counters(3, false);
    EXPECT_EQ(counters.numRxMsg, got + 1);
    EXPECT_EQ(counters.numRxMsg + counters.numRxDropped, c.datagrams + 2) << "each datagram read or counted";
    EXPECT_EQ(counters.numRxDropped > 0, c.dropsSome);
    t.stop();
  }
}

}  // namespace
