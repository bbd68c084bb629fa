/* An application in C: links libzlq_mg, starts the four stack tasks, gets
 * its log lines through zlq_log and stops them again. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "zlq_mg/zlq_mg.h"

/* Fills the callback table, starts the general part and then the four tasks, and stops them in
   reverse order with the general part last. The log callback sorts its lines into two counters,
   which main compares with fixed totals at the end. Each failed check has its own exit code, from
   1 to 3. */
static int infoLines;
static int otherLines;

/* Looks at the unexpanded format, so "Successfully" must be literally in it. Info lines without
   that word count as other lines. */
static void appLog(uint8_t level, char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  if (level == ZLQ_LOGLEVEL_INFO && strstr(fmt, "Successfully") != NULL)
    ++infoLines;
  else
    ++otherLines;
  va_end(ap);
}

static void tuclAlarm(Pst* pst, struct HiMngmt* usta) { (void)pst, (void)usta; }
static void mgAlarm(Pst* pst, struct MgMngmt* usta) { (void)pst, (void)usta; }
static void txnInd(Pst* pst, SuId suId, struct MgMgcoMsg* msg) { (void)pst, (void)suId, (void)msg; }
static void cmdInd(Pst* pst, SuId suId, struct MgMgcoCommand* cmd) { (void)pst, (void)suId, (void)cmd; }
static void txnStaInd(Pst* pst, SuId suId, struct MgMgcoInd* ind) { (void)pst, (void)suId, (void)ind; }
static void staInd(Pst* pst, SuId suId, struct MgMgtSta* sta) { (void)pst, (void)suId, (void)sta; }
static void cntrlCfm(Pst* pst, SuId suId, struct MgMgtCntrl* c, Reason r) {
  (void)pst, (void)suId, (void)c, (void)r;
}
static void auditCfm(Pst* pst, SuId suId, struct MgMgtAudit* a, Reason r) {
  (void)pst, (void)suId, (void)a, (void)r;
}

int main(void) {
  zlq_mg_event_interface_t inf;
  /* Callbacks not assigned below stay null. */
  memset(&inf, 0, sizeof inf);
  inf.sm.zlq_log = appLog;
  inf.sm.zlq_tucl_alarm = tuclAlarm;
  inf.sm.zlq_mg_alarm = mgAlarm;
  inf.mg.zlq_mgco_txn_ind = txnInd;
  inf.mg.zlq_mgco_cmd_ind = cmdInd;
  inf.mg.zlq_mgco_txn_sta_ind = txnStaInd;
  inf.mg.zlq_mgco_sta_ind = staInd;
  inf.mg.zlq_mgco_cntrl_cfm = cntrlCfm;
  inf.mg.zlq_mgco_audit_cfm = auditCfm;

  if (zlq_mg_init_gen(&inf) != 0) return 1;
  zlq_mg_init_sm();
  zlq_mg_init_tucl();
  zlq_mg_init_mg();
  zlq_mg_init_mu();
  if (zlq_get_transId() != 2) return 2;
  /* This debug line is the single one expected in otherLines. */
  ZLQ_LOG(ZLQ_LOGLEVEL_DEBUG, "from C %d\n", 1);
  zlq_mg_free_mu();
  zlq_mg_free_mg();
  zlq_mg_free_tucl();
  zlq_mg_free_sm();
  zlq_mg_free_gen();
  /* The total is 25 info lines; any additional line of another kind also fails the run. */
  if (infoLines != 4 * 3 + 4 * 3 + 1 || otherLines != 1) {
    fprintf(stderr, "info %d other %d\n", infoLines, otherLines);
    return 3;
  }
  return 0;
}
