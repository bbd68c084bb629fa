// Faults and repeats against the controller, in each encoding: one that
// stops answering, one that comes back after the gateway's registration
// timed out (over TCP: one that kept the connection open and silent), one
// that sends a request twice, one that asks for an ack, and a gateway
// slower than the controller's timer.
#include "controller_fixture.h"

namespace e2e {
namespace {

TEST_P(EachEncoding, AControllerThatNeverAnswersGetsResendsThenTheUserIsToldOnce) {
  if (!startController("silent", "udp")) return;
  startGateway("udp", {"--rtt", "20"});
  // Ten resends with back-off from 20 ms take about 12 s, and one more wait.
  ASSERT_TRUE(gateway.until("transaction 1 timed out", 30000));
  controller.drain(500);  // any copy still on its way
  int copies = 0;
  for (const std::string& l : controller.lines()) copies += l == "controller: got transaction 1" ? 1 : 0;
  EXPECT_EQ(copies, 11) << "the first sending and ten resends, past the first suspicion";
  EXPECT_EQ(stopGateway(), 0);
  EXPECT_EQ(gatewaySaid("transaction 1 timed out"), 1);
}

// The controller ignores the gateway's registration until it times out
// (saying `ignored` within ms), then serves on its port: the gateway
// registers again, and is answered.
class ComesBack : public EachEncoding {
 protected:
  void run(const std::string& transport, std::vector<std::string> gatewayArgs, const std::string& ignored,
           int ms) {
    if (!startController("comeback", transport)) return;
    startGateway(transport, std::move(gatewayArgs));
    std::string line;
    EXPECT_TRUE(controller.until("controller: ignored ", ms, &line));
    EXPECT_EQ(line.substr(0, ignored.size()), ignored);
    EXPECT_TRUE(registered());
    EXPECT_TRUE(controllerSays("controller: done"));
    leavesService();
    EXPECT_TRUE(gatewaySaidInOrder({
        "request: ServiceChange ROOT, method Restart, reason 901",
        "transaction 1 timed out: no answer from the controller",
        "registration timed out: registering again in ",
        "request: ServiceChange ROOT, method Restart, reason 901",
        "controller heard",
        "answer to our transaction ",
        "gateway stopped",
    }));
  }
};

TEST_P(ComesBack, ARegistrationThatTimedOutIsSentAgainWhenTheControllerIsBack) {
  run("udp", {"--rtt", "1"}, "controller: ignored ", kStepMs);
}

// H.248.1 D.2.3: over TCP a request's time-out closes its connection (the
// controller keeps it open and silent), and the next request opens a new
// one. Resent every 10 s, it is given up 30 s after the first.
TEST_P(ComesBack, ARegistrationTimedOutOverTcpClosesItsConnectionAndGoesOnANewOne) {
  run("tcp", {}, "controller: ignored 3 copies of the registration, then the gateway closed the connection", 45000);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ComesBack, kEncodings, [](const auto& info) { return std::string(info.param); });

TEST_P(EachEncoding, ARepeatedRequestIsExecutedOnceAndAnsweredTwice) {
  if (!startController("repeat", "udp")) return;
  startGateway("udp");
  EXPECT_TRUE(
      controllerSays("controller: repeated request 9001 answered twice, same reply: true, reply to 9001"));
  EXPECT_TRUE(controllerSays("controller: done"));
  EXPECT_EQ(stopGateway(), 0);
  EXPECT_EQ(gatewaySaid("request 9001: Add $ in context $"), 1) << "one callback";
}

TEST_P(EachEncoding, AReplyThatAsksForAnAckGetsIt) {
  if (!startController("ack", "udp")) return;
  startGateway("udp");
  EXPECT_TRUE(controllerSays("controller: ack for the registration: ok"));
  EXPECT_EQ(stopGateway(), 0);
}

TEST_P(EachEncoding, ASlowGatewaySendsPendingAndTheControllerWaits) {
  if (!startController("slow", "udp")) return;
  startGateway("udp", {"--slow", "1200"});
  std::string line;
  ASSERT_TRUE(controllerSays("controller: Add answered after ", &line));
  const int ms = std::atoi(line.substr(std::string("controller: Add answered after ").size()).c_str());
  EXPECT_GE(ms, 1000) << "longer than the 700 ms its timer allows without a Pending";
  EXPECT_EQ(stopGateway(), 0);
}

INSTANTIATE_TEST_SUITE_P(Encodings, EachEncoding, kEncodings,
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace e2e
