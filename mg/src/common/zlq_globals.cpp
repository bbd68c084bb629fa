// The library's exported records.
#include "zlq_mg/zlq_mg.h"

extern "C" {

zlq_mg_event_interface_t g_zlq_event_inf;
cfg_state_t zlq_state[MAX_TRANSID];
zlq_transId_t zlq_transId = {0, PTHREAD_MUTEX_INITIALIZER};
zlq_taskIds_t g_zlq_taskId;
EpcTime g_lastLogPrint;
EpcTime g_currentTime;

}  // extern "C"
