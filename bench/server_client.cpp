// A client process of the server benchmark, linked with libzlqtc_node as an
// application is: one thread creating and freeing sessions through the server.
//
//   server_client run START_NS END_NS   create+free pairs from START_NS until
//                                       END_NS (CLOCK_MONOTONIC); prints
//                                       "pairs N failures F create_us C free_us F"
//                                       (mean time of each call)
//   server_client once                  one create+free; exit status 0 when
//                                       both succeeded
//   server_client fill                  creates until the server refuses,
//                                       prints "sessions N", frees them all
//                                       once stdin closes
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app_side.h"
#include "zlqtc/zlqtc_node.h"

namespace {

long long NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  static zlqtc_init_cfg_t cfg;
  cfg.create_rtp_port = zlqbench::CreateRtpPort;
  cfg.create_rtp = zlqbench::CreateRtp;
  cfg.destroy_rtp = zlqbench::DestroyRtp;
  int detected = 0, tag = 1;
  if (argc < 2 || zlqtc_detect_init_modules(&cfg, &detected) != 0) return 2;
  if (std::strcmp(argv[1], "run") == 0 && argc == 4) {
    const long long start = std::atoll(argv[2]), end = std::atoll(argv[3]);
    while (NowNs() < start) {
    }
    long pairs = 0, failures = 0;
    long long create_ns = 0, free_ns = 0;
    while (NowNs() < end) {
      zlqtc_codec_request_t request = zlqbench::Request(&tag);
      zlqtc_codec_reply_t reply{};
      const long long t0 = NowNs();
      const bool created = zlqtc_create_transcoding_session(&request, &reply, 0) == 0;
      const long long t1 = NowNs();
      const bool freed = created && zlqtc_free_transcoding_session(&reply) == 0;
      create_ns += t1 - t0;
      free_ns += NowNs() - t1;
      if (freed)
        ++pairs;
      else
        ++failures;
    }
    const long calls = pairs + failures;
    std::printf("pairs %ld failures %ld create_us %lld free_us %lld\n", pairs, failures,
                calls ? create_ns / calls / 1000 : 0, calls ? free_ns / calls / 1000 : 0);
  } else if (std::strcmp(argv[1], "once") == 0) {
    zlqtc_codec_request_t request = zlqbench::Request(&tag);
    zlqtc_codec_reply_t reply{};
    const bool ok = zlqtc_create_transcoding_session(&request, &reply, 0) == 0 &&
                    zlqtc_free_transcoding_session(&reply) == 0;
    zlqtc_deactivate_modules();
    return ok ? 0 : 1;
  } else if (std::strcmp(argv[1], "fill") == 0) {
    std::vector<zlqtc_codec_reply_t> held;
    for (;;) {
      zlqtc_codec_request_t request = zlqbench::Request(&tag);
      zlqtc_codec_reply_t reply{};
      if (zlqtc_create_transcoding_session(&request, &reply, 0) != 0) break;
      held.push_back(reply);
    }
    std::printf("sessions %zu\n", held.size());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    for (zlqtc_codec_reply_t& reply : held) zlqtc_free_transcoding_session(&reply);
  } else {
    return 2;
  }
  zlqtc_deactivate_modules();
  return 0;
}
