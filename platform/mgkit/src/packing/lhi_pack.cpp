// Packers and unpackers of the convergence layer's management interface.
#include "mgkit/lhi.h"
#include "packing/mngmt_pack.h"

MGKIT_MNGMT_PACKERS(Lhi, HiMngmt, EVTLHI)
