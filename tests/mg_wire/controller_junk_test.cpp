// Junk against the gateway while the controller controls it: datagrams
// that do not decode get the error, a stranger gets nothing, a garbage TCP
// stream ends its own connection; the controller is served throughout.
#include "controller_fixture.h"

namespace e2e {
namespace {

TEST_F(ControllerTest, JunkDatagramsAreAnsweredOrDroppedAndTheGatewayServesOn) {
  if (!startController("junk", "udp")) return;
  startGateway("udp");
  EXPECT_TRUE(controllerSays("controller: junk of 5 bytes answered: error 400"));
  EXPECT_TRUE(controllerSays("controller: junk of 4 bytes answered: error 400"));
  EXPECT_TRUE(controllerSays("controller: junk of 50 bytes answered: error 400 in reply to 77"))
      << "its transaction id could be read";
  EXPECT_TRUE(controllerSays("controller: junk of 60000 bytes answered: error 400"));
  EXPECT_TRUE(controllerSays("controller: stranger answered: nothing"));
  EXPECT_TRUE(controllerSays("controller: AuditValue answered after the junk: ROOT"));
  EXPECT_EQ(stopGateway(), 0);
}

TEST_F(ControllerTest, AGarbageStreamEndsItsConnectionOnly) {
  if (!startController("garbage", "tcp")) return;
  startGateway("tcp");
  EXPECT_TRUE(controllerSays("controller: garbage stream {error,closed}"));
  EXPECT_TRUE(controllerSays("controller: AuditValue answered after the garbage: ROOT"));
  EXPECT_EQ(stopGateway(), 0);
}

}  // namespace
}  // namespace e2e
