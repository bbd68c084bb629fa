// Start and stop of the four stack tasks, each on a system task of its own.
// A failure on the way is fatal for the process.
#include <string>

#include "mgkit/hi_layer.h"
#include "mgkit/mg_layer.h"
#include "mu/mu_task.h"
#include "sm/sm_task.h"
#include "iface/startup.h"

namespace {

// Seconds to wait before the process exits when a stop step fails. The start path exits without
// this pause.
constexpr unsigned kFailPauseSec = 5;

// What a call out of order names: the task's calls, and the task in words.
struct TaskWords {
  const char* startCall;
  const char* stopCall;
  const char* task;
};

struct StackTask {
  Ent ent;
  ActvInit init;
  ActvTsk actv;
  // Pointer to the member of g_zlq_taskId that keeps this task's system task id. It lets startTask
  // and stopTask serve every task with the same code.
  SSTskId zlq_taskIds_t::*slot;
  TaskWords words;
};

constexpr TaskWords kSmWords{"zlq_mg_init_sm", "zlq_mg_free_sm", "the stack manager's task"};
constexpr TaskWords kHiWords{"zlq_mg_init_tucl", "zlq_mg_free_tucl", "the TUCL convergence layer's task"};
constexpr TaskWords kMgWords{"zlq_mg_init_mg", "zlq_mg_free_mg", "the H.248 layer's task"};
constexpr TaskWords kMuWords{"zlq_mg_init_mu", "zlq_mg_free_mu", "the H.248 user layer's task"};

constexpr StackTask kSm{ENTSM, smActvInit, smActvTsk, &zlq_taskIds_t::sm, kSmWords};
constexpr StackTask kHi{ENTHI, hiActvInit, hiActvTsk, &zlq_taskIds_t::hi, kHiWords};
constexpr StackTask kMg{ENTMG, mgActvInit, mgActvTsk, &zlq_taskIds_t::mg, kMgWords};
constexpr StackTask kMu{ENTMU, muActvInit, muActvTsk, &zlq_taskIds_t::mu, kMuWords};

// Why the kit refused to register or detach the task: the services are
// down, or the task's start and stop calls came out of order.
void explainRefusal(const TaskWords& t, bool starting) {
  const char* call = starting ? t.startCall : t.stopCall;
  // Tested first, because with the services down the refusal says nothing about the order of this
  // task's own calls.
  if (!zlq_services_running()) {
    zlq_order_fault(call, starting ? "the stack's services are not running: call zlq_mg_init_gen first"
                                   : ZLQ_SERVICES_DOWN_TEXT);
    return;
  }
  // With the services up, a refusal is put down to call order alone: a second start, or a stop
  // without a start. The kit's return code is not consulted.
  const std::string what = starting ? std::string(t.task) + " is running already"
                                    : std::string(t.task) + " is not running: " + t.startCall +
                                          " was not called, or the task was stopped already";
  zlq_order_fault(call, what.c_str());
}

// Registers the entity's init and activation functions, creates a system task, then attaches the
// one to the other. Attaching comes last because it needs both. Each step is fatal on failure, so
// nothing is rolled back.
int32_t startTask(const StackTask& t) {
  const char* name = DECODE_ENTITY(t.ent);
  S16 ret = SRegTTsk(t.ent, 0, TTNORM, PRIOR0, t.init, t.actv);
  if (ret != ROK) {
    explainRefusal(t.words, true);
    ZLQ_LOG(ZLQ_LOGLEVEL_CRIT, "Failed to register %s! RET=%u\n", name, static_cast<unsigned>(ret));
    VRAK_EXIT;
  }
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Successfully registered %s\n", name);

  // Stores the new id in the task's slot, where the attach below and a later stopTask read it.
  ret = SCreateSTsk(0, &(g_zlq_taskId.*t.slot));
  if (ret != ROK) {
    ZLQ_LOG(ZLQ_LOGLEVEL_CRIT, "Failed to start a task %s! RET=%u\n", name, static_cast<unsigned>(ret));
    VRAK_EXIT;
  }
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Successfully started a task for %s\n", name);

  ret = SAttachTTsk(t.ent, 0, g_zlq_taskId.*t.slot);
  if (ret != ROK) {
    ZLQ_LOG(ZLQ_LOGLEVEL_CRIT, "Failed to attach %s to it's task! RET=%u\n", name,
            static_cast<unsigned>(ret));
    VRAK_EXIT;
  }
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Successfully attached %s to it's task\n", name);
  return 0;
}

// Undoes startTask: the entity is detached from its system task, then deregistered, and only then
// is the system task destroyed, so the thread's owner is gone before the thread.
int32_t stopTask(const StackTask& t) {
  const char* name = DECODE_ENTITY(t.ent);
  if (SDetachTTsk(t.ent, 0) != ROK) {
    // Only this first step explains itself in terms of call order, since a task that was never
    // started is refused here.
    explainRefusal(t.words, false);
    ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Failed to detached %s Task\n", name);
    sleep(kFailPauseSec);
    VRAK_EXIT;
  }
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Successfully detached %s Task\n", name);

  if (SDeregTTsk(t.ent, 0) != ROK) {
    ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Failed to de-registered %s Task\n", name);
    sleep(kFailPauseSec);
    VRAK_EXIT;
  }
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Successfully de-registered %s Task\n", name);

  // The slot still holds the old id after this; the next startTask overwrites it.
  if (SDestroySTsk(g_zlq_taskId.*t.slot) != ROK) {
    ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Failed to destory %s Task\n", name);
    sleep(kFailPauseSec);
    VRAK_EXIT;
  }
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Successfully destoryed %s Task\n", name);
  return 0;
}

}  // namespace

extern "C" {

// zlq_mg_init_gen has to succeed before any of these start calls. A second start without the
// matching stop between them ends in the fatal path of startTask, not in an error return.
int32_t zlq_mg_init_sm(void) { return startTask(kSm); }
int32_t zlq_mg_init_tucl(void) { return startTask(kHi); }
int32_t zlq_mg_init_mg(void) { return startTask(kMg); }
int32_t zlq_mg_init_mu(void) { return startTask(kMu); }

// A return value of 0 is the only one stopTask gives; a failed step goes to the process exit
// instead, so callers have no error to handle.
int32_t zlq_mg_free_sm(void) { return stopTask(kSm); }
int32_t zlq_mg_free_tucl(void) { return stopTask(kHi); }
int32_t zlq_mg_free_mg(void) { return stopTask(kMg); }
int32_t zlq_mg_free_mu(void) { return stopTask(kMu); }

}  // extern "C"
