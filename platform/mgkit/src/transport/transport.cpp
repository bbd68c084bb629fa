// Sockets of the convergence layer on one epoll thread.
#include "transport/transport.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace mgkit::tpt {

namespace {

// Longest sleep of the thread while a ticker is set: a guard, ticks say
// when they are due.
constexpr int kMaxWaitMs = 1000;
constexpr int kEventsPerWait = 32;
constexpr U64 kKeyMask = 0xFFFFFFFFull;

// Each serving thread's receive buffer: one more than a message may be, so
// that a longer datagram shows as one.
U8* datagramBuffer() {
  thread_local std::vector<U8> buffer(kMaxMessageBytes + 1);
  return buffer.data();
}

// Whether this thread is in serveUntil and has not lent the sockets back.
thread_local bool servingHere = false;
// The serving lock this thread holds in serveReady, for a Lend to let go.
thread_local std::unique_lock<std::mutex>* servingLock = nullptr;

// Errors of a datagram socket that concern one datagram, not the socket.
bool passing(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINTR || err == ECONNREFUSED || err == EHOSTUNREACH ||
         err == ENETUNREACH || err == EMSGSIZE;
}

}  // namespace

const char* closeCauseText(CloseCause cause) {
  switch (cause) {
    case CloseCause::PeerClosed:
      return "closed by the peer";
    case CloseCause::Framing:
      return "not a TPKT stream";
    case CloseCause::Failed:
      return "socket error";
    case CloseCause::Overloaded:
      return "too much unsent";
  }
  return "unknown";
}

struct Transport::Server {
  ServerSpec spec;
  TransportUser* user = nullptr;
  Fd fd;
  U32 dropsSeen = 0;  // the system's count of its dropped datagrams, last told (its reading thread's)
};

struct Transport::Conn {
  ConnId id = 0;
  ServerKey srv = 0;
  SpId sap = 0;
  TransportUser* user = nullptr;
  Fd fd;
  Endpoint peer;
  bool connecting = false;  // guarded by mu_
  bool writing = false;     // guarded by mu_: the thread waits to write
  std::string out;          // guarded by mu_: framed bytes not yet written
  std::mutex reading;       // one thread at a time reads and frames it
  TpktReader reader;        // guarded by reading
};

namespace {

void watchOn(int epoll, int fd, U64 data, U32 events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = data;
  if (::epoll_ctl(epoll, EPOLL_CTL_MOD, fd, &ev) != 0) ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
}

}  // namespace

Transport::Transport(TransportMonitor* monitor) : monitor_(monitor) {
  sockets_ = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  lendTimer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  watchOn(epoll_, wakeFd_, static_cast<U64>(Tag::Wake), EPOLLIN);
  watchOn(epoll_, lendTimer_, static_cast<U64>(Tag::LendDue), EPOLLIN);
  watchOn(epoll_, sockets_, static_cast<U64>(Tag::Sockets), EPOLLIN);
}

Transport::~Transport() {
  stop();
  ::close(wakeFd_);
  ::close(lendTimer_);
  ::close(epoll_);
  ::close(sockets_);
}

void Transport::watch(int fd, U64 data, U32 events) { watchOn(sockets_, fd, data, events); }

void Transport::ensureThread() {
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

int Transport::open(const ServerSpec& spec, TransportUser* user, Endpoint* bound) {
  Opened o = spec.tcp ? openTcpListener(spec.local) : openUdp(spec.local);
  if (o.err != 0) {
    if (monitor_ != nullptr) monitor_->openFailed(spec, o.err);
    return o.err;
  }
  std::lock_guard<std::mutex> lock(mu_);
  auto old = servers_.find(spec.key);
  if (old != servers_.end()) {
    ::epoll_ctl(sockets_, EPOLL_CTL_DEL, old->second->fd.get(), nullptr);
    servers_.erase(old);
  }
  auto srv = std::make_shared<Server>();
  srv->spec = spec;
  srv->spec.local = o.local;
  srv->user = user;
  srv->fd = std::move(o.fd);
  watch(srv->fd.get(), static_cast<U64>(Tag::Server) | spec.key, EPOLLIN);
  servers_[spec.key] = srv;
  counters_[spec.sap].sapId = spec.sap;
  ensureThread();
  if (bound != nullptr) *bound = o.local;
  return 0;
}

void Transport::close(ServerKey key) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = servers_.find(key);
  if (it == servers_.end()) return;
  ::epoll_ctl(sockets_, EPOLL_CTL_DEL, it->second->fd.get(), nullptr);
  servers_.erase(it);
  std::vector<ConnId> gone;
  for (const auto& [id, conn] : conns_) {
    if (conn->srv == key) gone.push_back(id);
  }
  for (ConnId id : gone) removeConn(id);
}

