/* Basic scalar types, results and well-known constants of the protocol kit
 * stand-in. Every other kit header includes this one. C and C++. */
#ifndef MGKIT_GEN_H
#define MGKIT_GEN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t U8;
typedef int8_t S8;
typedef uint16_t U16;
typedef int16_t S16;
typedef uint32_t U32;
typedef int32_t S32;
typedef uint64_t U64;
typedef int64_t S64;
typedef U8 Bool;
typedef char Txt;
typedef U8 Data;
typedef size_t Size;
typedef S32 MsgLen;

typedef U8 Ent;      /* entity: which layer */
typedef U8 Inst;     /* instance of a layer */
typedef U16 ProcId;  /* processor id */
typedef U8 Region;   /* memory region */
typedef U8 Pool;     /* memory pool */
typedef U8 Prior;    /* message priority */
typedef U8 Route;    /* route */
typedef U8 Event;    /* event code of a message */
typedef U8 Selector; /* coupling: 0 = packed through a task queue, else direct call */
typedef S16 SpId;    /* service provider SAP id */
typedef S16 SuId;    /* service user SAP id */
typedef S16 Reason;
typedef S16 Action; /* statistics action: ZEROSTS, NOZEROSTS */
typedef U32 Elmnt;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULLP
#define NULLP ((void*)0)
#endif

#define ROK 0
#define RFAILED 1

#define ENTHI 0x75 /* TCP/UDP convergence layer */
#define ENTMG 0x7e /* H.248 layer */

/* ---- System services: scalar types, codes and the common records. ---- */

typedef U8 Priority;   /* priority of a layer task */
typedef U8 Ttype;      /* kind of layer task */
typedef U8 SSTskId;    /* system task (thread) id */
typedef U8 SSTskPrior; /* system task priority */
typedef U64 EpcTime;   /* milliseconds since the epoch */
typedef U32 ErrCls;    /* error class of SLogError */
typedef U32 ErrCode;
typedef U32 ErrVal;
typedef void* Ptr;

#define ENTSM 0x0E /* stack manager */
#define ENTMU 0x32 /* H.248 user layer */
#define ENTNC 0xFF /* no entity */

#define TTNORM 1 /* normal layer task */
#define PRIOR0 0 /* highest priority */
#define PWR_UP 1 /* reason given to an init function at registration */

#define ERRCLS_ADD_RES 1 /* resource shortage */
#define ERRCLS_INT_PAR 2 /* bad parameter */
#define ERRCLS_DEBUG 4   /* debug report */

/* Management confirm statuses and reasons. */
#define LCM_PRIM_OK 0
#define LCM_PRIM_NOK 1
#define LCM_PRIM_OK_NDONE 2
#define LCM_REASON_NOT_APPL 0
#define LCM_REASON_INVALID_ELMNT 5
#define LCM_REASON_RECONFIG_FAIL 6
#define LCM_REASON_GENCFG_NOT_DONE 8
#define LCM_REASON_INVALID_ACTION 9
#define LCM_REASON_INVALID_SUBACTION 10
#define LCM_REASON_INVALID_STATE 11
#define LCM_REASON_INVALID_SAP 12
#define LCM_REASON_INVALID_PAR_VAL 13
#define LCM_REASON_EXCEED_CONF_VAL 19
#define LCM_REASON_PEERCFG_NOT_DONE 21
#define LCM_REASON_LYR_SPECIFIC 256

/* Alarm categories and the common alarm events and causes. */
#define LCM_CATEGORY_PROTOCOL 1
#define LCM_CATEGORY_INTERFACE 2
#define LCM_CATEGORY_RESOURCE 4
#define LCM_EVENT_LI_INV_EVT 2
#define LCM_EVENT_SMEM_ALLOC_FAIL 12
#define LCM_EVENT_DMEM_ALLOC_FAIL 13
#define LCM_CAUSE_UNKNOWN 0
#define LCM_CAUSE_INV_SAP 2
#define LCM_CAUSE_DECODE_ERR 6
#define LCM_CAUSE_MGMT_INITIATED 8
#define LCM_CAUSE_INV_PAR_VAL 13

/* Statistics actions. */
#define ZEROSTS 0   /* read, then clear */
#define NOZEROSTS 1 /* read only */

/* Management elements. */
#define STGEN 1      /* general configuration */
#define STTSAP 2     /* lower (transport) service access point */
#define STSSAP 117   /* upper service access point */
#define STGCPENT 125 /* peer entity */
#define STSERVER 126 /* transport server */

/* Control actions. */
#define AENA 1
#define ADISIMM 2
#define ADEL 7
#define ABND_ENA 21
#define AUBND_DIS 31
#define AUBND 31
#define ASHUTDOWN 3

/* Control sub-actions. */
#define SAELMNT 0 /* the element itself */
#define SAUSTA 2  /* unsolicited status (alarms) */
#define SATRC 3   /* traces */
#define SADBG 4   /* debug prints */

/* Confirm types. */
#define TCFG 1
#define TCNTRL 2
#define TSTS 3
#define TSSTA 4

#define CM_BND_OK 1 /* bind confirm status: bound */

/* Memory of a message or event: region and pool. */
typedef struct Mem {
  Region region;
  Pool pool;
} Mem;

/* Post: the address of a message between layers. */
typedef struct Pst {
  ProcId dstProcId;
  ProcId srcProcId;
  Ent dstEnt;
  Inst dstInst;
  Ent srcEnt;
  Inst srcInst;
  Prior prior;
  Route route;
  Event event;
  Region region;
  Pool pool;
  Selector selector; /* 0: packed through the task queue, 1: direct call */
  U16 intfVer;
} Pst;

typedef struct EntityId {
  Ent ent;
  Inst inst;
} EntityId;

typedef struct ElmntId {
  S16 elmnt; /* STGEN, STSSAP, ... */
  S16 elmntInst1;
  S16 elmntInst2;
  S16 elmntInst3;
} ElmntId;

/* Where the answer to a management request goes. */
typedef struct Resp {
  Selector selector;
  Prior prior;
  Route route;
  Mem mem;
} Resp;

/* Header of every management block. */
typedef struct Header {
  U16 msgLen;
  U8 msgType;
  U8 version;
  U16 seqNmb;
  EntityId entId;
  ElmntId elmId;
  U32 transId; /* echoed unchanged in the confirm */
  Resp response;
} Header;

/* Status of a management confirm. */
typedef struct CmStatus {
  U16 status; /* LCM_PRIM_OK, LCM_PRIM_NOK, LCM_PRIM_OK_NDONE */
  U16 reason;
} CmStatus;

/* Date and time of a management record. */
typedef struct DateTime {
  U8 month;
  U8 day;
  U8 year; /* since 1900 */
  U8 hour;
  U8 min;
  U8 sec;
  U8 tenths;
} DateTime;

/* Alarm of a layer to its manager. */
typedef struct CmAlarm {
  DateTime dt;
  U16 category;
  U16 event;
  U16 cause;
} CmAlarm;

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_GEN_H */
