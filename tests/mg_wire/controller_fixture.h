// The example gateway (mg_gateway) against Erlang/OTP's megaco as its
// controller (mgc_controller.escript), both as programs of their own on
// loopback, in the text or the binary encoding. Skips when escript or
// megaco is not installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "child.h"

namespace e2e {

// Time limits: the Erlang runtime takes a few seconds to start on a busy
// machine; the rest is quick on loopback.
constexpr int kStartMs = 60000;
constexpr int kStepMs = 15000;

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v escript >/dev/null 2>&1") != 0) GTEST_SKIP() << "escript is not installed";
    char tmpl[] = "/tmp/mg_wire_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
  }

  // Starts the controller; false when the test cannot go on (skipped
  // without megaco, or failed).
  bool startController(const std::string& mode, const std::string& transport) {
    launchController(mode, transport);
    return !IsSkipped() && !HasFailure();
  }
  void launchController(const std::string& mode, const std::string& transport) {
    ASSERT_TRUE(controller.start({"escript", ZLQ_MGC_ESCRIPT, mode, transport, encoding}));
    std::string line;
    ASSERT_TRUE(controller.until("controller", kStartMs, &line)) << "the controller did not start";
    if (line == "controller: megaco missing") GTEST_SKIP() << "megaco is not installed";
    ASSERT_EQ(line.rfind("controller port ", 0), 0u) << line;
    port = line.substr(std::string("controller port ").size());
  }

  // The gateway toward the controller, from a port of the system's choice.
  void startGateway(const std::string& transport, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {ZLQ_MG_GATEWAY, "127.0.0.1", port, "127.0.0.1", "0", transport, encoding};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(gateway.start(args, dir));
    std::string line;
    ASSERT_TRUE(gateway.until("gateway [127.0.0.1]:", kStepMs, &line));
    mid = line.substr(std::string("gateway ").size(), line.find(' ', 8) - 8);
  }

  // Stops the gateway as an operator does; its exit status.
  int stopGateway() {
    gateway.signal(SIGTERM);
    const int status = gateway.wait(kStepMs);
    gateway.drain(100);
    return status;
  }

  // A line of the controller that starts with text, within the step limit.
  ::testing::AssertionResult controllerSays(const std::string& text, std::string* line = nullptr) {
    std::string got;
    if (controller.until(text, kStepMs, &got)) {
      if (line != nullptr) *line = got;
      return ::testing::AssertionSuccess();
    }
    std::ostringstream all;
    for (const std::string& l : controller.lines()) all << "\n  " << l;
    return ::testing::AssertionFailure() << "the controller never said \"" << text << "\"; it said:" << all.str();
  }

  // The controller saw the gateway register.
  ::testing::AssertionResult registered() {
    return controllerSays("controller: registered " + mid + ", method restart, reason 901");
  }
  // Stopped, the gateway leaves service and ends well.
  void leavesService() {
    EXPECT_EQ(stopGateway(), 0);
    EXPECT_TRUE(controllerSays("controller: " + mid + " left service, method forced, reason 905"));
  }

  // How many lines of the gateway start with text.
  int gatewaySaid(const std::string& text) const {
    int n = 0;
    for (const std::string& l : gateway.lines()) n += l.rfind(text, 0) == 0 ? 1 : 0;
    return n;
  }
  // Whether the gateway's lines hold these, in this order (each a prefix).
  ::testing::AssertionResult gatewaySaidInOrder(const std::vector<std::string>& expected) const {
    std::size_t at = 0;
    for (const std::string& l : gateway.lines()) {
      if (at < expected.size() && l.rfind(expected[at], 0) == 0) ++at;
    }
    if (at == expected.size()) return ::testing::AssertionSuccess();
    std::ostringstream all;
    for (const std::string& l : gateway.lines()) all << "\n  " << l;
    return ::testing::AssertionFailure() << "missing \"" << expected[at] << "\" in:" << all.str();
  }

  // The name of the nth termination the gateway chooses for $.
  std::string chosen(unsigned n) const {
    if (encoding != "binary") return "rtp/" + std::to_string(n);
    std::string name = "00000001";
    for (unsigned octet : {n >> 8 & 0xFFu, n & 0xFFu}) {
      name += '/';
      for (int bit = 7; bit >= 0; --bit) name += static_cast<char>('0' + (octet >> bit & 1u));
    }
    return name;
  }
  std::string firstChosen() const { return chosen(1); }

  std::string eventprint() const {
    std::ifstream in(dir + "/eventprint.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string encoding = "text";  // both sides'
  std::string dir;
  std::string port;  // the controller's
  std::string mid;   // the gateway's: its address
  Child controller;
  Child gateway;
};

// A test run in each encoding, named by the parameter.
class EachEncoding : public ControllerTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    encoding = GetParam();
    ControllerTest::SetUp();
  }
};

inline const auto kEncodings = ::testing::Values("text", "binary");

}  // namespace e2e
