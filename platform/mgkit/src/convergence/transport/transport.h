// The transport of the convergence layer: servers (a UDP socket, or a TCP
// socket listening) and the TCP connections they accept or start, served
// by its thread, or by a thread that borrows them (hand_over.h). It moves
// whole messages: datagrams, or TPKT frames on a connection. It knows
// nothing of what the messages say. It is the carrier (carrier.h) of the
// H.248 layer's exchange.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "convergence/transport/carrier.h"
#include "convergence/transport/endpoint.h"
#include "convergence/transport/hand_over.h"
#include "convergence/transport/socket_ops.h"
#include "convergence/transport/stream_watch.h"
#include "convergence/transport/tpkt.h"
#include "mgkit/lhi_types.h"
#include "system/mutex.h"

namespace mgkit::tpt {

// Bounds of what peers can make the transport hold (and StreamLimits).
inline constexpr std::size_t kMaxQueuedBytesPerConn = 1u << 20;  // unsent bytes of one connection
inline constexpr int kMaxDatagramsPerWake = 64;                  // then the others get their turn
inline constexpr std::size_t kStreamReadChunk = 16384;

// Who hears of sockets that do not open or fail once open (the layer's
// alarms).
class TransportMonitor {
 public:
  virtual ~TransportMonitor() = default;
  virtual void openFailed(const ServerSpec& spec, int err) = 0;
  virtual void serverFailed(const ServerSpec& spec, int err) = 0;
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
