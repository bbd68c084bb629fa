/* A media gateway on libzlq_mg that a media-gateway controller controls
 * over H.248 (text or binary encoding, UDP or TCP). It starts the stack,
 * configures the TUCL, H.248 and H.248-user layers with one server on its
 * own address and the controller as its peer, and registers with a
 * ServiceChange (Restart, 901). It answers AuditValue on ROOT, Add (a new
 * context and termination for the choose wildcards, with a Local
 * descriptor), Modify and Subtract, printing each request and answer. On
 * SIGINT or SIGTERM it takes itself out of service (ServiceChange Forced,
 * 905) and stops.
 *
 *   mg_gateway <controller address> <controller port> <own address> <own port>
 *              [udp|tcp] [text|binary] [--seconds N] [--rtt MS] [--slow MS]
 *
 * Its MID is its own address and port ("[127.0.0.1]:2944"); own port 0
 * takes the port the system chooses. The terminations it chooses are
 * "rtp/N" in text; a binary name is octets, so there they are the RTP
 * group's octet 1 and N in two octets ("00000001/00000000/00000001"; N
 * wraps past 65535). --seconds stops it after N seconds, --rtt sets the
 * initial round-trip time (default MG_INIT_RTT ms), --slow makes it take
 * MS milliseconds to answer each request. */
#include <arpa/inet.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mgkit/mgco_values.h"
#include "mgkit/wire_status.h"
#include "zlq_mg.h"

enum { TUCL_SAP = 0, MG_TSAP = 0, MG_SSAP = 0, MG_SERVER = 0, MGC_PEER = 1, USER_SAP = 0 };

/* What the command line says. */
static struct {
  CmNetAddr mgc, own;
  U16 mgcPort, ownPort;
  U8 transport, encoding;
  int seconds, rtt, slowMs;
} opt;

static char ownMid[64];               /* "[address]:port" once the server is open */
static volatile sig_atomic_t stopping;
static volatile sig_atomic_t heard;       /* the controller answers */
static volatile sig_atomic_t leftService; /* it answered our last ServiceChange */
static U32 nextContext = 1, nextTermination = 1;

static void on_signal(int sig) {
  (void)sig;
  stopping = 1;
}

static void app_log(uint8_t level, char* fmt, ...) {
  if (level < ZLQ_LOGLEVEL_NOTICE && level != ZLQ_LOGLEVEL_WARN) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
}

/* ---- records, from a message's own memory (zeroed) ---- */

static void* get(MgMgcoMsg* m, size_t size) {
  Ptr p = NULL;
  return cmGetMem(&m->memCp, size, &p) == ROK ? p : NULL;
}

static TknStrOSXL text(MgMgcoMsg* m, const char* s, size_t len) {
  TknStrOSXL t = {PRSNT_NODEF, (U16)len, get(m, len + 1)};
  if (t.val != NULL) memcpy(t.val, s, len);
  return t;
}

#define LIST(m, num_, arr, n) ((num_).pres = PRSNT_NODEF, (num_).val = (n), (arr) = get((m), sizeof *(arr) * (n)))
#define ITEM(m, arr, i) ((arr)[i] = get((m), sizeof *(arr)[i]))

/* A message of ours with one transaction of the given type. */
static MgMgcoMsg* new_message(U8 type, MgMgcoTxn** txn) {
  Ptr evnt = NULL;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), MG_MAXBLKSIZE, NULL, &evnt) != ROK) return NULL;
  MgMgcoMsg* m = evnt;
  m->pres.pres = PRSNT_NODEF;
  m->ver = (TknU8){PRSNT_NODEF, 1};
  m->mid = text(m, ownMid, strlen(ownMid));
  m->body.type = (TknU8){PRSNT_NODEF, MGT_TXN};
  LIST(m, m->body.u.tl.num, m->body.u.tl.txns, 1);
  *txn = ITEM(m, m->body.u.tl.txns, 0);
  (*txn)->type = (TknU8){PRSNT_NODEF, type};
  return m;
}

