// The socket calls of the transport: non-blocking sockets opened for a
// server (UDP, TCP listening) or toward a peer (TCP connecting), each with
// the errno that stopped it, and watched in an epoll set.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <utility>

#include "convergence/transport/endpoint.h"

namespace mgkit::tpt {

// Owns one file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A socket or the errno that stopped it.
struct Opened {
  Fd fd;
  int err = 0;
  Endpoint local;  // where it is bound (the port the system chose for port 0)
};

// Backlog of a listening socket.
inline constexpr int kListenBacklog = 64;
// What a UDP server's socket asks the system to hold unread: a burst of
// some thousands of requests while the stack is busy (without
// CAP_NET_ADMIN the system caps it at net.core.rmem_max). What it still
// drops is counted (SO_RXQ_OVFL).
inline constexpr int kUdpReceiveBufferBytes = 4 << 20;

// A UDP socket bound to local, its receive buffer sized for bursts, that
// tells of the datagrams the system dropped (SO_RXQ_OVFL).
Opened openUdp(const Endpoint& local);
Opened openTcpListener(const Endpoint& local);
// Starts a connection to `to` from the address of `from` (any port); the
// connection completes later (EINPROGRESS is no error). It sends at once.
Opened connectTcp(const Endpoint& from, const Endpoint& to);
// A connection's segments leave at once (TCP_NODELAY): each message is
// written whole in one send, and Nagle's wait for the ack of the last one
// would hold a reply written behind another (RFC 1122 4.2.3.4).
void sendAtOnce(int fd);
// The error a connecting or connected socket holds.
int socketError(int fd);

// Watches fd in the epoll set for events, with data; a watched fd's are
// changed.
void watch(int epoll, int fd, std::uint64_t data, std::uint32_t events);

}  // namespace mgkit::tpt
