/* A first gateway, written from mg/doc/configuring.md alone, as a new user
 * would: the configuration sequence step by step, a registration, and
 * leaving service on SIGTERM. The test builds it against an installed
 * libzlq_mg and runs it against megaco.
 *
 *   first_gateway <controller IPv4 address> <controller port>
 *
 * It serves UDP and text on 127.0.0.1 at a port the system chooses, prints
 * "registered" when the controller accepts it, "left" when the controller
 * answers its leaving, and ends with status 0. */
#include <arpa/inet.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mgkit/mgco_values.h>
#include <mgkit/wire_status.h>
#include <zlq_mg.h>

/* Runs a gateway's whole life in one pass through main: start the layers, configure them,
   register, wait for SIGTERM, announce the leaving, and free the layers in the reverse of their
   start order. service_change builds and sends a transaction, on_txn counts the replies that come
   back, and answered polls that count. The two atomics, stop and answers, carry what the signal
   handler and the callbacks tell main. The steps are joined with &&, so a failure skips the later
   ones but still reaches the freeing. */
static atomic_int stop;
/* Never reset, so waits are for running totals: 1 after the registration, 2 after the leaving. */
static atomic_int answers; /* replies to our transactions */

static void on_term(int sig) {
  (void)sig;
  /* A signal handler may do very little; it sets the flag, and main's loop sees it on its next 10
     ms round. */
  atomic_store(&stop, 1);
}

/* These callbacks have nothing to do here: progress is judged from the results of the
   configuration calls and from the reply count. They fill the slots of the callback table in main. */
static void on_log(uint8_t level, char* fmt, ...) { (void)level, (void)fmt; }
static void on_tucl_alarm(Pst* pst, struct HiMngmt* usta) { (void)pst, (void)usta; }
static void on_mg_alarm(Pst* pst, struct MgMngmt* usta) { (void)pst, (void)usta; }
static void on_cmd(Pst* pst, SuId suId, struct MgMgcoCommand* cmd) { (void)pst, (void)suId, (void)cmd; }
static void on_sta(Pst* pst, SuId suId, struct MgMgtSta* sta) { (void)pst, (void)suId, (void)sta; }
static void on_cntrl(Pst* pst, SuId suId, struct MgMgtCntrl* c, Reason r) {
  (void)pst, (void)suId, (void)c, (void)r;
}
static void on_audit(Pst* pst, SuId suId, struct MgMgtAudit* a, Reason r) {
  (void)pst, (void)suId, (void)a, (void)r;
}

static void on_txn(Pst* pst, SuId suId, struct MgMgcoMsg* msg) {
  (void)pst, (void)suId;
  /* The body type is tested before the list is touched, because u is a union and u.tl has meaning
     just for MGT_TXN. */
  for (U16 i = 0; msg->body.type.val == MGT_TXN && i < msg->body.u.tl.num.val; ++i) {
    const MgMgcoTxn* t = msg->body.u.tl.txns[i];
    /* A reply of another kind than a list of actions is not counted, so answered then runs into
       its time limit. */
    if (t->type.val == MGT_TXNREPLY && t->u.reply.type.val == MGT_TXNREPLY_ACTIONS)
      atomic_fetch_add(&answers, 1);
  }
  /* The message belongs to this callback, so it is freed whatever it held; on_txn_sta does the
     same with its indication. */
  cmFreeMem(msg);
}

static void on_txn_sta(Pst* pst, SuId suId, struct MgMgcoInd* ind) {
  (void)pst, (void)suId;
  cmFreeMem(ind);
}

/* Takes memory from the message's own memCp, so the parts are not freed one by one. It ends the
   program when memory runs out, which lets service_change use the results unchecked. */
static void* get(MgMgcoMsg* m, size_t size) {
  Ptr p = NULL;
  if (cmGetMem(&m->memCp, size, &p) != ROK) {
    fprintf(stderr, "out of memory\n");
    exit(1);
  }
  return p;
}

