// The controller's end of the H.248 benchmark: a UDP socket on loopback, or
// a TCP socket listening on loopback whose one connection, made by the
// gateway, carries TPKT frames. Either learns where the gateway is from its
// first message.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zlqbench {

// A socket on 127.0.0.1 with a port of the system's choosing.
inline int loopbackSocket(int type, uint16_t* port) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

inline bool readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

class Udp {
 public:
  Udp() : fd_(loopbackSocket(SOCK_DGRAM, &port_)) {}
  ~Udp() { close(fd_); }
  Udp(const Udp&) = delete;
  Udp& operator=(const Udp&) = delete;
  uint16_t port() const { return port_; }
  int fd() const { return fd_; }

  void sendTo(const std::string& data, uint16_t port) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  // A datagram and its sender's port; nothing after ms.
  std::optional<std::string> receive(int ms, uint16_t* from = nullptr) const {
    if (!readable(fd_, ms)) return std::nullopt;
    char buf[65536];
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&a), &len);
    if (n < 0) return std::nullopt;
    if (from != nullptr) *from = ntohs(a.sin_port);
    return std::string(buf, static_cast<size_t>(n));
  }

 private:
  uint16_t port_ = 0;
  int fd_;
};

class ControllerLink {
 public:
  virtual ~ControllerLink() = default;
  virtual uint16_t port() const = 0;
  // The gateway's first message, from where the link then sends.
  virtual std::optional<std::string> first(int ms) = 0;
  virtual void send(const std::string& msg) = 0;
  virtual std::optional<std::string> receive(int ms) = 0;
};

class UdpLink : public ControllerLink {
 public:
  uint16_t port() const override { return socket_.port(); }
  std::optional<std::string> first(int ms) override { return socket_.receive(ms, &gateway_); }
  void send(const std::string& msg) override { socket_.sendTo(msg, gateway_); }
  std::optional<std::string> receive(int ms) override { return socket_.receive(ms); }

 private:
  Udp socket_;
  uint16_t gateway_ = 0;
};

class TcpLink : public ControllerLink {
 public:
  TcpLink() : listener_(loopbackSocket(SOCK_STREAM, &port_)) { listen(listener_, 1); }
  ~TcpLink() override {
    if (conn_ >= 0) close(conn_);
    close(listener_);
  }
  uint16_t port() const override { return port_; }
  std::optional<std::string> first(int ms) override {
    if (!readable(listener_, ms)) return std::nullopt;
    conn_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return receive(ms);
  }
  // One TPKT frame: version 3, a reserved octet, the length with the header.
  void send(const std::string& msg) override {
    const size_t len = msg.size() + 4;
    std::string frame{'\x03', '\0', static_cast<char>(len >> 8), static_cast<char>(len & 0xFF)};
    frame += msg;
    for (size_t at = 0; at < frame.size();) {
      const ssize_t n = write(conn_, frame.data() + at, frame.size() - at);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }
  std::optional<std::string> receive(int ms) override {
    for (;;) {
      if (in_.size() >= 4) {
        const size_t len = static_cast<uint8_t>(in_[2]) << 8 | static_cast<uint8_t>(in_[3]);
        if (len < 4) return std::nullopt;
        if (in_.size() >= len) {
          std::string msg = in_.substr(4, len - 4);
          in_.erase(0, len);
          return msg;
        }
      }
      if (conn_ < 0 || !readable(conn_, ms)) return std::nullopt;
      char buf[65536];
      const ssize_t n = read(conn_, buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      in_.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  uint16_t port_ = 0;
  int listener_;
  int conn_ = -1;
  std::string in_;  // bytes of frames not yet whole
};

}  // namespace zlqbench
