// The controller drives the gateway over a lossy path (a relay that drops,
// duplicates and delays datagrams both ways): every transaction is
// answered, and the gateway executes each exactly once.
#include <map>
#include <regex>

#include "controller_fixture.h"
#include "lossy_relay.h"

namespace e2e {
namespace {

// Fixed, so that a failure can be looked at again with the same choices.
constexpr std::uint32_t kSeed = 52;
constexpr LossyRelay::Odds kOdds{0.12, 0.12, 60};
// The controller's many transactions, each perhaps resent a few times.
constexpr int kLossyRunMs = 90000;

TEST_F(ControllerTest, OverALossyPathEachTransactionIsAnsweredAndExecutedOnce) {
  if (!startController("lossy", "udp")) return;
  LossyRelay relay(kSeed, kOdds);
  const std::uint16_t relayPort = relay.start(static_cast<std::uint16_t>(std::stoi(port)));
  ASSERT_NE(relayPort, 0);
  port = std::to_string(relayPort);  // the gateway's controller is the relay
  startGateway("udp");
  std::string line;
  ASSERT_TRUE(controller.until("controller: lossy path: ", kLossyRunMs, &line))
      << "the controller did not finish; it said last: "
      << (controller.lines().empty() ? "" : controller.lines().back());
  EXPECT_EQ(stopGateway(), 0);
  relay.stop();

  std::smatch said;
  ASSERT_TRUE(std::regex_match(
      line, said,
      std::regex("controller: lossy path: (\\d+) transactions answered, terminations without a gap: (\\w+)")))
      << line;
  const int answered = std::stoi(said[1]);
  EXPECT_EQ(said[2].str(), "true") << "an Add ran twice, or one ran for nothing";

  // The gateway prints "request <id>: ..." once each time it executes one.
  std::map<unsigned long, int> executed;
  const std::regex request("request (\\d+): .*");
  for (const std::string& l : gateway.lines()) {
    std::smatch m;
    if (std::regex_match(l, m, request)) ++executed[std::stoul(m[1])];
  }
  for (const auto& [id, times] : executed) EXPECT_EQ(times, 1) << "transaction " << id;
  EXPECT_EQ(executed.size(), static_cast<std::size_t>(answered)) << "each transaction answered ran once";
  EXPECT_EQ(gatewaySaid("controller heard"), 1);

  const LossyRelay::Counts counts = relay.counts();
  EXPECT_GT(counts.dropped, 0u) << "the path was lossy";
  EXPECT_GT(counts.duplicated, 0u);
  // Beside the replies to its two ServiceChanges.
  EXPECT_GT(counts.toGateway, static_cast<unsigned>(answered) + 2) << "requests came to the gateway twice";
  RecordProperty("relayed", static_cast<int>(counts.relayed));
  RecordProperty("dropped", static_cast<int>(counts.dropped));
  RecordProperty("duplicated", static_cast<int>(counts.duplicated));
}

}  // namespace
}  // namespace e2e
