// Decodes the input as H.248 text. A failure must name an H.248.1 error and
// an offset within the input. A message that decodes must encode (unless its
// text would grow past the bound of a message), and its
// encoding must decode to the same records: the transaction dumps of both
// agree, and so do their encodings (which carry what the dump leaves out,
// such as the SDP).
// Read transaction by transaction, the input gives the whole reading when
// nothing is broken, and its first fault otherwise; what read of it writes
// and reads back the same. And where a message reads whole, a broken copy of
// each of its transactions before it (a word where its first item should
// be) is read as broken, of its kind, and every transaction around the
// copies still reads: whatever a transaction holds, the reading finds where
// a broken one ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "h248/codec/mgco_codec.h"
#include "h248/codec/text_decoder.h"
#include "mgkit/mgco_utl.h"
#include "zlq_mg/zlq_mg_dump.h"

namespace {

using mgkit::codec::CodecError;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

std::string dump(const MgMgcoMsg* m) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&buf, &len);
  if (!fp) std::abort();
  mgAccEvntPrntMgMgcoMsg(m, fp);
  std::fclose(fp);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

struct Freed {
  MgMgcoMsg* m;
  ~Freed() { mgUtlDelMgMgcoMsg(m); }
};

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The message with only the transactions [from, to) of msg; shares them.
struct Slice {
  Slice(const MgMgcoMsg& msg, U16 from, U16 to) : m(msg) {
    m.body.u.tl.num.val = static_cast<U16>(to - from);
    m.body.u.tl.txns = msg.body.u.tl.txns + from;
  }
  MgMgcoMsg m;
};

mgkit::codec::FaultIn kindOf(const MgMgcoTxn& t) {
  using mgkit::codec::FaultIn;
  switch (t.type.val) {
    case MGT_TXNREQ:
      return FaultIn::Request;
    case MGT_TXNREPLY:
      return FaultIn::Reply;
    case MGT_TXNPEND:
      return FaultIn::Pending;
    default:
      return FaultIn::ResponseAck;
  }
}

// The reading per transaction against the whole one, and what read of it
// against its own writing.
void checkPerTransaction(const uint8_t* data, size_t size, const MgMgcoMsg* whole, const CodecError& wholeErr) {
  std::vector<CodecError> broken;
  Freed each{mgkit::codec::decodeTextPerTransaction(data, size, &broken)};
  if (broken.empty() != (whole != nullptr)) fail("readings disagree", "");
  if (!broken.empty() && (broken[0].code != wholeErr.code || broken[0].where != wholeErr.where))
    fail("the first fault is not the whole reading's", broken[0].text + " / " + wholeErr.text);
  for (const CodecError& e : broken) {
    if (e.where > size) fail("error past the input", e.text);
  }
  if (!each.m || !each.m->body.type.pres || each.m->body.type.val != MGT_TXN || each.m->body.u.tl.num.val == 0)
    return;
  CodecError err;
  std::string text;
  if (!mgkit::codec::encodeText(*each.m, &text, &err)) {
    if (err.code == 510) return;
    fail("what read does not encode", err.text);
  }
  Freed back{mgkit::codec::decodeText(bytes(text), text.size(), &err)};
  if (!back.m) fail("what read does not read back", err.text + " in\n" + text);
  if (dump(back.m) != dump(each.m)) fail("what read reads back otherwise", text);
}

// Each transaction of msg (which read whole) after a broken copy of it.
void checkBrokenCopies(const MgMgcoMsg& msg) {
  const U16 n = msg.body.u.tl.num.val;
  if (n > mgkit::codec::text::kMaxListItems / 2) return;  // the copies would be too many
  CodecError err;
  std::string header, spliced;
  for (U16 i = 0; i < n; ++i) {
    std::string one;
    if (!mgkit::codec::encodeText(Slice(msg, i, static_cast<U16>(i + 1)).m, &one, &err)) return;
    const size_t body = one.find('\n', one.find("!/")) + 1;
    if (header.empty()) header = one.substr(0, body);
    std::string copy = one.substr(body);
    copy.insert(copy.find('{') + 1, "Bogus,");
    spliced += copy + one.substr(body);
  }
  spliced.insert(0, header);
  if (spliced.size() > 65536) return;
  std::vector<CodecError> broken;
  Freed each{mgkit::codec::decodeTextPerTransaction(bytes(spliced), spliced.size(), &broken)};
  if (!each.m || broken.size() != n) fail("broken copies not each told", spliced);
  for (U16 i = 0; i < n; ++i) {
    if (broken[i].in != kindOf(*msg.body.u.tl.txns[i])) fail("a broken copy of another kind", spliced);
  }
  if (dump(each.m) != dump(&msg)) fail("transactions beside broken ones read otherwise", spliced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CodecError err;
  Freed first{mgkit::codec::decodeText(data, size, &err)};
  checkPerTransaction(data, size, first.m, err);
  if (first.m && first.m->body.type.val == MGT_TXN) checkBrokenCopies(*first.m);
  if (!first.m) {
    if (err.where > size) fail("error past the input", err.text);
    if (err.code != 400 && err.code != 406 && err.code != 501 && err.code != 510)
      fail("unexpected code", err.text);
    return 0;
  }
  std::string text;
  if (!mgkit::codec::encodeText(*first.m, &text, &err)) {
    // Text may grow a little (a line end before each SDP) past what is read.
    if (err.code == 510) return 0;
    fail("decoded message does not encode", err.text);
  }
  Freed second{mgkit::codec::decodeText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &err)};
  if (!second.m) fail("encoding does not decode", err.text + " in\n" + text);
  std::string again;
  if (!mgkit::codec::encodeText(*second.m, &again, &err)) fail("second decode does not encode", err.text);
  if (again != text) fail("encodings differ", text + "\n----\n" + again);
  if (dump(first.m) != dump(second.m)) fail("records differ", text);
  return 0;
}
