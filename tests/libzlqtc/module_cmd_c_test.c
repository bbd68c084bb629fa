/* The per-module command header compiles as C and its functions link from
 * C: with no module detected the list is empty, every member refuses a
 * missing context, and the MAC text is the library's form. */
#include <string.h>

#include "testsupport/c_check.h"
#include "zlqtc/zlqtc_module_cmd.h"

typedef int (*ctx_only_fn)(tOCTVOCSAMPLES_APP_CTX*);

int main(void) {
  static const ctx_only_fn ctx_only[] = {
      zlqtc_cleanup_resources, zlqtc_restore_session, zlqtc_vocallo_check, zlqtc_open_eth_links,
      zlqtc_close_eth_links,   zlqtc_erase_log,       zlqtc_reset};
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS parms;
  tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP sched;
  char payload[64];
  unsigned int event_id = 0;
  char mac_text[18];
  static const tOCT_UINT8 mac[6] = {0x00, 0x1a, 0xB2, 0x03, 0xff, 0x10};

  CHECK(app_ctx_head == NULL);
  memset(&parms, 0, sizeof parms);
  CHECK(zlqtc_octpktapi_cmd_execute(NULL, &parms) == cOCTVC1_PKT_API_RC_BAD_PARAM);
  for (size_t i = 0; i < sizeof ctx_only / sizeof ctx_only[0]; ++i) CHECK(ctx_only[i](NULL) == -1);
  CHECK(zlqtc_get_sw_version(NULL, 1) == -1);
  CHECK(zlqtc_get_hw_version(NULL, 1) == -1);
  CHECK(zlqtc_get_stats_registers(NULL, 1) == -1);
  CHECK(zlqtc_get_license(NULL, 1) == -1);
  CHECK(zlqtc_get_sheduler_usage(NULL, &sched) == -1);
  CHECK(zlqtc_set_cpu_threshold(NULL, 90, 70) == -1);
  CHECK(zlqtc_enable_events(NULL, 1) == -1);
  CHECK(zlqtc_read_log(NULL, 10) == -1);
  CHECK(zlqtc_wait_for_event(NULL, payload, sizeof payload, &event_id, 0) == -1);
  CHECK(zlqtc_read_file_from_vocallo(NULL, "/dev/null", "sys/ssi.bin", 0) == -1);
  CHECK(zlqtc_write_file_to_vocallo(NULL, "/dev/null", "x.bin", 0) == -1);
  CHECK(zlqtc_write_bin_file_to_vocallo(NULL, "x", payload, payload + 1, "x.bin", 0) == -1);
  CHECK(zlqtc_delete_file_from_vocallo(NULL, "x.bin") == -1);

  zlqtc_mac_addr_to_str(mac_text, mac);
  CHECK(strcmp(mac_text, "00-1a-b2-03-ff-10") == 0);
  return C_CHECK_RESULT;
}
