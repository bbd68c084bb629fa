/* A media-gateway application on libzlq_mg: starts the stack, configures
 * the TUCL, H.248 and H.248-user layers, binds user SAP 0 to the H.248
 * layer, prints every transaction received on it, and stops cleanly on
 * SIGINT/SIGTERM or after the number of seconds given as its argument.
 *
 *   mg_gateway [seconds]
 */
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zlq_mg.h"

enum { TUCL_SAP = 0, MG_TSAP = 0, MG_SSAP = 0, MG_SERVER = 0, MGC_PEER = 1, USER_SAP = 0 };
#define MGC_MID "<mgc.example.net>:2944"

static volatile sig_atomic_t stopping;

static void on_signal(int sig) {
  (void)sig;
  stopping = 1;
}

static void app_log(uint8_t level, char* fmt, ...) {
  if (level < ZLQ_LOGLEVEL_INFO && level != ZLQ_LOGLEVEL_WARN) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
}

static void on_tucl_alarm(Pst* pst, struct HiMngmt* usta) {
  (void)pst;
  fprintf(stderr, "TUCL alarm: event %u cause %u\n", usta->t.usta.alarm.event, usta->t.usta.alarm.cause);
}

static void on_mg_alarm(Pst* pst, struct MgMngmt* usta) {
  (void)pst;
  fprintf(stderr, "H.248 alarm: event %u cause %u\n", usta->t.usta.alarm.event, usta->t.usta.alarm.cause);
}

static void on_txn(Pst* pst, SuId suId, struct MgMgcoMsg* msg) {
  (void)pst;
  printf("transaction received on SAP %d (dumped to eventprint.txt)\n", suId);
  cmFreeMem(msg); /* ours once handed over */
}

static void on_cmd(Pst* pst, SuId suId, struct MgMgcoCommand* cmd) {
  (void)pst;
  (void)cmd;
  printf("command received on SAP %d\n", suId);
}

static void on_txn_sta(Pst* pst, SuId suId, struct MgMgcoInd* ind) {
  (void)pst;
  printf("transaction status on SAP %d\n", suId);
  cmFreeMem(ind);
}

static void on_sta(Pst* pst, SuId suId, struct MgMgtSta* sta) {
  (void)pst;
  (void)sta;
  printf("status on SAP %d\n", suId);
}

static void on_cntrl_cfm(Pst* pst, SuId suId, struct MgMgtCntrl* cntrl, Reason reason) {
  (void)pst;
  (void)cntrl;
  printf("control confirm on SAP %d, reason %d\n", suId, reason);
}

static void on_audit_cfm(Pst* pst, SuId suId, struct MgMgtAudit* audit, Reason reason) {
  (void)pst;
  (void)audit;
  printf("audit confirm on SAP %d, reason %d\n", suId, reason);
}

/* A post from the stack manager to a layer, by message. */
static Pst to_layer(Ent ent) {
  Pst pst;
  smPstInit(&pst);
  pst.dstEnt = ent;
  return pst;
}

static int check(const char* what, int32_t ret) {
  if (ret != LCM_PRIM_OK) fprintf(stderr, "%s: %d\n", what, (int)ret);
  return ret == LCM_PRIM_OK;
}

static int configure_tucl(void) {
  Pst pst = to_layer(ENTHI);
  HiMngmt cfg;
  memset(&cfg, 0, sizeof cfg);
  smHdrInit(&cfg.hdr);
  cfg.hdr.elmId.elmnt = STGEN;
  cfg.t.cfg.hiGen.numSaps = HI_MAX_SAPS;
  cfg.t.cfg.hiGen.numCons = HI_MAX_NUM_OF_CON;
  cfg.t.cfg.hiGen.numFdsPerSet = HI_MAX_NUM_OF_FD_PER_SET;
  cfg.t.cfg.hiGen.numFdBins = HI_MAX_NUM_OF_FD_HASH_BINS;
  cfg.t.cfg.hiGen.numClToAccept = HI_MAX_NUM_OF_CLIENT_TO_ACCEPT;
  cfg.t.cfg.hiGen.selTimeout = HI_MAX_SELECT_TIMEOUT_VALUE;
  cfg.t.cfg.hiGen.timeRes = HI_PERIOD;
  set_dest_sm_pst(&cfg.t.cfg.hiGen.lmPst);
  cfg.t.cfg.hiGen.lmPst.srcEnt = ENTHI;
  if (!check("TUCL general configuration", zlq_cfg_tucl(&pst, &cfg))) return 0;

  memset(&cfg, 0, sizeof cfg);
  smHdrInit(&cfg.hdr);
  cfg.hdr.elmId.elmnt = STTSAP;
  cfg.t.cfg.hiSap.spId = TUCL_SAP;
  cfg.t.cfg.hiSap.txqCongStrtLim = HI_SAP_TXN_QUEUE_CONG_START_LIMIT;
  cfg.t.cfg.hiSap.txqCongDropLim = HI_SAP_TXN_QUEUE_CONG_DROP_LIMIT;
  cfg.t.cfg.hiSap.txqCongStopLim = HI_SAP_TXN_QUEUE_CONG_STOP_LIMIT;
  return check("TUCL SAP configuration", zlq_cfg_tucl(&pst, &cfg));
}

