// Raw-Ethernet transport over a veth pair in private namespaces: the socket
// filter, the adapter scan, sending, and the wait over raw and loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "octtransapi_eth.h"
#include "testsupport/raw_peer.h"
#include "testsupport/testnet.h"

namespace {

using Bytes = std::vector<uint8_t>;
using zlqtest::Mac;

// Opens raw-Ethernet transports in one network namespace and exchanges frames with a packet socket
// in the other, across a veth pair. Each fixture test gets its own network; a NetnsGuard selects
// the namespace where sockets are opened, interfaces looked up and ip commands run. A socket stays
// in the namespace it was created in, so a transport can be used after its guard has ended.
// OpenParms and Frame build the inputs, and Receive joins the wait and the read. The loopback
// tests at the end need no network.
tOCTTRANSAPI_ETH_OPEN OpenParms(const Mac& mac) {
  tOCTTRANSAPI_ETH_OPEN p{};
  std::copy(mac.begin(), mac.end(), p.MacAddress.abyMacAddress);
  p.usEtherType = 0x5200;
  p.ulCtrlProtoType = 0;
  return p;
}

// Builds a 64-byte frame: destination in bytes 0 to 5, source in 6 to 11, then the EtherType high
// byte first, so 0x5200 becomes 0x52, 0x00. The caller picks byte 16, which the filter test
// varies; the fill value tells frames apart.
Bytes Frame(const Mac& dst, const Mac& src, uint16_t ether_type, uint8_t byte16, uint8_t fill) {
  Bytes f(64, fill);
  std::copy(dst.begin(), dst.end(), f.begin());
  std::copy(src.begin(), src.end(), f.begin() + 6);
  f[12] = static_cast<uint8_t>(ether_type >> 8);
  f[13] = static_cast<uint8_t>(ether_type);
  f[14] = 0;
  f[15] = 0;
  f[16] = byte16;
  f[17] = 50;
  return f;
}

// Sends as given; reads with ETH_P_ALL so that it sees every frame.
class Injector : public rawpeer::RawPeer {
 public:
  explicit Injector(const std::string& ifname) : RawPeer(ifname, ETH_P_ALL) {}
  // The next frame of `ether_type`, skipping others (bounded).
  Bytes Next(uint16_t ether_type) {
    return RawPeer::Next([&](const Bytes& f) {
      // The length is tested first, so bytes 12 and 13 are not read from a frame too short to hold
      // an EtherType.
      return f.size() >= 14 && f[12] == (ether_type >> 8) && f[13] == (ether_type & 0xFF);
    });
  }
};

// Waits (bounded) for one frame on a transport.
Bytes Receive(tPOCT_VOID transport, tOCT_UINT32 wait_ms) {
  tOCT_UINT32 state = 0;
  // A timeout, a failed wait and a failed read all end in an empty result, so callers can tell
  // only whether a frame came.
  if (OctTransApiEthSelect(nullptr, wait_ms, 1, &transport, &state) <= 0 || state != 1) return {};
  Bytes buf(1502);
  tOCT_INT32 n = OctTransApiEthRecv(transport, 0, buf.data(), static_cast<tOCT_UINT32>(buf.size()));
  if (n < 0) return {};
  // Cut to the received length, so the result can be compared with the sent frame as a whole.
  buf.resize(static_cast<size_t>(n));
  return buf;
}

int BoundIfIndex(tPOCT_VOID transport) {
  sockaddr_ll addr{};
  socklen_t len = sizeof addr;
  // The result is not checked: if the call fails, the index stays 0, which no interface has, and
  // the caller's comparison fails.
  getsockname(OctTransApiEthGetPrimitiveHandle(transport), reinterpret_cast<sockaddr*>(&addr), &len);
  return addr.sll_ifindex;
}

class EthTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because creating namespaces needs the privilege it asks for.
    ZLQ_REQUIRE_ROOT();
    std::string why;
    net_ = zlqtest::TestNet::create(&why);
    ASSERT_TRUE(net_) << why;
  }
  std::unique_ptr<zlqtest::TestNet> net_;
};

