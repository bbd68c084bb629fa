// A lossy path on loopback: a UDP relay between a gateway and its
// controller that drops, duplicates and delays datagrams both ways (so
// they also come out of order), each choice drawn from a seeded generator.
// The gateway takes the relay's port for the controller's; the controller
// sees the gateway at the relay's other port. Runs on a thread of its own
// until the object goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace e2e {

class LossyRelay {
 public:
  struct Odds {
    double drop = 0;       // of each datagram, and of each copy
    double duplicate = 0;  // a datagram sent twice
    int maxDelayMs = 0;    // each copy delayed uniformly up to this
  };
  struct Counts {
    unsigned relayed = 0, dropped = 0, duplicated = 0;
    unsigned toGateway = 0;  // of those relayed
  };

  LossyRelay(std::uint32_t seed, Odds odds) : random_(seed), odds_(odds) {}
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;
  ~LossyRelay() {
    stop();
    for (int fd : {toGateway_, toController_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Relays toward the controller at 127.0.0.1:controllerPort; the port
  // the gateway is to send to, or 0 when the sockets did not open.
  std::uint16_t start(std::uint16_t controllerPort) {
    controller_ = loopback(controllerPort);
    toGateway_ = openSocket();
    toController_ = openSocket();
    if (toGateway_ < 0 || toController_ < 0) return 0;
    thread_ = std::thread([this] { run(); });
    return portOf(toGateway_);
  }

  // Drops what is still on its way.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Read once it has stopped.
  Counts counts() const { return counts_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Datagram {
    int fd;  // the socket it leaves from
    sockaddr_in to;
    std::string bytes;
  };

  static sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static int openSocket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }
  static std::uint16_t portOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? ntohs(a.sin_port) : 0;
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

  // What came in on fd goes out of the other socket, perhaps.
  void take(int fd) {
    char buf[65536];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return;
    if (fd == toGateway_) gateway_ = from;  // the gateway's own address, whatever port it writes from
    const bool fromGateway = fd == toGateway_;
    if (!fromGateway && gateway_.sin_port == 0) return;  // nowhere to go yet
    Datagram d{fromGateway ? toController_ : toGateway_, fromGateway ? controller_ : gateway_,
               std::string(buf, static_cast<std::size_t>(n))};
    const int copies = chance(odds_.duplicate) ? 2 : 1;
    counts_.duplicated += copies - 1;
    for (int i = 0; i < copies; ++i) {
      if (chance(odds_.drop)) {
        ++counts_.dropped;
        continue;
      }
      const auto delay =
          std::chrono::milliseconds(std::uniform_int_distribution<int>(0, odds_.maxDelayMs)(random_));
      queue_.emplace(Clock::now() + delay, d);
    }
  }

  void run() {
    while (!stop_) {
      const auto now = Clock::now();
      while (!queue_.empty() && queue_.begin()->first <= now) {
        const Datagram& d = queue_.begin()->second;
        ::sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to),
                 sizeof d.to);
        ++counts_.relayed;
        counts_.toGateway += d.fd == toGateway_ ? 1 : 0;
        queue_.erase(queue_.begin());
      }
      int wait = 20;  // and then stop_ is looked at again
      if (!queue_.empty()) {
        const auto next = std::chrono::duration_cast<std::chrono::milliseconds>(queue_.begin()->first - now);
        wait = std::min(wait, static_cast<int>(next.count()) + 1);
      }
      pollfd fds[2] = {{toGateway_, POLLIN, 0}, {toController_, POLLIN, 0}};
      if (::poll(fds, 2, wait) <= 0) continue;
      for (const pollfd& p : fds) {
        if (p.revents & POLLIN) take(p.fd);
      }
    }
  }

  std::mt19937 random_;
  const Odds odds_;
  sockaddr_in controller_{};
  sockaddr_in gateway_{};  // port 0 until the gateway first writes
  int toGateway_ = -1;     // the gateway writes here, and hears the controller from here
  int toController_ = -1;
  std::multimap<Clock::time_point, Datagram> queue_;  // in the order they leave
  Counts counts_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace e2e
