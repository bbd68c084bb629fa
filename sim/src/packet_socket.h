// A raw packet socket bound to one interface, receiving every OCTVC1 frame
// on it (promiscuous, since the emulated modules own MACs the interface does
// not), or only those sent to a few MACs. Non-blocking; opened in the network
// namespace of the calling thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dspsim {

class PacketSocket {
 public:
  PacketSocket() = default;
  ~PacketSocket();
  PacketSocket(const PacketSocket&) = delete;
  PacketSocket& operator=(const PacketSocket&) = delete;

  // False with the reason in *why.
  bool Open(const std::string& interface, uint16_t ethertype, std::string* why) {
    return Open(interface, ethertype, {}, why);
  }
  // Admits only frames whose destination is one of `destinations` (all
  // when empty); the filter is in place before the first frame can arrive.
  bool Open(const std::string& interface, uint16_t ethertype,
            const std::vector<std::array<uint8_t, 6>>& destinations, std::string* why);
  int fd() const { return fd_; }

  // One received frame (not our own outgoing ones): its length, 0 when none
  // is waiting, -1 on a read error. Longer frames are cut to `size`.
  long Receive(uint8_t* buffer, size_t size);
  bool Send(const uint8_t* frame, size_t length);

 private:
  int fd_ = -1;
  int ifindex_ = 0;
};

}  // namespace dspsim
