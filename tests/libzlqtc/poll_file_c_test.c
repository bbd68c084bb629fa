/* The poll and module-file headers compile as C and their functions link
 * from C. */
#include <stdio.h>

#include "zlqtc/zlqtc_file.h"
#include "zlqtc/zlqtc_poll.h"

int main(void) {
  static const unsigned char range[4] = {1, 2, 3, 4};
  int failures = 0;
  /* No module detected: the poll has nothing to do, per-module calls fail. */
  if (zlqtc_poll() != 0) ++failures;
  if (zlqtc_module_set_cpu_threshold(1, 90, 80) != -1) ++failures;
  if (zlqtc_module_read_sid(1, "/nonexistent/dump.bin") != -1) ++failures;
  if (zlqtc_module_write_file(1, "/nonexistent/src.bin", "f", 0) != -1) ++failures;
  if (zlqtc_module_write_bin_file(1, "r", range, range + sizeof range, "f", 0) != -1) ++failures;
  if (failures == 0) printf("poll and module-file headers from C: ok\n");
  return failures == 0 ? 0 : 1;
}
