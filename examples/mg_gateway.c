/* A media gateway on libzlq_mg that a media-gateway controller controls
 * over H.248 (text or binary encoding, UDP or TCP). It starts the stack,
 * configures the TUCL, H.248 and H.248-user layers with one server on its
 * own address and the controller as its peer, and registers with a
 * ServiceChange (Restart, 901); a registration that times out is sent
 * again after a random wait that doubles each time. It answers Add,
 * Modify, Subtract, AuditValue and a controller's ServiceChange, and Move,
 * AuditCapabilities and Notify with error 501 "Not Implemented". It prints
 * each request and answer. On SIGINT or SIGTERM it takes itself out of
 * service (ServiceChange Forced, 905) and stops.
 *
 *   mg_gateway <controller address> <controller port> <own address> <own port>
 *              [udp|tcp] [text|binary] [--seconds N] [--rtt MS] [--slow MS] [--trace]
 *
 * Its MID is its own address and port ("[127.0.0.1]:2944"), which the
 * stack writes into every message that has none; own port 0 takes the port
 * the system chooses. --seconds stops it after N seconds, --rtt sets the
 * initial round-trip time (default MG_INIT_RTT ms), --slow makes it take MS
 * milliseconds to answer each request (to see the stack's Pending),
 * --trace logs every message sent and received (and the rest of the
 * library's log). A wrong command line ends it with status 2, a gateway
 * that cannot serve with status 1.
 *
 * Each termination it adds takes an RTP port of its own from a bounded
 * pool and gives it back when it is subtracted; an Add of $ in context $
 * makes a context, which lives while it holds a termination. The
 * terminations it chooses are "rtp/N" in text; a binary name is octets,
 * so there they are the RTP group's octet 1 and N in two octets
 * ("00000001/00000000/00000001"). What it cannot carry out is answered
 * with the H.248 error that says why (H.248.1 section 8.2.2), and the rest
 * of its transaction is not carried out.
 *
 * Its main thread sleeps until it has something to do: a signal, or a
 * registration to send again. Callbacks run on the stack's threads, each
 * writing what it printed in one go; they make no blocking call, which the
 * library would refuse there. */
#define _GNU_SOURCE /* sem_clockwait */
#include <arpa/inet.h>
#include <errno.h>
#include <limits.h>
#include <semaphore.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "mgkit/mgco_values.h"
#include "mgkit/wire_status.h"
#include "zlq_mg.h"

enum { TUCL_SAP = 0, MG_TSAP = 0, MG_SSAP = 0, MG_SERVER = 0, MGC_PEER = 1, USER_SAP = 0 };

/* What the command line says; set before the stack's threads start. */
static struct {
  CmNetAddr mgc, own;
  U16 mgcPort, ownPort;
  U8 transport, encoding;
  long seconds; /* 0: until a signal */
  long rtt, slowMs;
  int trace;
} opt;

/* Shared between main, the signal handler and the stack's threads. */
static atomic_int stopping;
static atomic_int heard;        /* the controller answers */
static atomic_int registered;   /* it accepted our registration */
static atomic_int regTimedOut;  /* our registration went unanswered, or its answer did not read */
static atomic_int leftService;  /* it answered our last ServiceChange */
static atomic_int serverCause;  /* why the server did not open (LHI_CAUSE_...) */
static atomic_int serverFailed; /* an open server's socket failed */

/* The main thread waits on it; whoever changes what it looks at posts it. */
static sem_t mainWakes;

static long long now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

static void wake_main(void) { sem_post(&mainWakes); }

/* Until posted or until `deadline` (ms, monotonic; LLONG_MAX: no limit). */
static void wait_main(long long deadline) {
  if (deadline == LLONG_MAX) {
    while (sem_wait(&mainWakes) != 0 && errno == EINTR) {
    }
    return;
  }
  const struct timespec at = {(time_t)(deadline / 1000), (long)(deadline % 1000) * 1000000L};
  while (sem_clockwait(&mainWakes, CLOCK_MONOTONIC, &at) != 0 && errno == EINTR) {
  }
}

static void on_signal(int sig) {
  (void)sig;
  atomic_store(&stopping, 1);
  wake_main(); /* async-signal-safe */
}

static void app_log(uint8_t level, char* fmt, ...) {
  if (!opt.trace && level < ZLQ_LOGLEVEL_NOTICE && level != ZLQ_LOGLEVEL_WARN) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
}

/* ---- names of what the stack reports ---- */

struct named {
  unsigned value;
  const char* name;
  const char* words;
};

