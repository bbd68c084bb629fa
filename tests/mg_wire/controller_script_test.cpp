// The controller script we point users to, against a gateway the test
// plays on a socket of its own: it reads any valid reply (an Add reply
// without a Local descriptor among them), and a reply megaco refuses ends
// it within its deadline with one line that says what it waited for and a
// failing status, instead of a hang.
#include <regex>

#include "controller_fixture.h"
#include "socket_peer.h"

namespace e2e {
namespace {

struct ScriptCase {
  const char* name;
  std::string addReply;  // the body of the reply to the controller's Add
  std::vector<std::string> says;
  int status;
};

class Script : public ControllerTest, public ::testing::WithParamInterface<ScriptCase> {
 protected:
  // The id of the controller's next request, answered with body.
  bool answers(const std::string& body) {
    auto request = gatewaySocket.receive(kStepMs);
    if (!request) return false;
    std::smatch id;
    if (!std::regex_search(*request, id, std::regex("Transaction\\s*=\\s*(\\d+)"))) return answers(body);
    return gatewaySocket.sendTo(header() + "Reply = " + id[1].str() + " { " + body + " }\n", "127.0.0.1",
                                static_cast<uint16_t>(std::stoi(port)));
  }
  bool sends(const std::string& request) {
    return gatewaySocket.sendTo(header() + request, "127.0.0.1", static_cast<uint16_t>(std::stoi(port)));
  }
  std::string header() const { return "MEGACO/1 [127.0.0.1]:" + std::to_string(gatewaySocket.port()) + "\n"; }

  socktest::Socket gatewaySocket{AF_INET, SOCK_DGRAM, "127.0.0.1"};
};

TEST_P(Script, ReadsAnyValidReplyAndEndsOnOneItCannotRead) {
  const ScriptCase& c = GetParam();
  if (!startController("main", "udp")) return;
  ASSERT_TRUE(
      sends("Transaction = 1 { Context = - { ServiceChange = ROOT { Services { Method = Restart, "
            "Reason = 901 } } } }\n"));
  ASSERT_TRUE(gatewaySocket.receive(kStepMs)) << "the registration's reply";
  ASSERT_TRUE(answers("Context = - { AuditValue = ROOT }"));
  ASSERT_TRUE(answers(c.addReply));
  if (c.status == 0) {
    ASSERT_TRUE(answers("Context = 1 { Modify = rtp/1 }"));
    ASSERT_TRUE(answers("Context = 1 { Subtract = rtp/1 }"));
    ASSERT_TRUE(
        sends("Transaction = 2 { Context = - { ServiceChange = ROOT { Services { Method = Forced, "
              "Reason = 905 } } } }\n"));
  }
  for (const std::string& line : c.says) EXPECT_TRUE(controllerSays(line));
  EXPECT_EQ(controller.wait(kStepMs), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Script,
    ::testing::Values(ScriptCase{"AnAddReplyWithoutLocal",
                                 "Context = 1 { Add = rtp/1 }",
                                 {"controller: Add answered: context 1, termination rtp/1, local none",
                                  "controller: Subtract answered: rtp/1", "controller: done"},
                                 0},
                      ScriptCase{"AReplyMegacoRefuses",
                                 "Context = 1 { Add = rtp/1 { Media { Bogus } } }",
                                 {"controller: failed: waited 10 s for the reply to Add"},
                                 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