/* The registration (Restart, "901") or the leaving (Forced, "905"). */
static int service_change(U8 method, const char* reason) {
  Ptr evnt = NULL;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), MG_MAXBLKSIZE, NULL, &evnt) != ROK) return 0;
  MgMgcoMsg* m = evnt;
  /* A field counts as given through its pres mark, so each value set below has its mark set beside
     it. */
  m->pres.pres = PRSNT_NODEF;
  m->ver.pres = PRSNT_NODEF;
  m->ver.val = 1;
  m->body.type.pres = PRSNT_NODEF;
  m->body.type.val = MGT_TXN;
  m->body.u.tl.num.pres = PRSNT_NODEF;
  m->body.u.tl.num.val = 1;
  /* Lists are arrays of pointers: first the array, here of one slot, then the element it points
     to. num.val has to agree with the slots filled; the actions, commands and terminations below
     follow the same pattern. */
  m->body.u.tl.txns = get(m, sizeof(MgMgcoTxn*));
  MgMgcoTxn* t = m->body.u.tl.txns[0] = get(m, sizeof(MgMgcoTxn));
  t->type.pres = PRSNT_NODEF;
  t->type.val = MGT_TXNREQ;
  t->u.req.pres.pres = PRSNT_NODEF;
  t->u.req.al.num.pres = PRSNT_NODEF;
  t->u.req.al.num.val = 1;
  t->u.req.al.actns = get(m, sizeof(MgMgcoActionReq*));
  MgMgcoActionReq* a = t->u.req.al.actns[0] = get(m, sizeof(MgMgcoActionReq));
  a->pres.pres = PRSNT_NODEF;
  a->cxtId.type.pres = PRSNT_NODEF;
  /* A ServiceChange for the gateway as a whole names ROOT in the null context. */
  a->cxtId.type.val = MGT_CXTID_NULL;
  a->cl.num.pres = PRSNT_NODEF;
  a->cl.num.val = 1;
  a->cl.cmds = get(m, sizeof(MgMgcoCommandReq*));
  MgMgcoCommandReq* c = a->cl.cmds[0] = get(m, sizeof(MgMgcoCommandReq));
  c->pres.pres = PRSNT_NODEF;
  c->cmd.type.pres = PRSNT_NODEF;
  c->cmd.type.val = MGT_SVCCHG;
  MgMgcoSvcChgReq* svc = &c->cmd.u.svc;
  svc->pres.pres = PRSNT_NODEF;
  svc->termIdLst.num.pres = PRSNT_NODEF;
  svc->termIdLst.num.val = 1;
  svc->termIdLst.terms = get(m, sizeof(MgMgcoTermId*));
  MgMgcoTermId* root = svc->termIdLst.terms[0] = get(m, sizeof(MgMgcoTermId));
  root->type.pres = PRSNT_NODEF;
  root->type.val = MGT_TERMID_ROOT;
  svc->parm.pres.pres = PRSNT_NODEF;
  svc->parm.meth.pres.pres = PRSNT_NODEF;
  svc->parm.meth.type.pres = PRSNT_NODEF;
  svc->parm.meth.type.val = method;
  svc->parm.reason.pres = PRSNT_NODEF;
  /* The length leaves out the terminator: "901" gives len 3, in a block of 4 bytes. */
  svc->parm.reason.len = (U16)strlen(reason);
  svc->parm.reason.val = get(m, strlen(reason) + 1);
  memcpy(svc->parm.reason.val, reason, strlen(reason));
  /* After ROK the message is no longer ours and is not touched again; after a failure it still is,
     and is freed here. */
  if (zlq_mgco_send_msg(0, m) == ROK) return 1;
  cmFreeMem(m);
  return 0;
}

/* Turns a zero result into true, so that calls chain with && and the first failure is the one
   printed. */
static int step(const char* what, int32_t result) {
  if (result != 0) fprintf(stderr, "%s: %d\n", what, (int)result);
  return result == 0;
}

