/* libzlq_mg: H.248 (MEGACO) gateway-side control stack behind a C interface.
 *
 * Rules:
 * - Start with zlq_mg_init_gen() (copies the callback table; only zlq_log
 *   may be null), then start the four stack tasks; stop them again with the
 *   zlq_mg_free_* calls and end with zlq_mg_free_gen().
 * - Results: int32_t 0 for success; kit calls return S16 ROK (0) or
 *   RFAILED (1); synchronous management calls return the confirm's status
 *   (LCM_PRIM_OK 0, LCM_PRIM_NOK 1, LCM_PRIM_OK_NDONE 2) or -1 when no
 *   confirm came in time.
 * - Everything the library and the kit have to say goes to zlq_log; a failed
 *   task start or stop ends the process.
 * - Callbacks run on the stack's threads; records passed to them are owned
 *   as the H.248 user layer documents. Kit records (Pst, Header, ...) are
 *   the kit's own (mgkit/); the caller owns every record it passes in.
 * C and C++. */
#ifndef ZLQ_MG_H
#define ZLQ_MG_H

#include <pthread.h>
#include <stdint.h>
#include <unistd.h>

#include "mgkit/cm_mem.h"
#include "mgkit/gen.h"
#include "mgkit/ss_types.h"
#include "zlq_mg/zlq_lmu.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Kit records that travel through the callbacks by pointer. */
struct HiMngmt;
struct MgMngmt;
struct MgMgcoMsg;
struct MgMgcoCommand;
struct MgMgcoInd;
struct MgMgtSta;
struct MgMgtCntrl;
struct MgMgtAudit;
struct MgMgcoCtxt;

enum {
  ZLQ_LOGLEVEL_DEBUG = 1,
  ZLQ_LOGLEVEL_WARN = 2,
  ZLQ_LOGLEVEL_INFO = 3,
  ZLQ_LOGLEVEL_NOTICE = 4,
  ZLQ_LOGLEVEL_ERROR = 5,
  ZLQ_LOGLEVEL_CRIT = 6,
  ZLQ_LOGLEVEL_PUBLIC = 100
};

/* The application's callbacks. Only sm.zlq_log may be null.
 * zlq_mgco_txn_ind and zlq_mgco_txn_sta_ind hand over their structure: the
 * application frees it with cmFreeMem (or mgUtlDelMgMgcoMsg/Ind). Every
 * other structure is valid during the callback only, a command's body too;
 * keep a copy (mgUtlCpy...) of what is needed later. */
typedef struct zlq_mg_event_interface {
  struct zlq_sm_events {
    void (*zlq_log)(uint8_t level, char* fmt, ...);
    void (*zlq_tucl_alarm)(Pst* pst, struct HiMngmt* usta);
    void (*zlq_mg_alarm)(Pst* pst, struct MgMngmt* usta);
  } sm;
  struct zlq_mg_events {
    void (*zlq_mgco_txn_ind)(Pst* pst, SuId suId, struct MgMgcoMsg* msg);
    void (*zlq_mgco_cmd_ind)(Pst* pst, SuId suId, struct MgMgcoCommand* cmd);
    void (*zlq_mgco_txn_sta_ind)(Pst* pst, SuId suId, struct MgMgcoInd* ind);
    void (*zlq_mgco_sta_ind)(Pst* pst, SuId suId, struct MgMgtSta* sta);
    void (*zlq_mgco_cntrl_cfm)(Pst* pst, SuId suId, struct MgMgtCntrl* cntrl, Reason reason);
    void (*zlq_mgco_audit_cfm)(Pst* pst, SuId suId, struct MgMgtAudit* audit, Reason reason);
  } mg;
} zlq_mg_event_interface_t;

/* ---- Management transactions ---- */

#define MAX_TRANSID 255
#define ZLQ_INVALID_TRANSID 0xFF /* ret of a slot whose confirm is awaited */
#define LIBZLQ_MG_WAIT_SLEEP 1   /* ms per wait step */
#define LIBZLQ_MG_TIMEOUT 2000   /* wait steps */

/* One result slot, indexed by transaction id (1 to 254). */
typedef struct cfg_state {
  S16 ret; /* ZLQ_INVALID_TRANSID, the confirm's status, -1 (time-out) or 1 */
  U8 type;
  void* obj; /* caller's buffer for a status confirm */
} cfg_state_t;

typedef struct zlq_transId {
  U32 transId; /* the id handed out last */
  pthread_mutex_t lock;
} zlq_transId_t;

/* System-task ids of the four stack tasks. */
typedef struct zlq_taskIds {
  SSTskId sm;
  SSTskId hi;
  SSTskId mg;
  SSTskId mu;
} zlq_taskIds_t;

extern zlq_mg_event_interface_t g_zlq_event_inf;
extern cfg_state_t zlq_state[MAX_TRANSID];
extern zlq_transId_t zlq_transId;
extern zlq_taskIds_t g_zlq_taskId;
extern EpcTime g_lastLogPrint;
extern EpcTime g_currentTime;

/* Hands out the next id (1 to 254, after 254 comes 1) and arms its slot. */
S16 zlq_get_transId(void);

/* A sleep of x milliseconds. */
#define zlq_msleep(x) usleep((useconds_t)(x)*1000u)

/* ---- Reporting ---- */

