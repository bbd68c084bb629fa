// Every command the records carry, from the controller in a transaction of
// its own, in text and in binary: the gateway answers what it supports
// through that command's own reply and the rest with error 501, and megaco
// reads each answer and writes it back. After a failing command the rest
// of its transaction is not carried out. What it cannot carry out gets the
// error that says why at once, not a Pending; two Adds in one new context
// make one context, named alike in the reply and the gateway's log.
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
  EXPECT_TRUE(controllerSays("controller: Add = ROOT answered: error 410"));
  EXPECT_TRUE(controllerSays("controller: Add = * answered: error 431"));
  EXPECT_TRUE(controllerSays("controller: Modify in context $ answered: error 411"));
  const std::string third = chosen(3), fourth = chosen(4);
  EXPECT_TRUE(controllerSays("controller: two Adds in one context answered: context 4, terminations " +
                             third + " and " + fourth));
  EXPECT_TRUE(controllerSays("controller: done"));
  leavesService();
  EXPECT_TRUE(gatewaySaidInOrder({
      "answer 2: Move " + term + " in context 1: error 501 Not Implemented",
      "answer 4: AuditCapabilities ROOT in context -: error 501 Not Implemented",
      "answer 6: Notify " + term + " in context 1: error 501 Not Implemented",
      "answer 7: ServiceChange " + term + " in context 1",
      "request 9: Move " + term + " in context 1",
      "answer 9: Move " + term + " in context 1: error 501 Not Implemented",
      "answer 12: Add ROOT in context -: error 410 Incorrect identifier",
      "answer 13: Add * in context -: error 431 No TerminationID matched a wildcard",
      "answer 14: Modify " + term + " in context -: error 411 The transaction refers to an unknown ContextId",
      "answer 15: Add " + third + " in context 4 with a Local descriptor",
      "answer 15: Add " + fourth + " in context 4 with a Local descriptor",
      "gateway stopped",
  }));
  EXPECT_EQ(gatewaySaid("request 9: Modify"), 0) << "not carried out after the Move failed";
}

INSTANTIATE_TEST_SUITE_P(Encodings, EachEncoding, kEncodings,
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace e2e