static Pst post_to(Ent layer) {
  Pst pst;
  smPstInit(&pst);
  pst.dstEnt = layer;
  return pst;
}

/* A block of the element, zeroed, its header initialised. */
#define BLOCK(type, var, element) \
  type var;                       \
  memset(&var, 0, sizeof var);    \
  smHdrInit(&var.hdr);            \
  var.hdr.elmId.elmnt = element

static int tucl(Pst* hi) {
  BLOCK(HiMngmt, gen, STGEN);
  gen.t.cfg.hiGen.numSaps = HI_MAX_SAPS;
  gen.t.cfg.hiGen.numCons = HI_MAX_NUM_OF_CON;
  gen.t.cfg.hiGen.timeRes = HI_PERIOD;
  set_dest_sm_pst(&gen.t.cfg.hiGen.lmPst);
  gen.t.cfg.hiGen.lmPst.srcEnt = ENTHI;
  BLOCK(HiMngmt, sap, STTSAP);
  /* This id is what the transport SAP in h248 refers to with its spId; the two must match. */
  sap.t.cfg.hiSap.spId = 0;
  return step("TUCL general", zlq_cfg_tucl(hi, &gen)) && step("TUCL SAP", zlq_cfg_tucl(hi, &sap));
}

static int h248(Pst* mg, U32 controller, U16 port) {
  BLOCK(MgMngmt, gen, STGEN);
  gen.t.cfg.genCfg.maxSSaps = MG_MAX_SSAPS;
  gen.t.cfg.genCfg.maxTSaps = MG_MAX_TSAPS;
  gen.t.cfg.genCfg.maxServers = MG_MAX_SERVERS;
  gen.t.cfg.genCfg.maxPeers = MG_MAX_PEER;
  set_dest_sm_pst(&gen.t.cfg.genCfg.sm);
  gen.t.cfg.genCfg.sm.srcEnt = ENTMG;

  BLOCK(MgMngmt, upper, STSSAP);
  /* The ids tie the blocks together: the peer's sSAPId and the user SAP's spId name this 0, while
     the server's tSAPId and the bind's elmntInst1 name the transport SAP's 0. */
  upper.t.cfg.sSAP.sSAPId = 0;
  upper.t.cfg.sSAP.protocol = LMG_PROTOCOL_MGCO;

  BLOCK(MgMngmt, lower, STTSAP);
  lower.t.cfg.tSAP.tSAPId = 0;
  lower.t.cfg.tSAP.spId = 0;
  lower.t.cfg.tSAP.dstEnt = ENTHI;
  lower.t.cfg.tSAP.dstProcId = (ProcId)zlq_get_procId();

  BLOCK(MgMngmt, peer, STGCPENT);
  MgGcpEntCfg* p = &peer.t.cfg.mgGcpEnt;
  p->peerId = 1;
  p->sSAPId = 0;
  p->peerAddrTbl.count = 1;
  p->peerAddrTbl.netAddr[0].type = CM_NETADDR_IPV4;
  p->peerAddrTbl.netAddr[0].u.ipv4NetAddr = controller;
  p->port = port;
  p->transportType = LMG_TPT_UDP;
  p->encodingScheme = LMG_ENC_TEXT;
  p->version = LMG_VER_PROF_MGCO_H248_1_0;
  p->protocol = LMG_PROTOCOL_MGCO;

  BLOCK(MgMngmt, server, STSERVER);
  server.t.cfg.tptSrvr.srvId = 0;
  server.t.cfg.tptSrvr.tSAPId = 0;
  server.t.cfg.tptSrvr.transportType = LMG_TPT_UDP;
  server.t.cfg.tptSrvr.tptAddr.type = CM_TPTADDR_IPV4;
  server.t.cfg.tptSrvr.tptAddr.u.ipv4TptAddr.address = 0x7F000001;
  server.t.cfg.tptSrvr.tptAddr.u.ipv4TptAddr.port = 0;

  BLOCK(MgMngmt, bind, STTSAP);
  bind.hdr.elmId.elmntInst1 = 0;
  bind.t.cntrl.action = ABND_ENA;

  /* The order matters: the SAPs come before the peer and server that name them, and the bind comes
     last. */
  return step("H.248 general", zlq_cfg_mg(mg, &gen)) && step("H.248 upper SAP", zlq_cfg_mg(mg, &upper)) &&
         step("H.248 transport SAP", zlq_cfg_mg(mg, &lower)) && step("H.248 peer", zlq_cfg_mg(mg, &peer)) &&
         step("H.248 server", zlq_cfg_mg(mg, &server)) && step("H.248 bind", zlq_cntrl_mg(mg, &bind));
}

