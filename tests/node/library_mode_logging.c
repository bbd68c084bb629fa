/* An application written for library mode logs through the ZLQTC_DEBUG ..
 * ZLQTC_CRIT macros of the shared headers. Linked against libzlqtc_node
 * instead, it must build unchanged, and its lines reach its log hook. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "zlqtc/zlqtc_node.h"

static int last_level;
static char last_line[128];

static int hook(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(last_line, sizeof last_line, format, args);
  va_end(args);
  last_level = level;
  return 0;
}

int main(void) {
  zlqtc_init_cfg_t cfg;
  memset(&cfg, 0, sizeof cfg);
  cfg.log = hook;
  int detected = 0;
  zlqtc_detect_init_modules(&cfg, &detected); /* -1 without callbacks; the hook is set all the same */
  ZLQTC_CRIT("application line %d\n", 6);
  zlqtc_deactivate_modules();
  if (last_level != ZLQTC_LOGLEVEL_CRIT || strcmp(last_line, "application line 6\n") != 0) {
    fprintf(stderr, "the application's line did not reach its hook: %d '%s'\n", last_level, last_line);
    return 1;
  }
  return 0;
}
