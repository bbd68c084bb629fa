// The per-SAP send turn.
#include "mu/mu_turn.h"

namespace mu {

SendTurn::SendTurn(MuSapCb_t& sap) : sap_(sap) {
  const pthread_t self = pthread_self();
  zlq::MutexLock hold(sap_.lock);
  // The owner skips the wait, or a nested send would wait for itself; depth then goes from 1 to 2.
  if (sap_.turnDepth == 0 || !pthread_equal(sap_.turnOwner, self)) {
    while (sap_.turnDepth != 0) pthread_cond_wait(&sap_.turnFree, sap_.lock.native().native_handle());
    sap_.turnOwner = self;
  }
  ++sap_.turnDepth;
}

SendTurn::~SendTurn() {
  zlq::MutexLock hold(sap_.lock);
  // Only the outermost turn wakes a waiter.
  if (--sap_.turnDepth == 0) pthread_cond_signal(&sap_.turnFree);
}

}  // namespace mu
