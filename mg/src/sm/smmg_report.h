// Report texts of the H.248 layer's statistics and traces, beside the
// exported printers of zlq_mg_mngmt.h.
#pragma once

#include "zlq_mg/zlq_mg.h"

namespace zlq {

void smmgPrntSts(const MgMngmt& sts);
// Also dumps the traced bytes (may be null) through the kit's console.
void smmgPrntTrc(const MgMngmt& trc, Buffer* traced);

}  // namespace zlq
