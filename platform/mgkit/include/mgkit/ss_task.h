/* Tasks of the system services.
 *
 * A layer task (entity, instance) is registered with its init and
 * activation functions; a system task is a thread with a message queue.
 * Attaching a layer task to a system task makes that thread run the layer's
 * activation function for each message posted to it, one message at a time,
 * in the order posted. System tasks run in parallel.
 *
 * Rules: results are S16, ROK or RFAILED. SPstTsk always takes the message:
 * it is queued, or freed when it cannot be delivered. An activation function
 * owns the message it is given and ends with SExitTsk(). An init function
 * runs on the registering thread and must not post messages. C and C++. */
#ifndef MGKIT_SS_TASK_H
#define MGKIT_SS_TASK_H

#include "mgkit/gen.h"
#include "mgkit/ss_msg.h"
#include "mgkit/ss_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the services, then calls the application's tst(); its failure
 * fails SInit. RFAILED when already started. */
S16 SInit(void);
/* Stops every system task (messages still queued are freed), forgets every
 * layer task and stops the services. RFAILED when not started. */
S16 SDeInit(void);

/* Calls init(ent, inst, 0, PWR_UP) at once. RFAILED for a task that is
 * already registered or a null activation function. */
S16 SRegTTsk(Ent ent, Inst inst, Ttype type, Priority prior, ActvInit init, ActvTsk actv);
/* Detaches the task first when it is attached. */
S16 SDeregTTsk(Ent ent, Inst inst);

S16 SCreateSTsk(SSTskPrior prior, SSTskId* id);
/* Stops the thread after the message in hand; frees the messages left in
 * its queue and detaches its layer tasks. Refused on the task's own thread. */
S16 SDestroySTsk(SSTskId id);

S16 SAttachTTsk(Ent ent, Inst inst, SSTskId id);
/* Frees the task's queued messages; when it returns, no activation of the
 * task runs any more (unless called from that activation itself). */
S16 SDetachTTsk(Ent ent, Inst inst);

/* Queues mBuf to the task named by pst->dstEnt and pst->dstInst. */
S16 SPstTsk(Pst* pst, Buffer* mBuf);

/* The post of an answer to req: to where req came from, from where it went,
 * with req's priority, route, memory, selector and interface version; the
 * event is left to the answer (0). */
Pst SReplyPst(const Pst* req);

/* Closes an activation. */
S16 SExitTsk(void);

/* Provided by the application: called by SInit before any task runs. */
S16 tst(void);
/* Provided by the application: the console-input hook; returns ROK. */
S16 rdConQ(Data data);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_SS_TASK_H */
