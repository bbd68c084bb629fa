// The H.248 user layer (ENTMU): its init block, its table of user service
// access points, and the functions of its management, upper and lower
// interfaces.
#pragma once

#include <pthread.h>

#include <array>
#include <atomic>

#include "common/zlq_internal.h"
#include "mgkit/mgt_mgco.h"
#include "mu/mu_task.h"
#include "zlq_mg/zlq_mg.h"
#include "zlq_mg/zlq_mu.h"
#include "mu/lmu_pack.h"
#include "zlq_locks/mutex.h"

// One user SAP, as configuration, control and bind confirms leave it.
struct MuSapState {
  SuId suId;     // own id, equal to the slot's index
  SpId spId;     // the H.248 layer's provider SAP it binds to
  S16 bndState;  // LMU_UNBND, LMU_BND, LMU_WAIT_BNDCFM; 0 unconfigured
  Pst liPst;     // toward the H.248 layer
  Bool configured;
  Header incHdr;  // the bind request awaiting its confirm on this SAP
};

struct MuSapCb_t {
  MuSapState st GUARDED_BY(lock){};
  // Made once with the table, never re-made; held only for short updates,
  // never while a request runs below (see mu/mu_turn.h).
  zlq::Mutex lock;
  // The send turn: the thread handing a send down, how deep it is in sends
  // on this SAP, and the signal that it gave it back (waited on with lock).
  pthread_t turnOwner GUARDED_BY(lock){};
  int turnDepth GUARDED_BY(lock) = 0;
  pthread_cond_t turnFree = PTHREAD_COND_INITIALIZER;
  // st.configured, for deliveries upward: they read it without the lock.
  std::atomic<bool> open{false};
};

struct MuData_t {
  std::array<MuSapCb_t, MAX_MG_SAPS> sap;
  // The general configuration came: SAPs may be configured. Written and read
  // on the task's thread.
  bool genDone = false;
};

// Written by the task's init and by configuration on the task's thread;
// lmPst is fixed before any SAP can be bound.
extern TskInit muInit;
extern MuData_t muData;

// False for an id outside the SAP table.
inline bool muValidSap(S16 id) { return id >= 0 && id < MAX_MG_SAPS; }

#define MU_MAX_MG_SEL 5 /* selectors of the lower interface tables */

// A lower request can go out on pst: a post with a selector of the tables.
inline bool muLiUsable(const Pst* pst) { return pst != nullptr && pst->selector < MU_MAX_MG_SEL; }

extern "C" {

S16 muInitExt(void);
}  // extern "C"
