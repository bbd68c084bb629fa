// Every command the records carry, from the controller in a transaction of
// its own, in text and in binary: the gateway answers what it supports
// through that command's own reply and the rest with error 501, and megaco
// reads each answer and writes it back. After a failing command the rest
// of its transaction is not carried out.
#include "controller_fixture.h"

namespace e2e {
namespace {

TEST_P(EachEncoding, EachCommandGetsAWellFormedAnswer) {
  const std::string term = firstChosen();
  if (!startController("commands", "udp")) return;
  startGateway("udp");
  EXPECT_TRUE(registered());
  EXPECT_TRUE(controllerSays("controller: Add answered: context 1, termination " + term));
  EXPECT_TRUE(controllerSays("controller: Move answered: error 501"));
  EXPECT_TRUE(controllerSays("controller: Modify answered: " + term));
  EXPECT_TRUE(controllerSays("controller: AuditCapabilities answered: error 501"));
  EXPECT_TRUE(controllerSays("controller: AuditValue answered: root"));
  EXPECT_TRUE(controllerSays("controller: Notify answered: error 501"));
  EXPECT_TRUE(controllerSays("controller: ServiceChange answered: " + term));
  EXPECT_TRUE(controllerSays("controller: Subtract answered: " + term));
  EXPECT_TRUE(controllerSays("controller: Move then Modify answered: error 501, then 0 more"));
  EXPECT_TRUE(controllerSays("controller: a named and a chosen termination take two ports: true"));
  EXPECT_TRUE(controllerSays("controller: done"));
  leavesService();
  EXPECT_TRUE(gatewaySaidInOrder({
      "answer 2: Move " + term + " in context 1: error 501 Not Implemented",
      "answer 4: AuditCapabilities ROOT in context -: error 501 Not Implemented",
      "answer 6: Notify " + term + " in context 1: error 501 Not Implemented",
      "answer 7: ServiceChange " + term + " in context 1",
      "request 9: Move " + term + " in context 1",
      "answer 9: Move " + term + " in context 1: error 501 Not Implemented",
      "gateway stopped",
  }));
  EXPECT_EQ(gatewaySaid("request 9: Modify"), 0) << "not carried out after the Move failed";
}

INSTANTIATE_TEST_SUITE_P(Encodings, EachEncoding, kEncodings,
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace e2e
