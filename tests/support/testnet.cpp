// Network namespaces and veth pairs for tests that need raw sockets.
#include "testsupport/testnet.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zlqtest {

bool running_as_root() { return geteuid() == 0; }

// Blocks until the shell is done and gives true only for exit status 0. The redirection binds to
// the last command of a compound string.
bool sh(const std::string& command) {
  std::string quiet = command + " >/dev/null 2>&1";
  return std::system(quiet.c_str()) == 0;
}

std::string mac_text(const Mac& mac) {
  // Six two-digit bytes and five colons make 17 characters, plus the NUL.
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
  return text;
}

// setns moves only the calling thread, hence thread-self: /proc/self would name the main thread's
// namespace. Callers must check ok(), since a missing namespace leaves the thread where it was.
NetnsGuard::NetnsGuard(const std::string& ns) {
  saved_fd_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  std::string path = "/run/netns/" + ns;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (saved_fd_ >= 0 && fd >= 0) ok_ = setns(fd, CLONE_NEWNET) == 0;
  // Membership keeps the namespace alive for the thread, so the descriptor is no longer needed.
  if (fd >= 0) close(fd);
}

// Must run on the thread that built the guard, or another thread would be moved into the saved
// namespace.
NetnsGuard::~NetnsGuard() {
  if (saved_fd_ < 0) return;
  if (ok_) setns(saved_fd_, CLONE_NEWNET);
  close(saved_fd_);
}

std::unique_ptr<TestNet> TestNet::create(const Options& options, std::string* why) {
  // The pid separates processes running at once; the counter separates networks within one
  // process.
  static std::atomic<int> counter{0};
  if (!running_as_root()) {
    if (why) *why = "needs root";
    return nullptr;
  }
  int n = counter++;
  std::unique_ptr<TestNet> net(new TestNet());
  std::string tag = std::to_string(getpid()) + "_" + std::to_string(n);
  net->host_ns_ = "zlqh" + tag;
  net->peer_ns_ = "zlqp" + tag;
  // Locally administered MACs, unique per process and network.
  unsigned pid = static_cast<unsigned>(getpid());
  // For pid 0x1234 and n = 0 the host gets 02:00:12:34:00:01. The last byte tells the ends apart:
  // 01 host, 02 peer, 03 and 04 the second pair.
  net->host_mac_ = {0x02,
                    static_cast<uint8_t>(pid >> 16),
                    static_cast<uint8_t>(pid >> 8),
                    static_cast<uint8_t>(pid),
                    static_cast<uint8_t>(n),
                    0x01};
  net->peer_mac_ = net->host_mac_;
  net->peer_mac_[5] = 0x02;

  const std::string& h = net->host_ns_;
  const std::string& p = net->peer_ns_;
  // The chain stops at the first failure. Both namespaces come first because the veth command
  // places one end in each. Promiscuous mode lets the peer end take frames addressed to MACs other
  // than its own. The host end stays down here, so that host_up decides.
  bool ok =
      sh("ip netns add " + h) && sh("ip netns add " + p) &&
      sh("ip -n " + h + " link add " + net->host_if_ + " address " + mac_text(net->host_mac_) +
         " type veth peer name " + net->peer_if_ + " netns " + p + " address " + mac_text(net->peer_mac_)) &&
      sh("ip -n " + h + " link set lo up") && sh("ip -n " + p + " link set lo up") &&
      sh("ip -n " + p + " link set " + net->peer_if_ + " promisc on up");
  if (ok && options.host_up) ok = sh("ip -n " + h + " link set " + net->host_if_ + " up");
  if (ok && !options.host_ipv4_cidr.empty())
    ok = sh("ip -n " + h + " addr add " + options.host_ipv4_cidr + " dev " + net->host_if_);
  if (ok && options.second_pair) ok = net->AddSecondPair();
  if (!ok) {
    if (why) *why = "could not create namespaces " + h + " and " + p + " with a veth pair";
    return nullptr;  // the destructor removes what was made
  }
  return net;
}

namespace {

// Router and neighbour solicitations from the second host interface would
// teach the bridge its MAC, which may equal the first's. Best effort.
bool DisableIpv6(const std::string& ns, const std::string& ifname) {
  // The inner sh does the redirection, so the write happens inside the namespace and not in the
  // caller's. The result is dropped and true returned to keep the caller's && chain going.
  sh("ip netns exec " + ns + " sh -c 'echo 1 > /proc/sys/net/ipv6/conf/" + ifname + "/disable_ipv6'");
  return true;
}

}  // namespace

// Joins both peer ends in one bridge, so that frames from either host interface reach the same
// place. IPv6 is turned off before the second host link comes up, as solicitations start at that
// moment.
bool TestNet::AddSecondPair() {
  second_host_if_ = "zh1";
  second_peer_if_ = "zp1";
  bridge_ = "zb0";
  second_host_mac_ = host_mac_;
  second_host_mac_[5] = 0x03;
  Mac second_peer_mac = host_mac_;
  second_peer_mac[5] = 0x04;
  const std::string& h = host_ns_;
  const std::string& p = peer_ns_;
  // No spanning tree: the ports forward at once.
  return sh("ip -n " + h + " link add " + second_host_if_ + " address " + mac_text(second_host_mac_) +
            " type veth peer name " + second_peer_if_ + " netns " + p + " address " +
            mac_text(second_peer_mac)) &&
         sh("ip -n " + p + " link add " + bridge_ + " type bridge stp_state 0 forward_delay 0") &&
         sh("ip -n " + p + " link set " + peer_if_ + " master " + bridge_) &&
         sh("ip -n " + p + " link set " + second_peer_if_ + " master " + bridge_) &&
         sh("ip -n " + p + " link set " + second_peer_if_ + " up") &&
         sh("ip -n " + p + " link set " + bridge_ + " up") && DisableIpv6(h, second_host_if_) &&
         sh("ip -n " + h + " link set " + second_host_if_ + " up");
}

// Deleting a namespace takes its veth ends and bridge along. After a partial create a deletion may
// find nothing, which sh reports and this ignores.
TestNet::~TestNet() {
  sh("ip netns del " + host_ns_);
  sh("ip netns del " + peer_ns_);
}

// The outer shell parses the command first, so in "a && b" only a would run inside the namespace;
// wrap compound commands in sh -c.
bool TestNet::in_host(const std::string& command) const {
  return sh("ip netns exec " + host_ns_ + " " + command);
}

bool TestNet::in_peer(const std::string& command) const {
  return sh("ip netns exec " + peer_ns_ + " " + command);
}

}  // namespace zlqtest
