// Packers and unpackers of the H.248 layer's management interface.
#include "mgkit/lmg.h"
#include "packing/mngmt_pack.h"

MGKIT_MNGMT_PACKERS(Lmg, MgMngmt, EVTLMG)
