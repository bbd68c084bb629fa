// Runs one row of bench_mgco_codec over its corpus for a profiler:
//
//   codec_profile text_decode|text_encode|ber_decode|ber_encode PASSES
//
// scripts/profile-codec runs it under callgrind, counting only inside
// profiledPasses, for the instructions a message takes: a figure that other
// load on the machine does not change. Prints "messages N" (the corpus
// messages times PASSES).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec_corpus.h"
#include "mgkit/mgco_utl.h"

namespace {

using mgkit::codec::CodecError;
using mgkit::codec::Encoding;

// Kept out of line under its own name: callgrind counts from its entry to
// its return.
[[gnu::noinline]] bool profiledPasses(bool decoding, Encoding enc, const std::vector<std::string>& wire,
                                      const std::vector<MgMgcoMsg*>& records, int passes) {
  CodecError err;
  bool ok = true;
  for (int p = 0; p < passes; ++p) {
    if (decoding) {
      for (const std::string& m : wire) {
        MgMgcoMsg* msg = codecbench::decode(enc, m, &err);
        ok = ok && msg;
        mgUtlDelMgMgcoMsg(msg);
      }
    } else {
      for (const MgMgcoMsg* msg : records) {
        std::string out;
        ok = codecbench::encode(enc, *msg, &out, &err) && ok;
      }
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc == 3 ? argv[1] : "";
  const int passes = argc == 3 ? std::atoi(argv[2]) : 0;
  if (what.size() < 5 || passes <= 0) {
    std::fprintf(stderr, "usage: codec_profile text_decode|text_encode|ber_decode|ber_encode PASSES\n");
    return 2;
  }
  const codecbench::Corpus c = codecbench::loadCorpus();
  if (!c.why.empty()) {
    std::fprintf(stderr, "codec_profile: %s\n", c.why.c_str());
    return 1;
  }
  const Encoding enc = what.rfind("text_", 0) == 0 ? Encoding::Text : Encoding::Binary;
  const bool decoding = what.find("decode") != std::string::npos;
  const std::vector<std::string>& wire = enc == Encoding::Text ? c.text : c.ber;
  std::vector<MgMgcoMsg*> records;
  CodecError err;
  for (const std::string& m : wire) records.push_back(codecbench::decode(enc, m, &err));
  for (const MgMgcoMsg* msg : records)
    if (!msg) {
      std::fprintf(stderr, "codec_profile: a corpus message does not decode\n");
      return 1;
    }
  const bool ok = profiledPasses(decoding, enc, wire, records, passes);
  for (MgMgcoMsg* msg : records) mgUtlDelMgMgcoMsg(msg);
  std::printf("messages %zu\n", wire.size() * static_cast<size_t>(passes));
  return ok ? 0 : 1;
}
