/* Records of the H.248 layer's management (ENTMG): the block MgMngmt with
 * its configuration, control, status, statistics, alarm and trace records,
 * and their codes. Length-counted texts (MIDs, names) are not
 * NUL-terminated. The layer's requests and packers (lmg.h) stay inside
 * libzlq_mg. C and C++. */
#ifndef MGKIT_LMG_TYPES_H
#define MGKIT_LMG_TYPES_H

#include "mgkit/gen.h"
#include "mgkit/tkn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Message events of the interface. */
#define EVTLMGCFGREQ 1
#define EVTLMGCFGCFM 2
#define EVTLMGSTAREQ 3
#define EVTLMGSTACFM 4
#define EVTLMGSTAIND 5
#define EVTLMGSTSREQ 6
#define EVTLMGSTSCFM 7
#define EVTLMGTRCIND 8
#define EVTLMGCNTRLREQ 9
#define EVTLMGCNTRLCFM 10

/* Upper SAP states. */
#define LMG_SAP_UBND_DIS 1
#define LMG_SAP_BND_ENB 2
#define LMG_SAP_BND_DIS 3
#define LMG_SAP_WAIT_BNDENB 4
#define LMG_SAP_WAIT_BNDDIS 5
#define LMG_SAP_UBND_ENB 6
#define LMG_SAP_WAIT_UBNDENB 7
#define LMG_SAP_DELETED 8

/* Transport server states. */
#define LMG_SRV_CLOSED 0
#define LMG_SRV_OPEN 1

/* Address types. */
#define CM_NETADDR_NOTPRSNT 0
#define CM_NETADDR_IPV4 4
#define CM_NETADDR_IPV6 6
#define CM_TPTADDR_NOTPRSNT 0
#define CM_TPTADDR_IPV4 4
#define CM_TPTADDR_IPV6 6

/* Peer protocol, transport, encoding and version. */
#define LMG_PROTOCOL_NONE 0 /* MGCP or MEGACO */
#define LMG_PROTOCOL_MGCP 1
#define LMG_PROTOCOL_MGCO 2
#define LMG_TPT_NONE 0 /* UDP or TCP */
#define LMG_TPT_UDP 1
#define LMG_TPT_TCP 2
#define LMG_ENC_NONE 0 /* text or binary */
#define LMG_ENC_BINARY 1
#define LMG_ENC_TEXT 2
#define LMG_VER_PROF_MGCO_H248_1_0 0x00030001
#define LMG_VER_PROF_MGCO_H248_2_0 0x00030002
#define LMG_VER_PROF_MGCO_H248_3_0 0x00030003

/* Trace events. */
#define LMG_TRC_EVT_MGCP_TX 3
#define LMG_TRC_EVT_MGCP_RX 4

/* Layer-specific confirm reasons (LCM_REASON_LYR_SPECIFIC + n). */
#define LMG_REASON_TSAPCFG_NOT_DONE (LCM_REASON_LYR_SPECIFIC + 2)
#define LMG_REASON_SRVROPEN_FAILED (LCM_REASON_LYR_SPECIFIC + 3)
#define LMG_REASON_INVALID_MID (LCM_REASON_LYR_SPECIFIC + 17)

#define LMG_MAX_MID_LEN 64
#define LMG_MAX_NAME_LEN 64
#define LMG_MAX_NET_ADDRS 16
#define LMG_MAX_ASSOC_PEERS 10

/* A MID as the peer gave it: len bytes, not NUL-terminated. */
typedef struct MgMid {
  U8 pres;
  U16 len;
  U8 val[LMG_MAX_MID_LEN];
} MgMid;

/* A domain name: len bytes, not NUL-terminated. */
typedef struct MgDomainName {
  U8 pres;
  U16 len;
  U8 val[LMG_MAX_NAME_LEN];
} MgDomainName;

typedef struct CmNetAddr {
  U8 type; /* CM_NETADDR_IPV4, CM_NETADDR_IPV6 */
  union {
    U32 ipv4NetAddr; /* first octet in the top byte */
    U8 ipv6NetAddr[16];
  } u;
} CmNetAddr;

typedef struct CmTptAddr {
  U8 type; /* CM_TPTADDR_NOTPRSNT, CM_TPTADDR_IPV4, CM_TPTADDR_IPV6 */
  union {
    struct {
      U16 port;
      U32 address;
    } ipv4TptAddr;
    struct {
      U16 port;
      U8 ipv6NetAddr[16];
    } ipv6TptAddr;
  } u;
} CmTptAddr;

typedef struct MgPeerAddrTbl {
  U8 count; /* entries in use, at most LMG_MAX_NET_ADDRS */
  CmNetAddr netAddr[LMG_MAX_NET_ADDRS];
} MgPeerAddrTbl;

/* ---- Configuration ---- */

typedef struct MgGenCfg {
  U16 maxSSaps;
  U16 maxTSaps;
  U16 maxServers;
  U16 maxPeers;
  U32 maxTxn;
  U8 numBlks;
  U8 rspAck;
  U16 initRtt;
  U16 mtuSize;
  U32 dnsIp;
  Pst sm; /* where confirms, alarms and traces go; selector 0 or 1 */
} MgGenCfg;

/* Upper SAP, toward the H.248 user. */
typedef struct MgSSAPCfg {
  SpId sSAPId; /* 0 .. maxSSaps - 1 */
  Selector sel;
  Mem mem;
  Prior prior;
  Route route;
  U8 protocol;
} MgSSAPCfg;