TEST_F(EthTransport, OnlyOctvc1ControlFramesReachReceive) {
  tPOCT_VOID transport = nullptr;
  {
    zlqtest::NetnsGuard in_host(net_->host_ns());
    ASSERT_TRUE(in_host.ok());
    tOCTTRANSAPI_ETH_OPEN parms = OpenParms(net_->host_mac());
    ASSERT_EQ(OctTransApiEthOpen(nullptr, &parms, &transport), 0);
  }
  zlqtest::NetnsGuard in_peer(net_->peer_ns());
  Injector peer(net_->peer_if());
  ASSERT_TRUE(peer.ok());
  const Mac& host = net_->host_mac();
  const Mac& module = net_->peer_mac();
  ASSERT_TRUE(peer.Send(Frame(host, module, 0x0800, 0x00, 1)));
  // Each of the four bits in 0x78 is sent alone, so a filter that misses one of them lets a frame
  // through. 0x87 is the exact complement and must pass.
  for (uint8_t bits : {0x08, 0x10, 0x20, 0x40}) ASSERT_TRUE(peer.Send(Frame(host, module, 0x5200, bits, 2)));
  Bytes good = Frame(host, module, 0x5200, 0x87, 3);  // bits outside 0x78 do not matter
  ASSERT_TRUE(peer.Send(good));

  EXPECT_EQ(Receive(transport, 5000), good);  // the first frame through is the good one
  // The unwanted frames were sent before the good one, so a short wait is enough to show that none
  // of them is queued.
  EXPECT_TRUE(Receive(transport, 100).empty());

  // Sending: the peer sees the frame as it was handed over.
  Bytes out = Frame(module, host, 0x5200, 0, 4);
  EXPECT_EQ(OctTransApiEthSend(transport, nullptr, out.data(), static_cast<tOCT_UINT32>(out.size())),
            static_cast<tOCT_INT32>(out.size()));
  EXPECT_EQ(peer.Next(0x5200), out);
  EXPECT_EQ(OctTransApiEthClose(transport), 0);
}

TEST_F(EthTransport, AdapterScanSkipsBridgesAndUnknownMacs) {
  zlqtest::NetnsGuard in_host(net_->host_ns());
  ASSERT_TRUE(in_host.ok());
  // br0 is made before ze0 and so has the lower index; it carries ze0's MAC.
  const Mac ze0_mac = {0x02, 0x5a, 0x00, 0x00, 0x00, 0x10};
  const Mac zf0_mac = {0x02, 0x5a, 0x00, 0x00, 0x00, 0x11};
  const Mac br1_mac = {0x02, 0x5a, 0x00, 0x00, 0x00, 0x12};
  ASSERT_TRUE(zlqtest::sh("ip link add br0 type bridge"));
  ASSERT_TRUE(zlqtest::sh("ip link add br1 address " + zlqtest::mac_text(br1_mac) + " type bridge"));
  ASSERT_TRUE(zlqtest::sh("ip link add ze0 address " + zlqtest::mac_text(ze0_mac) +
                          " type veth peer name zf0 address " + zlqtest::mac_text(zf0_mac)));
  ASSERT_TRUE(zlqtest::sh("ip link set br0 address " + zlqtest::mac_text(ze0_mac)));
  // Makes sure the trap is set: a scan in index order that did not skip bridges would meet br0
  // first and find the wanted MAC there.
  ASSERT_LT(if_nametoindex("br0"), if_nametoindex("ze0"));

  tPOCT_VOID transport = nullptr;
  tOCTTRANSAPI_ETH_OPEN parms = OpenParms(ze0_mac);
  ASSERT_EQ(OctTransApiEthOpen(nullptr, &parms, &transport), 0);
  // Two interfaces carry this MAC, so a successful open proves little; the bound index tells which
  // one was taken.
  EXPECT_EQ(BoundIfIndex(transport), static_cast<int>(if_nametoindex("ze0")));
  EXPECT_EQ(OctTransApiEthClose(transport), 0);

  parms = OpenParms(br1_mac);  // only a bridge has it
  EXPECT_EQ(OctTransApiEthOpen(nullptr, &parms, &transport), -1);
  parms = OpenParms({0x02, 0x77, 0x77, 0x77, 0x77, 0x77});
  EXPECT_EQ(OctTransApiEthOpen(nullptr, &parms, &transport), -1);

  // Local MACs by index: Ethernet adapters in index order, lo and bridges left out.
  std::vector<std::pair<unsigned, Mac>> adapters = {
      {if_nametoindex(net_->host_if().c_str()), net_->host_mac()},
      {if_nametoindex("ze0"), ze0_mac},
      {if_nametoindex("zf0"), zf0_mac}};
  // Pairs sort by their first member, the interface index. The position in this sorted list, not
  // the kernel's index, is what the local MAC call takes. Both ends of the new veth pair stay in
  // this namespace, so three adapters are expected.
  std::sort(adapters.begin(), adapters.end());
  for (size_t i = 0; i < adapters.size(); ++i) {
    tOCTDEV_MAC_ADDRESS mac{};
    ASSERT_EQ(OctTransApiEthGetLocalMac(nullptr, static_cast<tOCT_UINT32>(i), &mac), 0) << i;
    EXPECT_TRUE(std::equal(adapters[i].second.begin(), adapters[i].second.end(), mac.abyMacAddress)) << i;
  }
  tOCTDEV_MAC_ADDRESS mac{};
  // One past the last adapter is refused, which is how a caller counting upwards finds the end.
  EXPECT_EQ(OctTransApiEthGetLocalMac(nullptr, static_cast<tOCT_UINT32>(adapters.size()), &mac), -1);
}

