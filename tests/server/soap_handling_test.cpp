// The server's request handling on a local socket-pair connection: both operations,
// the owner check, requests without their member, unknown operations, many
// requests on one kept-alive connection, and the end-of-connection free.
#include <gtest/gtest.h>

#include <string>

#include "connection.h"
#include "testsupport/fake_tc.h"
#include "testsupport/pair_connection.h"

namespace {

using zlqtest::PairConnection;
using zlqtest::SoapPost;

std::string Create(unsigned port_a = 4000, unsigned port_b = 4002) {
  return SoapPost(
      "<ns1:zlqtc-create-transcoding-session><codec-req><tag>77</tag><rtcp-enable>0</rtcp-enable>"
      "<a><codec-id>10</codec-id><ms>20</ms><host-ip>0</host-ip><host-netmask>0</host-netmask>"
      "<host-udp-port>" +
      std::to_string(port_a) +
      "</host-udp-port></a>"
      "<b><codec-id>20</codec-id><ms>20</ms><host-ip>0</host-ip><host-netmask>0</host-netmask>"
      "<host-udp-port>" +
      std::to_string(port_b) +
      "</host-udp-port></b></codec-req>"
      "</ns1:zlqtc-create-transcoding-session>");
}

std::string Free(std::uint32_t id) {
  return SoapPost("<ns1:zlqtc-free-transcoding-session><codec-reply><codec-rtp-session-idx>" +
                  std::to_string(id) +
                  "</codec-rtp-session-idx></codec-reply></ns1:zlqtc-free-transcoding-session>");
}

// Every text between <name> and </name> in order.
std::vector<std::string> Values(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    values.push_back(text.substr(start, text.find(close, start) - start));
  }
  return values;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SoapHandling : public ::testing::Test {
 protected:
  void SetUp() override { fake_tc::Reset(); }

  // Serves the requests on one connection to its end; what the server wrote.
  std::string Serve(const std::vector<std::string>& requests, std::uint64_t tag = 0xC0FFEE) {
    PairConnection pair(requests);
    zlqsrv::Connection connection;
    connection.tag = tag;
    struct soap* context = pair.context();
    if (context == nullptr) return "no socket pair";
    zlqsrv::ServeConnection(context, connection);
    return pair.output();
  }
};

TEST_F(SoapHandling, CreateStampsTheConnectionsTagAndFreeOfItsOwnSessionSucceeds) {
  const std::string out = Serve({Create(), Free(0x00010001)});
  EXPECT_EQ(Count(out, "HTTP/1.1 200 OK"), 2u) << out;
  EXPECT_EQ(Values(out, "codec-rtp-session-idx"), std::vector<std::string>{"65537"});
  EXPECT_EQ(Values(out, "result"), (std::vector<std::string>{"0", "0"}));
  EXPECT_NE(out.find("<ns1:zlqtc-codec-reply>"), std::string::npos);
  EXPECT_NE(out.find("<ns1:zlqtc-free-transcoding-sessionResponse>"), std::string::npos);
  auto fake = fake_tc::Get();
  EXPECT_TRUE(fake.state.sessions.empty());
  EXPECT_EQ(fake.state.calls, std::vector<std::string>{"free 65537"});
}

TEST_F(SoapHandling, ConnectionEndFreesWhatItStillHoldsByItsTagOnly) {
  {
    auto fake = fake_tc::Get();
    fake.state.sessions[0x00020005] = 0xBEEF;  // another connection's session
  }
  const std::string out = Serve({Create(), Create(5000, 5002)}, 0xC0FFEE);
  EXPECT_EQ(Values(out, "result"), (std::vector<std::string>{"0", "0"}));
  auto fake = fake_tc::Get();
  ASSERT_EQ(fake.state.sessions.size(), 1u) << "both created sessions freed at the end";
  EXPECT_EQ(fake.state.sessions.begin()->second, 0xBEEFu);
}

TEST_F(SoapHandling, FailuresAreResultsWithHttp200) {
  struct Case {
    const char* what;
    std::string request;
    int create_reason;
    const char* result;
  } cases[] = {
      {"free of another connection's session", Free(0x00020005), 0, "1"},
      {"free of an unknown identity", Free(0x00090009), 0, "1"},
      {"create refused by the library", Create(), 3, "3"},
      {"create without codec-req",
       SoapPost("<ns1:zlqtc-create-transcoding-session></ns1:zlqtc-create-transcoding-session>"), 0, "7"},
      {"free without codec-reply",
       SoapPost("<ns1:zlqtc-free-transcoding-session></ns1:zlqtc-free-transcoding-session>"), 0, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    {
      auto fake = fake_tc::Get();
      fake.state.create_reason = c.create_reason;
      fake.state.sessions[0x00020005] = 0xBEEF;
    }
    const std::string out = Serve({c.request});
    EXPECT_EQ(out.rfind("HTTP/1.1 200 OK", 0), 0u) << out;
    EXPECT_EQ(Values(out, "result"), std::vector<std::string>{c.result}) << out;
    auto fake = fake_tc::Get();
    EXPECT_EQ(fake.state.sessions.count(0x00020005), 1u) << "another connection's session untouched";
    EXPECT_TRUE(fake.state.calls.empty()) << "no library free was made";
  }
}

TEST_F(SoapHandling, UnknownOperationGetsAFaultAndEndsTheConnectionWithItsSessions) {
  const std::string out = Serve({Create(), SoapPost("<ns1:zlqtc-other/>"), Create(5000, 5002)});
  EXPECT_EQ(Count(out, "HTTP/1.1 200 OK"), 1u) << out;
  EXPECT_NE(out.find("500 Internal Server Error"), std::string::npos) << out;
  EXPECT_NE(out.find("<SOAP-ENV:Fault>"), std::string::npos);
  auto fake = fake_tc::Get();
  EXPECT_EQ(fake.state.next_session, 0x00010002u) << "the create after the fault was not served";
  EXPECT_TRUE(fake.state.sessions.empty());
}

TEST_F(SoapHandling, MoreThanAHundredRequestsOnOneConnectionKeepTheFirstSession) {
  std::vector<std::string> requests{Create()};
  for (int i = 0; i < 60; ++i) {
    requests.push_back(Create(6000 + 4 * i, 6002 + 4 * i));
    requests.push_back(Free(0x00010002 + i));
  }
  requests.push_back(Free(0x00010001));
  {
    const std::string out = Serve(requests);
    EXPECT_EQ(Count(out, "HTTP/1.1 200 OK"), 122u);
    EXPECT_EQ(Count(out, "<result>0</result>"), 122u);
  }
  auto fake = fake_tc::Get();
  EXPECT_EQ(fake.state.calls.back(), "free 65537") << "the first session lived to its own free";
}

}  // namespace
