/* The public headers compile as C and their functions link from C. */
#include <stdio.h>
#include <string.h>

#include "octvc1/octvc1_msg_def.h"
#include "zlqtc/zlqtc.h"
#include "zlqtc/zlqtc_session.h"
#include "zlqtc/zlqtc_codec_map.h"
#include "testsupport/c_check.h"

static int log_calls;
/* Has the variadic form that the logger pointers expect. It ignores its arguments and only counts
   calls, which is enough to show whether a message reached the logger. */
static int count_log(int level, const char* format, ...) {
  (void)level;
  (void)format;
  ++log_calls;
  return 0;
}

/* With no module detected every session call refuses cleanly. */
static void check_sessions_without_modules(void) {
  zlqtc_codec_request_t request;
  zlqtc_codec_reply_t reply;
  zlqtc_rtp_stats_t stats;
  memset(&request, 0, sizeof request);
  memset(&reply, 0, sizeof reply);
  request.usr_priv = &request;
  request.a.codec_id = ZLQTC_CODEC_PCMU;
  request.b.codec_id = ZLQTC_CODEC_G729AB;
  CHECK(zlqtc_create_transcoding_session(&request, &reply, 0) == 1);
  /* The return value only says that the call failed; the reason is in the reply. */
  CHECK(reply.result == ZLTC_ERROR_ALL_CHANNELS_BUSY);
  reply.codec_rtp_session_idx = 0x00010001u;
  CHECK(zlqtc_free_transcoding_session(&reply) == 1);
  /* Tag 0 is refused with 1, while tag 5, which no session carries, counts as success with nothing
     to free. */
  CHECK(zlqtc_free_transcoding_sessions_by_tag(0) == 1);
  CHECK(zlqtc_free_transcoding_sessions_by_tag(5) == 0);
  /* Filled with ones so that the zero member count below proves the call clears the statistics
     even when it fails. */
  memset(&stats, 0xFF, sizeof stats);
  CHECK(zlqtc_rtp_get_status(0x00010001u, ZLQTC_RTP_SESSION_A, &stats) == -1);
  CHECK(stats.stats.NumMember == 0);
  CHECK(zlqtc_all_free_sanity_check() == 0);
}

int main(void) {
  zlqtc_init_cfg_t cfg;
  memset(&cfg, 0, sizeof cfg);
  cfg.operation_mode = ZLQTC_MODE_SOAP_SERVER;
  cfg.log = count_log;

  zlqtc_codec_request_t request;
  memset(&request, 0, sizeof request);
  request.a.codec_id = ZLQTC_CODEC_PCMU;
  /* These sizes hold only if the legs are plain 32-bit words without padding, five in a request
     and seven in a reply. */
  CHECK(sizeof request.a == 5 * sizeof(uint32_t));
  CHECK(sizeof(zlqtc_codec_reply_leg_t) == 7 * sizeof(uint32_t));
  CHECK(strcmp(ZLQTC_CODEC_ID_DECODE(request.a.codec_id), "ZLQTC_CODEC_PCMU") == 0);
  CHECK(strcmp(ZLQTC_LOGLEVEL_DECODE(ZLQTC_LOGLEVEL_CRIT), "ZLQTC_CRIT") == 0);

  /* Sixteen bytes are just enough for the longest address, 15 characters and the terminator. */
  char text[16];
  /* The highest byte comes first: 0x0A, 0x01, 0x02, 0x03 prints as 10.1.2.3. */
  snprintf(text, sizeof text, ZLQTC_NIPV4_FMT, ZLQTC_NIPV4(0x0A010203u));
  CHECK(strcmp(text, "10.1.2.3") == 0);

  CHECK(zlqtc_set_iana_code_based_on_codec_id(ZLQTC_CODEC_G726_16, 1) == -1);
  CHECK(iana_profile_map[0].codec_id == ZLQTC_CODEC_PCMU);

  zlqtc_log_func = cfg.log;
  ZLQTC_WARN("from C %d\n", 1);
  /* Without a logger the macro must do nothing, so the count stays at 1 after the second message. */
  zlqtc_log_func = NULL;
  ZLQTC_WARN("silenced\n");
  CHECK(log_calls == 1);

  tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD open_cmd;
  CHECK(OctVc1MsgDefaultImage(cOCTVC1_NET_MSG_RTP_SESSION_OPEN_CID, &open_cmd, sizeof open_cmd) == 0);
  /* Checked before the conversion, since on a little-endian host the header bytes are swapped
     afterwards. */
  CHECK(open_cmd.Header.ulLength == sizeof open_cmd);
  CHECK(OctVc1MsgHostToNet(&open_cmd, sizeof open_cmd) == 0);
  /* Undoes the conversion above, so the command id checked next must be back in host order. */
  CHECK(OctVc1MsgNetToHost(&open_cmd, sizeof open_cmd) == 0);
  CHECK(open_cmd.Header.ul_Type_R_CmdId == cOCTVC1_NET_MSG_RTP_SESSION_OPEN_CID);
  CHECK(OctVc1MsgInfoFind(cOCTVC1_MAIN_MSG_OCT1010_INFO_CID)->ulRspSize ==
        sizeof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP));

  check_sessions_without_modules();

  if (c_check_failures == 0) printf("public headers from C: ok\n");
  return C_CHECK_RESULT;
}
