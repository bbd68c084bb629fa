// Sockets of the convergence layer in one epoll set.
#include "convergence/transport/transport.h"

#include <sys/epoll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace mgkit::tpt {

namespace {

// Turns epoll events into calls on a TransportUser. An event's data names a server or a
// connection; dispatch looks it up under mu_ and keeps a shared_ptr, so the object outlives a
// concurrent removal. mu_ guards the maps, counters, limits and pending endings, and is released
// before a user is called, since the user may call back in. Whoever takes a connection out of
// conns_ settles how its end is told: directly, through ended_ at the next tick, or not at all.
constexpr U64 kKeyMask = 0xFFFFFFFFull;

// Each serving thread's receive buffer: one more than a message may be, so
// that a longer datagram shows as one.
U8* datagramBuffer() {
  thread_local std::vector<U8> buffer(kMaxMessageBytes + 1);
  return buffer.data();
}

// Errors of a datagram socket that concern one datagram, not the socket.
bool passing(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINTR || err == ECONNREFUSED || err == EHOSTUNREACH ||
         err == ENETUNREACH || err == EMSGSIZE;
}

}  // namespace

// Shared between servers_ and the thread reading it: close() may take it out of the map during a
// read, and the descriptor stays open until that reader lets go.
struct Transport::Server {
  ServerSpec spec;
  TransportUser* user = nullptr;
  Fd fd;
  U32 dropsSeen = 0;  // the system's count of its dropped datagrams, last told (its reading thread's)
};

// Shared like Server. The fields from id to peer are set before it enters conns_ and stay
// unchanged. Where both locks are needed, reading is taken before mu_.
struct Transport::Conn {
  ConnId id = 0;
  ServerKey srv = 0;
  SpId sap = 0;
  TransportUser* user = nullptr;
  Fd fd;
  Endpoint peer;
  // Guarded by the transport's mu_ (a lock of another object, which the
  // analysis cannot name here).
  bool connecting = false;
  bool writing = false;  // the thread waits to write
  std::string out;       // framed bytes not yet written
  Mutex reading;         // one thread at a time reads and frames it
  TpktReader reader GUARDED_BY(reading);
};

Transport::Transport(TransportMonitor* monitor, StreamLimits limits)
    : monitor_(monitor), sockets_(::epoll_create1(EPOLL_CLOEXEC)), handOver_(sockets_, *this), limits_(limits) {}

Transport::~Transport() {
  // The serving thread must be gone before the epoll set it waits on is closed.
  stop();
  ::close(sockets_);
}

void Transport::watch(int fd, U64 data, U32 events) { tpt::watch(sockets_, fd, data, events); }

// The new socket is opened and bound before the map is touched, so a failure leaves an earlier
// server under the same key in place.
int Transport::open(const ServerSpec& spec, TransportUser* user, Endpoint* bound) {
  Opened o = spec.tcp ? openTcpListener(spec.local) : openUdp(spec.local);
  if (o.err != 0) {
    if (monitor_ != nullptr) monitor_->openFailed(spec, o.err);
    return o.err;
  }
  MutexLock lock(mu_);
  auto old = servers_.find(spec.key);
  if (old != servers_.end()) {
    ::epoll_ctl(sockets_, EPOLL_CTL_DEL, old->second->fd.get(), nullptr);
    servers_.erase(old);
  }
  auto srv = std::make_shared<Server>();
  srv->spec = spec;
  // Keeps the address actually bound: when port 0 was asked for, this has the port the system
  // chose.
  srv->spec.local = o.local;
  srv->user = user;
  srv->fd = std::move(o.fd);
  watch(srv->fd.get(), kServerData | spec.key, EPOLLIN);
  servers_[spec.key] = srv;
  // Servers may share a sap; an existing entry keeps its counts.
  counters_[spec.sap].sapId = spec.sap;
  handOver_.setTicker(this);  // starts its thread
  if (bound != nullptr) *bound = o.local;
  return 0;
}

