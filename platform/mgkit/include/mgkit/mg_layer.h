/* Task entry points of the H.248 layer (ENTMG). The stand-in layer serves
 * its users' primitives (mgt.h, mgt_mgco.h) as testing/mg_stub.h describes and
 * releases other messages; it speaks no H.248 on the wire. C and C++. */
#ifndef MGKIT_MG_LAYER_H
#define MGKIT_MG_LAYER_H

#include "mgkit/gen.h"
#include "mgkit/ss_msg.h"

#ifdef __cplusplus
extern "C" {
#endif

S16 mgActvInit(Ent ent, Inst inst, Region region, Reason reason);
S16 mgActvTsk(Pst* pst, Buffer* mBuf);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_MG_LAYER_H */
