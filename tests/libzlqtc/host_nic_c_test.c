/* The host-interface header compiles as C and its functions link from C. */
#include <stdio.h>
#include <stddef.h>

#include "zlqtc/zlqtc_host_nic.h"

int main(void) {
  system_eth_cfg_t stale;
  system_eth_cfg_t* rec = &stale;
  int failures = 0;
  if (sizeof rec->name != 255) ++failures;
  if (offsetof(system_eth_cfg_t, name) != sizeof(int)) ++failures;
  /* Nothing detected yet: no record, and the out-parameter is cleared. */
  if (zlqtc_find_ethconf("eth0", NULL, &rec) != -1 || rec != NULL) ++failures;
  if (zlq_tc_get_gateway_ip(NULL) != -1) ++failures;
  if (failures == 0) printf("host interface header from C: ok\n");
  return failures == 0 ? 0 : 1;
}
