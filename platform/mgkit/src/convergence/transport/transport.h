// The transport of the convergence layer: servers (a UDP socket, or a TCP
// socket listening) and the TCP connections they accept or start, served
// by its thread, or by a thread that borrows them (hand_over.h). It moves
// whole messages: datagrams, or TPKT frames on a connection. It knows
// nothing of what the messages say.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "convergence/transport/endpoint.h"
#include "convergence/transport/hand_over.h"
#include "convergence/transport/socket_ops.h"
#include "convergence/transport/stream_watch.h"
#include "convergence/transport/tpkt.h"
#include "mgkit/lhi_types.h"
#include "system/mutex.h"

namespace mgkit::tpt {

using ServerKey = U32;

// Bounds of what peers can make the transport hold (and StreamLimits).
inline constexpr std::size_t kMaxQueuedBytesPerConn = 1u << 20;  // unsent bytes of one connection
inline constexpr int kMaxDatagramsPerWake = 64;                  // then the others get their turn
inline constexpr std::size_t kStreamReadChunk = 16384;

struct ServerSpec {
  ServerKey key = 0;
  bool tcp = false;
  Endpoint local;
  SpId sap = 0;  // the convergence-layer SAP whose counters it feeds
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

// Who hears of sockets that do not open or fail once open (the layer's
// alarms).
class TransportMonitor {
 public:
  virtual ~TransportMonitor() = default;
  virtual void openFailed(const ServerSpec& spec, int err) = 0;
  virtual void serverFailed(const ServerSpec& spec, int err) = 0;
};

// What the transport's user asks of it: servers, messages out, connections
// and the ticks of its thread. The sockets below (Transport) carry for the
// H.248 layer's exchange; a test's fake carries for an exchange on its own.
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

class Transport : public Carrier, HandOver::Served, Ticker {
 public:
  explicit Transport(TransportMonitor* monitor = nullptr, StreamLimits limits = {});
  ~Transport() override;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  int open(const ServerSpec& spec, TransportUser* user, Endpoint* bound) override;
  void close(ServerKey srv) override;
  void closeAll();
  // Closes every server as its layer shuts down, and tells each server's
  // user that it failed (ESHUTDOWN).
  void shutDown();
  // Ends the thread and closes everything; the transport can start again.
  void stop();

  void setTicker(Ticker* ticker) override;
  void wake() override { handOver_.wake(); }
  // Who serves the sockets: a thread may borrow them.
  HandOver& handOver() { return handOver_; }

  bool sendTo(ServerKey srv, const Endpoint& to, const U8* data, std::size_t len) override;
  ConnId connect(ServerKey srv, const Endpoint& to) override;
  bool sendOn(ConnId conn, const U8* data, std::size_t len) override;
  void drop(ConnId conn) override;
  bool connected(ConnId conn) override;

  // Counters of a convergence-layer SAP, zeroed when asked.
  HiSts counters(SpId sap, bool zero);

 private:
  struct Server;
  struct Conn;
  // A connection ended, to be told to its user.
  struct Ended {
    ServerKey srv = 0;
    ConnId conn = kNoConn;
    TransportUser* user = nullptr;
    Endpoint peer;
    CloseCause cause = CloseCause::Failed;
    int err = 0;
    void tell() const { user->closed(srv, conn, peer, cause, err); }
  };
  static constexpr U64 kServerData = 1ull << 62;  // | its key; a connection's data is its id

  void dispatch(U64 data, U32 events) override;
  // On the thread that serves: the ends sendOn() met are told, the
  // connections past a limit closed and told, then the user's ticker.
  int tick() override;
  // Closes those past a limit; the milliseconds until the next is due, or -1.
  int closeOverdue();
  void readDatagrams(const std::shared_ptr<Server>& srv);
  // The system's count of the server's datagrams dropped unread (SO_RXQ_OVFL) is now total.
  void droppedUnread(Server& srv, U32 total);
  void acceptConnections(const std::shared_ptr<Server>& srv);
  void readStream(const std::shared_ptr<Conn>& conn);
  void writeStream(const std::shared_ptr<Conn>& conn);
  void failServer(const std::shared_ptr<Server>& srv, int err);
  void endConnection(const std::shared_ptr<Conn>& conn, CloseCause cause, int err = 0);
  std::shared_ptr<Conn> addConn(ServerKey srv, const ServerSpec& spec, TransportUser* user, Fd fd,
                                const Endpoint& peer, bool connecting) REQUIRES(mu_);
  void removeConn(ConnId id) REQUIRES(mu_);
  // Removes the connection; what its user is to be told.
  Ended takeOut(const Conn& conn, CloseCause cause, int err = 0) REQUIRES(mu_);
  bool flush(Conn& conn, int* err = nullptr) REQUIRES(mu_);  // false: *err
  void watch(int fd, U64 data, U32 events);

  TransportMonitor* const monitor_;
  const int sockets_;  // epoll: the servers and connections
  HandOver handOver_;
  std::atomic<Ticker*> ticker_{nullptr};  // the user's

  Mutex mu_;
  std::map<ServerKey, std::shared_ptr<Server>> servers_ GUARDED_BY(mu_);
  std::map<ConnId, std::shared_ptr<Conn>> conns_ GUARDED_BY(mu_);
  StreamWatch limits_ GUARDED_BY(mu_);
  std::vector<Ended> ended_ GUARDED_BY(mu_);  // by sendOn(), to be told
  std::map<SpId, HiSts> counters_ GUARDED_BY(mu_);
  ConnId lastConn_ GUARDED_BY(mu_) = 0;
};

}  // namespace mgkit::tpt
