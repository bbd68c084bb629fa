// The exchange with peers that speak binary: their messages read in BER, and
// all that goes to them written in it, the user's and the layer's own
// (Pending, TransactionResponseAck, errors); one server serving a text and
// a binary peer at once; a peer of either encoding answered in the one it
// last wrote in. The test writes and reads the binary messages through the
// real codecs, with H.248 text to show them; a text peer speaks the
// fixture's stand-in text.
#include "text_codec.h"
#include "exchange_fixture.h"

namespace exchangetest {
namespace {

using mgkit::codec::CodecError;
using textcodec::MsgPtr;

const std::string kPeerMid = kPeerHeader;
const std::string kUserMid = "MEGACO/1 [127.0.0.1]:3000\n";

// The binary form of an H.248 text message.
std::string binary(const std::string& text) {
  MsgPtr msg = textcodec::decode(text);
  std::string out;
  CodecError err;
  EXPECT_TRUE(msg && mgkit::codec::encodeBinary(*msg, &out, &err)) << text << ": " << err.text;
  return out;
}

// What a binary message says, as short text after its header line.
std::string said(const std::optional<std::string>& bytes) {
  if (!bytes) return "<nothing>";
  CodecError err;
  MsgPtr msg(mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(bytes->data()), bytes->size(), &err));
  if (!msg) return "<not binary: " + err.text + ">";
  return body(textcodec::encode(*msg));
}

class BinaryExchangeTest : public ExchangeTest, public ::testing::WithParamInterface<bool> {
 protected:
  void startBinary(U8 encoding = LMG_ENC_BINARY) {
    Layout layout;
    layout.tcp = GetParam();
    layout.encoding = encoding;
    start(layout);
    if (layout.tcp) {
      // The peer speaks first, on a connection of its own to the server.
      peer.conn = transport.connectFrom(0, peer.at);
      ASSERT_NE(peer.conn, tpt::kNoConn);
    }
  }
  // The peer sends an H.248 text message, after its header, in binary.
  void peerSendsBinary(const std::string& text) { peerSends(binary(kPeerMid + text)); }
  // The user sends an H.248 text message's records; no transaction id
  // (Transaction = 0) lets the layer count it.
  S16 userSendsH248(const std::string& text) {
    MsgPtr msg = textcodec::decode(kUserMid + text);
    EXPECT_TRUE(msg) << text;
    if (!msg) return RFAILED;
    MgMgcoTxn& t = textcodec::txn(*msg);
    if (t.type.val == MGT_TXNREQ && t.u.req.transId.val == 0) t.u.req.transId.pres = NOTPRSNT;
    if (exchange->send(kSap, msg.get()) != ROK) return RFAILED;
    msg.release();  // the exchange's now
    return ROK;
  }
};

TEST_P(BinaryExchangeTest, RequestsAndRepliesGoInBinaryBothWays) {
  startBinary();
  peerSendsBinary("Transaction = 5 { Context = - { Subtract = ROOT } }");
  auto calls = upCalls(2);
  EXPECT_EQ(calls[1].event, EVTMGTMGCOTXNIND);
  EXPECT_EQ(calls[1].transId, 5u);
  EXPECT_EQ(calls[1].mid, "[127.0.0.1]:2944");
  ASSERT_EQ(userSendsH248("Reply = 5 { Context = - { Subtract = ROOT } }"), ROK);
  EXPECT_EQ(said(peerGets()), "P=5{C=-{S=ROOT}}");

  ASSERT_EQ(userSendsH248("Transaction = 0 { Context = - { AuditValue = ROOT { Audit { } } } }"), ROK);
  EXPECT_EQ(said(peerGets()), "T=1{C=-{AV=ROOT{AT{}}}}") << "counted by the layer";
  peerSendsBinary("Reply = 1 { Context = - { AuditValue = ROOT } }");
  calls = upCalls(3);
  EXPECT_EQ(calls[2].status, MGT_TXNREPLY);
  EXPECT_EQ(calls[2].transId, 1u);
}

TEST_P(BinaryExchangeTest, TheLayersOwnMessagesGoInBinary) {
  startBinary();
  // Pending for a slow user, and the ack its reply then asks for.
  peerSendsBinary("Transaction = 4 { Context = - { Subtract = ROOT } }");
  upCalls(2);
  advance(txn::kProvisionalResponseMs);
  EXPECT_EQ(said(peerGets()), "PN=4{}");
  ASSERT_EQ(userSendsH248("Reply = 4 { Context = - { Subtract = ROOT } }"), ROK);
  EXPECT_EQ(said(peerGets()), "P=4{IA,C=-{S=ROOT}}") << "late: it asks for the ack";

  // The ack of a reply that asks for it.
  ASSERT_EQ(userSendsH248("Transaction = 0 { Context = - { Subtract = ROOT } }"), ROK);
  EXPECT_EQ(said(peerGets()), "T=1{C=-{S=ROOT}}");
  peerSendsBinary("Reply = 1 { ImmAckRequired, Context = - { Subtract = ROOT } }");
  EXPECT_EQ(said(peerGets()), "K{1}");
}

// The octets `from` of bytes (found once) made `to`.
std::string replaced(std::string bytes, const std::string& from, const std::string& to) {
  const std::size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.find(from, at + 1), std::string::npos);
  return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
}

