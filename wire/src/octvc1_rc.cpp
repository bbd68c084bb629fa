// Return-code names for log lines: the fixed table, else a hexadecimal text.
#include "octvc1/octvc1_rc.h"

#include <cstdio>

#include "zlq_wire/octvc1_rc_table.h"

const char* octvc1_rc2string(tOCT_UINT32 f_ulRc) {
  if (const char* name = octvc1::find_rc_name(f_ulRc)) return name;
  // Per thread, so that concurrent failures never share one text.
  thread_local char text[32];
  std::snprintf(text, sizeof text, "0x%.8X", f_ulRc);
  return text;
}
