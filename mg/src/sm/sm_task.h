// Task entry points of the stack manager (ENTSM).
#pragma once

#include "zlq_mg.h"

extern "C" {
S16 smActvInit(Ent ent, Inst inst, Region region, Reason reason);
S16 smActvTsk(Pst *pst, Buffer *mBuf);
}
