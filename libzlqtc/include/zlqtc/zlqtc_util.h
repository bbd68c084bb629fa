/* Shared utility definitions of the transcoding libraries: log levels and
 * their names, operation modes, RTP payload-type names, the logging macros.
 * C and C++.
 *
 * Rules: every message of a transcoding library goes through zlqtc_print(),
 * which calls that library's hook zlqtc_log_func only when it is set; a null
 * hook silences the library. Messages end in a newline. */
#ifndef ZLQTC_UTIL_H
#define ZLQTC_UTIL_H

#include "zlqtc/zlqtc_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Upper bound on the rows any codec-table scan visits. */
#define MAX_CODEC_ID_SZ 127

enum zlqtc_log_levels {
  ZLQTC_LOGLEVEL_DEBUG = 1,
  ZLQTC_LOGLEVEL_STATS = 2,
  ZLQTC_LOGLEVEL_WARN = 3,
  ZLQTC_LOGLEVEL_INFO = 4,
  ZLQTC_LOGLEVEL_ERROR = 5,
  ZLQTC_LOGLEVEL_CRIT = 6,
  ZLQTC_LOGLEVEL_PUBLIC = 100
};

enum zlqtc_operation_modes {
  ZLQTC_MODE_LIBRARY = 0,     /* the application drives modules through libzlq-tc itself */
  ZLQTC_MODE_SOAP_CLIENT = 1, /* the application goes through libzlqtc_node to a server */
  ZLQTC_MODE_SOAP_SERVER = 2  /* libzlq-tc runs inside zlqtc_server */
};

/* RTP payload-type names (several values repeat). */
enum zlqtc_iana_code_types {
  IANA_PCMU_A_8000_1 = 0,
  IANA_RESERVED_1 = 1,
  IANA_RESERVED_2 = 2,
  IANA_GSM_A_8000_1 = 3,
  IANA_G723_A_8000_1 = 4,
  IANA_DVI4_A_8000_1 = 5,
  IANA_DIV4_A_16000_1 = 6,
  IANA_LPC_A_8000_1 = 7,
  IANA_PCMA_A_8000_1 = 8,
  IANA_G722_A_8000_1 = 9,
  IANA_L16_A_8000_2 = 10,
  IANA_L16_A_8000_1 = 10,
  IANA_QCELP_A_8000_1 = 12,
  IANA_CN_A_8000_1 = 13,
  IANA_MPA_A_90000_1 = 14,
  IANA_G728_A_8000_1 = 15,
  IANA_DVI4_A_11025_1 = 16,
  IANA_DVI4_A_22050_1 = 17,
  IANA_G729_AB_8000_1 = 18,
  IANA_G729_A_8000_1 = 19,
  IANA_RESERVED_19 = 19,
  IANA_UNASSIGED_20 = 20,
  IANA_UNASSIGND_21 = 21,
  IANA_UNASSIGED_22 = 22,
  IANA_UNASSIGND_23 = 23,
  IANA_UNASSIGED_24 = 24,
  IANA_CELB_V_90000 = 25,
  IANA_JPEG_V_90000 = 26,
  IANA_UNASSIGED_27 = 27,
  IANA_NV_28 = 28,
  IANA_UNASSIGED_28 = 28,
  IANA_UNASSIGED_29 = 30,
  IANA_H261_V_90000 = 31,
  IANA_MPV_V_90000 = 32,
  IANA_MP2T_AV_90000 = 33,
  IANA_H263_V_90000 = 34,
  IANA_G726_16_A_8000_1 = 85,
  IANA_AMR_A_8000_1 = 96,
  IANA_ILBC_133_8000_1 = 97,
  IANA_ILBC_152_8000_1 = 98,
  IANA_G726_40_8000_1 = 121,
  IANA_G726_24_8000_1 = 123,
  IANA_G726_16_8000_1 = 124,
  IANA_AMR_WB_16000_1 = 100,
  IANA_SIREN7 = 102,
  IANA_SIREN14 = 115,
  IANA_EFR_A_8000_1 = 102,
  IANA_EVRC_B_8000_1 = 103,
  IANA_EVRC_8000_1 = 104,
  IANA_G726_32_8000_1 = 111,
  IANA_L16_A_16000_1 = 118
};

/* Name of a log level as the server's logger prints it. */
static inline const char* zlqtc_loglevel_decode(int level) {
  switch (level) {
    case ZLQTC_LOGLEVEL_DEBUG:
      return "ZLQTC_DEBUG";
    case ZLQTC_LOGLEVEL_STATS:
      return "ZLQTC_STATS";
    case ZLQTC_LOGLEVEL_WARN:
      return "ZLQTC_WARN";
    case ZLQTC_LOGLEVEL_INFO:
      return "ZLQTC_INFO";
    case ZLQTC_LOGLEVEL_ERROR:
      return "ZLQTC_ERROR";
    case ZLQTC_LOGLEVEL_CRIT:
      return "ZLQTC_CRIT";
    default:
      return "Unkown";
  }
}
#define ZLQTC_LOGLEVEL_DECODE(level) zlqtc_loglevel_decode(level)

/* Formats the message and hands it to the library's log hook, if set. */
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
ZLQTC_API int
zlqtc_print(int level, const char* format, ...);

#define ZLQTC_DEBUG(...) zlqtc_print(ZLQTC_LOGLEVEL_DEBUG, __VA_ARGS__)
#define ZLQTC_STATS(...) zlqtc_print(ZLQTC_LOGLEVEL_STATS, __VA_ARGS__)
#define ZLQTC_WARN(...) zlqtc_print(ZLQTC_LOGLEVEL_WARN, __VA_ARGS__)
#define ZLQTC_INFO(...) zlqtc_print(ZLQTC_LOGLEVEL_INFO, __VA_ARGS__)
#define ZLQTC_ERROR(...) zlqtc_print(ZLQTC_LOGLEVEL_ERROR, __VA_ARGS__)
#define ZLQTC_CRIT(...) zlqtc_print(ZLQTC_LOGLEVEL_CRIT, __VA_ARGS__)
#define ZLQTC_TEST(...)

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_UTIL_H */