static MgMngmt mg_block(S16 elmnt, S16 inst) {
  MgMngmt m;
  memset(&m, 0, sizeof m);
  smHdrInit(&m.hdr);
  m.hdr.elmId.elmnt = elmnt;
  m.hdr.elmId.elmntInst1 = inst;
  return m;
}

static int configure_mg(void) {
  Pst pst = to_layer(ENTMG);
  MgMngmt cfg = mg_block(STGEN, 0);
  cfg.t.cfg.genCfg.maxSSaps = MG_MAX_SSAPS;
  cfg.t.cfg.genCfg.maxTSaps = MG_MAX_TSAPS;
  cfg.t.cfg.genCfg.maxServers = MG_MAX_SERVERS;
  cfg.t.cfg.genCfg.maxPeers = MG_MAX_PEER;
  cfg.t.cfg.genCfg.maxTxn = MG_MAX_OUTSTANDING_TRANSACTIONS;
  cfg.t.cfg.genCfg.numBlks = MG_NUM_BLK;
  cfg.t.cfg.genCfg.initRtt = MG_INIT_RTT;
  cfg.t.cfg.genCfg.mtuSize = MG_MAX_MTU_SIZE;
  cfg.t.cfg.genCfg.dnsIp = MG_DNS_IP;
  set_dest_sm_pst(&cfg.t.cfg.genCfg.sm);
  cfg.t.cfg.genCfg.sm.srcEnt = ENTMG;
  if (!check("H.248 general configuration", zlq_cfg_mg(&pst, &cfg))) return 0;

  cfg = mg_block(STSSAP, 0);
  cfg.t.cfg.sSAP.sSAPId = MG_SSAP;
  cfg.t.cfg.sSAP.protocol = LMG_PROTOCOL_MGCO;
  if (!check("H.248 upper SAP", zlq_cfg_mg(&pst, &cfg))) return 0;

  cfg = mg_block(STTSAP, 0);
  cfg.t.cfg.tSAP.tSAPId = MG_TSAP;
  cfg.t.cfg.tSAP.spId = TUCL_SAP;
  cfg.t.cfg.tSAP.dstEnt = ENTHI;
  cfg.t.cfg.tSAP.dstProcId = (ProcId)zlq_get_procId();
  if (!check("H.248 transport SAP", zlq_cfg_mg(&pst, &cfg))) return 0;

  cfg = mg_block(STGCPENT, 0);
  cfg.t.cfg.mgGcpEnt.peerId = MGC_PEER;
  cfg.t.cfg.mgGcpEnt.sSAPId = MG_SSAP;
  cfg.t.cfg.mgGcpEnt.mid.pres = PRSNT_NODEF;
  cfg.t.cfg.mgGcpEnt.mid.len = (U16)strlen(MGC_MID);
  memcpy(cfg.t.cfg.mgGcpEnt.mid.val, MGC_MID, strlen(MGC_MID));
  cfg.t.cfg.mgGcpEnt.port = 2944;
  cfg.t.cfg.mgGcpEnt.protocol = LMG_PROTOCOL_MGCO;
  cfg.t.cfg.mgGcpEnt.transportType = LMG_TPT_UDP;
  cfg.t.cfg.mgGcpEnt.encodingScheme = LMG_ENC_TEXT;
  cfg.t.cfg.mgGcpEnt.version = LMG_VER_PROF_MGCO_H248_1_0;
  if (!check("H.248 peer", zlq_cfg_mg(&pst, &cfg))) return 0;

  cfg = mg_block(STSERVER, 0);
  cfg.t.cfg.tptSrvr.srvId = MG_SERVER;
  cfg.t.cfg.tptSrvr.tSAPId = MG_TSAP;
  cfg.t.cfg.tptSrvr.transportType = LMG_TPT_UDP;
  cfg.t.cfg.tptSrvr.tptAddr.type = CM_TPTADDR_IPV4;
  cfg.t.cfg.tptSrvr.tptAddr.u.ipv4TptAddr.address = 0x7F000001;
  cfg.t.cfg.tptSrvr.tptAddr.u.ipv4TptAddr.port = 2944;
  if (!check("H.248 server", zlq_cfg_mg(&pst, &cfg))) return 0;

  cfg = mg_block(STTSAP, MG_TSAP);
  cfg.t.cntrl.action = ABND_ENA;
  return check("H.248 transport bind", zlq_cntrl_mg(&pst, &cfg));
}

