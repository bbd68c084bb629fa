// The carrier's interface: what the H.248 layer's exchange asks of whatever
// carries its messages (servers, messages out, connections, the ticks of the
// thread that serves), and what is handed up to it. The sockets
// (transport.h) carry for the layer; a test's fake carries for an exchange
// on its own. Nothing here knows of sockets or threads.
#pragma once

#include <cstddef>

#include "convergence/transport/endpoint.h"
#include "mgkit/gen.h"

namespace mgkit::tpt {

using ServerKey = U32;
using ConnId = U32;
inline constexpr ConnId kNoConn = 0;  // datagrams

// Why a connection ended.
enum class CloseCause : U8 {
  PeerClosed,
  Framing,     // not a TPKT stream
  Failed,      // a socket error
  Overloaded,  // too much unsent: the peer reads nothing
  Idle,        // accepted, and no whole message came within StreamLimits::idle
  HalfFrame,   // a message begun and not whole within StreamLimits::halfFrame
  GaveWay,     // its host's newer connection took its place
};
const char* closeCauseText(CloseCause cause);

// The largest message either transport carries: what one UDP datagram over
// IPv4 holds. A frame announcing more (TPKT allows 65531) is read past,
// none of it kept.
inline constexpr std::size_t kMaxMessageBytes = 65507;

struct ServerSpec {
  ServerKey key = 0;
  bool tcp = false;
  Endpoint local;
  SpId sap = 0;  // the convergence-layer SAP whose counters it feeds
};

// Runs on the thread that serves the sockets, between events: returns the
// milliseconds until it wants to run again, or -1 when nothing it knows of
// is due.
class Ticker {
 public:
  virtual ~Ticker() = default;
  virtual int tick() = 0;
};

// What the transport hands up, on the thread that serves its sockets, with
// none of its locks held; the frames of one connection in order (the last
// one read may still be going up in a Lend while the next is handed up).
class TransportUser {
 public:
  virtual ~TransportUser() = default;
  // A whole message from `from`: a datagram (conn kNoConn) or a frame.
  virtual void received(ServerKey srv, ConnId conn, const Endpoint& from, const U8* data, std::size_t len) = 0;
  // A message of len bytes, over kMaxMessageBytes, that was not kept: a
  // datagram (over IPv6) or a TPKT frame read past, its connection kept.
  virtual void tooLong(ServerKey srv, ConnId conn, const Endpoint& from, std::size_t len) = 0;
  // A connection a listening server accepted; false closes it at once.
  virtual bool accepted(ServerKey srv, ConnId conn, const Endpoint& from) = 0;
  // A connection ended by the peer, a fault or a limit (not by drop());
  // err is the socket's errno for CloseCause::Failed, else 0. Told on the
  // thread that serves, never within a call to the transport.
  virtual void closed(ServerKey srv, ConnId conn, const Endpoint& peer, CloseCause cause, int err) = 0;
  // An open server's socket failed; the server is closed.
  virtual void serverFailed(ServerKey srv, int err) = 0;
};

// What the transport's user asks of it: servers, messages out, connections
// and the ticks of its thread.
class Carrier {
 public:
  virtual ~Carrier() = default;
  // Opens the server's socket; its user gets what arrives on it. A key in
  // use is closed first. Returns the socket's errno, or 0 with *bound set.
  virtual int open(const ServerSpec& spec, TransportUser* user, Endpoint* bound) = 0;
  // Closes a server and the connections it accepted or started.
  virtual void close(ServerKey srv) = 0;
  // A datagram from a UDP server's socket.
  virtual bool sendTo(ServerKey srv, const Endpoint& to, const U8* data, std::size_t len) = 0;
  // A connection from a server's address to `to`; kNoConn when it cannot
  // start. Messages sent before it is up wait for it.
  virtual ConnId connect(ServerKey srv, const Endpoint& to) = 0;
  // One message (a TPKT frame) on a connection; false when it did not go.
  // A connection that ends so (too much unsent, a socket error) is told
  // to its user (closed()) after the call, as one that had ended is.
  virtual bool sendOn(ConnId conn, const U8* data, std::size_t len) = 0;
  // Ends a connection without telling its user.
  virtual void drop(ConnId conn) = 0;
  virtual bool connected(ConnId conn) = 0;
  // The ticker runs on the thread that serves from now on (null: no more).
  virtual void setTicker(Ticker* ticker) = 0;
  // The ticker wants to run sooner than it last said.
  virtual void wake() = 0;
};

}  // namespace mgkit::tpt
