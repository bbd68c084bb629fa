// Test seams of libzlq-tc. Built into zlq_tc_static only: the shipped
// library has no way to redirect module commands or events.
#include "module/discover_seam.h"
#include "cmds/cmd_execute_seam.h"
#include "context/event_recv_seam.h"

void zlq_set_sess_cmd_execute_for_test(zlq_sess_cmd_execute_fn fn) {
  zlq_sess_cmd_execute.store(fn != nullptr ? fn : &OctVc1PktApiSessCmdExecute);
}

void zlq_set_inst_recv_for_test(zlq_inst_recv_fn fn) {
  zlq_inst_recv.store(fn != nullptr ? fn : &OctVc1PktApiInstRecv);
}

void zlq_set_local_mac_query_for_test(zlq_local_mac_query_fn fn) {
  zlq_local_mac_query.store(fn != nullptr ? fn : &OctVc1PktApiGetLocalMacAddr);
}
