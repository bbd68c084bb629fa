// The per-SAP send turn.
#include "mu/mu_turn.h"

namespace mu {

SendTurn::SendTurn(MuSapCb_t& sap, const char* func) : sap_(sap), func_(func) {
  const pthread_t self = pthread_self();
  zlq::VrakLock hold(sap_.lock, func_, __LINE__);
  if (sap_.turnDepth == 0 || !pthread_equal(sap_.turnOwner, self)) {
    while (sap_.turnDepth != 0) pthread_cond_wait(&sap_.turnFree, &sap_.lock);
    sap_.turnOwner = self;
  }
  ++sap_.turnDepth;
}

SendTurn::~SendTurn() {
  zlq::VrakLock hold(sap_.lock, func_, __LINE__);
  if (--sap_.turnDepth == 0) pthread_cond_signal(&sap_.turnFree);
}

}  // namespace mu