void Transport::close(ServerKey key) {
  MutexLock lock(mu_);
  auto it = servers_.find(key);
  if (it == servers_.end()) return;
  ::epoll_ctl(sockets_, EPOLL_CTL_DEL, it->second->fd.get(), nullptr);
  servers_.erase(it);
  // Ids are gathered first, because removeConn erases from conns_ and would invalidate the
  // iterator of this loop.
  std::vector<ConnId> gone;
  for (const auto& [id, conn] : conns_) {
    if (conn->srv == key) gone.push_back(id);
  }
  for (ConnId id : gone) removeConn(id);
  // Its user hears of the server, not of each connection.
  ended_.erase(std::remove_if(ended_.begin(), ended_.end(), [key](const Ended& e) { return e.srv == key; }),
               ended_.end());
}

// The hand-over is given this transport as its ticker, not the user's; tick() calls the user's
// after its own work. Passing null just clears the user's, and the transport's limits go on being
// checked.
void Transport::setTicker(Ticker* ticker) {
  ticker_ = ticker;
  if (ticker != nullptr)
    handOver_.setTicker(this);  // starts its thread
  else
    handOver_.wake();
}

int Transport::tick() {
  std::vector<Ended> ended;
  {
    MutexLock lock(mu_);
    // Swapped out so that users are told without mu_; an ending queued meanwhile waits for the
    // next tick.
    ended.swap(ended_);
  }
  for (const Ended& e : ended) e.tell();
  const int own = closeOverdue();
  Ticker* user = ticker_.load();
  const int theirs = user != nullptr ? user->tick() : -1;
  // A negative value means nothing is due, so it must not win the minimum: 200 and -1 give 200,
  // while 200 and 50 give 50.
  return own < 0 ? theirs : theirs < 0 ? own : std::min(own, theirs);
}

int Transport::closeOverdue() {
  std::vector<Ended> ended;
  int next = -1;
  {
    MutexLock lock(mu_);
    const auto now = std::chrono::steady_clock::now();
    // overdue returns a list of its own, so takeOut may forget connections while the loop runs.
    for (const auto& [id, cause] : limits_.overdue(now)) {
      auto it = conns_.find(id);
      if (it == conns_.end()) continue;
      // What came and is not read yet is read first: it may end the message.
      int waiting = 0;
      if (::ioctl(it->second->fd.get(), FIONREAD, &waiting) == 0 && waiting > 0) continue;
      ended.push_back(takeOut(*it->second, cause));
    }
    const auto due = limits_.nextDue();
    if (due != StreamWatch::kNever) {
      // Rounded up so that the wait does not end just short of the deadline: 0.3 ms becomes 1. A
      // deadline already past, as for a connection skipped above with bytes waiting, is clamped to
      // 0 and looked at again at once.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
      next = static_cast<int>(std::clamp<decltype(ms)>(ms, 0, std::numeric_limits<int>::max()));
    }
  }
  for (const Ended& e : ended) e.tell();
  return next;
}

// Ends each server with one serverFailed(ESHUTDOWN) to its user; close() removes the connections
// silently. The user pointers are copied beforehand because close() drops the Server from the map.
void Transport::shutDown() {
  std::vector<std::pair<ServerKey, TransportUser*>> closed;
  {
    MutexLock lock(mu_);
    for (const auto& [key, srv] : servers_) closed.emplace_back(key, srv->user);
  }
  for (const auto& [key, user] : closed) {
    close(key);
    user->serverFailed(key, ESHUTDOWN);
  }
}

// The silent counterpart of shutDown. Keys are copied because close() takes mu_ itself and erases
// from servers_.
void Transport::closeAll() {
  std::vector<ServerKey> keys;
  {
    MutexLock lock(mu_);
    for (const auto& [key, srv] : servers_) keys.push_back(key);
  }
  for (ServerKey key : keys) close(key);
}

void Transport::stop() {
  // Comes before mu_ is taken, since an event still being handled may need that lock to finish.
  handOver_.stop();
  closeAll();
  MutexLock lock(mu_);
  conns_.clear();
  ended_.clear();
  counters_.clear();
}

