// The two H.248 codecs read one message alike: text is read, written in
// binary, read back and written as text again. Every step that the first
// reading allows must succeed (binary may refuse, 501, what it has no form
// for, or 510 what it cannot fit), and the text the binary reading gives,
// read again, must write the same binary: what the binary reading holds
// means on the wire what the text reading held (a number that was a
// string in text writes back as the same octets; a string that lost its
// zeros, an SDP line its blanks, would not).
// Read transaction by transaction, what read of a message that did not read
// whole goes the same way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco_utl.h"

namespace {

using mgkit::codec::CodecError;

[[noreturn]] void fail(const char* what, const CodecError& err, const std::string& detail) {
  std::fprintf(stderr, "%s: %u %s\n%s\n", what, err.code, err.text.c_str(), detail.c_str());
  std::abort();
}

struct Freed {
  MgMgcoMsg* m;
  ~Freed() { mgUtlDelMgMgcoMsg(m); }
};

const U8* bytes(const std::string& s) { return reinterpret_cast<const U8*>(s.data()); }

// The text reading's records through binary and back, as the comment at
// the top says.
void checkBothReadings(const MgMgcoMsg& fromText) {
  CodecError err;
  std::string binary;
  if (!mgkit::codec::encodeBinary(fromText, &binary, &err)) {
    if (err.code == 501 || err.code == 510) return;
    fail("text records binary refuses", err, "");
  }
  Freed fromBinary{mgkit::codec::decodeBinary(bytes(binary), binary.size(), &err)};
  if (!fromBinary.m) fail("our binary does not decode", err, "");
  std::string text;
  if (!mgkit::codec::encodeText(*fromBinary.m, &text, &err)) {
    if (err.code == 510) return;  // text may be the longer one
    fail("the binary reading of text has no text", err, "");
  }
  Freed again{mgkit::codec::decodeText(bytes(text), text.size(), &err)};
  if (!again.m) fail("its text does not decode", err, text);
  std::string binaryAgain;
  if (!mgkit::codec::encodeBinary(*again.m, &binaryAgain, &err)) fail("its text has no binary", err, text);
  if (binaryAgain != binary) fail("the two readings differ", err, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CodecError err;
  Freed fromText{mgkit::codec::decodeText(data, size, &err)};
  if (fromText.m) checkBothReadings(*fromText.m);
  // What read of a message read per transaction, when something did not.
  std::vector<CodecError> broken;
  Freed each{mgkit::codec::decodeTextPerTransaction(data, size, &broken)};
  if (!broken.empty() && each.m && each.m->body.type.pres && each.m->body.type.val == MGT_TXN &&
      each.m->body.u.tl.num.val > 0)
    checkBothReadings(*each.m);
  return 0;
}
