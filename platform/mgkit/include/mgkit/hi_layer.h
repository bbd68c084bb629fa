/* Task entry points of the TCP/UDP convergence layer (ENTHI). The stand-in
 * layer takes its management messages; its UDP and TCP sockets serve the
 * H.248 layer's servers and close when the task ends. C and C++. */
#ifndef MGKIT_HI_LAYER_H
#define MGKIT_HI_LAYER_H

#include "mgkit/gen.h"
#include "mgkit/ss_msg.h"

#ifdef __cplusplus
extern "C" {
#endif

S16 hiActvInit(Ent ent, Inst inst, Region region, Reason reason);
S16 hiActvTsk(Pst* pst, Buffer* mBuf);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_HI_LAYER_H */
