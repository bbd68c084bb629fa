// Two instances on one adapter, each linked to its own module: the socket of
// each holds only its own modules' frames (plus bridged ones), follows its
// connections as they open and close, and lets discovery answers from
// unknown MACs through.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <future>
#include <set>
#include <thread>

#include "testsupport/module_frames.h"
#include "octtransapi_eth.h"
#include "octvc1/octvc1_pkt_api.h"
#include "pkt_api_link_parms.h"
#include "pkt_api_records.h"
#include "testsupport/raw_peer.h"
#include "testsupport/testnet.h"

namespace {

using namespace modulesim;
using zlqtest::Mac;

const Mac kModuleA = {0x02, 0x5a, 0x00, 0x00, 0x0a, 0x01};
const Mac kModuleA2 = {0x02, 0x5a, 0x00, 0x00, 0x0a, 0x02};
const Mac kModuleB = {0x02, 0x5a, 0x00, 0x00, 0x0b, 0x01};
const Mac kStranger = {0x02, 0x5a, 0x00, 0x00, 0x0c, 0x01};
constexpr uint8_t kBridged = 0x12;
constexpr uint8_t kMarkerTag = 0xEE;
constexpr size_t kTagOffset = 40;

// The peer side: sends frames with any source MAC, answers discovery.
class Injector : public rawpeer::RawPeer {
 public:
  explicit Injector(const std::string& ifname) : RawPeer(ifname, 0x5200) {}
  // Answers the first broadcast command with a short answer from `from`.
  bool AnswerBroadcast(const Mac& from) {
    Bytes cmd = Next([](const Bytes& f) { return f.size() >= kMsg + 24 && f[0] == 0xFF && f[5] == 0xFF; });
    if (cmd.empty()) return false;
    Bytes rsp = Response(cmd, 0, 60);
    std::copy(from.begin(), from.end(), rsp.begin() + 6);
    return Send(rsp);
  }
};

Bytes Frame(const Mac& dst, const Mac& src, uint8_t byte14, uint8_t tag) {
  Bytes f(64, 0);
  std::copy(dst.begin(), dst.end(), f.begin());
  std::copy(src.begin(), src.end(), f.begin() + 6);
  f[12] = 0x52;
  f[13] = 0x00;
  f[14] = byte14;
  f[kTagOffset] = tag;
  return f;
}

// An instance on the built-in raw transport of the host adapter.
class Instance {
 public:
  bool Init(const Mac& local) {
    tOCTVC1_PKT_API_INST_INIT_PARMS parms = octvc1::LinkInstParms(local.data());
    parms.ulMaxConnection = 2;
    tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms, 0};
    if (OctVc1PktApiInstGetSize(&size) != 0) return false;
    block_.resize(size.ulRequiredSize / sizeof(std::max_align_t) + 1);
    inst_ = reinterpret_cast<tPOCTVC1_PKT_API_INST>(block_.data());
    if (OctVc1PktApiInstInit(inst_, &parms) != 0) {
      inst_ = nullptr;
      return false;
    }
    return true;
  }
  ~Instance() {
    tOCTVC1_PKT_API_INST_TERM_PARMS term{1};
    if (inst_ != nullptr) OctVc1PktApiInstTerm(inst_, &term);
  }
  tPOCTVC1_PKT_API_INST get() const { return inst_; }
  tPOCTVC1_PKT_API_CNCT Open(const Mac& remote) {
    tOCTVC1_PKT_API_CNCT_OPEN_PARMS p{};
    std::copy(remote.begin(), remote.end(), p.abyRemoteMac);
    return OctVc1PktApiCnctOpen(inst_, &p) == 0 ? p.pConnection : nullptr;
  }
  // Tags of the frames queued on the instance's socket up to the marker
  // (bounded wait); the marker itself is left out.
  std::set<uint8_t> Drain() {
    int fd = OctTransApiEthGetPrimitiveHandle(inst_->hTransport);
    std::set<uint8_t> tags;
    for (int i = 0; i < 100; ++i) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      Bytes buf(2000);
      ssize_t n = recv(fd, buf.data(), buf.size(), 0);
      if (n <= static_cast<ssize_t>(kTagOffset)) continue;
      if (buf[kTagOffset] == kMarkerTag) break;
      tags.insert(buf[kTagOffset]);
    }
    return tags;
  }

 private:
  std::vector<std::max_align_t> block_;
  tPOCTVC1_PKT_API_INST inst_ = nullptr;
};

class EthSourceFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    std::string why;
    net_ = zlqtest::TestNet::create(&why);
    ASSERT_TRUE(net_) << why;
    zlqtest::NetnsGuard in_host(net_->host_ns());
    ASSERT_TRUE(in_host.ok());
    ASSERT_TRUE(a_.Init(net_->host_mac()));
    ASSERT_TRUE(b_.Init(net_->host_mac()));
  }
  // Sends every frame then a marker both instances admit; what each got.
  void Deliver(const std::vector<Bytes>& frames, std::set<uint8_t>* to_a, std::set<uint8_t>* to_b) {
    {
      zlqtest::NetnsGuard in_peer(net_->peer_ns());
      Injector peer(net_->peer_if());
      ASSERT_TRUE(in_peer.ok() && peer.ok());
      for (const Bytes& f : frames) ASSERT_TRUE(peer.Send(f));
      ASSERT_TRUE(peer.Send(Frame(net_->host_mac(), kStranger, kBridged, kMarkerTag)));
    }
    *to_a = a_.Drain();
    *to_b = b_.Drain();
  }
  std::unique_ptr<zlqtest::TestNet> net_;
  Instance a_, b_;
};