static int user(Pst* mu) {
  BLOCK(MuMngmt, gen, STGEN);
  gen.t.cfg.nmbSap = MAX_MG_SAPS;
  BLOCK(MuMngmt, sap, STSSAP);
  sap.t.sapCfg.ssapId = 0;
  sap.t.sapCfg.spId = 0;
  sap.t.sapCfg.dstEnt = ENTMG;
  sap.t.sapCfg.dstProcId = (ProcId)zlq_get_procId();
  BLOCK(MuMngmt, bind, STSSAP);
  bind.hdr.elmId.elmntInst1 = 0;
  bind.t.cntrl.action = ABND_ENA;
  return step("user layer general", zlq_cfg_mu(mu, &gen)) && step("user SAP", zlq_cfg_mu(mu, &sap)) &&
         step("user SAP bind", zlq_cntrl_mu(mu, &bind));
}

/* Goes from the bottom layer up, so the layer a SAP points to is already configured when it is
   bound. */
static int configure(U32 controller, U16 port) {
  Pst hi = post_to(ENTHI), mg = post_to(ENTMG), mu = post_to(ENTMU);
  return tucl(&hi) && h248(&mg, controller, port) && user(&mu);
}

/* Waits until the controller answered n of our transactions (or 10 s). */
static int answered(int n) {
  /* 1000 rounds of 10 ms make the 10 s; a count already reached returns without sleeping. */
  for (int waited = 0; waited < 1000; ++waited) {
    if (atomic_load(&answers) >= n) return 1;
    zlq_msleep(10);
  }
  return 0;
}

int main(int argc, char** argv) {
  struct in_addr a;
  if (argc != 3 || inet_pton(AF_INET, argv[1], &a) != 1) {
    fprintf(stderr, "usage: first_gateway <controller IPv4 address> <controller port>\n");
    return 2;
  }
  zlq_mg_event_interface_t callbacks = {{on_log, on_tucl_alarm, on_mg_alarm},
                                        {on_txn, on_cmd, on_txn_sta, on_sta, on_cntrl, on_audit}};
  /* Installed before the layers start, so a SIGTERM during registration is remembered and acted on
     once the gateway has registered. */
  signal(SIGTERM, on_term);
  if (zlq_mg_init_gen(&callbacks) != 0) return 1;
  zlq_mg_init_sm();
  zlq_mg_init_tucl();
  zlq_mg_init_mg();
  zlq_mg_init_mu();
  int ok = configure(ntohl(a.s_addr), (U16)atoi(argv[2])) && service_change(MGT_SVCCHGMETH_RESTART, "901") &&
           answered(1);
  if (ok) {
    printf("registered\n");
    /* Output to a pipe is buffered in blocks; without the flush a reader waiting for this line
       would not see it while the loop below runs. */
    fflush(stdout);
    while (!atomic_load(&stop)) zlq_msleep(10);
    ok = service_change(MGT_SVCCHGMETH_FORCED, "905") && answered(2);
    if (ok) printf("left\n");
  }
  zlq_mg_free_mu();
  zlq_mg_free_mg();
  zlq_mg_free_tucl();
  zlq_mg_free_sm();
  zlq_mg_free_gen();
  return ok ? 0 : 1;
}
