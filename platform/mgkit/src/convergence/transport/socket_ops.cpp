// Socket set-up of the transport, one errno per failure.
#include "convergence/transport/socket_ops.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>

#include <cerrno>

namespace mgkit::tpt {

namespace {

// Opens sockets in stages, each handing an Opened to the next: socketFor creates the descriptor,
// bound binds it and reads back its address, and the openers then listen or connect. A stage that
// fails returns failed(errno), a fresh Opened without a descriptor, while the half-made one closes
// with its Fd. Callers test err, so a zero errno is turned into EIO here to keep err == 0 meaning
// success.
Opened failed(int err) {
  Opened o;
  o.err = err != 0 ? err : EIO;
  return o;
}

Opened socketFor(const Endpoint& local, int type) {
  Opened o;
  o.fd = Fd(::socket(local.family(), type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!o.fd) return failed(errno);
  if (local.family() == AF_INET6) {
    // An IPv6 server is an IPv6 server: IPv4 peers have IPv4 servers.
    int on = 1;
    ::setsockopt(o.fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  }
  return o;
}

Opened bound(Opened o, const Endpoint& local) {
  if (::bind(o.fd.get(), local.sa(), local.len) != 0) return failed(errno);
  // getsockname reads len as the room available and writes back the length used, so it must hold
  // the full size first.
  o.local.len = sizeof o.local.addr;
  if (::getsockname(o.fd.get(), o.local.sa(), &o.local.len) != 0) return failed(errno);
  return o;
}

}  // namespace

Opened openUdp(const Endpoint& local) {
  Opened o = socketFor(local, SOCK_DGRAM);
  if (o.err != 0) return o;
  // Past the system's cap where the process may (CAP_NET_ADMIN), else up to it.
  int size = kUdpReceiveBufferBytes;
  if (::setsockopt(o.fd.get(), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
    ::setsockopt(o.fd.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  int on = 1;
  ::setsockopt(o.fd.get(), SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
  return bound(std::move(o), local);
}

Opened openTcpListener(const Endpoint& local) {
  Opened o = socketFor(local, SOCK_STREAM);
  if (o.err != 0) return o;
  // A restarted gateway takes its port back at once.
  int on = 1;
  ::setsockopt(o.fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  o = bound(std::move(o), local);
  if (o.err == 0 && ::listen(o.fd.get(), kListenBacklog) != 0) return failed(errno);
  return o;
}

Opened connectTcp(const Endpoint& from, const Endpoint& to) {
  if (from.family() != to.family()) return failed(EAFNOSUPPORT);
  Opened o = socketFor(from, SOCK_STREAM);
  if (o.err != 0) return o;
  // Port 0 keeps the source address but lets the system pick the port, since a listener on from
  // already holds its own.
  o = bound(std::move(o), withPort(from, 0));
  if (o.err != 0) return o;
  sendAtOnce(o.fd.get());
  if (::connect(o.fd.get(), to.sa(), to.len) != 0 && errno != EINPROGRESS) return failed(errno);
  return o;
}

void sendAtOnce(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Reading SO_ERROR also clears it, so a second call does not report the same failure again.
int socketError(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

void watch(int epoll, int fd, std::uint64_t data, std::uint32_t events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = data;
  // MOD fails for a descriptor not yet in the set, and ADD then enters it, so callers need not
  // track which case applies.
  if (::epoll_ctl(epoll, EPOLL_CTL_MOD, fd, &ev) != 0) ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
}

}  // namespace mgkit::tpt