static const struct named kTuclEvents[] = {
    {LHI_EVENT_SRV_OPEN_FAIL, "LHI_EVENT_SRV_OPEN_FAIL", "a server's socket did not open"},
    {LHI_EVENT_SRV_FAIL, "LHI_EVENT_SRV_FAIL", "a server's socket failed and was closed"},
};
static const struct named kTuclCauses[] = {
    {LHI_CAUSE_ADDR_IN_USE, "LHI_CAUSE_ADDR_IN_USE", "its address and port are in use"},
    {LHI_CAUSE_NO_PERMISSION, "LHI_CAUSE_NO_PERMISSION", "it may not use that address or port"},
    {LHI_CAUSE_ADDR_NOT_AVAIL, "LHI_CAUSE_ADDR_NOT_AVAIL", "that address is not on this host"},
    {LHI_CAUSE_NO_RESOURCES, "LHI_CAUSE_NO_RESOURCES", "the system is out of sockets or memory"},
    {LHI_CAUSE_SOCK_ERR, "LHI_CAUSE_SOCK_ERR", "a socket error"},
};
static const struct named kMgEvents[] = {
    {LMG_EVENT_TPTSRV, "LMG_EVENT_TPTSRV", "a server did not open or failed"},
};
static const struct named kMgCauses[] = {
    {LMG_CAUSE_TPT_FAILURE, "LMG_CAUSE_TPT_FAILURE", "its transport failed"},
};
#define NAMES(table) table, sizeof table / sizeof table[0]

static const struct named* find_name(const struct named* table, size_t n, unsigned value) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].value == value) return &table[i];
  return NULL;
}

/* "NAME (words)", or the bare number for a value of no name. */
static const char* name_text(const struct named* table, size_t n, unsigned value, char* out, size_t size) {
  const struct named* found = find_name(table, n, value);
  if (found == NULL) {
    snprintf(out, size, "%u", value);
  } else {
    snprintf(out, size, "%s (%s)", found->name, found->words);
  }
  return out;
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

/* A message of ours with one transaction of the given type. It carries no
 * MID: the stack writes the server's address, the MID we registered with. */
static MgMgcoMsg* new_message(U8 type, MgMgcoTxn** txn) {
  Ptr evnt = NULL;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), MG_MAXBLKSIZE, NULL, &evnt) != ROK) return NULL;
  MgMgcoMsg* m = evnt;
  m->pres.pres = PRSNT_NODEF;
  m->ver = (TknU8){PRSNT_NODEF, 1};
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

