// Junk against the gateway while the controller controls it, in each
// encoding: datagrams that do not decode get the error in that encoding, a
// stranger gets nothing, a stream without TPKT ends its own connection;
// the controller is served throughout.
#include "controller_fixture.h"

namespace e2e {
namespace {

TEST_P(EachEncoding, JunkDatagramsAreAnsweredOrDroppedAndTheGatewayServesOn) {
  if (!startController("junk", "udp")) return;
  startGateway("udp");
  EXPECT_TRUE(controllerSays("controller: junk of 5 bytes answered: error 400"));
  EXPECT_TRUE(controllerSays("controller: junk of 4 bytes answered: error 400"));
  EXPECT_TRUE(controllerSays("controller: a broken transaction 77 answered: error 400 in reply to 77"))
      << "its transaction id could be read";
  EXPECT_TRUE(controllerSays("controller: junk of 60000 bytes answered: error 400"));
  EXPECT_TRUE(controllerSays("controller: stranger answered: nothing"));
  EXPECT_TRUE(controllerSays("controller: AuditValue answered after the junk: ROOT"));
  EXPECT_EQ(stopGateway(), 0);
}

TEST_P(EachEncoding, AGarbageStreamEndsItsConnectionOnly) {
  if (!startController("garbage", "tcp")) return;
  startGateway("tcp");
  EXPECT_TRUE(controllerSays("controller: garbage stream {error,closed}"));
  EXPECT_TRUE(controllerSays("controller: AuditValue answered after the garbage: ROOT"));
  EXPECT_EQ(stopGateway(), 0);
}

INSTANTIATE_TEST_SUITE_P(Encodings, EachEncoding, kEncodings,
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace e2e
