// Message-buffer services used to copy and release buffer tokens.
#ifndef MGKIT_SRC_MSGBUF_SERVICES_H
#define MGKIT_SRC_MSGBUF_SERVICES_H

#include "mgkit/ss_msg.h"

#endif
