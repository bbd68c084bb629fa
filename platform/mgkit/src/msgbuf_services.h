// Message-buffer services of the system services, used to copy and release
// buffer tokens. Weak: the H.248 structures also work in programs that never
// link the buffer services (then a present buffer token cannot be copied).
#ifndef MGKIT_SRC_MSGBUF_SERVICES_H
#define MGKIT_SRC_MSGBUF_SERVICES_H

#include <mgkit/tkn.h>

extern "C" {
S16 SCpyMsgMsg(Buffer* src, Region region, Pool pool, Buffer** dst) __attribute__((weak));
S16 SPutMsg(Buffer* mBuf) __attribute__((weak));
}

#endif