static void term_id(MgMgcoMsg* m, MgMgcoTermIdLst* lst, U8 type, const char* name, size_t len) {
  LIST(m, lst->num, lst->terms, 1);
  MgMgcoTermId* t = ITEM(m, lst->terms, 0);
  t->type = (TknU8){PRSNT_NODEF, type};
  if (type != MGT_TERMID_OTHER) return;
  t->name.pres.pres = PRSNT_NODEF;
  t->name.loc = text(m, name, len);
}

/* The name of the nth termination it chooses, in its encoding. */
static void chosen_name(U32 n, char* out, size_t size) {
  if (opt.encoding != LMG_ENC_BINARY) {
    snprintf(out, size, "rtp/%lu", (unsigned long)n);
    return;
  }
  const U8 octets[] = {1, (U8)(n >> 8), (U8)n};
  size_t at = 0;
  for (size_t i = 0; i < sizeof octets && at + 9 < size; ++i) {
    if (i > 0) out[at++] = '/';
    for (int bit = 7; bit >= 0; --bit) out[at++] = (char)('0' + ((octets[i] >> bit) & 1));
  }
  out[at] = '\0';
}

/* ---- printing ---- */

static const char* command_name(U8 type) {
  static const char* names[] = {"Add", "Move", "Modify", "Subtract", "AuditCapabilities", "AuditValue", "Notify",
                                "ServiceChange"};
  return type < sizeof names / sizeof names[0] ? names[type] : "command";
}

static void context_text(const MgMgcoContextId* c, char* out, size_t size) {
  if (c->type.val == MGT_CXTID_OTHER) snprintf(out, size, "%lu", (unsigned long)c->val.val);
  else snprintf(out, size, "%s", c->type.val == MGT_CXTID_CHOOSE ? "$" : c->type.val == MGT_CXTID_ALL ? "*" : "-");
}

static void term_text(const MgMgcoTermIdLst* lst, char* out, size_t size) {
  const MgMgcoTermId* t = lst->num.val > 0 && lst->terms != NULL ? lst->terms[0] : NULL;
  if (t == NULL) snprintf(out, size, "(none)");
  else if (t->type.val == MGT_TERMID_OTHER) snprintf(out, size, "%.*s", t->name.loc.len, (const char*)t->name.loc.val);
  else snprintf(out, size, "%s", t->type.val == MGT_TERMID_ROOT ? "ROOT" : t->type.val == MGT_TERMID_CHOOSE ? "$" : "*");
}

/* ---- our ServiceChange ---- */

static void service_change(U8 method, const char* reason) {
  MgMgcoTxn* txn = NULL;
  MgMgcoMsg* m = new_message(MGT_TXNREQ, &txn);
  if (m == NULL) return;
  txn->u.req.pres.pres = PRSNT_NODEF; /* no id: the stack counts ours */
  LIST(m, txn->u.req.al.num, txn->u.req.al.actns, 1);
  MgMgcoActionReq* a = ITEM(m, txn->u.req.al.actns, 0);
  a->pres.pres = PRSNT_NODEF;
  a->cxtId.type = (TknU8){PRSNT_NODEF, MGT_CXTID_NULL};
  LIST(m, a->cl.num, a->cl.cmds, 1);
  MgMgcoCommandReq* c = ITEM(m, a->cl.cmds, 0);
  c->pres.pres = PRSNT_NODEF;
  c->cmd.type = (TknU8){PRSNT_NODEF, MGT_SVCCHG};
  MgMgcoSvcChgReq* svc = &c->cmd.u.svc;
  svc->pres.pres = PRSNT_NODEF;
  term_id(m, &svc->termIdLst, MGT_TERMID_ROOT, NULL, 0);
  svc->parm.pres.pres = PRSNT_NODEF;
  svc->parm.meth.pres.pres = PRSNT_NODEF;
  svc->parm.meth.type = (TknU8){PRSNT_NODEF, method};
  svc->parm.reason = text(m, reason, strlen(reason));
  printf("request: ServiceChange ROOT, method %s, reason %s\n", method == MGT_SVCCHGMETH_RESTART ? "Restart" : "Forced",
         reason);
  if (zlq_mgco_send_msg(USER_SAP, m) != ROK) {
    printf("ServiceChange not sent\n");
    cmFreeMem(m);
  }
  fflush(stdout);
}

