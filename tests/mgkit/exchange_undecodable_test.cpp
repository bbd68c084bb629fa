// What of a peer's input does not read, over UDP and TCP: each part of a
// message is answered as H.248.1 has it (the message's error, a reply to a
// request whose id was read, or nothing for what answers are not for), the
// transactions beside a broken one still run, a message over the bound is
// counted and over TCP refused, and error answers are bounded per peer.
#include "exchange_fixture.h"

namespace exchangetest {
namespace {

class Undecodable : public ExchangeTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { start(Layout{GetParam()}); }
  // The ids of the requests that reached the user since the last call.
  std::vector<U32> requestsUp() {
    std::vector<U32> ids;
    const auto calls = up.calls(0, seen_);
    seen_ += calls.size();
    for (const UpCall& c : calls) {
      if (c.event == EVTMGTMGCOTXNIND && c.status == MGT_TXNREQ) ids.push_back(c.transId);
    }
    return ids;
  }

 private:
  std::size_t seen_ = 0;
};

TEST_P(Undecodable, EachPartIsAnsweredAsItsKindIsAndTheRestRuns) {
  struct Case {
    const char* what;
    std::string sent;
    std::string answer;     // over UDP
    std::string tcpAnswer{};  // "": the same
    std::vector<U32> up{};    // the requests that run
  };
  const Case cases[] = {
      {"a damaged Reply", from("P 5 ?\n"), "<nothing>"},
      {"a damaged Pending", from("PN 5 ?\n"), "<nothing>"},
      {"a damaged ack", from("K 1-x\n"), "<nothing>"},
      {"a damaged error message", from("E x\n"), "<nothing>"},
      {"a broken request beside a good one", from("T 12\nT 13 ?\n"), "P 13 E 400\n", "", {12}},
      {"a good one after a broken one", from("T 15 ?\nT 16\n"), "P 15 E 400\n", "", {16}},
      // The code of the request's part that did not read (H.248.1 8.2.2).
      {"a request whose body is no action", from("T 17 ?403\n"), "P 17 E 403\n"},
      {"a request whose command does not read", from("T 18 ?442\n"), "P 18 E 442\n"},
      {"a request whose id does not read", from("T x ?\n"), "E 400\n"},
      {"no transaction after the header", from("hello\n"), "E 400\n"},
      {"no header", "hello", "<nothing>", "E 400\n"},
      {"one byte", "0", "<nothing>", "E 400\n"},
  };
  U32 undecodable = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peerSends(c.sent);
    const std::string& expected = GetParam() && !c.tcpAnswer.empty() ? c.tcpAnswer : c.answer;
    EXPECT_EQ(body(peerGets()), expected);
    EXPECT_EQ(body(peerGets()), "<nothing>") << "one answer";
    EXPECT_EQ(requestsUp(), c.up);
    EXPECT_EQ(exchange->dropped().undecodable, ++undecodable);
  }
  peerSends(from("T 8\n"));
  EXPECT_EQ(requestsUp(), std::vector<U32>{8}) << "the stack serves on";
}

// A message over the bound is not read: over TCP its connection gets 510
// and stays; a datagram (over IPv6 only) is counted, as its header is not
// known.
TEST_P(Undecodable, AMessageOverTheBoundIsCountedAndOverTcpRefused) {
  sendsTooLong(peer, 65531);
  EXPECT_EQ(body(peerGets()), GetParam() ? "E 510\n" : "<nothing>");
  EXPECT_EQ(exchange->dropped().undecodable, 1u);
  peerSends(from("T 8\n"));
  EXPECT_EQ(requestsUp(), std::vector<U32>{8}) << "on the same connection";
}

// One transaction, one answer: a broken request's error is kept for its
// repeats, and a broken copy of a request known already is a repeat.
TEST_P(Undecodable, ABrokenRequestIsAnsweredOnceForAll) {
  peerSends(from("T 13 ?\n"));
  EXPECT_EQ(body(peerGets()), "P 13 E 400\n");
  peerSends(from("T 13\n"));
  EXPECT_EQ(body(peerGets()), "P 13 E 400\n") << "its repeat, read this time, gets the same";
  peerSends(from("T 14\n"));
  peerSends(from("T 14 ?\n"));
  advance(txn::kProvisionalResponseMs - 1);
  EXPECT_EQ(body(peerGets()), "PN 14\n") << "a broken copy of a running request: Pending";
  EXPECT_EQ(requestsUp(), std::vector<U32>{14});
}

// A message that does not read, and a request with id 0 (which names no
// transaction), are answered at most ten times a second, so that what is
// sent in a peer's name cannot make the layer an amplifier.
TEST_P(Undecodable, ErrorAnswersAreBoundedPerPeer) {
  Peer other = otherPeer(host(), kPeerPort + 2);
  configurePeer(2, kPeerPort + 2, LMG_ENC_TEXT);
  for (const char* sent : {"T 0\n", "hello\n"}) {
    SCOPED_TRACE(sent);
    advance(1000);
    for (int i = 0; i < 100; ++i) peerSends(from(sent));
    int answers = 0;
    while (peerGets()) ++answers;
    EXPECT_EQ(answers, mgkit::exchange::kErrorAnswersPerSecond);
  }
  sends(other, "MEGACO/1 [127.0.0.1]:2946\nhello\n");
  EXPECT_EQ(body(gets(other)), "E 400\n") << "another peer is answered";
  advance(1000);
  peerSends(from("hello\n"));
  EXPECT_EQ(body(peerGets()), "E 400\n") << "a second later, answered again";
}

INSTANTIATE_TEST_SUITE_P(Transports, Undecodable, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Tcp" : "Udp"); });

}  // namespace
}  // namespace exchangetest
