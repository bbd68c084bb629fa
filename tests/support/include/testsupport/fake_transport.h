// A transport table for packet-API tests: each handle is one end of a local
// datagram socket pair; the test holds the other end of the instance's
// transport and plays the module on it.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "octvc1/octvc1_pkt_api.h"
#include "pkt_api_link_parms.h"

namespace fake {

struct Handle {
  int read_fd = -1;
  int write_fd = -1;
  int extra_fd = -1;  // kept open with the handle (the loopback's write end)
};

// The test's side: owns every handle and counts opens and closes.
struct Wire {
  int module_fd = -1;  // the other end of the instance's transport
  std::atomic<int> opens{0};
  std::atomic<int> closes{0};
  std::mutex mu;
  std::vector<std::unique_ptr<Handle>> handles;

  ~Wire() {
    for (auto& h : handles) CloseHandle(h.get());
    if (module_fd >= 0) close(module_fd);
  }
  static void CloseHandle(Handle* h) {
    for (int* fd : {&h->read_fd, &h->extra_fd})
      if (*fd >= 0) close(*fd), *fd = -1;
    h->write_fd = -1;
  }
  Handle* Add(int read_fd, int write_fd, int extra_fd) {
    std::lock_guard<std::mutex> lock(mu);
    handles.push_back(std::make_unique<Handle>(Handle{read_fd, write_fd, extra_fd}));
    return handles.back().get();
  }

  // One frame from the instance, or empty after `wait_ms`.
  std::vector<uint8_t> Next(int wait_ms = 5000) {
    pollfd p{module_fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return {};
    std::vector<uint8_t> buf(2048);
    ssize_t n = recv(module_fd, buf.data(), buf.size(), 0);
    buf.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return buf;
  }
  bool Send(const std::vector<uint8_t>& frame) {
    return send(module_fd, frame.data(), frame.size(), 0) == static_cast<ssize_t>(frame.size());
  }
};

inline tOCT_INT32 Open(tPOCT_VOID, tPOCT_VOID local, tPOCT_VOID* out) {
  auto* wire = static_cast<Wire*>(local);
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  wire->module_fd = pair[1];
  *out = wire->Add(pair[0], pair[0], -1);
  ++wire->opens;
  return 0;
}

inline tOCT_INT32 OpenLoopBack(tPOCT_VOID context, tPOCT_VOID* out) {
  auto* wire = static_cast<Wire*>(context);
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  *out = wire->Add(pair[0], pair[1], pair[1]);
  ++wire->opens;
  return 0;
}

inline tOCT_INT32 Close(tPOCT_VOID h) {
  Wire::CloseHandle(static_cast<Handle*>(h));
  return 0;
}

inline tOCT_INT32 Send(tPOCT_VOID h, tPOCT_VOID, const tOCT_UINT8* buf, tOCT_UINT32 len) {
  // Sent from a copy: ThreadSanitizer records send()'s read of the buffer only after the call
  // returns, by which time the answer may already sit in the same packet, written by the
  // receiving thread. Copying first puts the read before the frame leaves.
  std::vector<tOCT_UINT8> frame(buf, buf + len);
  ssize_t n = send(static_cast<Handle*>(h)->write_fd, frame.data(), len, MSG_DONTWAIT);
  return n < 0 ? -1 : static_cast<tOCT_INT32>(n);
}

inline tOCT_INT32 Recv(tPOCT_VOID h, tOCT_UINT32, tOCT_UINT8* buf, tOCT_UINT32 max) {
  ssize_t n = recv(static_cast<Handle*>(h)->read_fd, buf, max, 0);
  return n < 0 ? -1 : static_cast<tOCT_INT32>(n);
}

inline tOCT_INT32 Select(tPOCT_VOID, tOCT_UINT32 timeout_ms, tOCT_UINT32 count, tPOCT_VOID* handles,
                         tOCT_UINT32* states) {
  std::array<pollfd, 8> fds{};
  for (tOCT_UINT32 i = 0; i < count; ++i) fds[i] = {static_cast<Handle*>(handles[i])->read_fd, POLLIN, 0};
  int wait = timeout_ms == 0xFFFFFFFFu ? -1 : static_cast<int>(std::min<tOCT_UINT32>(timeout_ms, 1 << 30));
  int ready = poll(fds.data(), count, wait);
  for (tOCT_UINT32 i = 0; i < count; ++i) states[i] = (ready > 0 && (fds[i].revents & POLLIN)) ? 1 : 0;
  return ready;
}

inline constexpr tOCTVC1_PKT_API_TRANSPORT_FUNC kFunctions = {Open, Close, Send, Recv, Select, OpenLoopBack};

inline constexpr uint8_t kLocalMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};

// The library's instance parameters over this transport.
inline tOCTVC1_PKT_API_INST_INIT_PARMS LibraryParms(Wire* wire) {
  tOCTVC1_PKT_API_INST_INIT_PARMS p = octvc1::LinkInstParms(kLocalMac);
  p.pTransportContext = wire;
  p.pTransportLocalContext = wire;
  p.TransportFunc = kFunctions;
  return p;
}

// A pointer-aligned block of the size the parameters need.
struct Block {
  explicit Block(size_t bytes)
      : words((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1) {}
  tPOCTVC1_PKT_API_INST inst() { return reinterpret_cast<tPOCTVC1_PKT_API_INST>(words.data()); }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
  std::vector<std::max_align_t> words;
};

}  // namespace fake