void Transport::dispatch(U64 data, U32 events) {
  if (data & kServerData) {
    std::shared_ptr<Server> srv;
    {
      MutexLock lock(mu_);
      auto it = servers_.find(static_cast<ServerKey>(data & kKeyMask));
      if (it != servers_.end()) srv = it->second;
    }
    // An earlier event of the same batch may have removed what this one names.
    if (!srv) return;
    if (srv->spec.tcp)
      acceptConnections(srv);
    else
      readDatagrams(srv);
    return;
  }
  std::shared_ptr<Conn> conn;
  {
    MutexLock lock(mu_);
    auto it = conns_.find(static_cast<ConnId>(data & kKeyMask));
    if (it != conns_.end()) conn = it->second;
  }
  if (!conn) return;
  // Writing goes first, so that a connect's outcome is known before reading. If it ended the
  // connection, readStream still runs on the held pointer, but finds the id gone and does not tell
  // the user a second time. Hang-ups and errors go to reading too, where recv reports them.
  if (events & EPOLLOUT) writeStream(conn);
  if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readStream(conn);
}

namespace {

// The system's count of a socket's datagrams dropped unread, when the
// datagram read came with it.
bool dropCount(msghdr& mh, U32* total) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c != nullptr; c = CMSG_NXTHDR(&mh, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_RXQ_OVFL || c->cmsg_len < CMSG_LEN(sizeof(U32))) continue;
    // Copied bytewise, as the control data need not be aligned for a U32.
    std::memcpy(total, CMSG_DATA(c), sizeof(U32));
    return true;
  }
  return false;
}

}  // namespace

// Reads a bounded number of datagrams per wake, so that a flooded server does not starve the other
// sockets. The set is level-triggered, so whatever is left raises the event again.
void Transport::readDatagrams(const std::shared_ptr<Server>& srv) {
  // The buffer is the thread's own: if the transport's thread takes over during a Lend, it does
  // not overwrite the datagram still being handed up here. The next turn of the loop does, so it
  // is good for the length of the call.
  U8* datagram = datagramBuffer();
  for (int i = 0; i < kMaxDatagramsPerWake; ++i) {
    Endpoint from;
    iovec iov{datagram, kMaxMessageBytes + 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(U32))];
    msghdr mh{};
    mh.msg_name = from.sa();
    mh.msg_namelen = sizeof from.addr;
    mh.msg_iov = &iov;
    mh.msg_iovlen = 1;
    mh.msg_control = control;
    mh.msg_controllen = sizeof control;
    // With MSG_TRUNC the result is the datagram's real length, even beyond the buffer: one of
    // 65600 bytes returns 65600 though 65508 are stored.
    ssize_t n = ::recvmsg(srv->fd.get(), &mh, MSG_TRUNC);
    if (n < 0) {
      int err = errno;
      if (err == EAGAIN || err == EWOULDBLOCK) return;
      if (passing(err)) continue;
      failServer(srv, err);
      return;
    }
    from.len = mh.msg_namelen;
    if (U32 total = 0; dropCount(mh, &total)) droppedUnread(*srv, total);
    {
      MutexLock lock(mu_);
      // Counted before the length checks, so empty and over-long datagrams count as received.
      HiSts& c = counters_[srv->spec.sap];
      ++c.numRxMsg;
      c.numRxBytes += static_cast<U32>(n);
    }
    if (n == 0) continue;
    // A datagram longer than a message may be (over IPv6) is told, not kept.
    if (static_cast<std::size_t>(n) > kMaxMessageBytes) {
      srv->user->tooLong(srv->spec.key, kNoConn, from, static_cast<std::size_t>(n));
      continue;
    }
    srv->user->received(srv->spec.key, kNoConn, from, datagram, static_cast<std::size_t>(n));
  }
}

void Transport::droppedUnread(Server& srv, U32 total) {
  // Unsigned subtraction survives the wrap: from 4294967290 to 5 gives 11.
  const U32 more = total - srv.dropsSeen;  // the system's count wraps as U32 does
  srv.dropsSeen = total;
  MutexLock lock(mu_);
  counters_[srv.spec.sap].numRxDropped += more;
}

