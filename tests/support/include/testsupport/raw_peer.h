// A raw socket on one interface of the current namespace, playing the far
// end of a link: sends frames as given (any source MAC) and reads frames.
#pragma once

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rawpeer {

class RawPeer {
 public:
  RawPeer(const std::string& ifname, uint16_t protocol) {
    fd_ = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(protocol));
    link_.sll_family = AF_PACKET;
    link_.sll_protocol = htons(protocol);
    link_.sll_ifindex = static_cast<int>(if_nametoindex(ifname.c_str()));
    if (fd_ >= 0) bind(fd_, reinterpret_cast<sockaddr*>(&link_), sizeof link_);
  }
  ~RawPeer() {
    if (fd_ >= 0) close(fd_);
  }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  bool ok() const { return fd_ >= 0 && link_.sll_ifindex > 0; }
  bool Send(const std::vector<uint8_t>& f) {
    return sendto(fd_, f.data(), f.size(), 0, reinterpret_cast<const sockaddr*>(&link_), sizeof link_) ==
           static_cast<ssize_t>(f.size());
  }
  // The next frame `wanted` accepts, others skipped (bounded); empty when
  // none came.
  template <class Wanted>
  std::vector<uint8_t> Next(Wanted wanted) {
    for (int i = 0; i < 100; ++i) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      std::vector<uint8_t> buf(2000);
      ssize_t n = recv(fd_, buf.data(), buf.size(), 0);
      if (n < 0) break;
      buf.resize(static_cast<size_t>(n));
      if (wanted(buf)) return buf;
    }
    return {};
  }

 private:
  int fd_ = -1;
  sockaddr_ll link_{};
};

}  // namespace rawpeer
