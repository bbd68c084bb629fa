// What the packet API adds to a round trip: one command through
// OctVc1PktApiSessCmdExecute over a veth pair against a peer that answers at
// once, beside a bare frame ping-pong of the same size over the same pair
// with plain raw sockets. The second benchmark reports its ratio to the
// first (goal: at most 1.3).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "zlq_wire/byte_order.h"
#include "octvc1/octvc1_msg_hdr.h"
#include "octvc1/octvc1_pkt_api.h"
#include "pkt_api_link_parms.h"
#include "testsupport/testnet.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t kEtherType = 0x5200;
// Offset of the message in a frame: 14 bytes of Ethernet header, then 4 + 12 bytes of transport
// headers. With the 24-byte message a frame is 54 bytes.
constexpr size_t kMsg = 30;
constexpr size_t kFrameLen = kMsg + 24;

// On success *link is also the address later passed to sendto, so the caller keeps it with the
// socket. A failed socket or bind gives -1 with nothing left open.
int RawSocket(const std::string& ifname, sockaddr_ll* link) {
  int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(kEtherType));
  *link = sockaddr_ll{};
  link->sll_family = AF_PACKET;
  link->sll_protocol = htons(kEtherType);
  link->sll_ifindex = static_cast<int>(if_nametoindex(ifname.c_str()));
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(link), sizeof *link) != 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

// One incoming frame (frames this socket sent are skipped); its length, or
// 0 after `wait_ms`.
ssize_t RecvIncoming(int fd, uint8_t* buf, size_t size, int wait_ms) {
  // A skipped frame starts a fresh wait, so wait_ms bounds each poll and not the whole call. A
  // poll error also comes back as 0.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return 0;
    sockaddr_ll from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(fd, buf, size, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n > 0 && from.sll_pkttype != PACKET_OUTGOING) return n;
  }
}

// The far side: answers every frame at once, as a module answers a command
// (addresses swapped, message type response).
class Peer {
 public:
  // Waits until Run has tried to open its socket. Run sets ok_ before started_, so ok() is final
  // once the constructor returns.
  explicit Peer(zlqtest::TestNet* net) : thread_([this, net] { Run(net); }) {
    while (!started_) std::this_thread::yield();
  }
  ~Peer() {
    // Run looks at stop_ at least after each 50 ms wait, so the join ends soon even when no frames
    // arrive.
    stop_ = true;
    thread_.join();
  }
  bool ok() const { return ok_; }

 private:
  void Run(zlqtest::TestNet* net) {
    // A socket belongs to the network namespace its thread is in when it is created, so the guard
    // has to come before RawSocket.
    zlqtest::NetnsGuard in_peer(net->peer_ns());
    sockaddr_ll link{};
    int fd = in_peer.ok() ? RawSocket(net->peer_if(), &link) : -1;
    ok_ = fd >= 0;
    started_ = true;
    uint8_t buf[1600];
    while (fd >= 0 && !stop_) {
      ssize_t n = RecvIncoming(fd, buf, sizeof buf, 50);
      // Covers the timeout (0) as well as short frames. The message word read below ends at byte
      // 42, inside the 54 required here.
      if (n < static_cast<ssize_t>(kFrameLen)) continue;
      uint8_t mac[6];
      std::memcpy(mac, buf, 6);
      std::memcpy(buf, buf + 6, 6);
      std::memcpy(buf + 6, mac, 6);
      octvc1::StoreBe32(buf + 18, cOCTVC1_HOST_FIFO_ID);
      uint32_t type = octvc1::LoadBe32(buf + kMsg + 8) & cOCTVC1_MSG_ID_MASK;
      // The message type sits in the bits from 29 up. The mask keeps the ID, and the response type
      // is put above it.
      octvc1::StoreBe32(buf + kMsg + 8, type | (cOCTVC1_MSG_TYPE_RESPONSE << 29));
      sendto(fd, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&link), sizeof link);
    }
    if (fd >= 0) close(fd);
  }
  std::atomic<bool> started_{false}, ok_{false}, stop_{false};
  // Declared last so that the three flags are initialised before the thread starts to use them.
  std::thread thread_;
};

// The peer's thread uses the net through a raw pointer. Members are destroyed in reverse order, so
// the peer, declared after net, is joined before the net goes.
struct Network {
  std::unique_ptr<zlqtest::TestNet> net;
  std::unique_ptr<Peer> peer;
  std::string why;
};

// Built on the first call and shared by both benchmarks, so they run over the same pair and
// against the same peer thread.
Network& TheNetwork() {
  static Network n = [] {
    Network made;
    made.net = zlqtest::TestNet::create(&made.why);
    if (made.net) made.peer = std::make_unique<Peer>(made.net.get());
    return made;
  }();
  return n;
}

// Mean wall time of one iteration of the last run of the bare ping-pong.
double g_bare_ns = 0;

