/* Task entry points of the H.248 layer (ENTMG). The layer serves its
 * users' primitives (mgt.h, mgt_mgco.h): transactions go to its peers over
 * the convergence layer's servers and what peers send comes up to the
 * SAP of the peer; testing/mg_stub.h describes the stand-in's test
 * controls beside that. It releases other messages. C and C++. */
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