/* Lower SAP, bound to a SAP of the convergence layer. */
typedef struct MgTSAPCfg {
  SuId tSAPId; /* 0 .. maxTSaps - 1 */
  SpId spId;   /* the convergence layer's SAP */
  Selector sel;
  Mem mem;
  Prior prior;
  Route route;
  ProcId dstProcId;
  Ent dstEnt;
  Inst dstInst;
} MgTSAPCfg;

/* A peer (media-gateway controller). */
typedef struct MgGcpEntCfg {
  U32 peerId;
  SpId sSAPId; /* the upper SAP it serves */
  MgMid mid;
  MgDomainName name;
  MgPeerAddrTbl peerAddrTbl;
  U16 port;
  U8 protocol;
  U8 transportType;
  U8 encodingScheme;
  U32 version;
} MgGcpEntCfg;

/* A listening transport server. */
typedef struct MgTptSrvCfg {
  U16 srvId;
  SuId tSAPId;
  U8 transportType;
  CmTptAddr tptAddr;
} MgTptSrvCfg;

/* ---- Control ---- */

typedef struct MgCntrl {
  DateTime dt;
  U8 action;    /* AENA, ADISIMM, ABND_ENA, AUBND_DIS, ADEL, ASHUTDOWN */
  U8 subAction; /* SAELMNT, SAUSTA, SATRC, SADBG */
} MgCntrl;

/* ---- Status ---- */

typedef struct MgPeerInfo {
  TknU32 id;
  MgMid mid;
} MgPeerInfo;

typedef struct MgTptSrvSta {
  U8 state; /* LMG_SRV_CLOSED, LMG_SRV_OPEN */
  CmTptAddr tptAddr;
} MgTptSrvSta;

typedef struct MgPeerSta {
  TknU32 peerId;
  MgDomainName name;
  MgPeerAddrTbl peerAddrTbl;
  U32 numPendOgTxn;
  U32 numPendIcTxn;
  U32 rttEstimate;
  U8 protocol;
  U8 transportType;
  U8 encodingScheme;
  U32 version;
} MgPeerSta;

typedef struct MgSSAPSta {
  SpId sapId;
  U8 state; /* LMG_SAP_... */
  U16 numAssocPeer;
  MgPeerInfo peerInfo[LMG_MAX_ASSOC_PEERS];
  U16 numServers;
} MgSSAPSta;

typedef struct MgTSAPSta {
  SuId tSAPId;
  U8 state; /* LMG_SAP_... */
  U16 numServers;
} MgTSAPSta;

typedef struct MgGenSta {
  U16 numSSaps;
  U16 numTSaps;
  U16 numPeers;
  U16 numServers;
} MgGenSta;

typedef struct MgSsta {
  DateTime dt;
  union {
    MgGenSta genSta;         /* STGEN */
    MgSSAPSta mgSSAPSta;     /* STSSAP */
    MgTSAPSta mgTSAPSta;     /* STTSAP */
    MgPeerSta mgPeerSta;     /* STGCPENT */
    MgTptSrvSta mgTptSrvSta; /* STSERVER */
  } s;
} MgSsta;

/* ---- Statistics ---- */

typedef struct MgDnsSts {
  U32 numAQueryTx;
  U32 numAQueryFailed;
} MgDnsSts;

typedef struct MgTSAPSts {
  SuId tSAPId;
  MgDnsSts dnsSts;
} MgTSAPSts;

typedef struct MgPeerSts {
  MgPeerInfo peerId;
  SpId sapId;
  U32 numMsgTx;
  U32 numMsgRx;
  U32 numRspRx;
  U32 numFailRspRx;
  U32 numReqUnanswered; /* its requests refused (510) with no room to keep the refusal: a repeat is judged anew */
} MgPeerSts;

typedef struct MgGenSts {
  U32 numMsgTx;
  U32 numMsgRx;
} MgGenSts;

typedef struct MgSts {
  DateTime dt;
  union {
    MgGenSts genSts;   /* STGEN */
    MgTSAPSts tsapSts; /* STTSAP */
    MgPeerSts peerSts; /* STGCPENT */
  } s;
} MgSts;

/* ---- Alarms and traces ---- */

typedef struct MgUstaInfo {
  union {
    MgPeerInfo peerInfo;
    SpId sapId;
    Mem mem;
    MgTptSrvSta srvSta;
    MgPeerSta peerSta;
    MgSSAPSta ssapSta;
    U16 parId;
  } u;
} MgUstaInfo;

typedef struct MgUsta {
  CmAlarm alarm;
  MgUstaInfo alarmInfo; /* which member is valid follows from the alarm */
} MgUsta;

typedef struct MgTrc {
  DateTime dt;
  SuId sapId;
  MgPeerInfo peerId;
  U16 evnt; /* LMG_TRC_EVT_MGCP_TX, LMG_TRC_EVT_MGCP_RX */
} MgTrc;

typedef struct MgMngmt {
  Header hdr;
  CmStatus cfm;
  union {
    union {
      MgGenCfg genCfg;      /* STGEN */
      MgSSAPCfg sSAP;       /* STSSAP */
      MgTSAPCfg tSAP;       /* STTSAP */
      MgGcpEntCfg mgGcpEnt; /* STGCPENT */
      MgTptSrvCfg tptSrvr;  /* STSERVER */
    } cfg;
    MgCntrl cntrl;
    MgSsta ssta;
    MgSts sts;
    MgUsta usta;
    MgTrc trc;
  } t;
} MgMngmt;

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_LMG_TYPES_H */