// With no iterations the result is 0, which BM_PktApiCmdExecute takes as no bare figure.
double NsPerIteration(std::chrono::steady_clock::time_point start, const benchmark::State& bench) {
  auto spent = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return bench.iterations() > 0 ? spent / static_cast<double>(bench.iterations()) : 0;
}

void BM_BareRawPingPong(benchmark::State& bench) {
  Network& n = TheNetwork();
  if (!n.net || !n.peer->ok()) return bench.SkipWithError(("no test network: " + n.why).c_str());
  zlqtest::NetnsGuard in_host(n.net->host_ns());
  sockaddr_ll link{};
  int fd = RawSocket(n.net->host_if(), &link);
  if (fd < 0) return bench.SkipWithError("no raw socket");
  Bytes frame(kFrameLen, 0);
  std::memcpy(frame.data(), n.net->peer_mac().data(), 6);
  std::memcpy(frame.data() + 6, n.net->host_mac().data(), 6);
  octvc1::StoreBe16(frame.data() + 12, kEtherType);
  // The length counts itself, the 12 header bytes after it and the message: 40, which is the
  // 54-byte frame less its 14-byte Ethernet header.
  octvc1::StoreBe32(frame.data() + 14, 4 + 12 + 24);
  octvc1::StoreBe32(frame.data() + kMsg, 24);
  octvc1::StoreBe32(frame.data() + kMsg + 8, 0x0011001D);
  uint8_t buf[1600];
  auto start = std::chrono::steady_clock::now();
  for (auto _ : bench) {
    sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&link), sizeof link);
    if (RecvIncoming(fd, buf, sizeof buf, 1000) <= 0) {
      bench.SkipWithError("no answer");
      break;
    }
  }
  g_bare_ns = NsPerIteration(start, bench);
  bench.counters["round_trip_us"] = g_bare_ns / 1000;
  close(fd);
}
// Wall time counts here, since the thread spends much of a round trip blocked in poll, which
// processor time would leave out. Registered first, so that g_bare_ns is set when the next
// benchmark reads it.
BENCHMARK(BM_BareRawPingPong)->UseRealTime()->MinTime(2.0);

void BM_PktApiCmdExecute(benchmark::State& bench) {
  Network& n = TheNetwork();
  if (!n.net || !n.peer->ok()) return bench.SkipWithError(("no test network: " + n.why).c_str());
  zlqtest::NetnsGuard in_host(n.net->host_ns());
  tOCTVC1_PKT_API_INST_INIT_PARMS parms = octvc1::LinkInstParms(n.net->host_mac().data());
  tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms, 0};
  OctVc1PktApiInstGetSize(&size);
  // The instance lives in this block, which must outlast OctVc1PktApiInstTerm. max_align_t
  // elements give the alignment, and the + 1 rounds up: at 32 bytes each, 100 required bytes take
  // 4 elements, or 128 bytes.
  std::vector<std::max_align_t> block(size.ulRequiredSize / sizeof(std::max_align_t) + 1);
  auto inst = reinterpret_cast<tPOCTVC1_PKT_API_INST>(block.data());
  if (OctVc1PktApiInstInit(inst, &parms) != 0) return bench.SkipWithError("no instance");
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS cnct{};
  std::memcpy(cnct.abyRemoteMac, n.net->peer_mac().data(), 6);
  tOCTVC1_PKT_API_SESS_OPEN_PARMS sess{};
  // No return here, so that the instance is still terminated below. If the connection fails, the
  // session open is not tried and pSession stays null.
  if (OctVc1PktApiCnctOpen(inst, &cnct) != 0 || OctVc1PktApiSessOpen(cnct.pConnection, &sess) != 0)
    bench.SkipWithError("no session");
  Bytes cmd(24, 0), rsp(64);
  octvc1::StoreBe32(cmd.data(), 24);
  // Same size and message word as in the bare ping-pong, so that both benchmarks ask the same work
  // of the peer.
  octvc1::StoreBe32(cmd.data() + 8, 0x0011001D);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : bench) {
    if (sess.pSession == nullptr) break;
    tOCTVC1_PKT_API_CMD_EXECUTE_PARMS exec{0, cmd.data(), static_cast<tOCT_UINT32>(rsp.size()), 0, rsp.data(),
                                           0, 0};
    if (OctVc1PktApiSessCmdExecute(sess.pSession, &exec) != 0) {
      bench.SkipWithError("command failed");
      break;
    }
  }
  double ns = NsPerIteration(start, bench);
  tOCTVC1_PKT_API_INST_TERM_PARMS term{1};
  OctVc1PktApiInstTerm(inst, &term);
  bench.counters["round_trip_us"] = ns / 1000;
  // Left out when the bare benchmark did not run, for instance when filtered away. As an example,
  // 12000 ns against 10000 ns bare gives 1.2, within the goal.
  if (g_bare_ns > 0) {
    bench.counters["bare_us"] = g_bare_ns / 1000;
    bench.counters["ratio_to_bare"] = ns / g_bare_ns;
  }
}
BENCHMARK(BM_PktApiCmdExecute)->UseRealTime()->MinTime(2.0);

}  // namespace
