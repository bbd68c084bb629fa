// Damaged binary messages: each row builds a small message in BER, damages
// one thing, and checks the one error it gives (the code sent back, where
// reading stopped, the transaction it lies in).
#include <gtest/gtest.h>

#include <string>

#include "h248/codec/mgco_codec.h"
#include "ber_messages.h"
#include "mgkit/mgco_utl.h"

namespace {

using mgkit::codec::CodecError;

using namespace bertest;

// Feeds damaged BER messages to decodeBinary and checks that each is refused with the expected
// error. The messages are nested from the bertest builders, starting from one valid message, and
// the first test walks a table of damages, comparing code, text, offset and transaction with what
// CodecError reports. Before that it decodes the undamaged message, so that a refusal can be put
// down to the damage. The second test builds messages that exceed a limit on list length, on
// decoded records or on input size, and expects code 510 with a different text for each.
const std::string kValid = message(request(action(command(subtract()))));
// ROOT's id as a constructed string: a segment, then a constructed one.
const std::string kSegmentedRootId = T(0xA1, T(0x04, kRootId.substr(0, 3)) + T(0x24, T(0x04, kRootId.substr(3))));

// One row of the table: the input and the error it has to give. The offset is not written as a
// number but found by searching bytes for at, so a row stays right when the builders put more or
// fewer octets in front of the element.
struct Damage {
  // Shown by SCOPED_TRACE when a check of the row fails.
  const char* what;
  std::string bytes;
  // In the table 400 goes with input that breaks the encoding or a rule on values, 406 with a
  // version other than 1 or 2, and 501 with input that the records do not carry or that text has
  // no form for.
  U16 code;
  // The detail after the first ": " of the error's text; the general part before it is not
  // compared.
  const char* text;
  // The element reading stopped at, found in bytes (empty: offset 0), and
  // an offset from there.
  std::string at;
  // Used where the fault lies inside the element searched for. With at "(12|x[3-)" and plus 7 the
  // error must point at the '-', the eighth character. With T(0xA2, ...) and plus 2 it points past
  // the tag and length octets, at the element inside.
  size_t plus = 0;
  // True when the transaction id had been read before the fault, so that the error can name the
  // transaction. Rows whose id is itself damaged leave it false.
  bool inTransaction = false;
};

// A row damages one thing and keeps the lengths around it right, since T works out the length of
// what it wraps; otherwise an outer length would be reported first. Where the damage is a length
// itself, the row edits the finished octets instead. The search takes the first match, so at must
// not occur earlier in bytes than the element meant: "bytes after the message" therefore searches
// for the whole of kValid, found at 0, and adds its size to reach the extra octet.
const Damage kDamage[] = {
    {"empty input", "", 400, "element expected", ""},
    {"outer element not a SEQUENCE", std::string(1, '\x31') + kValid.substr(1), 400, "unexpected element", ""},
    {"indefinite length without its end-of-contents", B({0x30, 0x80}) + kValid.substr(2), 400,
     "indefinite length without its end-of-contents", ""},
    {"indefinite length of a primitive", message(request(action(command(subtract(T(0x30, T(0xA0, "") + B({0x81, 0x80}) + kRootId + B({0, 0}))))))),
     400, "indefinite length of a primitive", B({0x81, 0x80}), 0, true},
    {"end-of-contents with a length", B({0x30, 0x80}) + kValid.substr(2) + B({0, 1, 0}), 400, "malformed end-of-contents", B({0, 1, 0})},
    {"length in five octets", B({0x30, 0x85, 0, 0, 0, 0, kValid[1]}) + kValid.substr(2), 400, "length too long", ""},
    {"length past the end of the input", kValid.substr(0, kValid.size() - 1), 400, "length past the end of its container", ""},
    {"bytes after the message", kValid + B({0}), 400, "bytes after the message", kValid, kValid.size()},
    {"version 3", message(request(action(command(subtract()))), T(0x80, B({3}))), 406, "versions 1 and 2 only", T(0x80, B({3}))},
    {"version 0", message(request(action(command(subtract()))), T(0x80, B({0}))), 406, "versions 1 and 2 only", T(0x80, B({0}))},
    {"transaction id over 32 bits", message(request(action(command(subtract())), T(0x80, B({1, 0, 0, 0, 0})))), 400, "integer out of range",
     T(0x80, B({1, 0, 0, 0, 0}))},
    {"transaction id not in its shortest form", message(request(action(command(subtract())), T(0x80, B({0, 5})))),
     400, "integer not in its shortest form", T(0x80, B({0, 5}))},
    {"negative context id", message(request(action(command(subtract()), "", T(0x80, B({0xff}))))), 400, "negative integer",
     T(0x80, B({0xff})), 0, true},
    {"termination id constructed of other than its segments",
     message(request(action(command(subtract(T(0x30, T(0xA0, "") + T(0xA1, T(0x30, kRootId)))))))), 400,
     "constructed where a primitive was expected", T(0xA1, T(0x30, kRootId)), 0, true},
    // X.690 8.7.3: a string in segments is BER the records do not carry.
    {"termination id as a constructed string", message(request(action(command(subtract(T(0x30, T(0xA0, "") + kSegmentedRootId)))))),
     501, "string in segments (the constructed form)", kSegmentedRootId, 0, true},
    {"inner length past its container", [] {
       std::string s = kValid;
       // The octet after the one-octet tag is the length. Raising it by one without adding content
       // makes the element claim an octet more than its container has left.
       s[s.find(T(0xA3, T(0xA0, termId()))) + 1] += 1;
       return s;
     }(),
     400, "length past the end of its container", [] {
       std::string m = T(0xA3, T(0xA0, termId()));
       m[1] += 1;
       // The tag and the raised length are enough to find the element again in the damaged bytes;
       // this repeats the change made above, and the two must stay in step.
       return m.substr(0, 2);
     }(),
     0, true},
    {"transaction without actions", message(request("")), 400, "transaction without actions", T(0xA1, ""), 0, true},
    {"segment reply, a later version's transaction", message(T(0xA1, T(0xA4, T(0x80, B({1}))))), 501, "transaction the records do not carry", T(0xA4, T(0x80, B({1})))},
    {"audit request's termination list, a later version's field",
     message(request(action(command(T(0xA5, termId("", kRootId, 0xA0) + T(0xA1, "") + T(0xA2, "")))))), 501, "field the records do not carry", T(0xA2, ""), 0,
     true},
    {"IEPS call indication in a context request",
     message(request(action(command(subtract()), T(0xA1, T(0x83, B({0xff})))))), 501, "field the records do not carry", T(0x83, B({0xff})), 0, true},
    {"package wildcard with a named item",
     message(request(action(command(modify(events(requestedEvent(B({0xff, 0xff, 0, 1})))))))), 400, "package wildcard with a named item",
     T(0x80, B({0xff, 0xff, 0, 1})), 0, true},
    {"PkgdName of three octets", message(request(action(command(modify(events(requestedEvent(B({0, 9, 4})))))))), 400, "string length out of range",
     T(0x80, B({0, 9, 4})), 0, true},
    {"property with no value (CHOOSE)",
     message(request(action(command(modify(localControlProperty(T(0x30, T(0x80, B({0, 0x0b, 0, 7})) + T(0xA1, "")))))))),
     501, "empty value list (CHOOSE)", T(0xA1, ""), 0, true},
    {"relation over two values",
     message(request(action(command(modify(localControlProperty(T(0x30, T(0x80, B({0, 0x0b, 0, 7})) +
                                                                         T(0xA1, T(0x04, "1") + T(0x04, "2")) +
                                                                         T(0xA2, T(0x80, B({0})))))))))),
     400, "relation with more than one value", T(0xA2, T(0x80, B({0}))), 2, true},
    {"boolean of two octets", message(request(action(command(subtract()), T(0xA1, T(0x81, B({0, 0})))))), 400, "boolean not one octet",
     T(0x81, B({0, 0})), 0, true},
    {"tag number in more octets than any", B({0x30, 0x06, 0x9f, 0x81, 0x81, 0x81, 0x01, 0x00}), 400, "tag number too long",
     B({0x9f, 0x81})},
    {"wildcard fields out of order",
     message(request(action(command(subtract(termId(T(0x04, B({0x07})) + T(0x04, B({0x17})), B({0, 0, 0}))))))), 400, "wildcard fields out of order",
     T(0xA0, T(0x04, B({0x07})) + T(0x04, B({0x17}))), 0, true},
    {"time stamp with a letter",
     message(request(action(command(T(0xA6, T(0xA0, termId()) +
                                              T(0xA1, T(0x80, B({1})) + T(0xA1, T(0x30, T(0x80, B({0, 9, 0, 4})) +
                                                                                      T(0xA2, "") +
                                                                                      T(0xA3, T(0x80, "1999O729") +
                                                                                                  T(0x81, "22000000")))))))))),
     400, "bad time stamp", T(0x80, "1999O729"), 0, true},
    {"digit map that does not parse",
     message(request(action(command(modify(T(0xA6, T(0xA1, T(0x83, "(12|x[3-)")))))))), 400, "a range in a digit map is digit-digit", "(12|x[3-)", 7, true},
    {"audit item as an audit return parameter",
     message(T(0xA1, T(0xA2, T(0x80, B({0x27, 0x0e})) + T(0xA2, T(0xA1, T(0x30, T(0x80, B({0})) +
                                                                   T(0xA3, T(0xA5, T(0xA2, termId("", kRootId, 0xA0) +
                                                                                       T(0xA1, T(0xAB, T(0x80, B({5, 0x20}))))))))))))),
     501, "audit item as an audit return parameter", T(0xAB, T(0x80, B({5, 0x20}))), 0, true},
    // Valid, but text has no form for it: not carried, so that what the
    // records hold from either encoding text can write.
    {"media descriptor of nothing", message(request(action(command(modify(T(0xA0, "")))))), 501,
     "media descriptor without parameters", T(0xA1, T(0xA0, "")), 2, true},
    {"stream of nothing", message(request(action(command(modify(T(0xA0, T(0xA1, T(0xA0, "")))))))), 501,
     "stream without parameters", T(0xA1, T(0xA0, "")), 2, true},
    {"digit map of neither name nor value", message(request(action(command(modify(T(0xA6, "")))))), 501,
     "digit map without name or value", T(0xA6, ""), 0, true},
    {"notify completion of no reason",
     message(request(action(command(modify(T(0xA5, T(0xA0, T(0x80, B({0, 7, 0, 0x31})) + T(0x84, B({7, 0})) + T(0xA6, "")))))))),
     501, "notify completion without a reason", T(0x84, B({7, 0})), 0, true},
    {"termination id of eight levels", message(request(action(command(subtract(termId("", B({1, 2, 3, 4, 5, 6, 7, 8}))))))), 501,
     "termination id with no text form", termId("", B({1, 2, 3, 4, 5, 6, 7, 8})), 0, true},
    {"error text with a quote",
     message(T(0xA1, T(0xA2, T(0x80, B({0x27, 0x0e})) + T(0xA2, T(0xA0, T(0x80, B({0x01, 0xf4})) + T(0x81, "a\"b")))))), 501,
     "string with no text form", T(0x81, "a\"b"), 0, true},
    {"value with a control character",
     message(request(action(command(modify(localControlProperty(T(0x30, T(0x80, B({0, 0x0b, 0, 7})) + T(0xA1, T(0x04, "4\x01"))))))))),
     501, "string with no text form", "4\x01", 0, true},
    {"profile name with a dash",
     message(request(action(command(T(0xA7, T(0xA0, termId()) + T(0xA1, T(0x80, B({3})) + T(0xA3, T(0x80, "res-w/1")) +
                                                               T(0xA4, T(0x04, "901")))))))),
     501, "profile with no text form", T(0x80, "res-w/1"), 0, true},
    // An extension's experimental identifier is X- or X+ and six characters.
    {"experimental identifier of five octets",
     message(request(action(command(modify(T(0xA1, T(0xA0, T(0x0A, B({0}))) + T(0xA1, "") +
                                                        T(0xA2, T(0xA0, T(0x82, "X-abc")) + T(0x81, "1")))))))),
     400, "string length out of range", T(0x82, "X-abc"), 0, true},
    {"experimental identifier that text cannot write",
     message(request(action(command(modify(T(0xA1, T(0xA0, T(0x0A, B({0}))) + T(0xA1, "") +
                                                        T(0xA2, T(0xA0, T(0x82, "X-ab_def")) + T(0x81, "1")))))))),
     501, "experimental identifier with no text form", T(0x82, "X-ab_def"), 0, true},
};

TEST(BerDamage, EachDamageGivesItsError) {
  {
    // Checks the base message first: if it did not decode, the rows built from it would prove
    // nothing about their damage.
    CodecError err;
    MgMgcoMsg* msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(kValid.data()), kValid.size(), &err);
    ASSERT_NE(msg, nullptr) << "the undamaged message: " << err.text;
    mgUtlDelMgMgcoMsg(msg);
  }
  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.what);
    // A new error for each row, so nothing left by the row before can satisfy the checks.
    CodecError err;
    MgMgcoMsg* msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(d.bytes.data()), d.bytes.size(), &err);
    EXPECT_EQ(msg, nullptr);
    // The check above lets the test go on, so a message that was decoded against expectation is
    // still released here.
    mgUtlDelMgMgcoMsg(msg);
    EXPECT_EQ(err.code, d.code) << err.text;
    // Cuts the text at its first ": ", so "Insufficient resources: list too long" would leave
    // "list too long". A text without a colon is compared whole.
    const size_t colon = err.text.find(": ");
    EXPECT_EQ(colon == std::string::npos ? err.text : err.text.substr(colon + 2), d.text);
    const size_t at = d.at.empty() ? 0 : d.bytes.find(d.at);
    // Stops on a row whose at is not in its bytes, a mistake in the table; npos plus an offset
    // would wrap round to a meaningless position. As an ASSERT it ends the test, and later rows
    // are not run.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(err.where, at + d.plus) << err.text;
    EXPECT_EQ(err.hasTransId, d.inTransaction) << err.text;
    if (d.inTransaction) {
      // The id shared by the rows' messages: those that write it out use the octets 0x27 0x0e,
      // which is 39 * 256 + 14 = 9998, and the requests built with the default id must carry the
      // same.
      EXPECT_EQ(err.transId, 9998u);
    }
  }
}

