/* The session header compiles as C and its functions link from C; with no
 * module detected every call refuses cleanly. */
#include <stdio.h>
#include <string.h>

#include "zlqtc/zlqtc_session.h"

static int failures;

/* The do-while makes the macro a single statement, and a failed check is counted without ending
   the run. */
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                \
    }                                                            \
  } while (0)

int main(void) {
  zlqtc_codec_request_t request;
  zlqtc_codec_reply_t reply;
  zlqtc_rtp_stats_t stats;
  memset(&request, 0, sizeof request);
  memset(&reply, 0, sizeof reply);
  request.usr_priv = &request;
  request.a.codec_id = ZLQTC_CODEC_PCMU;
  request.b.codec_id = ZLQTC_CODEC_G729AB;

  CHECK(zlqtc_create_transcoding_session(&request, &reply, 0) == 1);
  CHECK(reply.result == ZLTC_ERROR_ALL_CHANNELS_BUSY);
  /* A session id holds the module number in its upper 16 bits and the slot in its lower ones: this
     is module 1, slot 1, which does not exist here. */
  reply.codec_rtp_session_idx = 0x00010001u;
  CHECK(zlqtc_free_transcoding_session(&reply) == 1);
  /* Tag 0 is refused, whereas a tag that merely matches no session, such as 5, counts as success. */
  CHECK(zlqtc_free_transcoding_sessions_by_tag(0) == 1);
  CHECK(zlqtc_free_transcoding_sessions_by_tag(5) == 0);
  /* Filled with ones, so a zero NumMember shows that the failing call still cleared it. */
  memset(&stats, 0xFF, sizeof stats);
  CHECK(zlqtc_rtp_get_status(0x00010001u, ZLQTC_RTP_SESSION_A, &stats) == -1);
  CHECK(stats.stats.NumMember == 0);
  CHECK(zlqtc_all_free_sanity_check() == 0);
  return failures == 0 ? 0 : 1;
}
