// The main path, over UDP and over TCP, in text and in binary: the
// controller sees the gateway register, drives AuditValue, Add, Modify and
// Subtract, and sees it leave service when it is stopped; the gateway
// prints what it did as it goes.
#include <tuple>

#include "controller_fixture.h"

namespace e2e {
namespace {

class MainPath : public ControllerTest,
                 public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {};

TEST_P(MainPath, TheControllerRegistersAndDrivesTheGateway) {
  const std::string transport = std::get<0>(GetParam());
  encoding = std::get<1>(GetParam());
  const std::string term = firstChosen();
  if (!startController("main", transport)) return;
  startGateway(transport);
  EXPECT_TRUE(registered());
  EXPECT_TRUE(controllerSays("controller: AuditValue answered: ROOT"));
  EXPECT_TRUE(controllerSays("controller: Add answered: context 1, termination " + term +
                             ", local m=audio 4000 RTP/AVP 0"));
  EXPECT_TRUE(controllerSays("controller: Modify answered: " + term));
  EXPECT_TRUE(controllerSays("controller: Subtract answered: " + term));
  EXPECT_TRUE(controllerSays("controller: done"));
  // Printed just after the others, the last answer is written while the
  // gateway runs on, with nothing more to do.
  EXPECT_TRUE(gateway.until("answer 4: Subtract", kStepMs));
  leavesService();

  EXPECT_TRUE(gatewaySaidInOrder({
      "request: ServiceChange ROOT, method Restart, reason 901",
      "controller heard",
      "answer to our transaction 1: accepted",
      "request 1: AuditValue ROOT in context -",
      "answer 1: AuditValue ROOT in context -",
      "request 2: Add $ in context $",
      "answer 2: Add " + term + " in context 1 with a Local descriptor",
      "request 3: Modify " + term + " in context 1",
      "answer 3: Modify " + term + " in context 1",
      "request 4: Subtract " + term + " in context 1",
      "answer 4: Subtract " + term + " in context 1",
      "request: ServiceChange ROOT, method Forced, reason 905",
      "answer to our transaction 2: accepted",
      "gateway stopped",
  }));
  // The dump holds the last message received: the controller's (its MID
  // "mgc") answer to the gateway leaving service.
  const std::string dump = eventprint();
  EXPECT_EQ(dump.rfind("The megaco message is: ", 0), 0u) << dump.substr(0, 200);
  EXPECT_NE(dump.find("char:  m g c"), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find("Servicec Change Reply: \tPresent"), std::string::npos) << dump.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(TransportsAndEncodings, MainPath,
                         ::testing::Combine(::testing::Values("udp", "tcp"), kEncodings),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                         });

}  // namespace
}  // namespace e2e
