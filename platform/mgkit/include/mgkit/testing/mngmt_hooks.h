/* Test hooks of the stand-in layers' management: how the convergence
 * (ENTHI) and H.248 (ENTMG) layers answer management requests, and alarms
 * and traces raised on request.
 *
 * Rules: the answer mode of a layer holds until it is set again; SInit
 * starts both layers in MGKIT_ANSWER_NATURAL. Held confirms are sent by
 * mgkitTstReleaseHeld on the caller's thread, in the order they were held.
 * The raise functions copy the caller's record and bytes; they return
 * RFAILED when the layer has no manager post yet (no general
 * configuration) or when the manager disabled alarms (SAUSTA) or did not
 * enable traces (SATRC). C and C++. */
#ifndef MGKIT_TESTING_MNGMT_HOOKS_H
#define MGKIT_TESTING_MNGMT_HOOKS_H

#include "mgkit/gen.h"
#include "mgkit/lhi.h"
#include "mgkit/lmg.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MGKIT_ANSWER_NATURAL 0 /* carry the request out and confirm what came of it */
#define MGKIT_ANSWER_OK 1      /* confirm LCM_PRIM_OK without carrying it out */
#define MGKIT_ANSWER_NOK 2     /* confirm LCM_PRIM_NOK without carrying it out */
#define MGKIT_ANSWER_NDONE 3   /* confirm LCM_PRIM_OK_NDONE without carrying it out */
#define MGKIT_ANSWER_NONE 4    /* take the request and never confirm it */
#define MGKIT_ANSWER_HOLD 5    /* carry it out, keep the confirm until released */

/* RFAILED for an entity other than ENTHI and ENTMG or an unknown mode. */
S16 mgkitTstSetAnswer(Ent ent, U8 mode);
/* Sends the confirms held for ent; the number sent in *count (may be null). */
S16 mgkitTstReleaseHeld(Ent ent, U32* count);

/* An alarm with the record given (alarm time set by the layer). */
S16 hiTstRaiseAlarm(HiUsta* usta);
S16 mgTstRaiseAlarm(MgUsta* usta);
/* A trace with the record given and len traced bytes. */
S16 hiTstRaiseTrace(HiTrc* trc, const Data* bytes, MsgLen len);
S16 mgTstRaiseTrace(MgTrc* trc, const Data* bytes, MsgLen len);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_TESTING_MNGMT_HOOKS_H */