void Transport::shutDown() {
  std::vector<std::pair<ServerKey, TransportUser*>> closed;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& [key, srv] : servers_) closed.emplace_back(key, srv->user);
  }
  for (const auto& [key, user] : closed) {
    close(key);
    user->serverFailed(key, ESHUTDOWN);
  }
}

void Transport::closeAll() {
  std::vector<ServerKey> keys;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& [key, srv] : servers_) keys.push_back(key);
  }
  for (ServerKey key : keys) close(key);
}

void Transport::stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(mu_);
    thread.swap(thread_);
  }
  if (thread.joinable()) {
    stopping_ = true;
    wake();
    thread.join();
    stopping_ = false;
  }
  closeAll();
  std::lock_guard<std::mutex> lock(mu_);
  conns_.clear();
  counters_.clear();
}

void Transport::setTicker(Ticker* ticker) {
  ticker_ = ticker;
  if (ticker != nullptr) {
    std::lock_guard<std::mutex> lock(mu_);
    ensureThread();
  }
  wake();
}

void Transport::wake() {
  U64 one = 1;
  ssize_t n = ::write(wakeFd_, &one, sizeof one);
  (void)n;  // a full counter wakes the thread as well
}

void Transport::run() {
  std::array<epoll_event, kEventsPerWait> events{};
  while (!stopping_) {
    Ticker* ticker = ticker_.load();
    int timeout = -1;
    if (ticker != nullptr) {
      std::lock_guard<std::mutex> serving(serveMu_);
      timeout = std::clamp(ticker->tick(), 0, kMaxWaitMs);
    }
    int n = ::epoll_wait(epoll_, events.data(), kEventsPerWait, timeout);
    for (int i = 0; i < n && !stopping_; ++i) dispatch(events[i].data.u64, events[i].events);
  }
}

void Transport::serveReady() {
  std::unique_lock<std::mutex> serving(serveMu_);
  std::array<epoll_event, kEventsPerWait> events{};
  const int n = ::epoll_wait(sockets_, events.data(), kEventsPerWait, 0);
  handle(serving, events.data(), n);
}

void Transport::handle(std::unique_lock<std::mutex>& serving, const epoll_event* events, int n) {
  std::unique_lock<std::mutex>* outer = std::exchange(servingLock, &serving);
  // A Posted event is heard even while stopping: it is armed once, and the
  // thread in serveUntil would wait for it for ever.
  for (int i = 0; i < n; ++i) {
    if (events[i].data.u64 == static_cast<U64>(Tag::Posted))
      heardPosted();
    else if (!stopping_)
      dispatch(events[i].data.u64, events[i].events);
  }
  servingLock = outer;
}

void Transport::claim() {
  std::lock_guard<std::mutex> lock(claimMu_);
  if (claims_++ == 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sockets_, nullptr);
  servingHere = true;
}

void Transport::release() {
  std::lock_guard<std::mutex> lock(claimMu_);
  // Added back while a socket is ready, it wakes the transport's thread.
  if (--claims_ == 0) watchOn(epoll_, sockets_, static_cast<U64>(Tag::Sockets), EPOLLIN);
  servingHere = false;
}

// The timer is armed at most once at a time: a Lend that starts while it
// runs is looked at when it fires, so that short Lends cost no system call.
void Transport::lendStart() {
  std::lock_guard<std::mutex> lock(claimMu_);
  lending_ = true;
  lendSince_ = std::chrono::steady_clock::now();
  if (!lendTimerArmed_) armLendTimer(kLendAfter);
}