/* ---- answers to the controller ---- */

/* The Local descriptor of a new termination: where it takes media. */
static void local_descriptor(MgMgcoMsg* m, MgMgcoTermAuditRes* audit, U16 streamId, U32 termination) {
  char sdp[160];
  char host[INET6_ADDRSTRLEN] = "";
  if (opt.own.type == CM_NETADDR_IPV6) {
    inet_ntop(AF_INET6, opt.own.u.ipv6NetAddr, host, sizeof host);
  } else {
    U32 a = htonl(opt.own.u.ipv4NetAddr);
    inet_ntop(AF_INET, &a, host, sizeof host);
  }
  int len = snprintf(sdp, sizeof sdp, "v=0\nc=IN %s %s\nm=audio %lu RTP/AVP 0\n",
                     opt.own.type == CM_NETADDR_IPV6 ? "IP6" : "IP4", host, 4000ul + 2ul * termination);
  LIST(m, audit->num, audit->parms, 1);
  MgMgcoAudRetParm* p = ITEM(m, audit->parms, 0);
  p->type = (TknU8){PRSNT_NODEF, MGT_MEDIADESC};
  LIST(m, p->u.media.num, p->u.media.parms, 1);
  MgMgcoMediaPar* par = ITEM(m, p->u.media.parms, 0);
  par->type = (TknU8){PRSNT_NODEF, MGT_MEDIAPAR_STRPAR};
  par->u.stream.pres.pres = PRSNT_NODEF;
  par->u.stream.streamId = (TknU16){PRSNT_NODEF, streamId};
  par->u.stream.sl.pres.pres = PRSNT_NODEF;
  par->u.stream.sl.loc.pres.pres = PRSNT_NODEF;
  par->u.stream.sl.loc.sdp = text(m, sdp, (size_t)len);
}

/* The stream the request's Media descriptor names (1 when none). */
static U16 stream_of(const MgMgcoAmmReq* add) {
  for (U16 i = 0; add->dl.descs != NULL && i < add->dl.num.val; ++i) {
    const MgMgcoAmmDesc* d = add->dl.descs[i];
    if (d == NULL || d->type.val != MGT_MEDIADESC) continue;
    for (U16 k = 0; d->u.media.parms != NULL && k < d->u.media.num.val; ++k) {
      const MgMgcoMediaPar* p = d->u.media.parms[k];
      if (p != NULL && p->type.val == MGT_MEDIAPAR_STRPAR && p->u.stream.streamId.pres) return p->u.stream.streamId.val;
    }
  }
  return 1;
}

