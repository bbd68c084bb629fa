// A confirm's status into the result slot of its transaction.
#pragma once

#include "common/zlq_internal.h"

namespace zlq {

// The slot is found from the confirm's own header; zlq_store_result checks
// it. A status confirm also hands over the whole block for the caller's
// buffer, which is copied only when the status is OK.
template <typename M>
S16 storeStatus(const M* cfm, bool withBlock = false) {
  if (cfm == nullptr) return ROK;
  zlq_store_result(cfm->hdr.transId, static_cast<S16>(cfm->cfm.status), withBlock ? cfm : nullptr,
                   withBlock ? sizeof *cfm : 0);
  return ROK;
}

}  // namespace zlq
