/* All of the kit's system services. */
#ifndef MGKIT_SSI_H
#define MGKIT_SSI_H

#include "mgkit/gen.h"
#include "mgkit/ss_msg.h"
#include "mgkit/ss_task.h"
#include "mgkit/ss_util.h"
#include "mgkit/cm_pack.h"
#include "mgkit/cm_mem.h"

#endif /* MGKIT_SSI_H */
