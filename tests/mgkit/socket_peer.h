// The far end of the kit's sockets in tests: a UDP socket, a TCP listener
// or connection on loopback, with reads that give up after a while.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace socktest {

// How long a read waits for something that should come, and for something
// that should not.
constexpr int kArrivesMs = 5000;
constexpr int kQuietMs = 150;

class Socket {
 public:
  Socket(int family, int type, const char* host, uint16_t port = 0) : family_(family) {
    fd_ = ::socket(family, type | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (host == nullptr) return;
    sockaddr_storage ss = address(host, port);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&ss), sizeof ss);
  }
  explicit Socket(int fd, int family) : fd_(fd), family_(family) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  int fd() const { return fd_; }
  uint16_t port() const {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len);
    return portOf(ss);
  }
  sockaddr_storage address(const char* host, uint16_t port) const {
    sockaddr_storage ss{};
    if (family_ == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&ss);
      in->sin_family = AF_INET;
      in->sin_port = htons(port);
      ::inet_pton(AF_INET, host, &in->sin_addr);
    } else {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&ss);
      in6->sin6_family = AF_INET6;
      in6->sin6_port = htons(port);
      ::inet_pton(AF_INET6, host, &in6->sin6_addr);
    }
    return ss;
  }
  static uint16_t portOf(const sockaddr_storage& ss) {
    return ntohs(ss.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in&>(ss).sin_port
                                         : reinterpret_cast<const sockaddr_in6&>(ss).sin6_port);
  }
  socklen_t length() const { return family_ == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6); }

  bool readable(int ms) const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
  }

  // UDP.
  bool sendTo(const std::string& data, const char* host, uint16_t port) const {
    sockaddr_storage ss = address(host, port);
    return ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&ss), length()) ==
           static_cast<ssize_t>(data.size());
  }
  // A datagram and the port it came from; nothing when none came in ms.
  std::optional<std::string> receive(int ms = kArrivesMs, uint16_t* fromPort = nullptr) const {
    if (!readable(ms)) return std::nullopt;
    char buf[70000];
    sockaddr_storage from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return std::nullopt;
    if (fromPort != nullptr) *fromPort = portOf(from);
    return std::string(buf, static_cast<std::size_t>(n));
  }

  // TCP.
  bool connectTo(const char* host, uint16_t port) const {
    sockaddr_storage ss = address(host, port);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&ss), length()) == 0;
  }
  bool listen() const { return ::listen(fd_, 4) == 0; }
  std::optional<int> accept(int ms = kArrivesMs) const {
    if (!readable(ms)) return std::nullopt;
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return fd >= 0 ? std::optional<int>(fd) : std::nullopt;
  }
  bool write(const std::string& data) const {
    return ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
  }
  // One TPKT frame's payload; nothing when the stream ends or stays quiet.
  std::optional<std::string> readFrame(int ms = kArrivesMs) const {
    std::string header;
    if (!readExactly(4, ms, &header)) return std::nullopt;
    std::size_t total = static_cast<unsigned char>(header[2]) << 8 | static_cast<unsigned char>(header[3]);
    std::string payload;
    if (total < 4 || !readExactly(total - 4, ms, &payload)) return std::nullopt;
    return payload;
  }
  // True when the other end closed the connection within ms.
  bool closedByPeer(int ms = kArrivesMs) const {
    char c;
    return readable(ms) && ::recv(fd_, &c, 1, 0) == 0;
  }

 private:
  bool readExactly(std::size_t n, int ms, std::string* out) const {
    while (out->size() < n) {
      if (!readable(ms)) return false;
      char buf[4096];
      ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out->size()), 0);
      if (got <= 0) return false;
      out->append(buf, static_cast<std::size_t>(got));
    }
    return true;
  }

  int fd_ = -1;
  int family_;
};

// The socket of this process at the other end of s's connection (the
// kit's, when the kit runs in the test's process); -1 when none is.
inline int otherEndOf(const Socket& s) {
  sockaddr_storage mine{}, theirs{};
  socklen_t len = sizeof mine;
  if (::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&mine), &len) != 0) return -1;
  len = sizeof theirs;
  if (::getpeername(s.fd(), reinterpret_cast<sockaddr*>(&theirs), &len) != 0) return -1;
  for (int fd = 0; fd < 4096; ++fd) {
    sockaddr_storage local{}, peer{};
    socklen_t l = sizeof local, p = sizeof peer;
    if (fd == s.fd() || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &l) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &p) != 0)
      continue;
    if (l == len && p == len && std::memcmp(&local, &theirs, len) == 0 && std::memcmp(&peer, &mine, len) == 0)
      return fd;
  }
  return -1;
}

// A TPKT frame around payload, as a peer sends it.
inline std::string tpkt(const std::string& payload) {
  const std::size_t total = payload.size() + 4;
  std::string f{static_cast<char>(3), 0, static_cast<char>(total >> 8), static_cast<char>(total & 0xFF)};
  return f + payload;
}

}  // namespace socktest
