// The codec map: payload type, voice profile and packet-encoding type of each
// codec a module can run.
#pragma once

#include <cstdint>

#include "zlqtc/zlqtc_codec_map.h"

// Indices of the five voice profiles that host set-up programs.
enum {
  STR_CODEC_PROFILE_ULAW = 0,
  STR_CODEC_PROFILE_ALAW = 1,
  STR_CODEC_PROFILE_LINEAR = 2,
  STR_CODEC_PROFILE_LINEAR_16K = 3,
  STR_CODEC_PROFILE_GENERAL = 4
};

// The voice-profile index of the leg's codec, or -1 (logged).
int zlq_map_codecid_to_profile_index(const zlqtc_codec_request_leg_t* leg);

// 0 with the payload type and encoding type of the codec, or -1 (logged,
// outputs untouched).
int zlq_map_codecid_to_iana(uint32_t codec_id, uint32_t* iana_code, uint32_t* vocallo_code);
