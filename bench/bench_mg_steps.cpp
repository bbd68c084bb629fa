// Where a gateway's time on one H.248 transaction goes, step by step, in
// this process: the text decode of a controller's Add, the dump of it to
// "eventprint.txt" (in a directory of the build tree, as the gateway
// writes it), and the text encode of the gateway's reply. Beside the
// round trips of bench_mg_wire, these say what is processing and what is
// the system's (wake-ups, sockets).
#include <benchmark/benchmark.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco_utl.h"
#include "zlq_mg/zlq_mg_dump.h"

namespace {

const std::string kAdd =
    "MEGACO/1 [127.0.0.1]:2944\nTransaction = 7 {\n Context = $ {\n  Add = $ {\n   Media { Stream = 1 { "
    "LocalControl { Mode = SendReceive } } }\n  }\n }\n}\n";
const std::string kSubtract = "MEGACO/1 [127.0.0.1]:2944\nTransaction = 8 {\n Context = 12 {\n  Subtract = rtp/12\n }\n}\n";
// What the gateway answers an Add.
const std::string kAddReply =
    "MEGACO/1 [127.0.0.1]:35840\nReply = 7 {\n Context = 12 {\n  Add = rtp/12 {\n   Media { Stream = 1 { Local {\n"
    "v=0\nc=IN IP4 127.0.0.1\nm=audio 4024 RTP/AVP 0\n } } }\n  }\n }\n}\n";

MgMgcoMsg* decode(const std::string& text) {
  mgkit::codec::CodecError err;
  return mgkit::codec::decodeText(reinterpret_cast<const U8*>(text.data()), text.size(), &err);
}

void BM_MgDecodeAdd(benchmark::State& state) {
  for (auto _ : state) {
    MgMgcoMsg* msg = decode(kAdd);
    if (msg == nullptr) {
      state.SkipWithError("the Add did not decode");
      return;
    }
    mgUtlDelMgMgcoMsg(msg);
  }
}
BENCHMARK(BM_MgDecodeAdd)->Unit(benchmark::kMicrosecond);

// An Add's dump and a Subtract's in turns, as the gateway writes them: the
// file grows and shrinks.
void BM_MgDumpAddSubtract(benchmark::State& state) {
  MgMgcoMsg* add = decode(kAdd);
  MgMgcoMsg* subtract = decode(kSubtract);
  std::string dir = std::string(ZLQ_BENCH_WORK_DIR) + "/bench_mg_steps_XXXXXX";
  const auto here = std::filesystem::current_path();
  if (add == nullptr || subtract == nullptr || mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
    state.SkipWithError("no messages or no directory");
  } else {
    bool odd = false;
    for (auto _ : state) {
      muPrntMgcoMsg((odd = !odd) ? add : subtract);
    }
    std::filesystem::current_path(here);
    std::filesystem::remove_all(dir);
  }
  mgUtlDelMgMgcoMsg(add);
  mgUtlDelMgMgcoMsg(subtract);
}
BENCHMARK(BM_MgDumpAddSubtract)->Unit(benchmark::kMicrosecond);

// The same printed to memory: what the printing costs without the file.
void BM_MgDumpPrintingOnly(benchmark::State& state) {
  MgMgcoMsg* add = decode(kAdd);
  MgMgcoMsg* subtract = decode(kSubtract);
  char buf[16384];
  bool odd = false;
  for (auto _ : state) {
    FILE* fp = fmemopen(buf, sizeof buf, "w");
    __fsetlocking(fp, FSETLOCKING_BYCALLER);  // as the dump's stream
    std::fputs("The megaco message is: ", fp);
    mgAccEvntPrntMgMgcoMsg((odd = !odd) ? add : subtract, fp);
    std::fclose(fp);
  }
  mgUtlDelMgMgcoMsg(add);
  mgUtlDelMgMgcoMsg(subtract);
}
BENCHMARK(BM_MgDumpPrintingOnly)->Unit(benchmark::kMicrosecond);

void BM_MgEncodeAddReply(benchmark::State& state) {
  MgMgcoMsg* reply = decode(kAddReply);
  if (reply == nullptr) {
    state.SkipWithError("the reply did not decode");
    return;
  }
  std::string out;
  for (auto _ : state) {
    out.clear();
    mgkit::codec::CodecError err;
    if (!mgkit::codec::encodeText(*reply, &out, &err)) {
      state.SkipWithError("the reply did not encode");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  mgUtlDelMgMgcoMsg(reply);
}
BENCHMARK(BM_MgEncodeAddReply)->Unit(benchmark::kMicrosecond);

}  // namespace
