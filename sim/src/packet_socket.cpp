// Raw packet socket of the emulator.
#include "packet_socket.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dspsim {

namespace {

// Classic filter: the destination MAC (bytes 0-5) is one of `macs`.
std::vector<sock_filter> DestinationFilter(const std::vector<std::array<uint8_t, 6>>& macs) {
  // Each MAC takes four instructions, so n of them fill 0 to 4n-1, with the drop at 4n and the
  // accept at 4n+1.
  std::vector<sock_filter> code;
  const size_t accept_at = 4 * macs.size() + 1;
  for (const auto& mac : macs) {
    // Filter loads turn network order into a host number, so the first byte goes in the top bits:
    // 02:00:00:00:00:05 gives high 0x02000000 and low 0x0005.
    const uint32_t high = uint32_t{mac[0]} << 24 | uint32_t{mac[1]} << 16 | uint32_t{mac[2]} << 8 | mac[3];
    const uint32_t low = uint32_t{mac[4]} << 8 | mac[5];
    code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, 0));
    // A mismatch skips the two instructions for the low half and lands on the next MAC, or on the
    // drop after the last one.
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, high, 0, 2));
    code.push_back(BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 4));
    // Jumps count from the following instruction, and code.size() is still this jump's own index.
    // With two MACs accept_at is 9, so the jumps at 3 and 7 skip 5 and 1.
    code.push_back(
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, low, static_cast<uint8_t>(accept_at - code.size() - 1), 0));
  }
  code.push_back(BPF_STMT(BPF_RET | BPF_K, 0));
  // The return value is how many bytes to keep, so this one passes the frame whole.
  code.push_back(BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu));
  return code;
}

}  // namespace

PacketSocket::~PacketSocket() {
  if (fd_ >= 0) close(fd_);
}

bool PacketSocket::Open(const std::string& interface, uint16_t ethertype,
                        const std::vector<std::array<uint8_t, 6>>& destinations, std::string* why) {
  auto fail = [&](const std::string& what) {
    // The reason is built before close, which may change errno.
    if (why) *why = what + ": " + std::strerror(errno);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return false;
  };
  ifindex_ = static_cast<int>(if_nametoindex(interface.c_str()));
  if (ifindex_ == 0) return fail("no interface " + interface);
  // Protocol 0 hears nothing until the bind below, after the filter.
  fd_ = socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return fail("packet socket");
  if (!destinations.empty()) {
    std::vector<sock_filter> code = DestinationFilter(destinations);
    sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    if (setsockopt(fd_, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0)
      return fail("socket filter on " + interface);
  }
  sockaddr_ll addr{};
  addr.sll_family = AF_PACKET;
  addr.sll_protocol = htons(ethertype);
  addr.sll_ifindex = ifindex_;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail("bind to " + interface);
  packet_mreq mreq{};
  mreq.mr_ifindex = ifindex_;
  mreq.mr_type = PACKET_MR_PROMISC;
  if (setsockopt(fd_, SOL_PACKET, PACKET_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0)
    return fail("promiscuous mode on " + interface);
  // The results go unchecked: a smaller buffer still leaves a working socket.
  int size = 4 << 20;  // bursts of commands from many callers
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  return true;
}

long PacketSocket::Receive(uint8_t* buffer, size_t size) {
  for (;;) {
    sockaddr_ll from{};
    socklen_t from_len = sizeof from;
    // MSG_TRUNC reports a frame's real length even when it exceeds the buffer, hence the clamp
    // below: 1514 bytes read into 1500 return 1500.
    ssize_t n = recvfrom(fd_, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &from_len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
    // Reading on, rather than returning 0, keeps 0 for an empty queue.
    if (from.sll_pkttype == PACKET_OUTGOING) continue;
    return static_cast<long>(static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size);
  }
}

bool PacketSocket::Send(const uint8_t* frame, size_t length) {
  sockaddr_ll to{};
  to.sll_family = AF_PACKET;
  to.sll_ifindex = ifindex_;
  to.sll_halen = 6;
  // The frame carries its own Ethernet header, so it must hold at least these 6 destination bytes.
  std::memcpy(to.sll_addr, frame, 6);
  for (;;) {
    ssize_t n = sendto(fd_, frame, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (n < 0 && errno == EINTR) continue;
    // A full send buffer also gives false, as the socket never blocks; only an interrupted call is
    // repeated.
    return n == static_cast<ssize_t>(length);
  }
}

}  // namespace dspsim