// Each row: what the peer sends and what it gets back, in binary: the
// message's error, a reply to a request whose id was read, or nothing (to
// a reply or a Pending, and over UDP to a datagram whose header does not
// read); a good transaction beside a broken one runs.
TEST_P(BinaryExchangeTest, BadBinaryIsAnsweredAsItsKindIsAndTheRestRuns) {
  startBinary();
  const std::string valid = binary(kPeerMid + "Transaction = 77 { Context = - { Subtract = ROOT } }");
  auto damaged = [&](std::size_t at, U8 value) {
    std::string b = valid;
    b[at] = static_cast<char>(value);
    return b;
  };
  // The first element of the message is its version ([0], 1).
  const std::size_t versionAt = valid.find("\x80\x01\x01") + 2;
  // The transaction id ([0], 77): the request's own tag ([0]) is two octets
  // before it, its actions' tag ([1]) right after it; [5] is no field.
  const std::size_t idAt = valid.find("\x80\x01\x4d");
  const std::string subtract = " { Context = - { Subtract = ROOT } }";
  const std::string syntaxError = "ER=400{\"Syntax error in message\"}";
  struct Case {
    const char* what;
    std::string sent;
    std::string answer;
    std::string tcpAnswer{};  // "": the same
    U32 runs = 0;             // the request that reaches the user
  };
  const Case cases[] = {
      {"not BER", "\x01\x02\xff", "<nothing>", syntaxError},
      {"cut short", valid.substr(0, valid.size() - 3), "<nothing>", syntaxError},
      {"text to a binary peer", kPeerMid + "Transaction = 7 { }", "<nothing>", syntaxError},
      {"actions of a wrong tag", damaged(idAt + 3, 0xA5), "P=77{ER=403{\"Syntax Error in Transaction\"}}"},
      {"version 3", damaged(versionAt, 3), "ER=406{\"Version Not Supported\"}"},
      {"a transaction of version 3", damaged(idAt - 2, 0xA4), "ER=501{\"Not Implemented\"}"},
      {"a damaged Reply",
       replaced(binary(kPeerMid + "Reply = 5" + subtract), "\x80\x01\x05\xa2", "\x80\x01\x05\xa5"), "<nothing>"},
      {"a damaged Pending", replaced(binary(kPeerMid + "Pending = 5 { }"), "\x80\x01\x05", "\x82\x01\x05"),
       "<nothing>"},
      {"a broken transaction beside a good one",
       replaced(binary(kPeerMid + "Transaction = 12" + subtract + " Transaction = 13" + subtract),
                "\x80\x01\x0d\xa1", "\x80\x01\x0d\xa5"),
       "P=13{ER=403{\"Syntax Error in Transaction\"}}", "", 12},
      // Its Subtract with a field [5] for its terminations.
      {"a broken command beside a good one",
       replaced(binary(kPeerMid + "Transaction = 14" + subtract + " Transaction = 15" + subtract),
                std::string("\x80\x01\x0f\xa1\x1d\x30\x1b\x80\x01\x00\xa3\x16\x30\x14\xa0\x12\xa3\x10\xa0", 19),
                std::string("\x80\x01\x0f\xa1\x1d\x30\x1b\x80\x01\x00\xa3\x16\x30\x14\xa0\x12\xa3\x10\xa5", 19)),
       "P=15{ER=442{\"Syntax Error in Command\"}}", "", 14},
  };
  std::size_t calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peerSends(c.sent);
    EXPECT_EQ(said(peerGets()), GetParam() && !c.tcpAnswer.empty() ? c.tcpAnswer : c.answer);
    EXPECT_FALSE(peerGets()) << "one answer";
    for (const UpCall& call : upCalls(0, calls)) {
      if (call.event == EVTMGTMGCOTXNIND) {
        EXPECT_EQ(call.transId, c.runs);
      }
    }
    calls = up.count();
  }
  EXPECT_EQ(exchange->dropped().undecodable, std::size(cases));
  peerSendsBinary("Transaction = 78" + subtract);
  EXPECT_EQ(upCalls(calls + 1, calls).back().transId, 78u) << "served on";
}

