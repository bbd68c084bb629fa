// Private test networks: two network namespaces joined by a veth pair, made
// for one test and removed afterwards (also when the test fails). Sockets
// opened by a thread while it is inside a namespace stay in that namespace.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace zlqtest {

bool running_as_root();

// Skips the current test when it cannot open raw sockets or namespaces.
#define ZLQ_REQUIRE_ROOT()                                                                               \
  do {                                                                                                   \
    if (!::zlqtest::running_as_root()) GTEST_SKIP() << "needs root: raw sockets and network namespaces"; \
  } while (0)

using Mac = std::array<uint8_t, 6>;

// Runs a shell command; returns true when it exited 0.
bool sh(const std::string& command);

// Moves the calling thread into a named network namespace for its lifetime.
class NetnsGuard {
 public:
  explicit NetnsGuard(const std::string& ns);
  ~NetnsGuard();
  NetnsGuard(const NetnsGuard&) = delete;
  NetnsGuard& operator=(const NetnsGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  int saved_fd_ = -1;
  bool ok_ = false;
};

// Host namespace <-> veth pair <-> peer namespace. The host side may carry an
// IPv4 address; the peer side is promiscuous so it sees every module MAC.
// With second_pair a second veth pair joins the two namespaces as well, and
// a bridge in the peer namespace joins both peer ends: a program listening
// on listen_if() hears (and answers) both host interfaces.
class TestNet {
 public:
  struct Options {
    std::string host_ipv4_cidr;  // e.g. "10.77.0.1/24"; empty = none
    bool host_up = true;
    bool second_pair = false;
  };

  // Returns null (with the reason in *why) when the network cannot be made.
  static std::unique_ptr<TestNet> create(const Options& options, std::string* why);
  static std::unique_ptr<TestNet> create(std::string* why) { return create(Options{}, why); }
  ~TestNet();

  const std::string& host_ns() const { return host_ns_; }
  const std::string& peer_ns() const { return peer_ns_; }
  const std::string& host_if() const { return host_if_; }
  const std::string& peer_if() const { return peer_if_; }
  const Mac& host_mac() const { return host_mac_; }
  const Mac& peer_mac() const { return peer_mac_; }
  // The second pair's host side (empty names without second_pair).
  const std::string& second_host_if() const { return second_host_if_; }
  const Mac& second_host_mac() const { return second_host_mac_; }
  // Where a peer program hears every host interface: the bridge, or the
  // peer end of the only pair.
  const std::string& listen_if() const { return second_host_if_.empty() ? peer_if_ : bridge_; }

  // Runs a command inside one namespace ("ip netns exec").
  bool in_host(const std::string& command) const;
  bool in_peer(const std::string& command) const;

 private:
  TestNet() = default;
  bool AddSecondPair();
  std::string host_ns_, peer_ns_;
  std::string host_if_ = "zh0", peer_if_ = "zp0";
  Mac host_mac_{}, peer_mac_{};
  std::string second_host_if_, second_peer_if_, bridge_;
  Mac second_host_mac_{};
};

std::string mac_text(const Mac& mac);  // "02:00:00:00:00:01"

}  // namespace zlqtest
