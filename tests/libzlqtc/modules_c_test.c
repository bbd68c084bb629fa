/* The module header compiles as C and its functions link from C: with no
 * module detected every per-module entry refuses an id, and the time
 * helpers work on their own. */
#include <string.h>
#include <time.h>

#include "testsupport/c_check.h"
#include "zlqtc/zlqtc_modules.h"

int main(void) {
  uint16_t id = 77;
  int port = 5;
  int activated = 9;
  int capacity = 0;
  char version[64];
  char date[64];
  time_t now = time(NULL);
  struct tm broken;

  CHECK(zlqtc_detected_vocallo_modules() == 0);
  CHECK(zlqtc_module_get_instance(1, &id) == -1);
  CHECK(id == 77);
  CHECK(zlqtc_is_module_active(1) == -1);
  CHECK(zlqtc_module_reset(1) == -1);
  CHECK(zlqtc_module_create_host(1) == -1);
  CHECK(zlqtc_module_restore_session(1) == -1);
  CHECK(zlqtc_module_get_sw_version(1, version, sizeof version) == -1);
  CHECK(zlqtc_module_get_capacity(1, &capacity) == -1);
  zlqtc_module_get_eth_port(1, &port);
  CHECK(port == 5);
  CHECK(strcmp(zlqtc_module_mac(1), "N/A") == 0);
  CHECK(zlqtc_activate_modules(NULL, &activated) == -1);
  CHECK(activated == 0);
  CHECK(zlqtc_deactivate_modules() == 0);

  CHECK(zlqtc_localtime_r(&now, &broken) == &broken);
  zlqtc_date_and_time_format(date, sizeof date);
  CHECK(date[0] != '\0');
  return C_CHECK_RESULT;
}
