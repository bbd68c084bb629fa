// The gateway's RTP ports come from a bounded pool, in text and in binary:
// the first Add takes the first port, the last that fits the last, the one
// after them is answered 510, and a port given back by a Subtract is taken
// by the next Add.
#include "controller_fixture.h"

namespace e2e {
namespace {

TEST_P(EachEncoding, PortsComeFromABoundedPoolAndGoBackOnSubtract) {
  if (!startController("ports", "udp")) return;
  startGateway("udp");
  EXPECT_TRUE(registered());
  EXPECT_TRUE(
      controllerSays("controller: ports: 500 Adds took m=audio 4000 RTP/AVP 0 to m=audio 4998 RTP/AVP 0, the "
                     "next got error 510"));
  EXPECT_TRUE(
      controllerSays("controller: ports: m=audio 4498 RTP/AVP 0 given back, the next Add took "
                     "m=audio 4498 RTP/AVP 0"));
  EXPECT_TRUE(controllerSays("controller: done"));
  leavesService();
  EXPECT_EQ(gatewaySaid("answer 501: Add $ in context -: error 510 Insufficient resources"), 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, EachEncoding, kEncodings,
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace e2e