/* Fills the reply to one command; prints request and answer. */
static void answer_command(MgMgcoMsg* m, U32 id, const MgMgcoContextId* cxt, MgMgcoContextId* replyCxt,
                           const MgMgcoCommandReq* req, MgMgcoCmdReply* rep) {
  const MgMgcoCmd* cmd = &req->cmd;
  const MgMgcoTermIdLst* terms = cmd->type.val == MGT_SVCCHG ? &cmd->u.svc.termIdLst
                                 : cmd->type.val <= MGT_MODIFY ? &cmd->u.add.termIdLst
                                                               : &cmd->u.sub.termIdLst;
  char cxtText[16], termText[80];
  context_text(cxt, cxtText, sizeof cxtText);
  term_text(terms, termText, sizeof termText);
  printf("request %lu: %s %s in context %s\n", (unsigned long)id, command_name(cmd->type.val), termText, cxtText);

  rep->pres.pres = PRSNT_NODEF;
  rep->type = cmd->type;
  const char* extra = "";
  switch (cmd->type.val) {
    case MGT_ADD: {
      if (cxt->type.val == MGT_CXTID_CHOOSE) *replyCxt = (MgMgcoContextId){{PRSNT_NODEF, MGT_CXTID_OTHER}, {PRSNT_NODEF, nextContext++}};
      const MgMgcoTermId* t = terms->num.val > 0 ? terms->terms[0] : NULL;
      U32 n = nextTermination;
      if (t != NULL && t->type.val == MGT_TERMID_CHOOSE) chosen_name(nextTermination++, termText, sizeof termText);
      rep->u.add.pres.pres = PRSNT_NODEF;
      term_id(m, &rep->u.add.termIdLst, MGT_TERMID_OTHER, termText, strlen(termText));
      local_descriptor(m, &rep->u.add.audit, stream_of(&cmd->u.add), n);
      extra = " with a Local descriptor";
      break;
    }
    case MGT_MODIFY:
    case MGT_SUB: {
      MgMgcoAmmsReply* amms = cmd->type.val == MGT_SUB ? &rep->u.sub : &rep->u.mod;
      amms->pres.pres = PRSNT_NODEF;
      amms->termIdLst = *terms; /* shared with the request, which outlives the send */
      break;
    }
    case MGT_AUDITVAL:
      rep->u.aval.type = (TknU8){PRSNT_NODEF, MGT_TERMAUDIT};
      rep->u.aval.u.other.pres.pres = PRSNT_NODEF;
      rep->u.aval.u.other.termIdLst = *terms;
      break;
    default:
      /* ServiceChange, Notify and the rest: taken as they are. */
      rep->u.svc.pres.pres = PRSNT_NODEF;
      rep->u.svc.termIdLst = *terms;
      break;
  }
  char answerCxt[16];
  context_text(replyCxt, answerCxt, sizeof answerCxt);
  printf("answer %lu: %s %s in context %s%s\n", (unsigned long)id, command_name(cmd->type.val), termText, answerCxt,
         extra);
}

static void answer_request(const MgMgcoTxnReq* req) {
  MgMgcoTxn* txn = NULL;
  MgMgcoMsg* m = new_message(MGT_TXNREPLY, &txn);
  if (m == NULL) return;
  const U32 id = req->transId.val;
  MgMgcoTxnReply* reply = &txn->u.reply;
  reply->pres.pres = PRSNT_NODEF;
  reply->transId = req->transId;
  reply->type = (TknU8){PRSNT_NODEF, MGT_TXNREPLY_ACTIONS};
  const U16 actions = req->al.actns != NULL ? req->al.num.val : 0;
  LIST(m, reply->u.arl.num, reply->u.arl.repl, actions);
  for (U16 i = 0; i < actions; ++i) {
    const MgMgcoActionReq* a = req->al.actns[i];
    MgMgcoActnReply* ar = ITEM(m, reply->u.arl.repl, i);
    ar->pres.pres = PRSNT_NODEF;
    ar->cxtId = a->cxtId;
    ar->repErrSet.pres.pres = PRSNT_NODEF;
    ar->repErrSet.reply.pres.pres = PRSNT_NODEF;
    const U16 cmds = a->cl.cmds != NULL ? a->cl.num.val : 0;
    LIST(m, ar->repErrSet.reply.cl.num, ar->repErrSet.reply.cl.repl, cmds);
    for (U16 k = 0; k < cmds; ++k)
      answer_command(m, id, &a->cxtId, &ar->cxtId, a->cl.cmds[k], ITEM(m, ar->repErrSet.reply.cl.repl, k));
  }
  if (opt.slowMs > 0) zlq_msleep(opt.slowMs);
  if (zlq_mgco_send_msg(USER_SAP, m) != ROK) {
    printf("answer %lu not sent\n", (unsigned long)id);
    cmFreeMem(m);
  }
}

