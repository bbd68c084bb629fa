// Host interface detection, lookup and default gateway, inside a private
// network namespace: the test thread moves into it, so the sockets the
// library opens see only the namespace's interfaces and routes.
#include <linux/capability.h>
#include <net/if.h>
#include <sys/syscall.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "testsupport/log_capture.h"
#include "testsupport/testnet.h"
#include "zlqtc/zlqtc_host_nic.h"

namespace {

// A name of the longest length an interface can have.
const std::string kDownIf = "zlq-down-iface1";

std::string DashedMac(const zlqtest::Mac& mac) {
  char text[ZLQTC_MAC_STR_SZ];
  std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
  return text;
}

// Flags of an interface as the calling thread's namespace has them now.
short FlagsNow(const std::string& name) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ifreq req{};
  std::snprintf(req.ifr_name, sizeof req.ifr_name, "%s", name.c_str());
  const int rc = ioctl(fd, SIOCGIFFLAGS, &req);
  close(fd);
  return rc == 0 ? req.ifr_flags : 0;
}

// Takes CAP_NET_ADMIN out of the calling thread's effective set for the life
// of the object (it stays permitted, so it can be put back).
class WithoutNetAdmin {
 public:
  WithoutNetAdmin() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[CAP_TO_INDEX(CAP_NET_ADMIN)].effective &= ~CAP_TO_MASK(CAP_NET_ADMIN);
    ok_ = syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutNetAdmin() {
    if (ok_) syscall(SYS_capset, &header_, saved_);
  }
  WithoutNetAdmin(const WithoutNetAdmin&) = delete;
  WithoutNetAdmin& operator=(const WithoutNetAdmin&) = delete;
  bool ok() const { return ok_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool ok_ = false;
};

system_eth_cfg_t* Find(const char* name) {
  system_eth_cfg_t* rec = nullptr;
  return zlqtc_find_ethconf(name, nullptr, &rec) == 0 ? rec : nullptr;
}

// lo; the veth end zh0, up, 192.168.1.10/24 with a second address
// 192.168.1.11/24 (listed by the kernel as zh0 once more); kDownIf, down,
// 10.0.0.5/8. The main table's default route goes via 192.168.1.1; a routed
// subnet and another table's default route must not be taken for it.
class HostNicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    std::string why;
    net_ = zlqtest::TestNet::create({"192.168.1.10/24", true}, &why);
    ASSERT_NE(net_, nullptr) << why;
    const std::string ip = "ip -n " + net_->host_ns() + " ";
    ASSERT_TRUE(zlqtest::sh(ip + "link add " + kDownIf + " type veth peer name zd1"));
    ASSERT_TRUE(zlqtest::sh(ip + "addr add 10.0.0.5/8 dev " + kDownIf));
    ASSERT_TRUE(zlqtest::sh(ip + "addr add 192.168.1.11/24 dev zh0"));
    ASSERT_TRUE(zlqtest::sh(ip + "route add default via 192.168.1.3 table 100"));
    ASSERT_TRUE(zlqtest::sh(ip + "route add 10.99.0.0/16 via 192.168.1.2"));
    ASSERT_TRUE(zlqtest::sh(ip + "route add default via 192.168.1.1"));
    guard_ = std::make_unique<zlqtest::NetnsGuard>(net_->host_ns());
    ASSERT_TRUE(guard_->ok());
  }
  void TearDown() override { guard_.reset(); }  // leave the namespace before it goes

  std::unique_ptr<zlqtest::TestNet> net_;
  std::unique_ptr<zlqtest::NetnsGuard> guard_;
};

TEST_F(HostNicTest, DetectsInterfacesAndBringsDownOnesUp) {
  zlqtest::LogCapture log;
  ASSERT_EQ(zlqtc_detect_eth_dev(), 2);

  const system_eth_cfg_t* up = Find("zh0");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->init, 1);
  EXPECT_STREQ(up->ip.ip_str, "192.168.1.10");
  EXPECT_EQ(up->ip.ip, 0xC0A8010Au);
  EXPECT_STREQ(up->mask.ip_str, "255.255.255.0");
  EXPECT_EQ(up->mask.ip, 0xFFFFFF00u);
  EXPECT_STREQ(up->gateway.ip_str, "192.168.1.1");
  EXPECT_EQ(up->gateway.ip, 0xC0A80101u);
  EXPECT_EQ(up->set_if_up, 0);
  EXPECT_NE(up->flags & IFF_UP, 0u);
  EXPECT_EQ(0, std::memcmp(up->mac.mac, net_->host_mac().data(), 6));
  EXPECT_EQ(up->mac.mac_str, DashedMac(net_->host_mac()));

  const system_eth_cfg_t* down = Find(kDownIf.c_str());
  ASSERT_NE(down, nullptr);
  EXPECT_STREQ(down->name, kDownIf.c_str());
  EXPECT_EQ(down->set_if_up, 1);
  EXPECT_EQ(down->flags & IFF_UP, 0u) << "flags as read before bringing it up";
  EXPECT_NE(FlagsNow(kDownIf) & IFF_UP, 0);
  EXPECT_STREQ(down->ip.ip_str, "10.0.0.5");
  EXPECT_STREQ(down->mask.ip_str, "255.0.0.0");
  EXPECT_STREQ(down->gateway.ip_str, "10.0.0.5") << "default gateway is not on its subnet";

  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_INFO, "Bringing up " + kDownIf + " \n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_INFO, "Detected Local Ethernet Interfaces:\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, "\tzh0       \n"));
  EXPECT_FALSE(log.Contains(ZLQTC_LOGLEVEL_ERROR, ""));
}