TEST_F(EthTransport, SelectReportsTheLoopbackOnly) {
  zlqtest::NetnsGuard in_host(net_->host_ns());
  ASSERT_TRUE(in_host.ok());
  tPOCT_VOID handles[2] = {nullptr, nullptr};
  tOCTTRANSAPI_ETH_OPEN parms = OpenParms(net_->host_mac());
  ASSERT_EQ(OctTransApiEthOpen(nullptr, &parms, &handles[0]), 0);
  ASSERT_EQ(OctTransApiEthLoopbackOpen(nullptr, &handles[1]), 0);
  const uint8_t reason[4] = {4, 0, 0, 0};
  ASSERT_EQ(OctTransApiEthSend(handles[1], nullptr, reason, 4), 4);
  // 9 is neither of the expected states, so the checks also prove that the wait writes the idle
  // entry and not just the ready one.
  tOCT_UINT32 states[2] = {9, 9};
  EXPECT_EQ(OctTransApiEthSelect(nullptr, 5000, 2, handles, states), 1);
  EXPECT_EQ(states[0], 0u);
  EXPECT_EQ(states[1], 1u);
  uint8_t got[16];
  EXPECT_EQ(OctTransApiEthRecv(handles[1], 0, got, sizeof got), 4);
  // The only message has been read, so a wait of 0 ms returns at once with nothing ready.
  EXPECT_EQ(OctTransApiEthSelect(nullptr, 0, 2, handles, states), 0);
  EXPECT_EQ(OctTransApiEthClose(handles[0]), 0);
  EXPECT_EQ(OctTransApiEthClose(handles[1]), 0);
}

// Needs no privilege: only the loopback.
TEST(EthLoopback, HighDescriptorsAreWaitedOnSafely) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 1200) GTEST_SKIP() << "descriptor limit too low";
  rlimit raised = limit;
  // Raises the soft limit to at least 1200 and never lowers it; the hard limit was checked above
  // because the soft limit cannot exceed it.
  raised.rlim_cur = std::max<rlim_t>(limit.rlim_cur, 1200);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
  // open returns the lowest free descriptor, so filling up to 1100 forces the loopback above 1023,
  // the highest number an fd_set can hold. A wait built on select() could not handle it.
  std::vector<int> fillers;
  while (fillers.empty() || fillers.back() < 1100) fillers.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));

  tPOCT_VOID loopback = nullptr;
  ASSERT_EQ(OctTransApiEthLoopbackOpen(nullptr, &loopback), 0);
  EXPECT_GT(OctTransApiEthGetPrimitiveHandle(loopback), 1023);
  const uint8_t reason[4] = {1, 0, 0, 0};
  ASSERT_EQ(OctTransApiEthSend(loopback, nullptr, reason, 4), 4);
  tOCT_UINT32 state = 0;
  EXPECT_EQ(OctTransApiEthSelect(nullptr, 5000, 1, &loopback, &state), 1);
  EXPECT_EQ(state, 1u);
  EXPECT_EQ(OctTransApiEthClose(loopback), 0);
  for (int fd : fillers) close(fd);
  // The limit belongs to the whole process, so it is put back for the tests that follow.
  setrlimit(RLIMIT_NOFILE, &limit);
}

TEST(EthLoopback, NullHandlesAreRefused) {
  EXPECT_EQ(OctTransApiEthClose(nullptr), -1);
  EXPECT_EQ(OctTransApiEthGetPrimitiveHandle(nullptr), -1);
  uint8_t b[4] = {};
  EXPECT_EQ(OctTransApiEthSend(nullptr, nullptr, b, 4), -1);
  EXPECT_EQ(OctTransApiEthRecv(nullptr, 0, b, 4), -1);
  tPOCT_VOID none = nullptr;
  tOCT_UINT32 state = 0;
  // A null entry in the handle array must give -1; a result of 0 would look like a plain timeout.
  EXPECT_EQ(OctTransApiEthSelect(nullptr, 0, 1, &none, &state), -1);
  EXPECT_EQ(OctTransApiEthOpen(nullptr, nullptr, &none), -1);
}

}  // namespace