/* ---- callbacks ---- */

static void on_txn(Pst* pst, SuId suId, struct MgMgcoMsg* msg) {
  (void)pst;
  (void)suId;
  for (U16 i = 0; msg->body.type.val == MGT_TXN && i < msg->body.u.tl.num.val; ++i) {
    const MgMgcoTxn* t = msg->body.u.tl.txns[i];
    if (t->type.val == MGT_TXNREQ) answer_request(&t->u.req);
    if (t->type.val != MGT_TXNREPLY) continue;
    const MgMgcoTxnReply* r = &t->u.reply;
    if (r->type.val == MGT_TXNREPLY_ERR)
      printf("answer to our transaction %lu: error %u\n", (unsigned long)r->transId.val, r->u.err.code.val);
    else
      printf("answer to our transaction %lu: accepted\n", (unsigned long)r->transId.val);
    if (stopping) leftService = 1;
  }
  if (msg->body.type.val == MGT_ERRDESC) printf("error from the controller: %u\n", msg->body.u.err.code.val);
  cmFreeMem(msg); /* ours once handed over; what it printed goes out from the main loop */
}

static void on_txn_sta(Pst* pst, SuId suId, struct MgMgcoInd* ind) {
  (void)pst;
  (void)suId;
  printf("transaction %lu %s\n", (unsigned long)ind->transId.val,
         ind->err.code.val == MGT_IND_TXN_TIMEOUT ? "timed out: no answer from the controller" : "could not be sent");
  fflush(stdout);
  if (stopping) leftService = 1;
  cmFreeMem(ind);
}

static void on_sta(Pst* pst, SuId suId, struct MgMgtSta* sta) {
  (void)pst;
  (void)suId;
  heard = sta->status == MGT_STA_PEER_UP;
  printf("controller %s\n", heard ? "heard" : "lost");
  fflush(stdout);
}

static void on_tucl_alarm(Pst* pst, struct HiMngmt* usta) {
  (void)pst;
  fprintf(stderr, "TUCL alarm: event %u cause %u\n", usta->t.usta.alarm.event, usta->t.usta.alarm.cause);
}

static void on_mg_alarm(Pst* pst, struct MgMngmt* usta) {
  (void)pst;
  fprintf(stderr, "H.248 alarm: event %u cause %u\n", usta->t.usta.alarm.event, usta->t.usta.alarm.cause);
}

static void on_cmd(Pst* pst, SuId suId, struct MgMgcoCommand* cmd) {
  (void)pst, (void)suId, (void)cmd;
}
static void on_cntrl_cfm(Pst* pst, SuId suId, struct MgMgtCntrl* cntrl, Reason reason) {
  (void)pst, (void)suId, (void)cntrl, (void)reason;
}
static void on_audit_cfm(Pst* pst, SuId suId, struct MgMgtAudit* audit, Reason reason) {
  (void)pst, (void)suId, (void)audit, (void)reason;
}

