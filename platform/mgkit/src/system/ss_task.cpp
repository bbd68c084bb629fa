// C interface of the kit's tasks and of its start and stop.
#include "mgkit/ss_task.h"

#include "system/immortal.h"
#include "system/task_registry.h"
#include "system/task_services.h"

namespace mgkit {

namespace {

// An application may leave its threads running at exit.
TaskRegistry& tasks() { return immortal<TaskRegistry>(); }

}  // namespace

S16 atTaskEnd(Ent ent, Inst inst, void (*end)()) { return tasks().atEnd(ent, inst, end); }
S16 serveWhileIdle(Ent ent, Inst inst, IdleServer* server) {
  return tasks().serveWhileIdle(ent, inst, server);
}
bool idleOn(Ent ent, Inst inst) { return tasks().idleOn(ent, inst); }

}  // namespace mgkit

using mgkit::tasks;

extern "C" {

S16 SInit(void) {
  auto& registry = tasks();
  if (registry.start() != ROK) return RFAILED;
  if (tst() != ROK) {
    // Undoes the start when tst fails, so that a failed SInit does not leave the registry running.
    registry.stop();
    return RFAILED;
  }
  return ROK;
}

S16 SDeInit(void) { return tasks().stop(); }

// The task type and priority are accepted but not used.
S16 SRegTTsk(Ent ent, Inst inst, Ttype, Priority, ActvInit init, ActvTsk actv) {
  return tasks().registerTask(ent, inst, init, actv);
}

S16 SDeregTTsk(Ent ent, Inst inst) { return tasks().deregisterTask(ent, inst); }

S16 SCreateSTsk(SSTskPrior, SSTskId* id) { return tasks().createSysTask(id); }

S16 SDestroySTsk(SSTskId id) { return tasks().destroySysTask(id); }

S16 SAttachTTsk(Ent ent, Inst inst, SSTskId id) { return tasks().attach(ent, inst, id); }

S16 SDetachTTsk(Ent ent, Inst inst) { return tasks().detach(ent, inst); }

S16 SPstTsk(Pst* pst, Buffer* mBuf) {
  mgkit::BufferPtr msg(mBuf);  // taken whatever happens
  // On this early return msg frees the buffer, so the caller must not touch or free mBuf after a
  // failed post either.
  if (pst == nullptr || !msg) return RFAILED;
  return tasks().post(*pst, std::move(msg));
}

Pst SReplyPst(const Pst* req) {
  // Starts from a full copy, so whatever is not set below carries over from the request; req must
  // not be null. Source and destination then trade places: a request from entity 5 to entity 9
  // gives a reply from 9 to 5.
  Pst p = *req;
  p.dstProcId = req->srcProcId;
  p.dstEnt = req->srcEnt;
  p.dstInst = req->srcInst;
  p.srcProcId = req->dstProcId;
  p.srcEnt = req->dstEnt;
  p.srcInst = req->dstInst;
  // The request's event does not carry over; the caller sets the reply's own before posting.
  p.event = 0;
  return p;
}

S16 SExitTsk(void) { return ROK; }

}  // extern "C"