static inline void zlq_fmt_check(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static inline void zlq_fmt_check(const char* fmt, ...) { (void)fmt; }

#define ZLQ_LOG(level, fmt, ...)                                                 \
  do {                                                                           \
    if (0) zlq_fmt_check(fmt, ##__VA_ARGS__);                                    \
    if (g_zlq_event_inf.sm.zlq_log != NULL)                                      \
      g_zlq_event_inf.sm.zlq_log((uint8_t)(level), (char*)(fmt), ##__VA_ARGS__); \
  } while (0)

/* ---- Sizing ---- */

#define MAX_MG_SAPS 25     /* user-layer service access points */
#define MG_MAXBLKSIZE 2048 /* event-memory block of received H.248 events */

/* Which information field an H.248-layer alarm carries. */
#define SMMG_UNKNOWNFIELD 0
#define SMMG_PEERINFO 1
#define SMMG_SAPID 2
#define SMMG_MEM 3
#define SMMG_SRVSTA 4
#define SMMG_PEERSTA 5
#define SMMG_SSAPSTA 6
#define SMMG_PARID 7
#define SMMG_NOT_APPL 8

/* Values for filling the kit configurations; the library reads none. */
#define S_PROC 1
#define S_INST 0
#define S_REG 0
#define S_POOL 0
#define POOL_LW_TR 1
#define POOL_UP_TR 2
#define HI_PERIOD 10
#define HI_MAX_SAPS 10
#define HI_MAX_NUM_OF_CON 100
#define HI_MAX_NUM_OF_FD_PER_SET 1024
#define HI_MAX_NUM_OF_FD_HASH_BINS 16
#define HI_MAX_NUM_OF_CLIENT_TO_ACCEPT 5
#define HI_MAX_SELECT_TIMEOUT_VALUE 20
#define HI_MAX_SCHED_TMR_VALUE 2
#define HI_MAX_RAW_MSG_TO_READ 10
#define HI_MAX_UDP_MSG_TO_READ 20
#define HI_MEM_POOL_START_THRESHOLD 4
#define HI_MEM_POOL_DROP_THRESHOLD 2
#define HI_MEM_POOL_STOP_THRESHOLD 5
#define HI_SAP_TXN_QUEUE_CONG_START_LIMIT 10000
#define HI_SAP_TXN_QUEUE_CONG_DROP_LIMIT 20000
#define HI_SAP_TXN_QUEUE_CONG_STOP_LIMIT 8000
#define MG_MAX_SSAPS 10
#define MG_MAX_TSAPS 10
#define MG_MAX_SERVERS 5
#define MG_NUM_BLK 4
#define MG_MAX_PEER 20
#define MG_LMG_GET_RSPACK_MGCO 0
#define MG_INIT_RTT 100
#define MG_MAX_OUTSTANDING_TRANSACTIONS 2000
#define MG_MAX_MTU_SIZE 1500
#define MG_MAX_PEERS 5
#define PRINTSIZE 100
#ifndef MG_DNS_IP
#define MG_DNS_IP 0x7F000035 /* 127.0.0.53: the host's own resolver; set per deployment */
#endif

/* ---- Start-up and shut-down ---- */

/* Copies the table, then starts the kit's services. -1 for a null table or
 * one with an unset callback other than zlq_log; the kit's result (1) when
 * the services run already or do not start. */
int32_t zlq_mg_init_gen(zlq_mg_event_interface_t* u_zlq_event_inf);
int32_t zlq_mg_init_sm(void);
int32_t zlq_mg_init_tucl(void);
int32_t zlq_mg_init_mg(void);
int32_t zlq_mg_init_mu(void);
int32_t zlq_mg_free_sm(void);
int32_t zlq_mg_free_tucl(void);
int32_t zlq_mg_free_mg(void);
int32_t zlq_mg_free_mu(void);
int32_t zlq_mg_free_gen(void);

/* ---- Sending, through the H.248 user layer ---- */

/* On the configured user SAP suId (0 to MAX_MG_SAPS - 1); sends on one SAP
 * are handed down one at a time. Result: the lower layer's, ROK when it
 * took the request; RFAILED for a bad or unconfigured SAP or a refusal, and
 * then the caller still owns what it passed. A transaction (msg) or error
 * (ind) handed down with ROK belongs to the stack: allocate it as an event
 * (cmAllocEvnt) and do not touch it afterwards. The other records stay the
 * caller's. A control or audit (MGT_CNTRL_..., MGT_AUDIT_... in
 * mgkit/mgco_cmd.h) taken is answered by zlq_mgco_cntrl_cfm or
 * zlq_mgco_audit_cfm: done, or refused with the reason. */
S16 zlq_mgco_send_msg(SuId suId, struct MgMgcoMsg* msg);
S16 zlq_mgco_send_cmd(SuId suId, struct MgMgcoCommand* cmd);
S16 zlq_mgco_send_err(SuId suId, struct MgMgcoInd* ind);
S16 zlq_mgco_send_axn_req(SuId suId, struct MgMgcoCtxt* ctxt);
S16 zlq_mgco_send_cntrl_req(SuId suId, struct MgMgtCntrl* cntrl);
S16 zlq_mgco_send_audit_req(SuId suId, struct MgMgtAudit* audit);

/* ---- Helpers ---- */

int32_t zlq_set_procId(uint16_t procId);
int32_t zlq_get_procId(void);
int32_t zlq_mg_version(uint32_t* major, uint32_t* minor, uint32_t* build);
int32_t zlq_mg_reg_info_show(void);
void smHdrInit(Header* hdr);
void smPstInit(Pst* pst);
void set_dest_sm_pst(Pst* pst);

#ifdef __cplusplus
}
#endif

#include "zlq_mg/zlq_mg_mngmt.h"
#include "zlq_mg/zlq_mu.h"

#endif /* ZLQ_MG_H */
