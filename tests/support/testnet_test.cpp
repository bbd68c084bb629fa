// The test network fixture itself: made, usable from a thread, and removed.
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testsupport/testnet.h"

namespace {

TEST(TestNet, CreatesNamespacesAndRemovesThem) {
  ZLQ_REQUIRE_ROOT();
  std::string why, host_ns;
  {
    auto net = zlqtest::TestNet::create({"10.77.0.1/24", true}, &why);
    ASSERT_TRUE(net) << why;
    host_ns = net->host_ns();
    zlqtest::NetnsGuard inside(net->host_ns());
    ASSERT_TRUE(inside.ok());
    EXPECT_NE(if_nametoindex(net->host_if().c_str()), 0u);
    EXPECT_EQ(if_nametoindex(net->peer_if().c_str()), 0u);  // lives in the other namespace
  }
  EXPECT_NE(access(("/run/netns/" + host_ns).c_str(), F_OK), 0);
}

}  // namespace