void Transport::lendEnd() {
  std::lock_guard<std::mutex> lock(claimMu_);
  lending_ = false;
  if (takenBack_ && claims_ > 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sockets_, nullptr);
  takenBack_ = false;
}

void Transport::lendDue() {
  U64 count = 0;
  ssize_t n = ::read(lendTimer_, &count, sizeof count);
  (void)n;
  std::lock_guard<std::mutex> lock(claimMu_);
  lendTimerArmed_ = false;
  if (!lending_ || takenBack_) return;
  const auto due = lendSince_ + kLendAfter;
  const auto now = std::chrono::steady_clock::now();
  if (now < due) return armLendTimer(due - now);
  if (claims_ > 0) watchOn(epoll_, sockets_, static_cast<U64>(Tag::Sockets), EPOLLIN);
  takenBack_ = true;
}

void Transport::armLendTimer(std::chrono::steady_clock::duration in) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(in).count();
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
  spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
  if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
  lendTimerArmed_ = ::timerfd_settime(lendTimer_, 0, &spec, nullptr) == 0;
}

// The thread in serveUntil leaves once it sees posted_. Heard by the
// transport's thread, the eventfd is armed again unless that thread serves
// for a Lend (the other thread looks at posted_ when the Lend ends): it
// may have been taken just as the Lend ended, before the other thread went
// back to wait.
void Transport::heardPosted() {
  posted_ = true;
  if (servingHere) return;
  std::lock_guard<std::mutex> lock(claimMu_);
  if (!takenBack_ && postedFd_ >= 0) watchOn(sockets_, postedFd_, static_cast<U64>(Tag::Posted), EPOLLIN | EPOLLONESHOT);
}

void Transport::serveUntil(int posted) {
  claim();
  // The eventfd waits among the sockets, heard once (so that the transport's
  // thread, serving for a Lend, does not spin on it).
  posted_ = false;
  {
    std::lock_guard<std::mutex> lock(claimMu_);
    postedFd_ = posted;
  }
  watchOn(sockets_, posted, static_cast<U64>(Tag::Posted), EPOLLIN | EPOLLONESHOT);
  std::array<epoll_event, kEventsPerWait> events{};
  while (!posted_) {
    const int n = ::epoll_wait(sockets_, events.data(), kEventsPerWait, -1);
    if (n < 0 && errno != EINTR) break;
    std::unique_lock<std::mutex> serving(serveMu_);  // not while waiting: ticks go on
    handle(serving, events.data(), n);
  }
  {
    std::lock_guard<std::mutex> lock(claimMu_);
    postedFd_ = -1;
  }
  ::epoll_ctl(sockets_, EPOLL_CTL_DEL, posted, nullptr);
  release();
}

bool Transport::mayLend() { return servingHere; }

Transport::Lend::Lend(Transport& t) {
  if (!servingHere) return;
  lent_ = &t;
  servingHere = false;  // a Lend within it changes nothing
  servingLock->unlock();  // the transport's thread may serve and tick meanwhile
  t.lendStart();
}

Transport::Lend::~Lend() {
  if (lent_ == nullptr) return;
  lent_->lendEnd();
  servingLock->lock();  // after what the transport's thread is at: it goes up first
  servingHere = true;
}

void Transport::dispatch(U64 data, U32 events) {
  if (data == static_cast<U64>(Tag::Wake)) {
    U64 count = 0;
    ssize_t n = ::read(wakeFd_, &count, sizeof count);
    (void)n;
    return;
  }
  if (data == static_cast<U64>(Tag::Sockets)) return serveReady();
  if (data == static_cast<U64>(Tag::LendDue)) return lendDue();
  if (data & static_cast<U64>(Tag::Server)) {
    std::shared_ptr<Server> srv;
    {
      std::lock_guard<std::mutex> lock(mu_);
      auto it = servers_.find(static_cast<ServerKey>(data & kKeyMask));
      if (it != servers_.end()) srv = it->second;
    }
    if (!srv) return;
    if (srv->spec.tcp)
      acceptConnections(srv);
    else
      readDatagrams(srv);
    return;
  }
  std::shared_ptr<Conn> conn;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = conns_.find(static_cast<ConnId>(data & kKeyMask));
    if (it != conns_.end()) conn = it->second;
  }
  if (!conn) return;
  if (events & EPOLLOUT) writeStream(conn);
  if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readStream(conn);
}

