// Task entry points of the stack manager (ENTSM) and its per-layer parts.
#pragma once

#include "zlq_mg/zlq_mg.h"

extern "C" {
S16 smActvInit(Ent ent, Inst inst, Region region, Reason reason);
S16 smActvTsk(Pst* pst, Buffer* mBuf);
S16 smHiActvInit(Ent ent, Inst inst, Region region, Reason reason);
S16 smMgActvInit(Ent ent, Inst inst, Region region, Reason reason);
S16 smMuActvInit(Ent ent, Inst inst, Region region, Reason reason);
S16 smHiActvTsk(Pst* pst, Buffer* mBuf);
S16 smMgActvTsk(Pst* pst, Buffer* mBuf);
S16 smMuActvTsk(Pst* pst, Buffer* mBuf);
}
