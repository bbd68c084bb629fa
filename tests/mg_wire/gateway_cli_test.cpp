// The example gateway (mg_gateway) where it cannot do its work: a wrong
// command line names the argument and why (status 2); a server that
// cannot open says why and ends it (status 1); a controller that refuses
// its TCP connection is told with the system's reason; a registration
// answered by a reply that does not read ends, and is said so. No
// controller runs: a socket of the test plays one where one is needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"
#include "socket_peer.h"

namespace e2e {
namespace {

constexpr int kEndMs = 15000;

// The gateway's output and error, read together, and its exit status.
struct Outcome {
  std::vector<std::string> lines;
  int status = -1;
};

Outcome runGateway(std::vector<std::string> args) {
  args.insert(args.begin(), ZLQ_MG_GATEWAY);
  Child gateway;
  Outcome run;
  if (!gateway.start(args, "", true)) return run;
  gateway.drain(kEndMs);
  run.status = gateway.wait(kEndMs);
  run.lines = gateway.lines();
  return run;
}

std::string all(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

TEST(CommandLine, AWrongArgumentIsNamedWithWhyAndStatusTwo) {
  using Args = std::vector<std::string>;
  const Args ok = {"127.0.0.1", "2944", "127.0.0.1", "0"};
  auto with = [&ok](Args extra) {
    Args a = ok;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  struct Case {
    Args args;
    std::string says;
  };
  const Case cases[] = {
      {{}, "missing <controller address>"},
      {{"127.0.0.1", "2944", "127.0.0.1"}, "missing <own port>"},
      {{"localhost", "2944", "127.0.0.1", "0"},
       "controller address 'localhost': not an IPv4 or IPv6 address"},
      {{"127.0.0.1", "70000", "127.0.0.1", "0"},
       "controller port '70000': not a port number from 0 to 65535"},
      {{"127.0.0.1", "2944", "127.0.0.1", "x1"}, "own port 'x1': not a port number from 0 to 65535"},
      {{"127.0.0.1", "2944", "::1", "0"},
       "own address '::1' and controller address '127.0.0.1': not of one family (IPv4 or IPv6)"},
      {with({"--seconds", "abc"}), "--seconds 'abc': not a number of seconds from 1 to 1000000"},
      {with({"--seconds", "0"}), "--seconds '0': not a number of seconds from 1 to 1000000"},
      {with({"--slow", "-5"}), "--slow '-5': not a number of milliseconds from 0 to 60000"},
      {with({"--rtt", "0"}), "--rtt '0': not a number of milliseconds from 1 to 65535"},
      {with({"--rtt"}), "--rtt needs a value"},
      {with({"sctp"}), "'sctp': not udp, tcp, text, binary or an option"},
      {with({"udp", "tcp"}), "'tcp': the transport is given twice"},
      {with({"binary", "text"}), "'text': the encoding is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Outcome run = runGateway(c.args);
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.lines.size(), 3u) << all(run.lines);
    EXPECT_EQ(run.lines[0], "mg_gateway: " + c.says);
    EXPECT_EQ(run.lines[1].rfind("usage: mg_gateway <controller address>", 0), 0u) << run.lines[1];
  }
}

TEST(CommandLine, HelpPrintsTheUsage) {
  Outcome run = runGateway({"--help"});
  EXPECT_EQ(run.status, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0].rfind("usage: mg_gateway", 0), 0u);
}

bool said(const Outcome& run, const std::string& line) {
  for (const std::string& l : run.lines) {
    if (l == line) return true;
  }
  return false;
}

TEST(CannotServe, APortInUseOrAnAddressNotHereEndsItWithWhy) {
  socktest::Socket udp(AF_INET, SOCK_DGRAM, "127.0.0.1");
  socktest::Socket tcp(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(tcp.listen());
  struct Case {
    std::string own;
    std::string port;
    std::string transport;
    std::string says;
  };
  const Case cases[] = {
      {"127.0.0.1", std::to_string(udp.port()), "udp", "over UDP: its address and port are in use"},
      {"127.0.0.1", std::to_string(tcp.port()), "tcp", "over TCP: its address and port are in use"},
      {"192.0.2.1", "2944", "udp", "over UDP: that address is not on this host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Outcome run = runGateway({"127.0.0.1", "9", c.own, c.port, c.transport, "--seconds", "5"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(said(run, "mg_gateway: cannot serve on " + c.own + " port " + c.port + " " + c.says))
        << all(run.lines);
    EXPECT_FALSE(said(run, "request: ServiceChange ROOT, method Restart, reason 901"))
        << "it never registers";
  }
}

TEST(CannotServe, ARefusedConnectionSaysSoWithTheSystemsReason) {
  socktest::Socket closed(AF_INET, SOCK_STREAM, "127.0.0.1");  // bound, not listening: refuses
  const std::string port = std::to_string(closed.port());
  Child gateway;
  ASSERT_TRUE(gateway.start({ZLQ_MG_GATEWAY, "127.0.0.1", port, "127.0.0.1", "0", "tcp"}, "", true));
  EXPECT_TRUE(gateway.until(
      "MG: TCP connection with [127.0.0.1]:" + port + " ended: socket error (Connection refused)", kEndMs))
      << all(gateway.lines());
  gateway.signal(SIGTERM);
  EXPECT_EQ(gateway.wait(kEndMs), 0);
}

// The reply ends the registration (H.248.1 8.2.2: nothing answers it):
// no copy of it follows, the gateway says why, not that it timed out, and
// registers again after its wait, with a new request.
TEST(CannotServe, ARegistrationAnsweredByAReplyThatDoesNotReadEndsAndIsSaidSo) {
  socktest::Socket controller(AF_INET, SOCK_DGRAM, "127.0.0.1");
  Child gateway;
  // Its first copy comes 2 s after the request: the reply is there first.
  ASSERT_TRUE(gateway.start(
      {ZLQ_MG_GATEWAY, "127.0.0.1", std::to_string(controller.port()), "127.0.0.1", "0", "--rtt", "2000"}, "", true));
  uint16_t from = 0;
  const auto registration = controller.receive(socktest::kArrivesMs, &from);
  ASSERT_TRUE(registration);
  ASSERT_NE(registration->find("T=1{"), std::string::npos) << *registration;
  ASSERT_TRUE(controller.sendTo("MEGACO/1 [127.0.0.1]:" + std::to_string(controller.port()) +
                                    "\nReply = 1 { Context = - { ServiceChange = ROOT { Bogus } } }",
                                "127.0.0.1", from));
  EXPECT_TRUE(gateway.until("transaction 1 answered with a reply that does not read", kEndMs)) << all(gateway.lines());
  const auto next = controller.receive(socktest::kArrivesMs);
  ASSERT_TRUE(next);
  EXPECT_NE(next->find("T=2{"), std::string::npos) << "a new registration, no copy of the first: " << *next;
  gateway.signal(SIGTERM);
  EXPECT_EQ(gateway.wait(kEndMs), 0);
  for (const std::string& line : gateway.lines()) EXPECT_EQ(line.find("timed out: no answer"), std::string::npos) << line;
}

}  // namespace
}  // namespace e2e
