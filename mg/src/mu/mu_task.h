// Task entry points of the H.248 user layer (ENTMU).
#pragma once

#include "zlq_mg.h"

extern "C" {
S16 muActvInit(Ent ent, Inst inst, Region region, Reason reason);
S16 muActvTsk(Pst *pst, Buffer *mBuf);
}