/* ---- configuration ---- */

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
  cfg.t.cfg.hiGen.timeRes = HI_PERIOD;
  set_dest_sm_pst(&cfg.t.cfg.hiGen.lmPst);
  cfg.t.cfg.hiGen.lmPst.srcEnt = ENTHI;
  if (!check("TUCL general configuration", zlq_cfg_tucl(&pst, &cfg))) return 0;
  memset(&cfg, 0, sizeof cfg);
  smHdrInit(&cfg.hdr);
  cfg.hdr.elmId.elmnt = STTSAP;
  cfg.t.cfg.hiSap.spId = TUCL_SAP;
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
  MgGenCfg* gen = &cfg.t.cfg.genCfg;
  gen->maxSSaps = MG_MAX_SSAPS;
  gen->maxTSaps = MG_MAX_TSAPS;
  gen->maxServers = MG_MAX_SERVERS;
  gen->maxPeers = MG_MAX_PEER;
  gen->maxTxn = MG_MAX_OUTSTANDING_TRANSACTIONS;
  gen->numBlks = MG_NUM_BLK;
  gen->initRtt = (U16)opt.rtt;
  gen->mtuSize = MG_MAX_MTU_SIZE;
  set_dest_sm_pst(&gen->sm);
  gen->sm.srcEnt = ENTMG;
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

  /* The controller: reached at its address; its MID is its own business. */
  cfg = mg_block(STGCPENT, 0);
  MgGcpEntCfg* peer = &cfg.t.cfg.mgGcpEnt;
  peer->peerId = MGC_PEER;
  peer->sSAPId = MG_SSAP;
  peer->peerAddrTbl.count = 1;
  peer->peerAddrTbl.netAddr[0] = opt.mgc;
  peer->port = opt.mgcPort;
  peer->protocol = LMG_PROTOCOL_MGCO;
  peer->transportType = opt.transport;
  peer->encodingScheme = opt.encoding;
  peer->version = LMG_VER_PROF_MGCO_H248_1_0;
  if (!check("H.248 peer", zlq_cfg_mg(&pst, &cfg))) return 0;

  cfg = mg_block(STSERVER, 0);
  MgTptSrvCfg* srv = &cfg.t.cfg.tptSrvr;
  srv->srvId = MG_SERVER;
  srv->tSAPId = MG_TSAP;
  srv->transportType = opt.transport;
  if (opt.own.type == CM_NETADDR_IPV6) {
    srv->tptAddr.type = CM_TPTADDR_IPV6;
    memcpy(srv->tptAddr.u.ipv6TptAddr.ipv6NetAddr, opt.own.u.ipv6NetAddr, 16);
    srv->tptAddr.u.ipv6TptAddr.port = opt.ownPort;
  } else {
    srv->tptAddr.type = CM_TPTADDR_IPV4;
    srv->tptAddr.u.ipv4TptAddr.address = opt.own.u.ipv4NetAddr;
    srv->tptAddr.u.ipv4TptAddr.port = opt.ownPort;
  }
  if (!check("H.248 server", zlq_cfg_mg(&pst, &cfg))) return 0;

  cfg = mg_block(STTSAP, MG_TSAP);
  cfg.t.cntrl.action = ABND_ENA;
  if (!check("H.248 transport bind", zlq_cntrl_mg(&pst, &cfg))) return 0;

  /* Our MID: the address the server is bound to. */
  MgMngmt sta = mg_block(STSERVER, MG_SERVER), cfm;
  if (!check("H.248 server status", zlq_sta_mg(&pst, &sta, &cfm))) return 0;
  const CmTptAddr* bound = &cfm.t.ssta.s.mgTptSrvSta.tptAddr;
  char host[INET6_ADDRSTRLEN] = "";
  if (bound->type == CM_TPTADDR_IPV6) {
    inet_ntop(AF_INET6, bound->u.ipv6TptAddr.ipv6NetAddr, host, sizeof host);
    snprintf(ownMid, sizeof ownMid, "[%s]:%u", host, bound->u.ipv6TptAddr.port);
  } else {
    U32 a = htonl(bound->u.ipv4TptAddr.address);
    inet_ntop(AF_INET, &a, host, sizeof host);
    snprintf(ownMid, sizeof ownMid, "[%s]:%u", host, bound->u.ipv4TptAddr.port);
  }
  return 1;
}

static MuMngmt mu_block(S16 elmnt, S16 inst) {
  MuMngmt m;
  memset(&m, 0, sizeof m);
  smHdrInit(&m.hdr);
  m.hdr.elmId.elmnt = elmnt;
  m.hdr.elmId.elmntInst1 = inst;
  return m;
}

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
  cfg.t.sapCfg.selector = 1; /* sends go down by direct call: one thread less on the way */
  if (!check("user SAP", zlq_cfg_mu(&pst, &cfg))) return 0;
  cfg = mu_block(STSSAP, USER_SAP);
  cfg.t.cntrl.action = ABND_ENA;
  return check("user SAP bind", zlq_cntrl_mu(&pst, &cfg));
}

