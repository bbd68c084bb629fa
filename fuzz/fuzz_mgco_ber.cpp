// The binary H.248 codec's round trip: whatever decodes must encode, and the
// encoding must decode to equal records. Records are compared by their dump
// (every field the printers know) and every string they hold (the dump
// leaves out SDP). The text codec is the second reading: the records must
// have a text form unless they hold what text has none for (501: a name
// by number, SDP as property groups) or it would be longer than a message
// (510), and it must come back from text encoding to the same bytes. A 501
// for the version alone (what version 2 adds, read in a version 1 message)
// is told from the others by writing the records again as version 2.
// Read transaction by transaction, the input gives the whole reading when
// nothing is broken, and its first fault otherwise; what read of it writes
// and reads back to the same records.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco_utl.h"
#include "records/mgco_walk.h"
#include "zlq_mg/zlq_mg_dump.h"

namespace {

// Every string below a structure, each with its length, in walk order.
class Strings : public mgkit::MgcoReadingDescent {
 public:
  void str(TknStrOSXL& t) {
    if (!t.pres) return;
    out += std::to_string(t.len) + ":";
    if (t.val) out.append(reinterpret_cast<const char*>(t.val), t.len);
  }
  void buf(TknBuf&) {}

  std::string out;
};

std::string fingerprint(MgMgcoMsg* msg) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&buf, &len);
  if (!fp) std::abort();
  mgAccEvntPrntMgMgcoMsg(msg, fp);
  std::fclose(fp);
  std::string s(buf, len);
  std::free(buf);
  Strings strings;
  mgkit::mgcoVisit(strings, *msg);
  return s + strings.out;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

void checkPerTransaction(const uint8_t* data, size_t size, MgMgcoMsg* whole, const mgkit::codec::CodecError& wholeErr) {
  std::vector<mgkit::codec::CodecError> broken;
  MgMgcoMsg* each = mgkit::codec::decodeBinaryPerTransaction(data, size, &broken);
  if (broken.empty() != (whole != nullptr)) fail("readings disagree", "");
  if (!broken.empty() && (broken[0].code != wholeErr.code || broken[0].where != wholeErr.where))
    fail("the first fault is not the whole reading's", broken[0].text + " / " + wholeErr.text);
  for (const auto& e : broken) {
    if (e.code < 400 || e.code > 599 || e.where > size) fail("a fault out of range", e.text);
  }
  if (each && each->body.type.pres && each->body.type.val == MGT_TXN && each->body.u.tl.num.val > 0) {
    mgkit::codec::CodecError err;
    std::string wire;
    if (!mgkit::codec::encodeBinary(*each, &wire, &err)) fail("what read does not encode", err.text);
    MgMgcoMsg* back = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(wire.data()), wire.size(), &err);
    if (!back) fail("what read does not read back", err.text);
    if (fingerprint(back) != fingerprint(each)) fail("what read reads back otherwise", "");
    mgUtlDelMgMgcoMsg(back);
  }
  mgUtlDelMgMgcoMsg(each);
}

// Whether the records write as text once their message is version 2.
bool writesAsVersion2(MgMgcoMsg& msg) {
  const U8 version = msg.ver.val;
  msg.ver.val = 2;
  std::string text;
  mgkit::codec::CodecError err;
  const bool ok = mgkit::codec::encodeText(msg, &text, &err);
  msg.ver.val = version;
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mgkit::codec::CodecError err;
  MgMgcoMsg* first = mgkit::codec::decodeBinary(data, size, &err);
  checkPerTransaction(data, size, first, err);
  if (!first) {
    if (err.code < 400 || err.code > 599 || err.where > size) std::abort();
    return 0;
  }
  std::string wire;
  if (!mgkit::codec::encodeBinary(*first, &wire, &err)) {
    std::fprintf(stderr, "decoded but does not encode: %s\n", err.text.c_str());
    std::abort();
  }
  MgMgcoMsg* second = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(wire.data()), wire.size(), &err);
  if (!second) {
    std::fprintf(stderr, "our encoding does not decode: %s at %zu\n", err.text.c_str(), err.where);
    std::abort();
  }
  if (fingerprint(first) != fingerprint(second)) {
    std::fprintf(stderr, "records differ after the round trip\n");
    std::abort();
  }
  std::string text;
  if (!mgkit::codec::encodeText(*first, &text, &err)) {
    if (err.code != 501 && err.code != 510) {
      std::fprintf(stderr, "decoded but text refuses it (%u): %s\n", err.code, err.text.c_str());
      std::abort();
    }
    if (err.code == 501 && first->ver.val == 1 && writesAsVersion2(*first))
      fail("a version 1 reading holds what only version 2 writes", err.text);
  } else {
    MgMgcoMsg* viaText = mgkit::codec::decodeText(reinterpret_cast<const U8*>(text.data()), text.size(), &err);
    std::string again;
    if (!viaText || !mgkit::codec::encodeBinary(*viaText, &again, &err) || again != wire) {
      std::fprintf(stderr, "the text codec reads the records otherwise: %s\n%s\n", err.text.c_str(), text.c_str());
      std::abort();
    }
    mgUtlDelMgMgcoMsg(viaText);
  }
  mgUtlDelMgMgcoMsg(first);
  mgUtlDelMgMgcoMsg(second);
  return 0;
}
