// Every transaction ends, and its answer reaches the sender that asked, over
// UDP and TCP: two senders of one SAP with the same transaction id (two
// peers, or a second controller on a lone peer's host) each get the reply
// made for their own request, and so do their repeats; a reply the codec
// cannot write ends its request with an error kept for its repeats; a
// reply to our request that does not read ends that request.
#include <tuple>

#include "exchange_fixture.h"

namespace exchangetest {
namespace {

// Reads what came up as it comes.
class Recorded : public ExchangeTest {
 protected:
  // The requests that came up since the last call: "<id> from <mid>".
  std::vector<std::string> requestsUp() {
    std::vector<std::string> ids;
    for (const UpCall& c : sinceLast()) {
      if (c.event == EVTMGTMGCOTXNIND && c.status == MGT_TXNREQ) ids.push_back(std::to_string(c.transId) + " from " + c.mid);
    }
    return ids;
  }
  // The statuses since the last call: transactions' and peers'.
  std::vector<UpCall> statusesUp() {
    std::vector<UpCall> statuses;
    for (const UpCall& c : sinceLast()) {
      if (c.event != EVTMGTMGCOTXNIND) statuses.push_back(c);
    }
    return statuses;
  }

 private:
  std::vector<UpCall> sinceLast() {
    auto calls = upCalls(0, seen_);
    seen_ += calls.size();
    return calls;
  }
  std::size_t seen_ = 0;
};

// Who sends a request: where from, and the MID it writes.
struct Asker {
  U16 port;
  const char* mid;
  std::string header() const { return std::string("MEGACO/1 ") + mid + "\n"; }
};

struct SameIdCase {
  const char* name;
  bool secondIsAPeer;  // at a port of its own; else a second controller on
                       // the host of peer 1, which has no MID configured
  bool secondFirst;
};

class SameId : public Recorded, public ::testing::WithParamInterface<std::tuple<bool, SameIdCase>> {
 protected:
  void SetUp() override { start(Layout{std::get<0>(GetParam())}); }
};

// The application answers what it is handed, by id alone: the second
// request of the id waits (its repeat gets Pending) until the first is
// answered, then comes up; each reply reaches its own asker, and so do
// the repeats' answers.
TEST_P(SameId, EachAskerGetsTheReplyMadeForItsOwnRequest) {
  const SameIdCase& c = std::get<1>(GetParam());
  const Asker one{kPeerPort, "[127.0.0.1]:2944"};
  const Asker two = c.secondIsAPeer ? Asker{kPeerPort + 2, "[127.0.0.1]:2946"} : Asker{5000, "[127.0.0.1]:5000"};
  if (c.secondIsAPeer) configurePeer(2, two.port, LMG_ENC_TEXT);
  Peer at[2] = {otherPeer(host(), one.port), otherPeer(host(), two.port)};
  const Asker* askers[2] = {&one, &two};
  const int first = c.secondFirst ? 1 : 0, second = 1 - first;

  sends(at[first], askers[first]->header() + "T 7\n");
  EXPECT_EQ(requestsUp(), std::vector<std::string>{std::string("7 from ") + askers[first]->mid});
  sends(at[second], askers[second]->header() + "T 7\n");
  EXPECT_TRUE(requestsUp().empty()) << "its turn comes once the first is answered";
  sends(at[second], askers[second]->header() + "T 7\n");
  EXPECT_EQ(body(gets(at[second])), "PN 7\n") << "a repeat while it waits";

  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 7 E 501\n"), ROK);
  EXPECT_EQ(body(gets(at[first])), "P 7 E 501\n");
  EXPECT_EQ(requestsUp(), std::vector<std::string>{std::string("7 from ") + askers[second]->mid});
  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 7\n"), ROK);
  EXPECT_EQ(body(gets(at[second])), "P 7 IA\n") << "Pending went out for it: its reply asks for the ack";

  for (int i : {first, second}) {
    SCOPED_TRACE(askers[i]->mid);
    sends(at[i], askers[i]->header() + "T 7\n");
    EXPECT_EQ(body(gets(at[i])), i == first ? "P 7 E 501\n" : "P 7 IA\n") << "a repeat gets its own reply";
  }
  EXPECT_TRUE(requestsUp().empty()) << "each ran once";
  EXPECT_FALSE(gets(at[0]));
  EXPECT_FALSE(gets(at[1]));
}

const SameIdCase kSameIdCases[] = {
    {"PeerTwoFirst", true, true},
    {"PeerOneFirst", true, false},
    {"ASecondControllerOnTheLonePeersHost", false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, SameId, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kSameIdCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Tcp" : "Udp") + std::get<1>(info.param).name;
                         });

class Answers : public Recorded, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { start(Layout{GetParam()}); }
};

// A reply over a message's bound (or of no form on the wire) cannot go:
// its request is answered with 500 instead, which its repeats get too; no
// Pending follows, its room is free, and the user hears that its reply
// did not go.
TEST_P(Answers, AReplyThatCannotBeWrittenEndsItsRequestWithAnError) {
  peerSends(from("T 5\n"));
  EXPECT_EQ(requestsUp(), std::vector<std::string>{"5 from [127.0.0.1]:2944"});
  statusesUp();
  EXPECT_EQ(userSends(std::string(kUserHeader) + "P 5 A 700\n"), RFAILED) << "70 KB: no message holds it";
  EXPECT_EQ(body(peerGets()), "P 5 E 500\n");
  const auto statuses = statusesUp();
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].event, EVTMGTMGCOTXNSTAIND);
  EXPECT_EQ(statuses[0].transId, 5u);
  EXPECT_EQ(statuses[0].status, MGT_IND_TXN_REFUSED);

  peerSends(from("T 5\n"));
  EXPECT_EQ(body(peerGets()), "P 5 E 500\n") << "its repeat gets the same";
  advance(txn::kProvisionalResponseMs + 3 * txn::kPendingRepeatMs);
  EXPECT_FALSE(peerGets()) << "no Pending: it is over";
  MgPeerSta sta{};
  exchange->peerStatus(kPeerId, &sta);
  EXPECT_EQ(sta.numPendIcTxn, 0u) << "its room is free";
  EXPECT_TRUE(requestsUp().empty());
}

// A reply to our request that does not read gets nothing back (H.248.1
// 8.2.2), but it is the peer's answer: the request is not sent again, and
// the user hears once that its reply did not read; the peer is heard.
TEST_P(Answers, AReplyToOurRequestThatDoesNotReadEndsIt) {
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n");
  peerSends(from("P 1 ?\n"));
  EXPECT_FALSE(peerGets()) << "nothing answers it";
  advance(txn::kLongTimerMs);
  advance(txn::kLongTimerMs);
  EXPECT_FALSE(peerGets()) << "no copy after it";
  const auto statuses = statusesUp();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0].status, MGT_STA_PEER_UP);
  EXPECT_EQ(statuses[1].event, EVTMGTMGCOTXNSTAIND);
  EXPECT_EQ(statuses[1].transId, 1u);
  EXPECT_EQ(statuses[1].status, MGT_IND_TXN_REPLY_UNREADABLE) << "not a time-out; and the peer is not lost";
}

INSTANTIATE_TEST_SUITE_P(Transports, Answers, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Tcp" : "Udp"); });

}  // namespace
}  // namespace exchangetest