// The server is closed before anyone is told, so its key is free again when the user hears of it.
void Transport::failServer(const std::shared_ptr<Server>& srv, int err) {
  close(srv->spec.key);
  if (monitor_ != nullptr) monitor_->serverFailed(srv->spec, err);
  srv->user->serverFailed(srv->spec.key, err);
}

std::shared_ptr<Transport::Conn> Transport::addConn(ServerKey srv, const ServerSpec& spec, TransportUser* user,
                                                    Fd fd, const Endpoint& peer, bool connecting) {
  // Called with mu_ held. The counter wraps past 4294967295 to 0, which is skipped because it is
  // kNoConn, as are ids still in use.
  do {
    ++lastConn_;
  } while (lastConn_ == kNoConn || conns_.count(lastConn_) != 0);
  auto conn = std::make_shared<Conn>();
  conn->id = lastConn_;
  conn->srv = srv;
  conn->sap = spec.sap;
  conn->user = user;
  conn->fd = std::move(fd);
  conn->peer = peer;
  conn->connecting = connecting;
  // writing mirrors whether EPOLLOUT is asked for below; a connect in progress needs it, since its
  // completion shows as writability.
  conn->writing = connecting;
  conns_[conn->id] = conn;
  ++counters_[spec.sap].numCons;
  watch(conn->fd.get(), conn->id, connecting ? EPOLLIN | EPOLLOUT : EPOLLIN);
  return conn;
}

// Called with mu_ held; an unknown id does nothing. The explicit EPOLL_CTL_DEL matters because a
// reader may still hold the Conn, and its open descriptor would otherwise go on raising events.
void Transport::removeConn(ConnId id) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  ::epoll_ctl(sockets_, EPOLL_CTL_DEL, it->second->fd.get(), nullptr);
  conns_.erase(it);  // the socket closes with the last holder
  limits_.forget(id);
}

// Copies what the user must be told before removing, since conns_ may hold the last reference.
// After this call the caller must not touch conn.
Transport::Ended Transport::takeOut(const Conn& conn, CloseCause cause, int err) {
  Ended e{conn.srv, conn.id, conn.user, conn.peer, cause, err};
  removeConn(conn.id);
  return e;
}