static MuMngmt mu_block(S16 elmnt, S16 inst) {
  MuMngmt m;
  memset(&m, 0, sizeof m);
  smHdrInit(&m.hdr);
  m.hdr.elmId.elmnt = elmnt;
  m.hdr.elmId.elmntInst1 = inst;
  return m;
}

/* The user layer: general configuration, user SAP 0 on the H.248 layer's
 * upper SAP, and its bind. */
static int configure_mu(void) {
  Pst pst = to_layer(ENTMU);
  MuMngmt cfg = mu_block(STGEN, 0);
  cfg.t.cfg.nmbSap = MAX_MG_SAPS;
  if (!check("user layer general configuration", zlq_cfg_mu(&pst, &cfg))) return 0;

  cfg = mu_block(STSSAP, 0);
  cfg.t.sapCfg.ssapId = USER_SAP;
  cfg.t.sapCfg.spId = MG_SSAP;
  cfg.t.sapCfg.dstProcId = (ProcId)zlq_get_procId();
  cfg.t.sapCfg.dstEnt = ENTMG;
  if (!check("user SAP", zlq_cfg_mu(&pst, &cfg))) return 0;

  cfg = mu_block(STSSAP, USER_SAP);
  cfg.t.cntrl.action = ABND_ENA;
  return check("user SAP bind", zlq_cntrl_mu(&pst, &cfg));
}

static void show_status(void) {
  Pst pst = to_layer(ENTMG);
  MgMngmt sta = mg_block(STSSAP, MG_SSAP);
  MgMngmt cfm;
  if (zlq_sta_mg(&pst, &sta, &cfm) == LCM_PRIM_OK) smmgPrntSsapSta(&cfm.t.ssta.s.mgSSAPSta);
  sta = mg_block(STSERVER, MG_SERVER);
  if (zlq_sta_mg(&pst, &sta, &cfm) == LCM_PRIM_OK) smmgPrntSrvSta(&cfm.t.ssta.s.mgTptSrvSta);
}

int main(int argc, char** argv) {
  int seconds = argc > 1 ? atoi(argv[1]) : 0; /* 0: until a signal */
  zlq_mg_event_interface_t callbacks = {
      {app_log, on_tucl_alarm, on_mg_alarm},
      {on_txn, on_cmd, on_txn_sta, on_sta, on_cntrl_cfm, on_audit_cfm},
  };
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);

  if (zlq_mg_init_gen(&callbacks) != 0) {
    fprintf(stderr, "the stack's services did not start\n");
    return EXIT_FAILURE;
  }
  zlq_mg_init_sm();
  zlq_mg_init_tucl();
  zlq_mg_init_mg();
  zlq_mg_init_mu();

  int ok = configure_tucl() && configure_mg() && configure_mu();
  if (ok) {
    show_status();
    printf("gateway running%s\n", seconds > 0 ? "" : "; stop with Ctrl-C");
    for (int waited = 0; !stopping && (seconds == 0 || waited < seconds * 10); ++waited) zlq_msleep(100);
  }

  zlq_mg_free_mu();
  zlq_mg_free_mg();
  zlq_mg_free_tucl();
  zlq_mg_free_sm();
  zlq_mg_free_gen();
  printf("gateway stopped\n");
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
