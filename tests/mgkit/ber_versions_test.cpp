// What the binary codec reads and writes by a message's version. Version 1
// carries no field that version 2 adds: the binary decoder refuses one
// (501) and both encoders refuse its records in a version 1 message, so
// that what one codec reads the other writes; version 1's emergency FALSE
// is no emergency. And version 1, as megaco has it, gives every Events
// descriptor a request id, the empty one too.
#include <gtest/gtest.h>

#include <string>

#include "h248/codec/version_rules.h"
#include "ber_messages.h"
#include "text_codec.h"

namespace {

using namespace textcodec;
namespace v2only = mgkit::codec::v2only;

const std::string kMid = " [124.124.124.222]:55555\n";

std::string header(int version) { return "MEGACO/" + std::to_string(version) + kMid; }

MsgPtr decodeBinary(const std::string& bytes, CodecError* err) {
  return MsgPtr(mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(bytes.data()), bytes.size(), err));
}

// The encoding of msg, or "error <code>: <text>".
std::string binary(const MgMgcoMsg& msg) {
  CodecError err;
  std::string out;
  return mgkit::codec::encodeBinary(msg, &out, &err) ? out
                                                     : "error " + std::to_string(err.code) + ": " + err.text;
}

std::string text(const MgMgcoMsg& msg) {
  CodecError err;
  std::string out;
  return mgkit::codec::encodeText(msg, &out, &err) ? out
                                                   : "error " + std::to_string(err.code) + ": " + err.text;
}

// The same bytes as a version 1 message (the version is Message's first field).
std::string asVersion1(std::string bytes) {
  const size_t at = bytes.find(std::string("\x80\x01\x02", 3));
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) bytes[at + 2] = 1;
  return bytes;
}

TEST(BerVersions, Version2FieldsInVersion1AreNotCarriedAndNotWritten) {
  const struct {
    const char* what;
    const char* body;        // a version 2 message's transactions
    const char* reason;      // why version 1 has none
    const char* inVersion1;  // what the version 1 bytes read as, when they read
  } rows[] = {
      {"EmergencyOff", "T=1{C=1{EGO,MF=00000001}}", v2only::kEmergencyOff, "T=1{C=1{MF=00000001}}"},
      {"a topology triple's stream", "T=1{C=1{TP{00000001,00000010,OW,ST=2},MF=00000001}}",
       v2only::kTopologyStream, nullptr},
      {"the Z timer", "T=1{C=1{MF=00000001{DM={Z:3,1}}}}", v2only::kZTimer, nullptr},
      {"an individual audit", "T=1{C=1{AV=00000001{AT{M{O{MO}}}}}}", v2only::kIndividualAudit, nullptr},
      {"an audit item of a ServiceChange", "T=1{C=-{SC=ROOT{SV{MT=RS,RE=\"901\",M}}}}",
       v2only::kServiceChangeAudit, nullptr},
      {"Nx64K", "T=1{C=1{MF=00000001{MX=N64{00000010}}}}", v2only::kNx64k, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CodecError err;
    MsgPtr m = decode(header(2) + row.body, &err);
    ASSERT_TRUE(m) << err.text;
    const std::string bytes = binary(*m);
    ASSERT_EQ(bytes.rfind("error", 0), std::string::npos) << bytes;
    MsgPtr back = decodeBinary(bytes, &err);
    ASSERT_TRUE(back) << err.text;
    EXPECT_EQ(text(*back), "!/2" + kMid + row.body);

    MsgPtr v1 = decodeBinary(asVersion1(bytes), &err);
    if (row.inVersion1) {
      ASSERT_TRUE(v1) << err.text;
      EXPECT_EQ(text(*v1), "!/1" + kMid + row.inVersion1);
    } else {
      EXPECT_FALSE(v1);
      EXPECT_EQ(err.code, 501);
      EXPECT_EQ(err.text, std::string("Not implemented: ") + row.reason);
    }
    m->ver.val = 1;
    EXPECT_EQ(binary(*m), std::string("error 501: Not implemented: ") + row.reason);
    EXPECT_EQ(text(*m), std::string("error 501: Not implemented: ") + row.reason);
  }
}

// megaco's version 1 writes an empty Events descriptor with the request id
// its records give (and cannot write one without); ours reads it as the bare
// Events and writes request id 0 there. Version 2's needs none.
TEST(BerVersions, EmptyEventsCarryARequestIdInVersion1) {
  const struct {
    int version;
    const char* body;    // the message's transactions
    const char* ours;    // the empty descriptor as we write it, hex
    const char* theirs;  // as a peer may write it, hex: reads as the body
  } rows[] = {
      {1, "T=1{C=1{MF=00000001{E}}}", "a305800100a100", "a305800105a100"},
      {2, "T=1{C=1{MF=00000001{E}}}", "a302a100", "a302a100"},
      {1, "T=1{C=1{MF=00000001{E=2{al/of{EM{E}}}}}}", "a205800100a100", "a20580017fa100"},
      {2, "T=1{C=1{MF=00000001{E=2{al/of{EM{E}}}}}}", "a202a100", "a202a100"},
      {1, "P=1{C=1{AV=00000001{E}}}", "a405800100a100", "a405800107a100"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.version) + " " + row.body);
    CodecError err;
    MsgPtr m = decode(header(row.version) + row.body, &err);
    ASSERT_TRUE(m) << err.text;
    const std::string ours = bertest::hexOf(binary(*m));
    const size_t at = ours.find(row.ours);
    ASSERT_NE(at, std::string::npos) << ours;
    std::string theirs = ours;
    theirs.replace(at, std::string(row.ours).size(), row.theirs);
    MsgPtr read = decodeBinary(bertest::bytesOfHex(theirs), &err);
    ASSERT_TRUE(read) << err.text;
    EXPECT_EQ(text(*read), "!/" + std::to_string(row.version) + kMid + row.body);
  }
  // Version 2's request id is optional: with it and not one event, Events
  // have no text form.
  using namespace bertest;
  const std::string withId = message(request(action(command(modify(events(""))))), T(0x80, B({2})));
  CodecError err;
  EXPECT_FALSE(decodeBinary(withId, &err));
  EXPECT_EQ(err.text, "Not implemented: events with no text form");
}

}  // namespace
