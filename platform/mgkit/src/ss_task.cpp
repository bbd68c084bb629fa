// C interface of the kit's tasks and of its start and stop.
#include "mgkit/ss_task.h"

#include "task_registry.h"

using mgkit::TaskRegistry;

extern "C" {

// Starts the registry first, so that tst() runs with it already started. If tst() fails the
// registry is stopped again, and the caller gets RFAILED without a started registry left behind.
S16 SInit(void) {
  auto& registry = TaskRegistry::instance();
  if (registry.start() != ROK) return RFAILED;
  if (tst() != ROK) {
    registry.stop();
    return RFAILED;
  }
  return ROK;
}

S16 SDeInit(void) { return TaskRegistry::instance().stop(); }

// The task type and priority are accepted for the interface but have no effect.
S16 SRegTTsk(Ent ent, Inst inst, Ttype, Priority, ActvInit init, ActvTsk actv) {
  return TaskRegistry::instance().registerTask(ent, inst, init, actv);
}

S16 SDeregTTsk(Ent ent, Inst inst) { return TaskRegistry::instance().deregisterTask(ent, inst); }

S16 SCreateSTsk(SSTskPrior, SSTskId* id) { return TaskRegistry::instance().createSysTask(id); }

S16 SDestroySTsk(SSTskId id) { return TaskRegistry::instance().destroySysTask(id); }

S16 SAttachTTsk(Ent ent, Inst inst, SSTskId id) { return TaskRegistry::instance().attach(ent, inst, id); }

S16 SDetachTTsk(Ent ent, Inst inst) { return TaskRegistry::instance().detach(ent, inst); }

S16 SPstTsk(Pst* pst, Buffer* mBuf) {
  mgkit::BufferPtr msg(mBuf);  // taken whatever happens
  // msg already owns the buffer, so a null pst releases it on the way out and the caller must not
  // free it again.
  if (pst == nullptr || !msg) return RFAILED;
  return TaskRegistry::instance().post(*pst, std::move(msg));
}

// Copies the request, then swaps its two ends, reading from req so that no temporary is needed: a
// request from entity 1 to entity 2 gives a reply from 2 to 1. The event is zeroed, not carried
// over; the other fields stay as in the request. req must not be null.
Pst SReplyPst(const Pst* req) {
  Pst p = *req;
  p.dstProcId = req->srcProcId;
  p.dstEnt = req->srcEnt;
  p.dstInst = req->srcInst;
  p.srcProcId = req->dstProcId;
  p.srcEnt = req->dstEnt;
  p.srcInst = req->dstInst;
  p.event = 0;
  return p;
}

S16 SExitTsk(void) { return ROK; }

}  // extern "C"