TEST_F(EthSourceFilter, EachInstanceHoldsOnlyItsOwnModulesFrames) {
  ASSERT_NE(a_.Open(kModuleA), nullptr);
  tPOCTVC1_PKT_API_CNCT a2 = a_.Open(kModuleA2);
  ASSERT_NE(a2, nullptr);
  ASSERT_NE(b_.Open(kModuleB), nullptr);

  struct Case {
    const char* what;
    Mac source;
    uint8_t byte14;
    bool to_a, to_b;
  };
  const Case cases[] = {
      {"module A", kModuleA, 0, true, false},
      {"module A2", kModuleA2, 0, true, false},
      {"module B", kModuleB, 0, false, true},
      {"unknown source", kStranger, 0, false, false},
      {"bridged through an unknown source", kStranger, kBridged, true, true},
  };
  std::vector<Bytes> frames;
  for (size_t i = 0; i < std::size(cases); ++i)
    frames.push_back(Frame(net_->host_mac(), cases[i].source, cases[i].byte14, static_cast<uint8_t>(i)));
  std::set<uint8_t> to_a, to_b;
  Deliver(frames, &to_a, &to_b);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(to_a.count(static_cast<uint8_t>(i)) == 1, cases[i].to_a) << cases[i].what;
    EXPECT_EQ(to_b.count(static_cast<uint8_t>(i)) == 1, cases[i].to_b) << cases[i].what;
  }

  // A closed connection's module is no longer heard; the other still is.
  tOCTVC1_PKT_API_CNCT_CLOSE_PARMS close_parms{0};
  ASSERT_EQ(OctVc1PktApiCnctClose(a2, &close_parms), 0u);
  Deliver({Frame(net_->host_mac(), kModuleA2, 0, 1), Frame(net_->host_mac(), kModuleA, 0, 2)}, &to_a, &to_b);
  EXPECT_EQ(to_a, (std::set<uint8_t>{2}));
  EXPECT_TRUE(to_b.empty());
}

// A connection moved to another module hears the new one, no longer the old.
TEST_F(EthSourceFilter, ModifiedConnectionFollowsItsNewModule) {
  tPOCTVC1_PKT_API_CNCT cnct = a_.Open(kModuleA);
  ASSERT_NE(cnct, nullptr);
  tOCTVC1_PKT_API_CNCT_MODIFY_PARMS modify{};
  std::copy(kModuleA2.begin(), kModuleA2.end(), modify.abyRemoteMac);
  ASSERT_EQ(OctVc1PktApiCnctModify(cnct, &modify), 0u);
  std::set<uint8_t> to_a, to_b;
  Deliver({Frame(net_->host_mac(), kModuleA, 0, 1), Frame(net_->host_mac(), kModuleA2, 0, 2)}, &to_a, &to_b);
  EXPECT_EQ(to_a, (std::set<uint8_t>{2}));

  // Another connection's module cannot be taken over: its frames would go astray.
  ASSERT_NE(a_.Open(kModuleB), nullptr);
  std::copy(kModuleB.begin(), kModuleB.end(), modify.abyRemoteMac);
  EXPECT_EQ(OctVc1PktApiCnctModify(cnct, &modify), cOCTVC1_PKT_API_RC_CNCT_ALREADY_OPEN);
}

TEST_F(EthSourceFilter, DiscoveryHearsUnknownModulesThenNarrowsAgain) {
  ASSERT_NE(a_.Open(kModuleA), nullptr);
  std::promise<bool> listening;
  bool answered = false;
  std::thread module([&] {
    zlqtest::NetnsGuard in_peer(net_->peer_ns());
    Injector peer(net_->peer_if());
    listening.set_value(in_peer.ok() && peer.ok());
    if (peer.ok()) answered = peer.AnswerBroadcast(kStranger);
  });
  if (!listening.get_future().get()) {
    module.join();
    FAIL() << "no raw socket in the peer namespace";
  }
  tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS discover{};
  discover.ulTimeoutMs = 500;
  EXPECT_EQ(OctVc1PktApiInstDiscoverDev(a_.get(), &discover), 0u);
  module.join();
  EXPECT_TRUE(answered);
  ASSERT_EQ(discover.ulDeviceCnt, 1u);
  EXPECT_TRUE(std::equal(kStranger.begin(), kStranger.end(),
                         discover.aDeviceInfo[0].aPortInfo[0].Type.Eth.abyMacAddr));

  std::set<uint8_t> to_a, to_b;
  Deliver({Frame(net_->host_mac(), kStranger, 0, 1), Frame(net_->host_mac(), kModuleA, 0, 2)}, &to_a, &to_b);
  EXPECT_EQ(to_a, (std::set<uint8_t>{2}));
}

}  // namespace
