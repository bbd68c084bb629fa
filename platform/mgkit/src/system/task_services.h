// What the kit's layers ask of the system services' tasks beyond their C
// interface (mgkit/ss_task.h), on the process's one table of tasks.
#pragma once

#include "system/sys_task.h"

namespace mgkit {

// end() runs once the layer task ent/inst is deregistered or the services
// stop, on the thread that ends it: the layer closes what it holds
// outside the queues. A later call replaces it.
S16 atTaskEnd(Ent ent, Inst inst, void (*end)());
// The thread of the system task that ent/inst is attached to serves
// `server` while nothing is queued for it (null: no longer). RFAILED when
// the task is not attached; detaching it stops the serving.
S16 serveWhileIdle(Ent ent, Inst inst, IdleServer* server);
// The caller is that thread, within that serving, with nothing queued.
bool idleOn(Ent ent, Inst inst);

}  // namespace mgkit
