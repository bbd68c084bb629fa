// The kit's message print, which writes a message buffer to the kit console
// (and from there to the application's log). Weak so that the dump links in
// programs without the system services; then buffer bytes are not shown.
#ifndef ZLQ_MG_DUMP_KIT_CONSOLE_H
#define ZLQ_MG_DUMP_KIT_CONSOLE_H

#include <mgkit/tkn.h>

extern "C" S16 SPrntMsg(Buffer* mBuf, S16 src, S16 dst) __attribute__((weak));

#endif
