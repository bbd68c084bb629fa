/* The codec map of libzlq-tc: how a codec identifier of a request becomes
 * something a module runs (payload type, voice profile, encoding type).
 * The client library keeps a table of its own with fewer members. C and C++. */
#ifndef ZLQTC_CODEC_MAP_H
#define ZLQTC_CODEC_MAP_H

#include "zlqtc/zlqtc_api.h"

#include <stdint.h>

#include "zlqtc/zlqtc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One row of the codec map: how a codec runs on a module. */
typedef struct iana_to_profile {
  int init;              /* non-zero: used row; 0 ends the table */
  uint32_t codec_id;     /* zlqtc_codec_definition */
  uint32_t iana_code;    /* RTP payload type */
  uint32_t profile;      /* module voice-profile index */
  uint32_t vocallo_code; /* the module's packet-encoding type */
} iana_to_profile_t;

/* The codec map: 24 rows and a terminator of zeros. Change it only through
 * zlqtc_set_iana_code_based_on_codec_id(). */
ZLQTC_API extern iana_to_profile_t iana_profile_map[];

/* Sets the RTP payload type of a codec for every later session creation.
 * 0 when the codec has a row, -1 when not. */
ZLQTC_API int zlqtc_set_iana_code_based_on_codec_id(uint32_t codec_id, uint32_t iana);

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_CODEC_MAP_H */
