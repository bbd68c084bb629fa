// The kit's message print, which writes a message buffer to the kit console
// (and from there to the application's log).
#ifndef ZLQ_MG_DUMP_KIT_CONSOLE_H
#define ZLQ_MG_DUMP_KIT_CONSOLE_H

#include "mgkit/ss_util.h"

#endif