/* ---- command line ---- */

static int address(const char* s, CmNetAddr* out) {
  memset(out, 0, sizeof *out);
  struct in_addr a4;
  if (inet_pton(AF_INET, s, &a4) == 1) {
    out->type = CM_NETADDR_IPV4;
    out->u.ipv4NetAddr = ntohl(a4.s_addr);
    return 1;
  }
  out->type = CM_NETADDR_IPV6;
  return inet_pton(AF_INET6, s, out->u.ipv6NetAddr) == 1;
}

static int port(const char* s, U16* out) {
  char* end = NULL;
  unsigned long v = strtoul(s, &end, 10);
  *out = (U16)v;
  return *s != '\0' && *end == '\0' && v <= 65535;
}

static int parse(int argc, char** argv) {
  opt.transport = LMG_TPT_UDP;
  opt.encoding = LMG_ENC_TEXT;
  opt.rtt = MG_INIT_RTT;
  if (argc < 5 || !address(argv[1], &opt.mgc) || !port(argv[2], &opt.mgcPort) || !address(argv[3], &opt.own) ||
      !port(argv[4], &opt.ownPort) || opt.mgc.type != opt.own.type)
    return 0;
  for (int i = 5; i < argc; ++i) {
    if (strcmp(argv[i], "udp") == 0) opt.transport = LMG_TPT_UDP;
    else if (strcmp(argv[i], "tcp") == 0) opt.transport = LMG_TPT_TCP;
    else if (strcmp(argv[i], "text") == 0) opt.encoding = LMG_ENC_TEXT;
    else if (strcmp(argv[i], "binary") == 0) opt.encoding = LMG_ENC_BINARY;
    else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) opt.seconds = atoi(argv[++i]);
    else if (strcmp(argv[i], "--rtt") == 0 && i + 1 < argc) opt.rtt = atoi(argv[++i]);
    else if (strcmp(argv[i], "--slow") == 0 && i + 1 < argc) opt.slowMs = atoi(argv[++i]);
    else return 0;
  }
  return opt.rtt > 0 && opt.rtt < 65536;
}

int main(int argc, char** argv) {
  if (!parse(argc, argv)) {
    fprintf(stderr, "usage: mg_gateway <controller address> <controller port> <own address> <own port> "
                    "[udp|tcp] [text|binary] [--seconds N] [--rtt MS] [--slow MS]\n");
    return EXIT_FAILURE;
  }
  zlq_mg_event_interface_t callbacks = {
      {app_log, on_tucl_alarm, on_mg_alarm},
      {on_txn, on_cmd, on_txn_sta, on_sta, on_cntrl_cfm, on_audit_cfm},
  };
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);
  /* The lines printed for each request and answer go out from the main loop
   * (every 10 ms), not from the stack's thread that answers the controller. */
  setvbuf(stdout, NULL, _IOFBF, 1 << 16);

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
    printf("gateway %s over %s%s, controller at port %u\n", ownMid, opt.transport == LMG_TPT_TCP ? "TCP" : "UDP",
           opt.encoding == LMG_ENC_BINARY ? " in binary" : "", opt.mgcPort);
    service_change(MGT_SVCCHGMETH_RESTART, "901");
    for (int waited = 0; !stopping && (opt.seconds == 0 || waited < opt.seconds * 100); ++waited) {
      zlq_msleep(10);
      fflush(stdout);
    }
    /* Out of service before it goes: waits for a controller that answers. */
    stopping = 1;
    service_change(MGT_SVCCHGMETH_FORCED, "905");
    for (int waited = 0; heard && !leftService && waited < 300; ++waited) zlq_msleep(10);
  }

  zlq_mg_free_mu();
  zlq_mg_free_mg();
  zlq_mg_free_tucl();
  zlq_mg_free_sm();
  zlq_mg_free_gen();
  printf("gateway stopped\n");
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
