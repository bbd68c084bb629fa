// The transport of the convergence layer: servers (a UDP socket, or a TCP
// socket listening) and the TCP connections they accept or start, served
// by its thread, or by another thread that takes them while it has
// nothing else to do (serveUntil) and lends them back to the transport's
// thread while it is busy elsewhere (Lend). It moves whole messages:
// datagrams, or TPKT frames on a connection. It knows nothing of what the
// messages say.
#pragma once

#include <sys/epoll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mgkit/lhi_types.h"
#include "transport/endpoint.h"
#include "transport/socket_ops.h"
#include "transport/tpkt.h"

namespace mgkit::tpt {

using ServerKey = U32;
using ConnId = U32;
inline constexpr ConnId kNoConn = 0;  // datagrams

// Bounds of what peers can make the transport hold.
inline constexpr std::size_t kMaxConnectionsPerServer = 64;
inline constexpr std::size_t kMaxQueuedBytesPerConn = 1u << 20;  // unsent bytes of one connection
inline constexpr int kMaxDatagramsPerWake = 64;                  // then the others get their turn
inline constexpr std::size_t kStreamReadChunk = 16384;
// A thread serving the sockets that is busy elsewhere this long gives them
// back to the transport's thread (a slow application, say).
inline constexpr std::chrono::milliseconds kLendAfter{10};

struct ServerSpec {
  ServerKey key = 0;
  bool tcp = false;
  Endpoint local;
  SpId sap = 0;  // the convergence-layer SAP whose counters it feeds
};

enum class CloseCause : U8 { PeerClosed, Framing, Failed, Overloaded };
const char* closeCauseText(CloseCause cause);

// What the transport hands up, on the thread that serves its sockets, with
// none of its locks held; the frames of one connection in order, one at a
// time.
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
  // A connection ended by the peer or by a fault (not by drop()); err is
  // the socket's errno for CloseCause::Failed, else 0.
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

// Runs on the transport's thread between events: returns the milliseconds
// until it wants to run again.
class Ticker {
 public:
  virtual ~Ticker() = default;
  virtual int tick() = 0;
};

// What the transport's user asks of it: servers, messages out, connections
// and the ticks of its thread. The sockets below (Transport) carry for the
// H.248 layer's wire; a test's fake carries for a wire on its own.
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
  // One message (a TPKT frame) on a connection.
  virtual bool sendOn(ConnId conn, const U8* data, std::size_t len) = 0;
  // Ends a connection without telling its user.
  virtual void drop(ConnId conn) = 0;
  virtual bool connected(ConnId conn) = 0;
  // The ticker runs on the transport's thread from now on (null: no more).
  virtual void setTicker(Ticker* ticker) = 0;
  // The ticker wants to run sooner than it last said.
  virtual void wake() = 0;
};

class Transport : public Carrier {
 public:
  explicit Transport(TransportMonitor* monitor = nullptr);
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
  void wake() override;

  // Serves the sockets on the calling thread, in place of the transport's
  // own, until the eventfd `posted` is readable.
  void serveUntil(int posted);
  // While one lives on a thread that is in serveUntil, the caller does
  // something that may take long: past kLendAfter the transport's own
  // thread serves the sockets again, until the Lend ends.
  // Whether a Lend on this thread would lend: it is in serveUntil, not
  // reading a connection (whose frames no other thread may read meanwhile),
  // and not lending already.
  static bool mayLend();
  class Lend {
   public:
    explicit Lend(Transport& t);
    ~Lend();
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;

   private:
    Transport* lent_ = nullptr;
  };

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
  enum class Tag : U64 {
    Server = 1ull << 62,
    Wake = 1ull << 61,
    Sockets = 1ull << 60,
    LendDue = 1ull << 59,
    Posted = 1ull << 58
  };

  void ensureThread();
  void run();
  // Handles what the sockets have ready now, on the calling thread.
  void serveReady();
  // Handles events got from the sockets, serving held.
  void handle(std::unique_lock<std::mutex>& serving, const epoll_event* events, int n);
  void heardPosted();
  // Another thread serves the sockets (claim) or no longer does (release).
  void claim();
  void release();
  // A serving thread starts and ends a Lend; the transport's thread hears
  // when one has lasted long enough to take the sockets back.
  void lendStart();
  void lendEnd();
  void lendDue();
  void armLendTimer(std::chrono::steady_clock::duration in);  // claimMu_ held
  void dispatch(U64 data, U32 events);
  void readDatagrams(const std::shared_ptr<Server>& srv);
  // The system's count of the server's datagrams dropped unread (SO_RXQ_OVFL) is now total.
  void droppedUnread(Server& srv, U32 total);
  void acceptConnections(const std::shared_ptr<Server>& srv);
  void readStream(const std::shared_ptr<Conn>& conn);
  void writeStream(const std::shared_ptr<Conn>& conn);
  void failServer(const std::shared_ptr<Server>& srv, int err);
  void endConnection(const std::shared_ptr<Conn>& conn, CloseCause cause, int err = 0);
  std::shared_ptr<Conn> addConn(ServerKey srv, const ServerSpec& spec, TransportUser* user, Fd fd,
                                const Endpoint& peer, bool connecting);  // mu_ held
  void removeConn(ConnId id);                                            // mu_ held
  bool flush(Conn& conn, int* err = nullptr);                            // mu_ held; false: *err
  void watch(int fd, U64 data, U32 events);
  std::size_t connsOf(ServerKey srv) const;  // mu_ held

  TransportMonitor* const monitor_;
  int sockets_ = -1;  // constant after construction: the servers and connections
  int epoll_ = -1;    // constant after construction: the thread's own (sockets_ unless claimed)
  int wakeFd_ = -1;
  int lendTimer_ = -1;  // constant after construction: a timerfd

  // One thread at a time handles socket events and ticks, so that what
  // they hand up is handed up in the order they happened; a Lend lets go.
  std::mutex serveMu_;
  std::mutex claimMu_;
  int claims_ = 0;                                  // guarded by claimMu_: threads in serveUntil
  bool lending_ = false;                            // guarded by claimMu_: one of them is in a Lend
  std::chrono::steady_clock::time_point lendSince_;  // guarded by claimMu_
  bool lendTimerArmed_ = false;                     // guarded by claimMu_
  bool takenBack_ = false;  // guarded by claimMu_: the transport's thread serves during the Lend
  int postedFd_ = -1;       // guarded by claimMu_: the eventfd of the thread in serveUntil

  std::mutex mu_;
  std::map<ServerKey, std::shared_ptr<Server>> servers_;  // guarded by mu_
  std::map<ConnId, std::shared_ptr<Conn>> conns_;         // guarded by mu_
  std::map<SpId, HiSts> counters_;                        // guarded by mu_
  ConnId lastConn_ = 0;                                   // guarded by mu_
  std::thread thread_;                                    // guarded by mu_
  std::atomic<bool> stopping_{false};
  std::atomic<Ticker*> ticker_{nullptr};
  std::atomic<bool> posted_{false};  // the thread in serveUntil has something posted
};

}  // namespace mgkit::tpt
