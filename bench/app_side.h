// The application side of the benchmarks' sessions: RTP callbacks that only
// hand out port numbers, and the one request they all make.
#pragma once

#include <cstdint>

#include "zlqtc/zlqtc.h"

namespace zlqbench {

// The application's RTP side: port numbers only.
inline int CreateRtpPort(void*, uint32_t, uint32_t* port, void** rtp_fd) {
  static uint32_t next = 40000;  // one thread creates at a time in these benchmarks
  *port = next;
  next = next >= 60000 ? 40000 : next + 2;
  *rtp_fd = nullptr;
  return 0;
}
inline int CreateRtp(void*, zlqtc_codec_request_leg_t*, zlqtc_codec_reply_leg_t*, void** rtp_fd) {
  *rtp_fd = nullptr;
  return 0;
}
inline int DestroyRtp(void*, void*) { return 0; }

// PCMU 20 ms <-> G.729AB 20 ms, always in this direction: no two share.
inline zlqtc_codec_request_t Request(int* tag) {
  zlqtc_codec_request_t r{};
  r.usr_priv = tag;
  r.tag = 1;
  r.a = {ZLQTC_CODEC_PCMU, 20, 0, 0, 0};
  r.b = {ZLQTC_CODEC_G729AB, 20, 0, 0, 0};
  return r;
}

}  // namespace zlqbench
