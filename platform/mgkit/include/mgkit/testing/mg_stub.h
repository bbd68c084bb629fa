/* Controls of the stand-in H.248 layer, for tests: how it answers binds
 * and requests of its users, a loop that sends each transaction request
 * back up as a received transaction, a look at every primitive it takes,
 * and traffic handed up as if received from a peer.
 *
 * Answers: ACCEPT (positive confirm), REFUSE (negative confirm; H.248
 * requests without a confirm are refused with RFAILED), LATE (the confirm
 * is held until mgStubReleaseLate), SILENT (no confirm ever).
 * Upward primitives go to the post the user bound with, reversed: packed
 * for selector 0, by direct call (MuLiMgt...) for selector 1.
 * The controls act before the layer's exchange: a transaction looped back or
 * refused never goes out, and injected traffic comes up as if a peer sent
 * it; everything else takes the exchange.
 * Rules: results are S16, ROK or RFAILED. C and C++. */
#ifndef MGKIT_TESTING_MG_STUB_H
#define MGKIT_TESTING_MG_STUB_H

#include "mgkit/gen.h"
#include "mgkit/mgt_mgco.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MGSTUB_MAX_SAPS 32 /* provider SAPs 0 to 31 */

typedef enum MgStubAnswer {
  MGSTUB_ACCEPT = 0,
  MGSTUB_REFUSE = 1,
  MGSTUB_LATE = 2,
  MGSTUB_SILENT = 3
} MgStubAnswer;

/* Called for each primitive the layer takes from a user, on the thread
 * that delivers it, once the layer has decided how to answer it (changing
 * the answers afterwards does not touch it) and before it acts on it or
 * answers; arg is the primitive's
 * argument (the SuId of a bind, the Reason of an unbind, else the
 * structure), valid during the call only. */
typedef void (*MgStubSeen)(const Pst* pst, Event event, SpId spId, const void* arg);

/* Forgets every SAP, drops held answers, answers ACCEPT, no loop, no look. */
void mgStubReset(void);
void mgStubAnswerBinds(MgStubAnswer how);
void mgStubAnswerRequests(MgStubAnswer how);
/* Sends the held answers now, on the calling thread; returns how many. */
int mgStubReleaseLate(void);
void mgStubLoopback(Bool on);
void mgStubObserve(MgStubSeen fn);
Bool mgStubBound(SpId spId);

/* Received traffic: delivers to the user bound to spId as if received from
 * a peer; taken on ROK like an indication; RFAILED when spId is not bound. */
S16 mgStubInjectTxn(SpId spId, MgMgcoMsg* msg);
S16 mgStubInjectCmd(SpId spId, MgMgcoCommand* cmd);
S16 mgStubInjectUpdCtxt(SpId spId, MgMgcoUpdateCntxt* upd);
S16 mgStubInjectTxnSta(SpId spId, MgMgcoInd* ind);
S16 mgStubInjectSta(SpId spId, MgMgtSta* sta);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_TESTING_MG_STUB_H */