void Transport::acceptConnections(const std::shared_ptr<Server>& srv) {
  for (;;) {
    Endpoint from;
    from.len = sizeof from.addr;
    Fd fd(::accept4(srv->fd.get(), from.sa(), &from.len, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      int err = errno;
      // These concern one connection attempt or an interrupted call, so the next in the backlog is
      // tried.
      if (err == EINTR || err == ECONNABORTED || err == EPROTO) continue;
      if (err == EAGAIN || err == EWOULDBLOCK || err == EMFILE || err == ENFILE || err == ENOBUFS ||
          err == ENOMEM)
        return;  // the rest wait in the backlog
      failServer(srv, err);
      return;
    }
    sendAtOnce(fd.get());
    ConnId id = kNoConn;
    std::optional<Ended> gaveWay;
    {
      MutexLock lock(mu_);
      // The server was closed while this connection was being accepted: fd closes it on return,
      // rather than leaving a connection without a server.
      if (servers_.count(srv->spec.key) == 0) return;
      id = addConn(srv->spec.key, srv->spec, srv->user, std::move(fd), from, false)->id;
      const ConnId older = limits_.accepted(id, from, std::chrono::steady_clock::now());
      // older is kNoConn when nobody gives way, and no connection has that id.
      if (auto it = conns_.find(older); it != conns_.end()) gaveWay = takeOut(*it->second, CloseCause::GaveWay);
    }
    if (gaveWay) gaveWay->tell();
    // A user that refuses gets no closed() for it, as drop() tells nobody.
    if (!srv->user->accepted(srv->spec.key, id, from)) drop(id);
  }
}

// Loops until the socket is drained: receive a chunk, cut it into frames, account for it under
// mu_, then hand the frames up without mu_. The reading lock keeps a second thread from framing
// the same stream out of order.
void Transport::readStream(const std::shared_ptr<Conn>& conn) {
  UniqueLock reading(conn->reading);
  HandOver::Reading held(reading.native());
  std::array<U8, kStreamReadChunk> buf;
  struct Frame {
    std::string bytes;
    std::size_t tooLong = 0;  // a frame skipped for its length
  };
  std::vector<Frame> frames;
  for (;;) {
    ssize_t n = ::recv(conn->fd.get(), buf.data(), buf.size(), 0);
    if (n == 0) return endConnection(conn, CloseCause::PeerClosed);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      return endConnection(conn, CloseCause::Failed, errno);
    }
    // Cut out first, handed up after: a Lend may let the connection go
    // while the last one goes up, when the reader is between frames. A
    // frame too long to keep is only its length.
    frames.clear();
    TpktFault fault = conn->reader.feed(
        buf.data(), static_cast<std::size_t>(n),
        [&](const U8* data, std::size_t len) { frames.push_back({std::string(reinterpret_cast<const char*>(data), len), 0}); },
        [&](std::size_t len) { frames.push_back({std::string(), len}); });
    {
      MutexLock lock(mu_);
      if (conns_.count(conn->id) == 0) return;  // dropped meanwhile
      counters_[conn->sap].numRxBytes += static_cast<U32>(n);
      // Noted before the frames go up, so that a user slow to handle a message does not make its
      // connection look overdue to the thread that ticks meanwhile.
      limits_.read(conn->id, !frames.empty(), conn->reader.unfinished(), std::chrono::steady_clock::now());
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
      {
        MutexLock lock(mu_);
        if (conns_.count(conn->id) == 0) return;  // its user dropped it on an earlier frame
        ++counters_[conn->sap].numRxMsg;
      }
      const Frame& f = frames[i];
      if (f.tooLong != 0) {
        conn->user->tooLong(conn->srv, conn->id, conn->peer, f.tooLong);
        continue;
      }
      std::optional<HandOver::Reading::Lendable> lendable;
      // Of three frames cut from one chunk, the first two go up with the connection held and the
      // third may lend it. The scope ends with this turn of the loop, before the next recv.
      if (i + 1 == frames.size()) lendable.emplace(held);
      const auto* data = reinterpret_cast<const U8*>(f.bytes.data());
      conn->user->received(conn->srv, conn->id, conn->peer, data, f.bytes.size());
    }
    // Frames that were whole before the fault have been handed up by now.
    if (fault != TpktFault::None) return endConnection(conn, CloseCause::Framing);
  }
}

// Called with mu_ held. Returns true even when bytes remain because the socket is full, and false
// on a real error, with its errno in err.
bool Transport::flush(Conn& conn, int* err) {
  while (!conn.out.empty()) {
    // MSG_NOSIGNAL makes a send to a closed connection return EPIPE instead of raising SIGPIPE.
    ssize_t n = ::send(conn.fd.get(), conn.out.data(), conn.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (err != nullptr) *err = errno;
      return false;
    }
    conn.out.erase(0, static_cast<std::size_t>(n));
  }
  bool wantWrite = !conn.out.empty();
  // The epoll set is changed just when the need flips. If 600 of 1000 bytes go out, 400 stay and
  // EPOLLOUT is asked for; once they are gone it is switched off, or the writable socket would
  // wake the thread without end.
  if (wantWrite != conn.writing) {
    conn.writing = wantWrite;
    watch(conn.fd.get(), conn.id, wantWrite ? EPOLLIN | EPOLLOUT : EPOLLIN);
  }
  return true;
}

void Transport::writeStream(const std::shared_ptr<Conn>& conn) {
  int err = 0;
  {
    MutexLock lock(mu_);
    if (conns_.count(conn->id) == 0) return;
    if (conn->connecting) {
      err = socketError(conn->fd.get());  // a refused connection shows here
      if (err == 0) conn->connecting = false;
    }
    // After a connect this sends the frames sendOn queued meanwhile or, with none, stops watching
    // for writability.
    if (err == 0) flush(*conn, &err);
  }
  if (err != 0) endConnection(conn, CloseCause::Failed, err);
}