namespace {

// The system's count of a socket's datagrams dropped unread, when the
// datagram read came with it.
bool dropCount(msghdr& mh, U32* total) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c != nullptr; c = CMSG_NXTHDR(&mh, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_RXQ_OVFL || c->cmsg_len < CMSG_LEN(sizeof(U32))) continue;
    std::memcpy(total, CMSG_DATA(c), sizeof(U32));
    return true;
  }
  return false;
}

}  // namespace

void Transport::readDatagrams(const std::shared_ptr<Server>& srv) {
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
      std::lock_guard<std::mutex> lock(mu_);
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
  const U32 more = total - srv.dropsSeen;  // the system's count wraps as U32 does
  srv.dropsSeen = total;
  std::lock_guard<std::mutex> lock(mu_);
  counters_[srv.spec.sap].numRxDropped += more;
}

void Transport::failServer(const std::shared_ptr<Server>& srv, int err) {
  close(srv->spec.key);
  if (monitor_ != nullptr) monitor_->serverFailed(srv->spec, err);
  srv->user->serverFailed(srv->spec.key, err);
}

std::size_t Transport::connsOf(ServerKey srv) const {
  return static_cast<std::size_t>(
      std::count_if(conns_.begin(), conns_.end(), [srv](const auto& c) { return c.second->srv == srv; }));
}

std::shared_ptr<Transport::Conn> Transport::addConn(ServerKey srv, const ServerSpec& spec, TransportUser* user,
                                                    Fd fd, const Endpoint& peer, bool connecting) {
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
  conn->writing = connecting;
  conns_[conn->id] = conn;
  ++counters_[spec.sap].numCons;
  watch(conn->fd.get(), conn->id, connecting ? EPOLLIN | EPOLLOUT : EPOLLIN);
  return conn;
}

void Transport::removeConn(ConnId id) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  ::epoll_ctl(sockets_, EPOLL_CTL_DEL, it->second->fd.get(), nullptr);
  conns_.erase(it);  // the socket closes with the last holder
}

void Transport::acceptConnections(const std::shared_ptr<Server>& srv) {
  for (;;) {
    Endpoint from;
    from.len = sizeof from.addr;
    Fd fd(::accept4(srv->fd.get(), from.sa(), &from.len, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      int err = errno;
      if (err == EINTR || err == ECONNABORTED || err == EPROTO) continue;
      if (err == EAGAIN || err == EWOULDBLOCK || err == EMFILE || err == ENFILE || err == ENOBUFS ||
          err == ENOMEM)
        return;  // the rest wait in the backlog
      failServer(srv, err);
      return;
    }
    ConnId id = kNoConn;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (servers_.count(srv->spec.key) == 0) return;
      if (connsOf(srv->spec.key) >= kMaxConnectionsPerServer) continue;  // fd closes here
      id = addConn(srv->spec.key, srv->spec, srv->user, std::move(fd), from, false)->id;
    }
    if (!srv->user->accepted(srv->spec.key, id, from)) drop(id);
  }
}

void Transport::readStream(const std::shared_ptr<Conn>& conn) {
  std::lock_guard<std::mutex> reading(conn->reading);
  // Its frames go up with the connection held: nothing may wait long on them.
  const bool serving = std::exchange(servingHere, false);
  struct Restore {
    bool was;
    ~Restore() { servingHere = was; }
  } restore{serving};
  std::array<U8, kStreamReadChunk> buf;
  for (;;) {
    ssize_t n = ::recv(conn->fd.get(), buf.data(), buf.size(), 0);
    if (n == 0) return endConnection(conn, CloseCause::PeerClosed);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      return endConnection(conn, CloseCause::Failed, errno);
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (conns_.count(conn->id) == 0) return;  // dropped meanwhile
      counters_[conn->sap].numRxBytes += static_cast<U32>(n);
    }
    // Each frame counted, unless its user dropped the connection on an
    // earlier one.
    auto counted = [&] {
      std::lock_guard<std::mutex> lock(mu_);
      if (conns_.count(conn->id) == 0) return false;
      ++counters_[conn->sap].numRxMsg;
      return true;
    };
    TpktFault fault = conn->reader.feed(
        buf.data(), static_cast<std::size_t>(n),
        [&](const U8* data, std::size_t len) {
          if (counted()) conn->user->received(conn->srv, conn->id, conn->peer, data, len);
        },
        [&](std::size_t len) {
          if (counted()) conn->user->tooLong(conn->srv, conn->id, conn->peer, len);
        });
    if (fault != TpktFault::None) return endConnection(conn, CloseCause::Framing);
  }
}