TEST_F(HostNicTest, LooksUpByNameOrMac) {
  ASSERT_EQ(zlqtc_detect_eth_dev(), 2);
  system_eth_cfg_t* zh0 = Find("zh0");
  system_eth_cfg_t* down = Find(kDownIf.c_str());
  ASSERT_NE(zh0, nullptr);
  ASSERT_NE(down, nullptr);

  system_eth_cfg_t* rec = nullptr;
  EXPECT_EQ(zlqtc_find_ethconf("ZH0", nullptr, &rec), 0);
  EXPECT_EQ(rec, zh0);
  EXPECT_EQ(zlqtc_find_ethconf(nullptr, net_->host_mac().data(), &rec), 0);
  EXPECT_EQ(rec, zh0);
  EXPECT_EQ(zlqtc_find_ethconf(nullptr, down->mac.mac, &rec), 0);
  EXPECT_EQ(rec, down);

  const uint8_t unknown_mac[6] = {0x02, 0xee, 0xee, 0xee, 0xee, 0xee};
  EXPECT_EQ(zlqtc_find_ethconf("zh9", unknown_mac, &rec), -1);
  EXPECT_EQ(rec, nullptr);
  rec = zh0;
  EXPECT_EQ(zlqtc_find_ethconf(nullptr, nullptr, &rec), -1);
  EXPECT_EQ(rec, nullptr);
  EXPECT_EQ(zlqtc_find_ethconf("lo", nullptr, &rec), -1) << "loopback is not usable";
  EXPECT_EQ(zlqtc_find_ethconf("zh0", nullptr, nullptr), -1);
}

// Detection again replaces the table: same count, same slots, and an
// interface brought up the first time still says so.
TEST_F(HostNicTest, RepeatedDetectionRefreshesTheTable) {
  ASSERT_EQ(zlqtc_detect_eth_dev(), 2);
  const system_eth_cfg_t* zh0 = Find("zh0");
  const system_eth_cfg_t* down = Find(kDownIf.c_str());
  ASSERT_NE(down, nullptr);
  const uint32_t flags_before = down->flags;

  for (int round = 0; round < 40; ++round) ASSERT_EQ(zlqtc_detect_eth_dev(), 2) << round;

  EXPECT_EQ(Find("zh0"), zh0);
  EXPECT_EQ(Find(kDownIf.c_str()), down);
  EXPECT_EQ(down->set_if_up, 1);
  EXPECT_EQ(down->flags, flags_before);
}

// An interface that cannot be brought up is passed over with its message;
// the others are still detected.
TEST_F(HostNicTest, InterfaceThatCannotComeUpIsPassedOver) {
  zlqtest::LogCapture log;
  {
    WithoutNetAdmin no_admin;
    ASSERT_TRUE(no_admin.ok());
    EXPECT_EQ(zlqtc_detect_eth_dev(), 1);
  }
  EXPECT_NE(Find("zh0"), nullptr);
  EXPECT_EQ(Find(kDownIf.c_str()), nullptr);
  EXPECT_EQ(FlagsNow(kDownIf) & IFF_UP, 0);
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR, "IF=" + kDownIf + " SIOCSIFFLAGS: Operation not permitted\n"));
}

TEST_F(HostNicTest, DefaultGatewayOfTheMainTable) {
  zlqtc_ip_t gateway{};
  ASSERT_EQ(zlq_tc_get_gateway_ip(&gateway), 0);
  EXPECT_EQ(gateway.ip, 0xC0A80101u);
  EXPECT_STREQ(gateway.ip_str, "192.168.1.1");
}

// Another table, dumped before the main one, fills several receive buffers.
TEST_F(HostNicTest, DefaultGatewayBehindALargeRoutingTable) {
  std::string batch;
  for (int i = 0; i < 400; ++i)
    batch += "route add 10.200." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
             "/32 via 192.168.1.2 table 100\n";
  ASSERT_TRUE(zlqtest::sh("printf '" + batch + "' | ip -n " + net_->host_ns() + " -batch -"));

  zlqtc_ip_t gateway{};
  ASSERT_EQ(zlq_tc_get_gateway_ip(&gateway), 0);
  EXPECT_STREQ(gateway.ip_str, "192.168.1.1");
}

TEST_F(HostNicTest, WithoutDefaultRouteEachInterfaceIsItsOwnGateway) {
  ASSERT_TRUE(zlqtest::sh("ip -n " + net_->host_ns() + " route del default table main"));
  zlqtc_ip_t gateway{};
  EXPECT_EQ(zlq_tc_get_gateway_ip(&gateway), -1);
  EXPECT_EQ(gateway.ip, 0u);

  ASSERT_EQ(zlqtc_detect_eth_dev(), 2);
  const system_eth_cfg_t* zh0 = Find("zh0");
  ASSERT_NE(zh0, nullptr);
  EXPECT_STREQ(zh0->gateway.ip_str, "192.168.1.10");
  EXPECT_EQ(zh0->gateway.ip, zh0->ip.ip);
}

TEST(HostNicEmpty, NoUsableInterface) {
  ZLQ_REQUIRE_ROOT();
  std::string why;
  auto net = zlqtest::TestNet::create(&why);  // zh0 without an IPv4 address, and lo
  ASSERT_NE(net, nullptr) << why;
  zlqtest::NetnsGuard guard(net->host_ns());
  ASSERT_TRUE(guard.ok());

  zlqtest::LogCapture log;
  EXPECT_EQ(zlqtc_detect_eth_dev(), 0);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "\tNo Local Ethernet Intefaces Found!\n"));
  system_eth_cfg_t* rec = nullptr;
  EXPECT_EQ(zlqtc_find_ethconf("zh0", nullptr, &rec), -1);
}

}  // namespace