// Each message here stays within the limits that the other two cases test, or is refused before
// they apply, so the text shows which limit was hit. The code is 510 throughout and cannot tell
// them apart.
TEST(BerDamage, ListAndMessageBounds) {
  // TransactionResponseAck of one more acknowledgement than a list holds.
  std::string acks;
  // The loop includes 1024 and so adds 1025 acknowledgements. At five octets each they come to
  // 5125, far below the limit on message size.
  for (int i = 0; i <= 1024; ++i) acks += T(0x30, T(0x80, B({1})));
  const std::string many = message(T(0xA1, T(0xA3, acks)));
  CodecError err;
  EXPECT_EQ(mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(many.data()), many.size(), &err), nullptr);
  EXPECT_EQ(err.code, 510);
  EXPECT_EQ(err.text, "Insufficient resources: list too long");

  // 58 KB of Modify commands with 1024 empty EventBuffer descriptors each
  // would hold 9.5 MB of records.
  std::string buffers;
  // Exactly 1024, the most a list holds, so the list limit does not step in. An empty descriptor
  // is two octets, which makes 2048 for a command.
  for (int i = 0; i < 1024; ++i) buffers += T(0xA4, "");
  std::string commands;
  // 28 commands give 28 * 2048 = 57344 octets of descriptors, and with their headers still fit in
  // 65535. A few more commands would run into the size limit and no longer test the one on
  // records.
  for (int i = 0; i < 28; ++i) commands += command(modify(buffers));
  const std::string dense = message(request(action(commands)));
  EXPECT_EQ(mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(dense.data()), dense.size(), &err), nullptr);
  EXPECT_EQ(err.code, 510);
  EXPECT_EQ(err.text, "Insufficient resources: message records over their bound");

  // One octet over the limit. Zeros are no valid message either, so getting 510 and not a 400
  // shows that the size is checked before the content is read.
  const std::string big(65536, '\0');
  EXPECT_EQ(mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(big.data()), big.size(), &err), nullptr);
  EXPECT_EQ(err.code, 510);
  EXPECT_EQ(err.text, "Insufficient resources: message over 65535 bytes");
}

}  // namespace