// Whoever removes the id under mu_ is the one to tell the user, so threads that meet the same end
// do not report it twice.
void Transport::endConnection(const std::shared_ptr<Conn>& conn, CloseCause cause, int err) {
  {
    MutexLock lock(mu_);
    if (conns_.count(conn->id) == 0) return;  // dropped: its user knows
    removeConn(conn->id);
  }
  conn->user->closed(conn->srv, conn->id, conn->peer, cause, err);
}

bool Transport::sendTo(ServerKey key, const Endpoint& to, const U8* data, std::size_t len) {
  if (len == 0 || len > kMaxMessageBytes) return false;
  MutexLock lock(mu_);
  auto it = servers_.find(key);
  if (it == servers_.end() || it->second->spec.tcp) return false;
  ssize_t n = ::sendto(it->second->fd.get(), data, len, MSG_DONTWAIT | MSG_NOSIGNAL, to.sa(), to.len);
  // Nothing is queued for datagrams: a full socket gives false, and sending again is up to the
  // caller.
  if (n != static_cast<ssize_t>(len)) return false;
  HiSts& c = counters_[it->second->spec.sap];
  ++c.numTxMsg;
  c.numTxBytes += static_cast<U32>(len);
  return true;
}

// Returns an id before the connection stands; sendOn may already use it, and a later refusal
// reaches the user as closed() with CloseCause::Failed. An immediate failure gives kNoConn and no
// callback.
ConnId Transport::connect(ServerKey key, const Endpoint& to) {
  MutexLock lock(mu_);
  auto it = servers_.find(key);
  if (it == servers_.end() || !it->second->spec.tcp) return kNoConn;
  Opened o = connectTcp(it->second->spec.local, to);
  if (o.err != 0) return kNoConn;
  const ConnId id = addConn(key, it->second->spec, it->second->user, std::move(o.fd), to, true)->id;
  limits_.started(id);
  return id;
}

bool Transport::sendOn(ConnId id, const U8* data, std::size_t len) {
  std::string frame;
  if (!appendTpktFrame(data, len, &frame)) return false;
  {
    MutexLock lock(mu_);
    auto it = conns_.find(id);
    if (it == conns_.end()) return false;
    Conn& conn = *it->second;
    int err = 0;
    if (conn.out.size() + frame.size() > kMaxQueuedBytesPerConn) {
      // The caller may be inside a callback or hold locks of its own, so the end is queued for
      // tick() rather than told from here.
      ended_.push_back(takeOut(conn, CloseCause::Overloaded));  // a peer that reads nothing gets no more memory
    } else {
      conn.out += frame;
      // While connecting, the frame just waits in out; writeStream sends it once the connect
      // succeeds.
      if (conn.connecting || flush(conn, &err)) {
        if (conn.connecting && !conn.writing) {
          conn.writing = true;
          watch(conn.fd.get(), conn.id, EPOLLIN | EPOLLOUT);
        }
        HiSts& c = counters_[conn.sap];
        ++c.numTxMsg;
        // Counted once accepted for sending, perhaps before it is written, and with the header: a
        // 100-byte message adds 104.
        c.numTxBytes += static_cast<U32>(frame.size());
        return true;
      }
      ended_.push_back(takeOut(conn, CloseCause::Failed, err));
    }
  }
  handOver_.wake();  // to tell the end
  return false;
}

// Ends a connection at its user's wish, so closed() is not called; an unknown id is ignored.
void Transport::drop(ConnId id) {
  MutexLock lock(mu_);
  removeConn(id);
}

bool Transport::connected(ConnId id) {
  MutexLock lock(mu_);
  auto it = conns_.find(id);
  return it != conns_.end() && !it->second->connecting;
}

HiSts Transport::counters(SpId sap, bool zero) {
  MutexLock lock(mu_);
  HiSts out = counters_[sap];
  out.sapId = sap;
  // Read and reset under one hold of mu_, so that no count falls between the two.
  if (zero) {
    counters_[sap] = HiSts{};
    counters_[sap].sapId = sap;
  }
  return out;
}

}  // namespace mgkit::tpt
