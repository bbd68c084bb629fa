// Junk against the gateway while the controller controls it, from its host,
// in each encoding: a datagram without a message header gets nothing, a
// message whose body does not read gets the message's error and a request
// whose id reads a reply with the error of its part that does not read
// (H.248.1 8.2.2: 403 its transaction, 422 an action), in that encoding;
// a good request beside a broken one runs once and is answered; a
// stranger gets nothing, a stream without TPKT ends its own connection;
// the controller is served throughout.
#include "controller_fixture.h"

namespace e2e {
namespace {

TEST_P(EachEncoding, JunkDatagramsAreAnsweredAsH248HasItAndTheGatewayServesOn) {
  if (!startController("junk", "udp")) return;
  startGateway("udp");
  EXPECT_TRUE(controllerSays("controller: junk of 5 bytes answered: nothing")) << "no header: its sender may be forged";
  EXPECT_TRUE(controllerSays("controller: junk of 4 bytes answered: nothing"));
  EXPECT_TRUE(controllerSays(std::string("controller: junk after a header answered: error ") +
                             (encoding == "binary" ? "501" : "400")))
      << "the message's error";
  EXPECT_TRUE(controllerSays("controller: a broken transaction 77 answered: error 403 in reply to 77"))
      << "its transaction id could be read, not its actions";
  EXPECT_TRUE(controllerSays("controller: a damaged reply 5 answered: nothing")) << "nothing answers a reply";
  EXPECT_TRUE(controllerSays("controller: junk of 60000 bytes answered: nothing"));
  EXPECT_TRUE(controllerSays(std::string("controller: a broken transaction 79 beside a good one 78 answered: error ") +
                             (encoding == "binary" ? "403" : "422") + " in reply to 79, reply to 78"))
      << "in text its action does not read, in binary its transaction";
  EXPECT_TRUE(controllerSays("controller: stranger answered: nothing"));
  EXPECT_TRUE(controllerSays("controller: AuditValue answered after the junk: ROOT"));
  EXPECT_EQ(stopGateway(), 0);
  EXPECT_EQ(gatewaySaid("request 78: AuditValue"), 1) << "the good one ran, once";
  EXPECT_EQ(gatewaySaid("request 79"), 0);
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