/* The own address as text. */
static void own_host(char* out, size_t size) {
  if (opt.own.type == CM_NETADDR_IPV6) {
    inet_ntop(AF_INET6, opt.own.u.ipv6NetAddr, out, (socklen_t)size);
  } else {
    U32 a = htonl(opt.own.u.ipv4NetAddr);
    inet_ntop(AF_INET, &a, out, (socklen_t)size);
  }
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

/* ---- terminations and contexts ----
 *
 * Only the stack's thread that answers the controller uses them. A slot of
 * the pool is a termination and its RTP port; a context is the id its
 * terminations carry, and ends with its last one. */

enum { RTP_FIRST_PORT = 4000, RTP_PORTS = 500, NAME_MAX_LEN = 64 };
enum { LAST_CONTEXT_ID = 0xFFFFFFFD }; /* CHOOSE and ALL above it (H.248.1 Annex A) */

static struct {
  int used;
  U32 context;
  char name[NAME_MAX_LEN + 1];
} terms[RTP_PORTS];
static U32 lastContext, lastChosen;

static unsigned rtp_port(int slot) { return RTP_FIRST_PORT + 2u * (unsigned)slot; }

/* The slot of the termination named so, in context cxt (ANY: wherever); -1 for none. */
enum { ANY = 0 };
static int find_term(const char* name, U32 cxt) {
  for (int i = 0; i < RTP_PORTS; ++i)
    if (terms[i].used && (cxt == ANY || terms[i].context == cxt) && strcmp(terms[i].name, name) == 0)
      return i;
  return -1;
}

static int context_exists(U32 id) {
  for (int i = 0; i < RTP_PORTS; ++i)
    if (terms[i].used && terms[i].context == id) return 1;
  return 0;
}

/* A context id that no context has; at most RTP_PORTS are in use. */
static U32 new_context(void) {
  do lastContext = lastContext >= LAST_CONTEXT_ID ? 1 : lastContext + 1;
  while (context_exists(lastContext));
  return lastContext;
}

static int free_slot(void) {
  for (int i = 0; i < RTP_PORTS; ++i)
    if (!terms[i].used) return i;
  return -1;
}

/* ---- answers to the controller ---- */

/* H.248 errors (the texts of H.248.8) of what it cannot carry out. */
enum {
  ERR_INCORRECT_ID = 410,
  ERR_UNKNOWN_CONTEXT = 411,
  ERR_UNKNOWN_TERMINATION = 430,
  ERR_NO_MATCH = 431,
  ERR_TERMINATION_IN_CONTEXT = 433,
  ERR_NOT_IMPLEMENTED = 501,
  ERR_NO_RESOURCES = 510
};

static const char* error_text(int code) {
  switch (code) {
    case ERR_INCORRECT_ID:
      return "Incorrect identifier";
    case ERR_UNKNOWN_CONTEXT:
      return "The transaction refers to an unknown ContextId";
    case ERR_UNKNOWN_TERMINATION:
      return "Unknown TerminationID";
    case ERR_NO_MATCH:
      return "No TerminationID matched a wildcard";
    case ERR_TERMINATION_IN_CONTEXT:
      return "TerminationID is already in a Context";
    case ERR_NOT_IMPLEMENTED:
      return "Not Implemented";
    default:
      return "Insufficient resources";
  }
}

/* The context an action works in: the one it names, or for $ the one its
 * first Add makes (id 0 until then). */
struct action_context {
  U8 type; /* MGT_CXTID_... */
  U32 id;
};

/* Whether the action's commands have a context to work in: $ has none
 * before its Add (H.248.1 section 8: CHOOSE asks for a new context). */
static int known_context(const struct action_context* ac) {
  switch (ac->type) {
    case MGT_CXTID_OTHER:
      return context_exists(ac->id);
    case MGT_CXTID_CHOOSE:
      return ac->id != 0;
    default:
      return 1; /* null and all */
  }
}

/* The context of the action's reply: a $ action the one it made, or null. */
static MgMgcoContextId reply_context(const struct action_context* ac) {
  MgMgcoContextId c = {{PRSNT_NODEF, ac->type}, {PRSNT_NODEF, ac->id}};
  if (ac->type == MGT_CXTID_CHOOSE) c.type.val = ac->id != 0 ? MGT_CXTID_OTHER : MGT_CXTID_NULL;
  return c;
}

/* 0 when the termination of a Modify, Subtract, AuditValue or ServiceChange
 * is there to act on, else why not. */
static int existing(const struct action_context* ac, const MgMgcoTermId* t) {
  if (!known_context(ac)) return ERR_UNKNOWN_CONTEXT;
  if (t == NULL || t->type.val == MGT_TERMID_CHOOSE) return ERR_INCORRECT_ID; /* only Add may choose */
  if (t->type.val != MGT_TERMID_OTHER) return 0;                              /* ROOT and all */
  if (t->name.loc.len > NAME_MAX_LEN) return ERR_UNKNOWN_TERMINATION;         /* none of ours is so long */
  char name[NAME_MAX_LEN + 1];
  snprintf(name, sizeof name, "%.*s", t->name.loc.len, (const char*)t->name.loc.val);
  if (ac->type == MGT_CXTID_NULL) return ERR_UNKNOWN_TERMINATION; /* all of ours are in contexts */
  return find_term(name, ac->type == MGT_CXTID_ALL ? ANY : ac->id) >= 0 ? 0 : ERR_UNKNOWN_TERMINATION;
}

/* The Local descriptor of a new termination: where it takes media. */
static void local_descriptor(MgMgcoMsg* m, MgMgcoTermAuditRes* audit, U16 streamId, unsigned port) {
  char sdp[160];
  char host[INET6_ADDRSTRLEN] = "";
  own_host(host, sizeof host);
  int len = snprintf(sdp, sizeof sdp, "v=0\nc=IN %s %s\nm=audio %u RTP/AVP 0\n",
                     opt.own.type == CM_NETADDR_IPV6 ? "IP6" : "IP4", host, port);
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

/* Add: a termination of its own, with its port, in the action's context
 * (made now for $); its name into `name`. */
static int add(MgMgcoMsg* m, struct action_context* ac, const MgMgcoAmmReq* req, MgMgcoAmmsReply* rep,
               char* name, size_t size) {
  const MgMgcoTermId* t = req->termIdLst.num.val > 0 ? req->termIdLst.terms[0] : NULL;
  if (t == NULL || t->type.val == MGT_TERMID_ROOT) return ERR_INCORRECT_ID; /* H.248.1 section 6.2.5 */
  if (t->type.val == MGT_TERMID_ALL) return ERR_NO_MATCH; /* nothing waits outside a context */
  if (ac->type == MGT_CXTID_NULL || ac->type == MGT_CXTID_ALL ||
      (ac->type == MGT_CXTID_OTHER && !known_context(ac)))
    return ERR_UNKNOWN_CONTEXT;
  if (t->type.val == MGT_TERMID_OTHER) {
    if (t->name.loc.len > NAME_MAX_LEN) return ERR_INCORRECT_ID;
    if (find_term(name, ANY) >= 0) return ERR_TERMINATION_IN_CONTEXT;
  }
  const int slot = free_slot();
  if (slot < 0) return ERR_NO_RESOURCES;
  if (t->type.val == MGT_TERMID_CHOOSE) {
    do chosen_name(++lastChosen, name, size);
    while (find_term(name, ANY) >= 0);
  }
  if (ac->type == MGT_CXTID_CHOOSE && ac->id == 0) ac->id = new_context();
  terms[slot].used = 1;
  terms[slot].context = ac->id;
  snprintf(terms[slot].name, sizeof terms[slot].name, "%.64s", name);
  rep->pres.pres = PRSNT_NODEF;
  term_id(m, &rep->termIdLst, MGT_TERMID_OTHER, name, strlen(name));
  local_descriptor(m, &rep->audit, stream_of(req), rtp_port(slot));
  return 0;
}

/* Subtract: the terminations it names in the action's context give their
 * ports back (H.248.1 section 7.2.3: "*" every one of the context). */
static int subtract(const struct action_context* ac, const MgMgcoTermId* t) {
  const int why = existing(ac, t);
  if (why != 0) return why;
  if (t->type.val == MGT_TERMID_ROOT) return ERR_INCORRECT_ID;
  char name[NAME_MAX_LEN + 1] = "";
  if (t->type.val == MGT_TERMID_OTHER)
    snprintf(name, sizeof name, "%.*s", t->name.loc.len, (const char*)t->name.loc.val);
  int gone = 0;
  for (int i = 0; i < RTP_PORTS; ++i) {
    if (!terms[i].used || (ac->type != MGT_CXTID_ALL && terms[i].context != ac->id)) continue;
    if (t->type.val == MGT_TERMID_OTHER && strcmp(terms[i].name, name) != 0) continue;
    terms[i].used = 0;
    ++gone;
  }
  return gone > 0 ? 0 : ERR_NO_MATCH;
}

/* The error instead of what the command returns, in its own reply. */
static void command_error(MgMgcoMsg* m, const MgMgcoCmd* cmd, const MgMgcoTermIdLst* lst, MgMgcoCmdReply* rep,
                          int code) {
  MgMgcoErrDesc* err = NULL;
  MgMgcoTermAuditRes* audit = NULL;
  switch (cmd->type.val) {
    case MGT_ADD:
    case MGT_MOVE:
    case MGT_MODIFY:
    case MGT_SUB: {
      MgMgcoAmmsReply* amms = cmd->type.val == MGT_ADD    ? &rep->u.add
                              : cmd->type.val == MGT_MOVE ? &rep->u.move
                              : cmd->type.val == MGT_SUB  ? &rep->u.sub
                                                          : &rep->u.mod;
      amms->pres.pres = PRSNT_NODEF;
      amms->termIdLst = *lst;
      audit = &amms->audit;
      break;
    }
    case MGT_AUDITCAP:
    case MGT_AUDITVAL: {
      MgMgcoAuditReply* a = cmd->type.val == MGT_AUDITCAP ? &rep->u.acap : &rep->u.aval;
      a->type = (TknU8){PRSNT_NODEF, MGT_TERMAUDIT};
      a->u.other.pres.pres = PRSNT_NODEF;
      a->u.other.termIdLst = *lst;
      audit = &a->u.other.audit;
      break;
    }
    case MGT_SVCCHG:
      rep->u.svc.pres.pres = PRSNT_NODEF;
      rep->u.svc.termIdLst = *lst;
      rep->u.svc.res.type = (TknU8){PRSNT_NODEF, MGT_SVCCHGRES_ERR};
      err = &rep->u.svc.res.u.err;
      break;
    default: /* Notify */
      rep->u.ntfy.pres.pres = PRSNT_NODEF;
      rep->u.ntfy.termIdLst = *lst;
      err = &rep->u.ntfy.err;
      break;
  }
  if (audit != NULL) { /* the termination's audit holds it */
    LIST(m, audit->num, audit->parms, 1);
    MgMgcoAudRetParm* p = ITEM(m, audit->parms, 0);
    p->type = (TknU8){PRSNT_NODEF, MGT_ERRDESC};
    err = &p->u.err;
  }
  const char* words = error_text(code);
  err->pres.pres = PRSNT_NODEF;
  err->code = (TknU16){PRSNT_NODEF, (U16)code};
  err->text = text(m, words, strlen(words));
}

/* The terminations a request names. */
static const MgMgcoTermIdLst* terms_of(const MgMgcoCmd* cmd) {
  switch (cmd->type.val) {
    case MGT_ADD:
    case MGT_MOVE:
    case MGT_MODIFY:
      return &cmd->u.add.termIdLst;
    case MGT_NTFY:
      return &cmd->u.ntfy.termIdLst;
    case MGT_SVCCHG:
      return &cmd->u.svc.termIdLst;
    default: /* Subtract and the audits */
      return &cmd->u.sub.termIdLst;
  }
}

/* Carries out one command in the action's context and fills its reply,
 * each kind through its own member; prints request and answer. The H.248
 * error it answered, or 0. */
static int answer_command(MgMgcoMsg* m, U32 id, struct action_context* ac, const MgMgcoCommandReq* req,
                          MgMgcoCmdReply* rep) {
  const MgMgcoCmd* cmd = &req->cmd;
  const MgMgcoTermIdLst* lst = terms_of(cmd);
  const MgMgcoTermId* t = lst->num.val > 0 && lst->terms != NULL ? lst->terms[0] : NULL;
  char cxtText[16], termText[80];
  MgMgcoContextId asked = reply_context(ac);
  if (ac->type == MGT_CXTID_CHOOSE && ac->id == 0) asked.type.val = MGT_CXTID_CHOOSE;
  context_text(&asked, cxtText, sizeof cxtText);
  term_text(lst, termText, sizeof termText);
  printf("request %lu: %s %s in context %s\n", (unsigned long)id, command_name(cmd->type.val), termText, cxtText);

  rep->pres.pres = PRSNT_NODEF;
  rep->type = cmd->type;
  int code = 0;
  switch (cmd->type.val) {
    case MGT_ADD:
      code = add(m, ac, &cmd->u.add, &rep->u.add, termText, sizeof termText);
      break;
    case MGT_SUB:
      code = subtract(ac, t);
      if (code == 0) {
        rep->u.sub.pres.pres = PRSNT_NODEF;
        rep->u.sub.termIdLst = *lst; /* shared with the request, which outlives the send */
      }
      break;
    case MGT_MODIFY:
      code = existing(ac, t);
      if (code == 0) {
        rep->u.mod.pres.pres = PRSNT_NODEF;
        rep->u.mod.termIdLst = *lst;
      }
      break;
    case MGT_AUDITVAL:
      code = existing(ac, t);
      if (code == 0) {
        rep->u.aval.type = (TknU8){PRSNT_NODEF, MGT_TERMAUDIT};
        rep->u.aval.u.other.pres.pres = PRSNT_NODEF;
        rep->u.aval.u.other.termIdLst = *lst;
      }
      break;
    case MGT_SVCCHG: /* taken as it is */
      code = existing(ac, t);
      if (code == 0) {
        rep->u.svc.pres.pres = PRSNT_NODEF;
        rep->u.svc.termIdLst = *lst;
      }
      break;
    default: /* Move, AuditCapabilities, and Notify: the gateway's command, not the controller's */
      code = ERR_NOT_IMPLEMENTED;
      break;
  }
  if (code != 0) command_error(m, cmd, lst, rep, code);
  MgMgcoContextId answered = reply_context(ac);
  context_text(&answered, cxtText, sizeof cxtText);
  if (code != 0) {
    printf("answer %lu: %s %s in context %s: error %d %s\n", (unsigned long)id, command_name(cmd->type.val),
           termText, cxtText, code, error_text(code));
  } else {
    printf("answer %lu: %s %s in context %s%s\n", (unsigned long)id, command_name(cmd->type.val), termText,
           cxtText, cmd->type.val == MGT_ADD ? " with a Local descriptor" : "");
  }
  return code;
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
  int failed = 0;
  for (U16 i = 0; i < actions && !failed; ++i) {
    const MgMgcoActionReq* a = req->al.actns[i];
    struct action_context ac = {a->cxtId.type.val, a->cxtId.val.val};
    if (ac.type == MGT_CXTID_CHOOSE) ac.id = 0;
    MgMgcoActnReply* ar = ITEM(m, reply->u.arl.repl, i);
    reply->u.arl.num.val = (U16)(i + 1);
    ar->pres.pres = PRSNT_NODEF;
    ar->repErrSet.pres.pres = PRSNT_NODEF;
    ar->repErrSet.reply.pres.pres = PRSNT_NODEF;
    const U16 cmds = a->cl.cmds != NULL ? a->cl.num.val : 0;
    LIST(m, ar->repErrSet.reply.cl.num, ar->repErrSet.reply.cl.repl, cmds);
    for (U16 k = 0; k < cmds && !failed; ++k) {
      ar->repErrSet.reply.cl.num.val = (U16)(k + 1);
      const MgMgcoCommandReq* c = a->cl.cmds[k];
      /* H.248.1 section 8.2.2: at the first failing command the rest of the
       * transaction is not carried out, unless that command is optional. */
      failed = answer_command(m, id, &ac, c, ITEM(m, ar->repErrSet.reply.cl.repl, k)) != 0 && !c->opt.pres;
    }
    ar->cxtId = reply_context(&ac);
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
    if (r->type.val == MGT_TXNREPLY_ERR) {
      printf("answer to our transaction %lu: error %u\n", (unsigned long)r->transId.val, r->u.err.code.val);
    } else {
      printf("answer to our transaction %lu: accepted\n", (unsigned long)r->transId.val);
      atomic_store(&registered, 1);
    }
    if (atomic_load(&stopping)) {
      atomic_store(&leftService, 1);
      wake_main();
    }
  }
  if (msg->body.type.val == MGT_ERRDESC) printf("error from the controller: %u\n", msg->body.u.err.code.val);
  cmFreeMem(msg); /* ours once handed over */
  fflush(stdout); /* what the message made it print, in one write */
}

static void on_txn_sta(Pst* pst, SuId suId, struct MgMgcoInd* ind) {
  (void)pst;
  (void)suId;
  const int timedOut = ind->err.code.val == MGT_IND_TXN_TIMEOUT;
  const int unreadable = ind->err.code.val == MGT_IND_TXN_REPLY_UNREADABLE;
  if (timedOut || unreadable) {
    printf(
        "transaction %lu %s\n", (unsigned long)ind->transId.val,
        timedOut ? "timed out: no answer from the controller" : "answered with a reply that does not read");
  } else { /* the stack says why in the error's text */
    printf("transaction %lu could not be sent: %.*s\n", (unsigned long)ind->transId.val, ind->err.text.len,
           ind->err.text.val != NULL ? (const char*)ind->err.text.val : "");
  }
  if (atomic_load(&stopping)) {
    atomic_store(&leftService, 1);
  } else if ((timedOut || unreadable) && !atomic_load(&registered)) {
    /* Before registration the only request of ours is the registration. */
    atomic_store(&regTimedOut, 1);
  }
  fflush(stdout);
  wake_main();
  cmFreeMem(ind);
}

static void on_sta(Pst* pst, SuId suId, struct MgMgtSta* sta) {
  (void)pst;
  (void)suId;
  atomic_store(&heard, sta->status == MGT_STA_PEER_UP);
  printf("controller %s\n", sta->status == MGT_STA_PEER_UP ? "heard" : "lost");
  fflush(stdout);
  wake_main();
}

static void on_tucl_alarm(Pst* pst, struct HiMngmt* usta) {
  (void)pst;
  const CmAlarm* alarm = &usta->t.usta.alarm;
  char event[96], cause[96];
  fprintf(stderr, "TUCL alarm: %s, cause %s\n",
          name_text(NAMES(kTuclEvents), alarm->event, event, sizeof event),
          name_text(NAMES(kTuclCauses), alarm->cause, cause, sizeof cause));
  if (alarm->event == LHI_EVENT_SRV_OPEN_FAIL) atomic_store(&serverCause, alarm->cause);
  if (alarm->event == LHI_EVENT_SRV_FAIL) {
    atomic_store(&serverFailed, alarm->cause);
    wake_main();
  }
}

static void on_mg_alarm(Pst* pst, struct MgMngmt* usta) {
  (void)pst;
  const CmAlarm* alarm = &usta->t.usta.alarm;
  char event[96], cause[96];
  fprintf(stderr, "H.248 alarm: %s, cause %s\n",
          name_text(NAMES(kMgEvents), alarm->event, event, sizeof event),
          name_text(NAMES(kMgCauses), alarm->cause, cause, sizeof cause));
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

/* A configuration step: 0 accepted, 1 refused (the library's log says why
 * at INFO, shown with --trace), -1 no answer in time. */
static int check(const char* what, int32_t ret) {
  if (ret == LCM_PRIM_NOK)
    fprintf(stderr, "mg_gateway: %s: refused\n", what);
  else if (ret == -1)
    fprintf(stderr, "mg_gateway: %s: no answer from the layer in time\n", what);
  else if (ret != LCM_PRIM_OK)
    fprintf(stderr, "mg_gateway: %s: status %d\n", what, (int)ret);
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

/* Why the server did not open: the convergence layer's alarm, which comes
 * just after the refused bind. */
static void say_why_not_serving(void) {
  int cause = 0;
  for (int waited = 0; waited < 100 && (cause = atomic_load(&serverCause)) == 0; ++waited) zlq_msleep(10);
  const struct named* found = find_name(NAMES(kTuclCauses), (unsigned)cause);
  char host[INET6_ADDRSTRLEN] = "";
  own_host(host, sizeof host);
  fprintf(stderr, "mg_gateway: cannot serve on %s port %u over %s: %s\n", host, opt.ownPort,
          opt.transport == LMG_TPT_TCP ? "TCP" : "UDP",
          found != NULL ? found->words : "its server did not open");
}

static int configure_mg(char* ownMid, size_t size) {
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

  if (opt.trace) {
    cfg = mg_block(STGEN, 0);
    cfg.t.cntrl.action = AENA;
    cfg.t.cntrl.subAction = SATRC;
    if (!check("H.248 traces", zlq_cntrl_mg(&pst, &cfg))) return 0;
  }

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

  /* The bind opens the server; it is refused when the server cannot open. */
  cfg = mg_block(STTSAP, MG_TSAP);
  cfg.t.cntrl.action = ABND_ENA;
  if (zlq_cntrl_mg(&pst, &cfg) != LCM_PRIM_OK) {
    say_why_not_serving();
    return 0;
  }

  /* Our MID: the address the server is bound to. */
  MgMngmt sta = mg_block(STSERVER, MG_SERVER), cfm;
  if (!check("H.248 server status", zlq_sta_mg(&pst, &sta, &cfm))) return 0;
  const CmTptAddr* bound = &cfm.t.ssta.s.mgTptSrvSta.tptAddr;
  char host[INET6_ADDRSTRLEN] = "";
  if (bound->type == CM_TPTADDR_IPV6) {
    inet_ntop(AF_INET6, bound->u.ipv6TptAddr.ipv6NetAddr, host, sizeof host);
    snprintf(ownMid, size, "[%s]:%u", host, bound->u.ipv6TptAddr.port);
  } else {
    U32 a = htonl(bound->u.ipv4TptAddr.address);
    inet_ntop(AF_INET, &a, host, sizeof host);
    snprintf(ownMid, size, "[%s]:%u", host, bound->u.ipv4TptAddr.port);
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

static const char kUsage[] =
    "usage: mg_gateway <controller address> <controller port> <own address> <own port>\n"
    "                  [udp|tcp] [text|binary] [--seconds N] [--rtt MS] [--slow MS] [--trace]\n";

/* A wrong command line: which argument and why, then the usage; status 2. */
static void refuse(const char* fmt, ...) __attribute__((format(printf, 1, 2), noreturn));
static void refuse(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fputs("mg_gateway: ", stderr);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fprintf(stderr, "\n%s", kUsage);
  exit(2);
}

static void address(const char* what, const char* s, CmNetAddr* out) {
  memset(out, 0, sizeof *out);
  struct in_addr a4;
  if (inet_pton(AF_INET, s, &a4) == 1) {
    out->type = CM_NETADDR_IPV4;
    out->u.ipv4NetAddr = ntohl(a4.s_addr);
    return;
  }
  out->type = CM_NETADDR_IPV6;
  if (inet_pton(AF_INET6, s, out->u.ipv6NetAddr) != 1)
    refuse("%s '%s': not an IPv4 or IPv6 address", what, s);
}

/* A whole number from min to max, or refused naming what it is for. */
static long number(const char* what, const char* s, long min, long max, const char* kind) {
  char* end = NULL;
  errno = 0;
  long v = strtol(s, &end, 10);
  if (*s == '\0' || *end != '\0' || errno == ERANGE || v < min || v > max)
    refuse("%s '%s': not %s from %ld to %ld", what, s, kind, min, max);
  return v;
}

/* The value after option i. */
static const char* value(int argc, char** argv, int i) {
  if (i + 1 >= argc) refuse("%s needs a value", argv[i]);
  return argv[i + 1];
}

static void parse(int argc, char** argv) {
  static const char* positional[] = {"<controller address>", "<controller port>", "<own address>",
                                     "<own port>"};
  if (argc > 1 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
    fputs(kUsage, stdout);
    exit(0);
  }
  if (argc < 5) refuse("missing %s", positional[argc - 1]);
  address("controller address", argv[1], &opt.mgc);
  opt.mgcPort = (U16)number("controller port", argv[2], 0, 65535, "a port number");
  address("own address", argv[3], &opt.own);
  opt.ownPort = (U16)number("own port", argv[4], 0, 65535, "a port number");
  if (opt.mgc.type != opt.own.type)
    refuse("own address '%s' and controller address '%s': not of one family (IPv4 or IPv6)", argv[3],
           argv[1]);
  opt.transport = LMG_TPT_UDP;
  opt.encoding = LMG_ENC_TEXT;
  opt.rtt = MG_INIT_RTT;
  int transports = 0, encodings = 0;
  for (int i = 5; i < argc; ++i) {
    const char* a = argv[i];
    if (strcmp(a, "udp") == 0 || strcmp(a, "tcp") == 0) {
      if (transports++ > 0) refuse("'%s': the transport is given twice", a);
      opt.transport = a[0] == 't' ? LMG_TPT_TCP : LMG_TPT_UDP;
    } else if (strcmp(a, "text") == 0 || strcmp(a, "binary") == 0) {
      if (encodings++ > 0) refuse("'%s': the encoding is given twice", a);
      opt.encoding = a[0] == 'b' ? LMG_ENC_BINARY : LMG_ENC_TEXT;
    } else if (strcmp(a, "--seconds") == 0) {
      opt.seconds = number(a, value(argc, argv, i++), 1, 1000000, "a number of seconds");
    } else if (strcmp(a, "--rtt") == 0) {
      opt.rtt = number(a, value(argc, argv, i++), 1, 65535, "a number of milliseconds");
    } else if (strcmp(a, "--slow") == 0) {
      opt.slowMs = number(a, value(argc, argv, i++), 0, 60000, "a number of milliseconds");
    } else if (strcmp(a, "--trace") == 0) {
      opt.trace = 1;
    } else {
      refuse("'%s': not udp, tcp, text, binary or an option", a);
    }
  }
}

/* ---- running ---- */

/* H.248.1 sections 9.2 and 11.5: a gateway that cannot reach its controller
 * tries again after a random wait, so that gateways that restarted together
 * do not all come back at once; each wait may be twice the last, up to a
 * minute. */
enum { FIRST_RETRY_MS = 1000, LAST_RETRY_MS = 64000 };

static long long retry_wait(int* ceiling) {
  const long long wait = *ceiling / 2 + random() % (*ceiling / 2 + 1);
  if (*ceiling < LAST_RETRY_MS) *ceiling *= 2;
  return wait;
}

/* Registers, serves until told to stop, leaves service; 0 when its server
 * failed on the way. */
static int serve(void) {
  srandom((unsigned)(time(NULL) ^ getpid()));
  int ceiling = FIRST_RETRY_MS;
  long long retryAt = -1;
  const long long end = opt.seconds > 0 ? now_ms() + opt.seconds * 1000LL : LLONG_MAX;
  int cause = 0;
  service_change(MGT_SVCCHGMETH_RESTART, "901");
  while (!atomic_load(&stopping) && now_ms() < end && (cause = atomic_load(&serverFailed)) == 0) {
    wait_main(retryAt >= 0 && retryAt < end ? retryAt : end);
    if (atomic_exchange(&regTimedOut, 0)) {
      const long long wait = retry_wait(&ceiling);
      printf("registration timed out: registering again in %lld ms\n", wait);
      fflush(stdout);
      retryAt = now_ms() + wait;
    }
    if (retryAt >= 0 && now_ms() >= retryAt && !atomic_load(&registered)) {
      retryAt = -1;
      service_change(MGT_SVCCHGMETH_RESTART, "901");
    }
  }
  if (cause != 0) {
    const struct named* found = find_name(NAMES(kTuclCauses), (unsigned)cause);
    fprintf(stderr, "mg_gateway: its server failed (%s): stopping\n",
            found != NULL ? found->words : "socket error");
    return 0;
  }
  /* Out of service before it goes: waits for a controller that answers. */
  atomic_store(&stopping, 1);
  service_change(MGT_SVCCHGMETH_FORCED, "905");
  for (const long long until = now_ms() + 3000; atomic_load(&heard) && !atomic_load(&leftService) && now_ms() < until;)
    wait_main(until);
  return 1;
}

int main(int argc, char** argv) {
  parse(argc, argv);
  zlq_mg_event_interface_t callbacks = {
      {app_log, on_tucl_alarm, on_mg_alarm},
      {on_txn, on_cmd, on_txn_sta, on_sta, on_cntrl_cfm, on_audit_cfm},
  };
  sem_init(&mainWakes, 0, 0);
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);

  if (zlq_mg_init_gen(&callbacks) != 0) {
    fprintf(stderr, "mg_gateway: the stack's services did not start\n");
    return EXIT_FAILURE;
  }
  zlq_mg_init_sm();
  zlq_mg_init_tucl();
  zlq_mg_init_mg();
  zlq_mg_init_mu();

  char ownMid[64] = "";
  int ok = configure_tucl() && configure_mg(ownMid, sizeof ownMid) && configure_mu();
  if (ok) {
    printf("gateway %s over %s%s, controller at port %u\n", ownMid, opt.transport == LMG_TPT_TCP ? "TCP" : "UDP",
           opt.encoding == LMG_ENC_BINARY ? " in binary" : "", opt.mgcPort);
    ok = serve();
  }

  zlq_mg_free_mu();
  zlq_mg_free_mg();
  zlq_mg_free_tucl();
  zlq_mg_free_sm();
  zlq_mg_free_gen();
  printf("gateway stopped\n");
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
