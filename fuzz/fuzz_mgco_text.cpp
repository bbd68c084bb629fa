// Decodes the input as H.248 text. A failure must name an H.248.1 error and
// an offset within the input. A message that decodes must encode (unless its
// text would grow past the bound of a message), and its
// encoding must decode to the same records: the transaction dumps of both
// agree, and so do their encodings (which carry what the dump leaves out,
// such as the SDP).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec/mgco_codec.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CodecError err;
  Freed first{mgkit::codec::decodeText(data, size, &err)};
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
