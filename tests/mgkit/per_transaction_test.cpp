// Messages read transaction by transaction, in text and in binary: a
// transaction that does not read is left out with its own fault (its kind,
// its id once read, its code), the others are read, and where its end
// cannot be told the rest is not; the whole-message reading fails with the
// first of those faults.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "text_codec.h"

namespace {

using mgkit::codec::CodecError;
using mgkit::codec::FaultIn;
using textcodec::MsgPtr;

const std::string kHeader = "MEGACO/1 [10.0.0.1]:2944\n";
const std::string kGood12 = "T=12{C=-{S=ROOT}}";
const std::string kGood14 = "T=14{C=-{S=ROOT}}";

const char* kindName(FaultIn in) {
  switch (in) {
    case FaultIn::Message:
      return "message";
    case FaultIn::Request:
      return "request";
    case FaultIn::Reply:
      return "reply";
    case FaultIn::Pending:
      return "pending";
    case FaultIn::ResponseAck:
      return "ack";
    case FaultIn::ErrorBody:
      return "error";
  }
  return "?";
}

// What a reading per transaction gave: the transactions read ("T12 P5")
// and the faults ("request 13 400/422": its code, and the code of its
// part that did not read; "message - 406"), or "no header".
struct Reading {
  std::string kept;
  std::string broken;
};

Reading readEach(const std::string& bytes, bool binary) {
  std::vector<CodecError> broken;
  const auto* data = reinterpret_cast<const U8*>(bytes.data());
  MsgPtr msg(binary ? mgkit::codec::decodeBinaryPerTransaction(data, bytes.size(), &broken)
                    : mgkit::codec::decodeTextPerTransaction(data, bytes.size(), &broken));
  Reading r;
  std::ostringstream kept, faults;
  if (!msg) kept << "no header";
  if (msg && msg->body.type.pres && msg->body.type.val == MGT_TXN) {
    const MgMgcoTxnLst& tl = msg->body.u.tl;
    for (U16 i = 0; i < tl.num.val; ++i) {
      const MgMgcoTxn& t = *tl.txns[i];
      kept << (i ? " " : "") << (t.type.val == MGT_TXNREQ ? "T" : t.type.val == MGT_TXNREPLY ? "P" : "?")
           << (t.type.val == MGT_TXNREQ ? t.u.req.transId.val : t.u.reply.transId.val);
    }
  }
  for (std::size_t i = 0; i < broken.size(); ++i) {
    const CodecError& e = broken[i];
    faults << (i ? ", " : "") << kindName(e.in) << " " << (e.hasTransId ? std::to_string(e.transId) : "-") << " "
           << e.code;
    if (e.partCode != 0) faults << "/" << e.partCode;
  }
  r.kept = kept.str();
  r.broken = faults.str();

  // The whole-message reading: this message, or the first of the faults.
  CodecError err;
  MsgPtr whole(binary ? mgkit::codec::decodeBinary(data, bytes.size(), &err)
                      : mgkit::codec::decodeText(data, bytes.size(), &err));
  EXPECT_EQ(whole == nullptr, !broken.empty());
  if (!broken.empty()) {
    EXPECT_EQ(err.code, broken[0].code);
    EXPECT_EQ(err.where, broken[0].where);
  }
  return r;
}

struct Case {
  const char* what;
  std::string bytes;
  const char* kept;
  const char* broken;
};

TEST(PerTransaction, TextTransactionsAreJudgedOneByOne) {
  const Case cases[] = {
      {"a broken request between good ones", kHeader + kGood12 + " T=13{C=-{Bogus}} " + kGood14, "T12 T14",
       "request 13 400/422"},
      // A request's part that does not read gives its code (H.248.1 8.2.2).
      {"a transaction body of no action", kHeader + "T=13{Bogus} " + kGood14, "T14", "request 13 400/403"},
      {"a context id that does not read", kHeader + "T=13{C=x{S=ROOT}} " + kGood14, "T14", "request 13 400/422"},
      {"a command's descriptor that does not read", kHeader + "T=13{C=-{A=rtp/1{Bogus}}} " + kGood14, "T14",
       "request 13 400/442"},
      {"a broken reply", kHeader + "P=5{C=-{Bogus}} " + kGood14, "T14", "reply 5 400"},
      {"a broken Pending", kHeader + "PN=5{x} " + kGood14, "T14", "pending 5 400"},
      {"a broken ack", kHeader + "K{1-x} " + kGood14, "T14", "ack - 400"},
      {"a request whose id does not read", kHeader + "T=x1{C=-{S=ROOT}} " + kGood14, "T14", "request - 400"},
      {"one the records do not carry", kHeader + kGood12 + " T=13{C=-{A=rtp/1{M{Statistics{x}}}}} " + kGood14,
       "T12 T14", "request 13 501"},
      {"braces and quotes in SDP are no braces",
       kHeader + "T=13{C=-{A=rtp/1{M{L{v=0\ns=\"{\\}x;\n}},Bogus}}} " + kGood14, "T14", "request 13 400/442"},
      {"nor in a comment or a quoted string",
       kHeader + "T=13{C=-{Bogus ; }}}\n{\"}\"}}} " + kGood14, "T14", "request 13 400/422"},
      {"a termination named L is no Local", kHeader + "T=13{C=-{A=L{M{Bogus}}}} " + kGood14, "T14", "request 13 400/442"},
      {"where its end cannot be told, the rest is not read", kHeader + "T=13{C=-{S=ROOT} " + kGood14, "",
       "request 13 400/403"},
      {"no transaction between them", kHeader + kGood12 + " Bogus=1{} " + kGood14, "T12", "message - 400"},
      {"a broken error body", kHeader + "ER=x", "", "error - 400"},
      {"a version the records do not carry", "MEGACO/3 [10.0.0.1]:2944\n" + kGood12, "", "message - 406"},
      {"no header", "hello", "no header", "message - 400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reading r = readEach(c.bytes, false);
    EXPECT_EQ(r.kept, c.kept);
    EXPECT_EQ(r.broken, c.broken);
  }
}

// The binary form of H.248 text, with the octets `from` (found once) made `to`.
std::string binaryDamaged(const std::string& text, const std::string& from = "", const std::string& to = "") {
  MsgPtr msg = textcodec::decode(text);
  std::string out;
  CodecError err;
  EXPECT_TRUE(msg && mgkit::codec::encodeBinary(*msg, &out, &err)) << text << ": " << err.text;
  if (from.empty()) return out;
  const std::size_t at = out.find(from);
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_EQ(out.find(from, at + 1), std::string::npos) << "found twice in " << text;
  return at == std::string::npos ? out : out.replace(at, from.size(), to);
}

TEST(PerTransaction, BinaryTransactionsAreJudgedOneByOne) {
  // A request's id ([0], 13) and its actions ([1]); [5] is no field of it.
  const std::string id13 = std::string("\x80\x01\x0d\xa1", 4);
  const std::string noField13 = std::string("\x80\x01\x0d\xa5", 4);
  // Request 13's action (a field [5] for its context id) and its Subtract
  // (a field [5] for its terminations).
  const std::string action13 = std::string("\x80\x01\x0d\xa1\x1d\x30\x1b\x80", 8);
  const std::string noAction13 = std::string("\x80\x01\x0d\xa1\x1d\x30\x1b\x85", 8);
  const std::string command13 = action13 + std::string("\x01\x00\xa3\x16\x30\x14\xa0\x12\xa3\x10\xa0", 11);
  const std::string noCommand13 = action13 + std::string("\x01\x00\xa3\x16\x30\x14\xa0\x12\xa3\x10\xa5", 11);
  const Case cases[] = {
      {"a broken request between good ones",
       binaryDamaged(kHeader + kGood12 + " T=13{C=-{S=ROOT}} " + kGood14, id13, noField13), "T12 T14",
       "request 13 400/403"},
      {"a broken action", binaryDamaged(kHeader + "T=13{C=-{S=ROOT}} " + kGood14, action13, noAction13), "T14",
       "request 13 400/422"},
      {"a broken command", binaryDamaged(kHeader + "T=13{C=-{S=ROOT}} " + kGood14, command13, noCommand13), "T14",
       "request 13 400/442"},
      {"a broken reply", binaryDamaged(kHeader + "P=13{C=-{S=ROOT}} " + kGood14, std::string("\x80\x01\x0d\xa2", 4),
                                       std::string("\x80\x01\x0d\xa5", 4)),
       "T14", "reply 13 400"},
      {"a broken Pending", binaryDamaged(kHeader + "PN=13{} " + kGood14, std::string("\xa1\x03\x80\x01\x0d", 5),
                                         std::string("\xa1\x03\x82\x01\x0d", 5)),
       "T14", "pending - 400"},
      {"a transaction of a later version is passed over",
       binaryDamaged(kHeader + kGood12 + " PN=13{} " + kGood14, std::string("\xa1\x03\x80\x01\x0d", 5),
                     std::string("\xa4\x03\x80\x01\x0d", 5)),
       "T12 T14", "message - 501"},
      {"a version the records do not carry", binaryDamaged(kHeader + kGood12, std::string("\x80\x01\x01", 3),
                                                            std::string("\x80\x01\x03", 3)),
       "", "message - 406"},
      {"no header", std::string("\x30\x03\x01\x02\x03", 5), "no header", "message - 400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reading r = readEach(c.bytes, true);
    EXPECT_EQ(r.kept, c.kept);
    EXPECT_EQ(r.broken, c.broken);
  }
}

}  // namespace