bool Transport::flush(Conn& conn, int* err) {
  while (!conn.out.empty()) {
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
  if (wantWrite != conn.writing) {
    conn.writing = wantWrite;
    watch(conn.fd.get(), conn.id, wantWrite ? EPOLLIN | EPOLLOUT : EPOLLIN);
  }
  return true;
}

void Transport::writeStream(const std::shared_ptr<Conn>& conn) {
  int err = 0;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (conns_.count(conn->id) == 0) return;
    if (conn->connecting) {
      err = socketError(conn->fd.get());  // a refused connection shows here
      if (err == 0) conn->connecting = false;
    }
    if (err == 0) flush(*conn, &err);
  }
  if (err != 0) endConnection(conn, CloseCause::Failed, err);
}

void Transport::endConnection(const std::shared_ptr<Conn>& conn, CloseCause cause, int err) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (conns_.count(conn->id) == 0) return;  // dropped: its user knows
    removeConn(conn->id);
  }
  conn->user->closed(conn->srv, conn->id, conn->peer, cause, err);
}

bool Transport::sendTo(ServerKey key, const Endpoint& to, const U8* data, std::size_t len) {
  if (len == 0 || len > kMaxMessageBytes) return false;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = servers_.find(key);
  if (it == servers_.end() || it->second->spec.tcp) return false;
  ssize_t n = ::sendto(it->second->fd.get(), data, len, MSG_DONTWAIT | MSG_NOSIGNAL, to.sa(), to.len);
  if (n != static_cast<ssize_t>(len)) return false;
  HiSts& c = counters_[it->second->spec.sap];
  ++c.numTxMsg;
  c.numTxBytes += static_cast<U32>(len);
  return true;
}

ConnId Transport::connect(ServerKey key, const Endpoint& to) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = servers_.find(key);
  if (it == servers_.end() || !it->second->spec.tcp) return kNoConn;
  if (connsOf(key) >= kMaxConnectionsPerServer) return kNoConn;
  Opened o = connectTcp(it->second->spec.local, to);
  if (o.err != 0) return kNoConn;
  return addConn(key, it->second->spec, it->second->user, std::move(o.fd), to, true)->id;
}

bool Transport::sendOn(ConnId id, const U8* data, std::size_t len) {
  std::string frame;
  if (!appendTpktFrame(data, len, &frame)) return false;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = conns_.find(id);
  if (it == conns_.end()) return false;
  Conn& conn = *it->second;
  if (conn.out.size() + frame.size() > kMaxQueuedBytesPerConn) {
    removeConn(id);  // a peer that reads nothing gets no more memory
    return false;
  }
  conn.out += frame;
  if (!conn.connecting && !flush(conn)) {
    removeConn(id);
    return false;
  }
  if (conn.connecting && !conn.writing) {
    conn.writing = true;
    watch(conn.fd.get(), conn.id, EPOLLIN | EPOLLOUT);
  }
  HiSts& c = counters_[conn.sap];
  ++c.numTxMsg;
  c.numTxBytes += static_cast<U32>(frame.size());
  return true;
}

void Transport::drop(ConnId id) {
  std::lock_guard<std::mutex> lock(mu_);
  removeConn(id);
}

bool Transport::connected(ConnId id) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = conns_.find(id);
  return it != conns_.end() && !it->second->connecting;
}

HiSts Transport::counters(SpId sap, bool zero) {
  std::lock_guard<std::mutex> lock(mu_);
  HiSts out = counters_[sap];
  out.sapId = sap;
  if (zero) {
    counters_[sap] = HiSts{};
    counters_[sap].sapId = sap;
  }
  return out;
}

}  // namespace mgkit::tpt