TEST_P(BinaryExchangeTest, AServerServesATextAndABinaryPeerEachInItsOwnEncoding) {
  startBinary();
  Peer textPeer = otherPeer(host(), kPeerPort + 2);
  configurePeer(2, kPeerPort + 2, LMG_ENC_TEXT);
  auto textSends = [&](const std::string& text) { sends(textPeer, text); };
  auto textGets = [&] { return gets(textPeer); };

  // Peers that share an address are told apart by the MID they write.
  const std::string textMid = "MEGACO/1 [127.0.0.1]:2946\n";
  textSends(textMid + "T 6\n");
  peerSendsBinary("Transaction = 5 { Context = - { Subtract = ROOT } }");
  upCalls(4);
  ASSERT_EQ(userSendsH248("Reply = 6 { Context = - { Subtract = ROOT } }"), ROK);
  ASSERT_EQ(userSendsH248("Reply = 5 { Context = - { Subtract = ROOT } }"), ROK);
  EXPECT_EQ(body(textGets()), "P 6\n") << "the text peer in text";
  EXPECT_EQ(said(peerGets()), "P=5{C=-{S=ROOT}}") << "the binary peer in binary";

  textSends(textMid + "hello");
  peerSends(replaced(binary(kPeerMid + "Transaction = 9 { Context = - { Subtract = ROOT } }"), "\x80\x01\x09\xa1",
                     "\x80\x01\x09\xa5"));
  EXPECT_EQ(body(textGets()), "E 400\n");
  EXPECT_EQ(said(peerGets()), "P=9{ER=403{\"Syntax Error in Transaction\"}}");
}

TEST_P(BinaryExchangeTest, APeerOfEitherEncodingIsAnsweredInTheOneItLastWroteIn) {
  startBinary(LMG_ENC_NONE);
  peerSendsBinary("Transaction = 5 { Context = - { Subtract = ROOT } }");
  upCalls(2);
  ASSERT_EQ(userSendsH248("Reply = 5 { Context = - { Subtract = ROOT } }"), ROK);
  EXPECT_EQ(said(peerGets()), "P=5{C=-{S=ROOT}}");
  ASSERT_EQ(userSendsH248("Transaction = 0 { Context = - { Subtract = ROOT } }"), ROK);
  EXPECT_EQ(said(peerGets()), "T=1{C=-{S=ROOT}}") << "ours too";

  peerSends(kPeerMid + "T 6\n");
  EXPECT_EQ(upCalls(3)[2].transId, 6u);
  ASSERT_EQ(userSendsH248("Reply = 6 { Context = - { Subtract = ROOT } }"), ROK);
  EXPECT_EQ(body(peerGets()), "P 6\n");
  // One byte '0' (as BER starts) from its address: no message, so its
  // encoding stays; over TCP, where an answer goes, the answer is in BER.
  peerSends("0");
  EXPECT_EQ(said(peerGets()), GetParam() ? "ER=400{\"Syntax error in message\"}" : "<nothing>");
  ASSERT_EQ(userSendsH248("Transaction = 0 { Context = - { Subtract = ROOT } }"), ROK);
  EXPECT_EQ(body(peerGets()), "T 2\n") << "ours still in text, as it last wrote";
}

// A peer's decoded messages hold at most its share of the region, however
// long the user keeps them: past it the peer gets 510, and another peer's
// message as large still decodes. Each message here is about 40 KB of Subtracts
// whose records take some 1.4 MB: sixty-four of them are more than the region.
TEST_P(BinaryExchangeTest, APeersHeldMessagesStopAtItsShareAndAnotherPeerIsServed) {
  startBinary();
  Peer other = otherPeer(host(), kPeerPort + 2);
  configurePeer(2, kPeerPort + 2, LMG_ENC_BINARY);
  std::string subtracts;
  for (int i = 0; i < 1000; ++i) subtracts += (i ? "," : "") + std::string("S=00000001/00000010/00000011");
  // Transaction ids 0x01000000 and up: four octets each, the last one told apart.
  std::string big = binary(kPeerMid + "T=16777216{C=1{" + subtracts + "},C=2{" + subtracts + "}}");
  const std::size_t idAt = big.find(std::string("\x80\x04\x01\x00\x00\x00", 6));
  ASSERT_NE(idAt, std::string::npos);
  ASSERT_LT(big.size(), 65000u);

  up.holdMessages(true);
  constexpr int kSent = 64;
  for (int i = 0; i < kSent; ++i) {
    big[idAt + 5] = static_cast<char>(i);
    peerSends(big);
  }
  std::string othersBig = binary("MEGACO/1 [127.0.0.1]:2946\nT=16777416{C=1{" + subtracts + "},C=2{" + subtracts + "}}");
  sends(other, othersBig);
  EXPECT_FALSE(gets(other)) << "the other peer's request is held for the user, not refused";
  int answers = 0;
  while (auto answer = peerGets()) {
    EXPECT_EQ(said(answer), "ER=510{\"Insufficient Resources\"}");
    ++answers;
  }
  const int refused = static_cast<int>(exchange->dropped().undecodable);
  EXPECT_GT(refused, kSent / 2) << "the peer stops at its share, well before the region";
  EXPECT_EQ(answers, std::min(refused, mgkit::exchange::kErrorAnswersPerSecond)) << "as many as error answers may be";
  up.holdMessages(false);
  auto calls = upCalls(2 + (kSent - refused) + 1);  // both peers heard, the requests taken, the other's
  EXPECT_EQ(calls.back().transId, 16777216u + 200);
}

INSTANTIATE_TEST_SUITE_P(Transports, BinaryExchangeTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Tcp" : "Udp"); });

}  // namespace
}  // namespace exchangetest
