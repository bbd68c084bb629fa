/* OCTVC1 packet API: instances, connections to modules, command sessions.
 * C and C++.
 * - Handles (tPOCTVC1_PKT_API_INST, _CNCT, _SESS) are opaque pointers into
 *   the one memory block the caller gives to OctVc1PktApiInstInit. The
 *   caller allocates that block (OctVc1PktApiInstGetSize bytes, aligned for
 *   a pointer) and frees it after OctVc1PktApiInstTerm; the packet API
 *   allocates no packet memory of its own.
 * - Every function returns a tOCT_UINT32: 0 for success, else a
 *   cOCTVC1_PKT_API_RC_* code (octvc1_pkt_api_rc.h) or a module's result.
 *   Null pointers, wrong handles and out-of-range parameters give
 *   cOCTVC1_PKT_API_RC_BAD_PARAM.
 * - Any thread may call any function; the packet API starts no thread. */
#ifndef OCTVC1_PKT_API_H
#define OCTVC1_PKT_API_H

#include "octvc1/octvc1_api.h"

#include "octvc1/oct_types.h"
#include "octvc1/octvc1_pkt_api_rc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Well-known addresses: neither may be an instance's local MAC or a
 * connection's remote MAC; the null address marks a free connection slot. */
OCTVC1_API extern const tOCT_UINT8 g_abyPktApiMacAddrBroadcast[6];
OCTVC1_API extern const tOCT_UINT8 g_abyPktApiMacAddrNull[6];

/* Opaque handles: addresses of records inside the instance's block. */
typedef struct tPKTAPI_INST_INF* tPOCTVC1_PKT_API_INST;
typedef struct tPKTAPI_CNCT_INF* tPOCTVC1_PKT_API_CNCT;
typedef struct tPKTAPI_SESS_INF* tPOCTVC1_PKT_API_SESS;

/* ---- Transport table ---------------------------------------------------
 * Six functions the instance uses to reach the wire; all null selects the
 * raw-Ethernet transport (octtransapi_eth.h). Results as there: 0 or a
 * byte count for success, negative for failure; select gives > 0 when a
 * handle is readable and sets f_aulState[i] to 1 for each readable one. */
typedef tOCT_INT32 (*tPFNOCTVC1_PKT_API_TRANSPORT_OPEN)(tPOCT_VOID f_pTransportContext,
                                                        tPOCT_VOID f_pLocalContext,
                                                        tPOCT_VOID* f_phTransport);
typedef tOCT_INT32 (*tPFNOCTVC1_PKT_API_TRANSPORT_CLOSE)(tPOCT_VOID f_hTransport);
typedef tOCT_INT32 (*tPFNOCTVC1_PKT_API_TRANSPORT_SEND)(tPOCT_VOID f_hTransport, tPOCT_VOID f_pRemoteContext,
                                                        const tOCT_UINT8* f_pBuffer,
                                                        tOCT_UINT32 f_ulBufferLength);
typedef tOCT_INT32 (*tPFNOCTVC1_PKT_API_TRANSPORT_RECV)(tPOCT_VOID f_hTransport, tOCT_UINT32 f_ulTimeoutMs,
                                                        tOCT_UINT8* f_pBuffer,
                                                        tOCT_UINT32 f_ulMaxBufferLength);
typedef tOCT_INT32 (*tPFNOCTVC1_PKT_API_TRANSPORT_SELECT)(tPOCT_VOID f_pTransportContext,
                                                          tOCT_UINT32 f_ulTimeoutMs,
                                                          tOCT_UINT32 f_ulTransportCnt,
                                                          tPOCT_VOID* f_ahTransport, tOCT_UINT32* f_aulState);
typedef tOCT_INT32 (*tPFNOCTVC1_PKT_API_TRANSPORT_OPEN_LOOPBACK)(tPOCT_VOID f_pTransportContext,
                                                                 tPOCT_VOID* f_phTransport);

typedef struct {
  tPFNOCTVC1_PKT_API_TRANSPORT_OPEN pfnTransportApiOpen;
  tPFNOCTVC1_PKT_API_TRANSPORT_CLOSE pfnTransportApiClose;
  tPFNOCTVC1_PKT_API_TRANSPORT_SEND pfnTransportApiSend;
  tPFNOCTVC1_PKT_API_TRANSPORT_RECV pfnTransportApiRecv;
  tPFNOCTVC1_PKT_API_TRANSPORT_SELECT pfnTransportApiSelect;
  tPFNOCTVC1_PKT_API_TRANSPORT_OPEN_LOOPBACK pfnTransportApiOpenLoopBack;
} tOCTVC1_PKT_API_TRANSPORT_FUNC;

/* ---- Instance ----------------------------------------------------------- */
typedef struct {
  tOCT_UINT32 ulMaxConnection;  /* 1..16 */
  tOCT_UINT32 ulMaxSession;     /* sessions per connection, 1..16 */
  tOCT_UINT32 ulMaxSyncCmd;     /* at most 255 */
  tOCT_UINT32 ulMaxPendingRsp;  /* packets for asynchronous commands */
  tOCT_UINT32 ulMaxPendingEvt;  /* packets for unread events */
  tOCT_UINT32 ulMaxPendingData; /* packets for unread data */
  tOCT_UINT32 ulCmdTimeoutMs;   /* > 0 */
  tOCT_UINT16 usSessionInstanceStart;
  tPOCT_VOID pOsContext;
  tPOCT_VOID pTransportContext;
  tPOCT_VOID pTransportLocalContext;
  tOCT_UINT8 abyLocalMac[6]; /* neither broadcast nor null */
  tOCTVC1_PKT_API_TRANSPORT_FUNC TransportFunc;
  tOCT_UINT32 ulCmdFlagsProcessingEnableFlag; /* 1: honour long/no-response flags */
  tOCT_UINT32 ulLongCmdTimeoutMs;             /* > 0 */
  tOCT_UINT32 ulNoResponseCmdTimeoutMs;       /* > 0 */
} tOCTVC1_PKT_API_INST_INIT_PARMS;

typedef struct {
  const tOCTVC1_PKT_API_INST_INIT_PARMS* pInitParms;
  tOCT_UINT32 ulRequiredSize; /* out */
} tOCTVC1_PKT_API_INST_GET_SIZE_PARMS;

typedef struct {
  tOCT_BOOL32 fForce; /* 1: close open connections first */
} tOCTVC1_PKT_API_INST_TERM_PARMS;

typedef struct {
  tPOCT_VOID pTransportContext;      /* out */
  tPOCT_VOID pTransportLocalContext; /* out */
  tOCT_UINT8 abyLocalMac[6];         /* out */
} tOCTVC1_PKT_API_INST_INFO_PARMS, *tPOCTVC1_PKT_API_INST_INFO_PARMS;

typedef struct {
  tOCT_BOOL32 fClear; /* in: zero the counters after copying them */
  tOCT_UINT32 ulOpenConnectionCnt;
  tOCT_UINT32 ulOpenSessionCnt;
  tOCT_UINT32 ulTotalPktSentCnt;
  tOCT_UINT32 ulTotalPktRecvCnt;
  tOCT_UINT32 ulTotalPktRecvEventCnt;
  tOCT_UINT32 ulTotalPktRecvDataCnt;
  tOCT_UINT32 ulTotalPktRejectCnt;
  tOCT_UINT32 ulTotalPktTimeoutCnt;
  tOCT_UINT32 ulTotalPktInvalidCnt;
  tOCT_UINT32 ulTotalPktDropCnt;
  tOCT_UINT32 ulTotalPktDropEventCnt;
  tOCT_UINT32 ulTotalPktDropDataCnt;
  tOCT_UINT32 ulTotalPktLateRspCnt;
  tOCT_UINT32 ulLowestRoundTripMs;
  tOCT_UINT32 ulHighestRoundTripMs;
  tOCT_UINT32 ulLowestExtractTimeMs;
  tOCT_UINT32 ulHighestExtractTimeMs;
  tOCT_UINT32 ulHighestTransportRxTimeMs;
  tOCT_UINT32 ulHighestTransportNoRxTimeMs;
} tOCTVC1_PKT_API_INST_STATS_PARMS;

typedef struct {
  tPOCT_VOID pTransportContext;
  tOCT_UINT32 ulAdaptorIndex;
  tOCT_UINT8 abyLocalMac[6]; /* out */
} tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS;

typedef struct {
  tOCT_UINT32 ulApiVersionId;      /* out */
  tOCT_INT8_CHAR szApiVersion[40]; /* out */
} tOCTVC1_PKT_API_GET_VERSION_PARMS, *tPOCTVC1_PKT_API_GET_VERSION_PARMS;

/* Bytes of the block OctVc1PktApiInstInit needs for these parameters. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiInstGetSize(tOCTVC1_PKT_API_INST_GET_SIZE_PARMS* f_pParms);
/* f_pInstance: a block of ulRequiredSize bytes, aligned for a pointer. On
 * failure everything made is undone; the caller still owns the block. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiInstInit(tPOCTVC1_PKT_API_INST f_pInstance,
                                            const tOCTVC1_PKT_API_INST_INIT_PARMS* f_pParms);
/* Threads still inside the instance (waiting for a lock or a response) are
 * woken and leave with cOCTVC1_PKT_API_RC_INST_TERMINATED before anything is
 * destroyed. Without fForce, open connections give INST_CNCT_DEP. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiInstTerm(tPOCTVC1_PKT_API_INST f_pInstance,
                                            const tOCTVC1_PKT_API_INST_TERM_PARMS* f_pParms);
OCTVC1_API tOCT_UINT32 OctVc1PktApiInstInfo(tPOCTVC1_PKT_API_INST f_pInstance,
                                            tPOCTVC1_PKT_API_INST_INFO_PARMS f_pParms);
OCTVC1_API tOCT_UINT32 OctVc1PktApiInstStats(tPOCTVC1_PKT_API_INST f_pInstance,
                                             tOCTVC1_PKT_API_INST_STATS_PARMS* f_pParms);
/* Accessors; null for a bad handle. */
OCTVC1_API tPOCTVC1_PKT_API_INST OctVc1PktApiHelperSessGetInst(tPOCTVC1_PKT_API_SESS f_pSession);
OCTVC1_API tPOCTVC1_PKT_API_CNCT OctVc1PktApiHelperSessGetCnct(tPOCTVC1_PKT_API_SESS f_pSession);
OCTVC1_API tPOCT_VOID OctVc1PktApiHelperInstGetOsContext(tPOCTVC1_PKT_API_INST f_pInstance);
/* The MAC of the ulAdaptorIndex-th local Ethernet adapter (no instance
 * needed); cOCTVC1_PKT_API_RC_LOCAL_MAC_INDEX_NOT_FOUND when there is none. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiGetLocalMacAddr(tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS* f_pParms);
OCTVC1_API tOCT_UINT32 OctVc1PktApiGetVersion(tPOCTVC1_PKT_API_GET_VERSION_PARMS f_pParms);

/* ---- Connections -------------------------------------------------------- */
typedef struct {
  tOCT_UINT8 abyRemoteMac[6]; /* neither broadcast nor null */
  tPOCT_VOID pTransportRemoteContext;
  tPOCT_VOID pUserConnectionContext;
  tPOCTVC1_PKT_API_CNCT pConnection; /* out */
} tOCTVC1_PKT_API_CNCT_OPEN_PARMS;

typedef struct {
  tOCT_BOOL32 fForce; /* 1: close open sessions first */
} tOCTVC1_PKT_API_CNCT_CLOSE_PARMS;

typedef struct {
  tOCT_UINT8 abyRemoteMac[6];
  tPOCT_VOID pTransportRemoteContext;
  tPOCT_VOID pUserConnectionContext;
} tOCTVC1_PKT_API_CNCT_INFO_PARMS, *tPOCTVC1_PKT_API_CNCT_INFO_PARMS;

typedef tOCTVC1_PKT_API_CNCT_INFO_PARMS tOCTVC1_PKT_API_CNCT_MODIFY_PARMS;
typedef tOCTVC1_PKT_API_CNCT_MODIFY_PARMS* tPOCTVC1_PKT_API_CNCT_MODIFY_PARMS;

typedef struct {
  tOCT_BOOL32 fClear;
  tOCT_UINT32 ulOpenSessionCnt;
  tOCT_UINT32 ulTotalPktSentCnt;
  tOCT_UINT32 ulTotalPktRecvCnt;
  tOCT_UINT32 ulTotalPktRecvEventCnt;
  tOCT_UINT32 ulTotalPktRecvDataCnt;
  tOCT_UINT32 ulTotalPktRejectCnt;
  tOCT_UINT32 ulTotalPktTimeoutCnt;
  tOCT_UINT32 ulTotalPktInvalidCnt;
  tOCT_UINT32 ulTotalPktDropCnt;
  tOCT_UINT32 ulTotalPktDropEventCnt;
  tOCT_UINT32 ulTotalPktDropDataCnt;
  tOCT_UINT32 ulTotalPktLateRspCnt;
  tOCT_UINT32 ulLowestRoundTripMs;
  tOCT_UINT32 ulHighestRoundTripMs;
} tOCTVC1_PKT_API_CNCT_STATS_PARMS;

typedef struct {
  tOCT_UINT32 ulFormat; /* OCTPKT format, nonzero */
  tOCT_UINT32 ulLength; /* nonzero; at most 1502 minus the routing header */
  const tOCT_UINT8* pData;
} tOCTVC1_PKT_API_DATA_SEND_PARMS, *tPOCTVC1_PKT_API_DATA_SEND_PARMS;

OCTVC1_API tOCT_UINT32 OctVc1PktApiCnctOpen(tPOCTVC1_PKT_API_INST f_pInstance,
                                            tOCTVC1_PKT_API_CNCT_OPEN_PARMS* f_pParms);
/* A connection to f_pParms->abyRemoteMac whose frames go through f_pBridge. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiCnctBridgedOpen(tPOCTVC1_PKT_API_CNCT f_pBridge,
                                                   tOCTVC1_PKT_API_CNCT_OPEN_PARMS* f_pParms);
OCTVC1_API tOCT_UINT32 OctVc1PktApiCnctClose(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                             const tOCTVC1_PKT_API_CNCT_CLOSE_PARMS* f_pParms);
OCTVC1_API tOCT_UINT32 OctVc1PktApiCnctInfo(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                            tPOCTVC1_PKT_API_CNCT_INFO_PARMS f_pParms);
OCTVC1_API tOCT_UINT32 OctVc1PktApiCnctModify(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                              tPOCTVC1_PKT_API_CNCT_MODIFY_PARMS f_pParms);
OCTVC1_API tOCT_UINT32 OctVc1PktApiCnctStats(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                             tOCTVC1_PKT_API_CNCT_STATS_PARMS* f_pParms);
/* Sends one data frame; data that does not fit a packet buffer is refused
 * with cOCTVC1_PKT_API_RC_BAD_PARAM. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiCnctDataSend(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                                tPOCTVC1_PKT_API_DATA_SEND_PARMS f_pParms);

/* ---- Sessions ----------------------------------------------------------- */
typedef struct {
  tOCT_UINT32 ulControlProcessFifoId;
  tPOCT_VOID pUserSessionContext;
  tPOCTVC1_PKT_API_SESS pSession; /* out */
} tOCTVC1_PKT_API_SESS_OPEN_PARMS;

typedef struct {
  tOCT_BOOL32 fForce; /* not consulted */
} tOCTVC1_PKT_API_SESS_CLOSE_PARMS;

typedef struct {
  tOCT_BOOL32 fClear;
  tOCT_UINT32 ulPktSentCnt;
  tOCT_UINT32 ulPktRecvCnt;
  tOCT_UINT32 ulPktRejectCnt;
  tOCT_UINT32 ulPktTimeoutCnt;
  tOCT_UINT32 ulPktLateRspCnt;
  tOCT_UINT32 ulPktInvalidCnt;
  tOCT_UINT32 ulLowestRoundTripMs;
  tOCT_UINT32 ulHighestRoundTripMs;
} tOCTVC1_PKT_API_SESS_STATS_PARMS;

OCTVC1_API tOCT_UINT32 OctVc1PktApiSessOpen(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                            tOCTVC1_PKT_API_SESS_OPEN_PARMS* f_pParms);
OCTVC1_API tOCT_UINT32 OctVc1PktApiSessClose(tPOCTVC1_PKT_API_SESS f_pSession,
                                             const tOCTVC1_PKT_API_SESS_CLOSE_PARMS* f_pParms);
OCTVC1_API tOCT_UINT32 OctVc1PktApiSessStats(tPOCTVC1_PKT_API_SESS f_pSession,
                                             tOCTVC1_PKT_API_SESS_STATS_PARMS* f_pParms);

/* ---- Receiving ---------------------------------------------------------- */
#define cOCTVC1_PKT_API_RCV_MASK_RSP 0x1u
#define cOCTVC1_PKT_API_RCV_MASK_EVENT 0x2u
#define cOCTVC1_PKT_API_RCV_MASK_DATA 0x4u

#define cOCTVC1_PKT_API_RCV_PKT_TYPE_RSP 0u
#define cOCTVC1_PKT_API_RCV_PKT_TYPE_EVENT 1u
#define cOCTVC1_PKT_API_RCV_PKT_TYPE_DATA 2u

typedef struct {
  tOCT_UINT32 ulCmdId;
  tOCT_UINT32 ulReturnCode;
  tPOCT_VOID pUserCmdContext;
  tOCT_UINT32 ulRoundTripMs;
  tOCT_UINT32 ulExtractTimeMs;
} tOCTVC1_PKT_API_RSP_INFO;

typedef struct {
  tOCT_UINT32 ulTimestamp;
  tOCTVC1_HANDLE hLogicalObj;
  tOCT_UINT32 ulLogicalObjPktPort;
  tOCT_UINT32 ulDestFifoId;
  tOCT_UINT32 ulEvtId;
} tOCTVC1_PKT_API_EVT_INFO;

typedef struct {
  tOCT_UINT32 ulPktFormat;
  tOCT_UINT32 ulPktSubType;
} tOCTVC1_PKT_API_DATA_INFO;

typedef struct {
  tOCT_UINT32 PktRcvMask;         /* in: cOCTVC1_PKT_API_RCV_MASK_* */
  tOCT_UINT32 ulTimeoutMs;        /* in: 0xFFFFFFFF no limit, 0 look once */
  tPOCT_VOID pPayload;            /* in: the caller's buffer */
  tOCT_UINT32 ulMaxPayloadLength; /* in: its size, nonzero */
  tOCT_UINT32 RcvPktType;         /* out */
  tOCT_UINT32 ulRcvPayloadLength; /* out: the whole length (may exceed the buffer) */
  union {
    tOCTVC1_PKT_API_RSP_INFO Rsp;
    tOCTVC1_PKT_API_EVT_INFO Evt;
    tOCTVC1_PKT_API_DATA_INFO Data;
  } Info; /* out, host order */
  tPOCTVC1_PKT_API_CNCT pConnection;
  tPOCT_VOID pUserConnectionContext;
  tPOCTVC1_PKT_API_SESS pSession;
  tPOCT_VOID pUserSessionContext;
} tOCTVC1_PKT_API_INST_RECV_PARMS;

/* Waits until a packet of a type in PktRcvMask is ready (responses before
 * events before data) or ulTimeoutMs passes, and copies it out. 0;
 * cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE when only the first
 * ulMaxPayloadLength bytes fitted; cOCTVC1_PKT_API_RC_TIMEOUT;
 * cOCTVC1_PKT_API_RC_INST_TERMINATED. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiInstRecv(tPOCTVC1_PKT_API_INST f_pInstance,
                                            tOCTVC1_PKT_API_INST_RECV_PARMS* f_pParms);

/* ---- Commands -----------------------------------------------------------
 * pCmd is a whole OCTVC1 command in network order (header first); the
 * packet API stamps its transaction id, session id, R flag and user-info
 * word, and sets or clears the R flag in the caller's buffer. A command
 * longer than a packet buffer holds is refused with
 * cOCTVC1_PKT_API_RC_BAD_PARAM. */
typedef struct {
  tOCT_UINT32 ulCmdTimeoutMs; /* 0: the instance's */
  tPOCT_VOID pUserCmdContext;
  const void* pCmd;
} tOCTVC1_PKT_API_CMD_SEND_PARMS;

typedef struct {
  tOCT_UINT32 ulCmdTimeoutMs; /* 0: the instance's */
  const void* pCmd;
  tOCT_UINT32 ulMaxRspLength;
  tOCT_UINT32 ulRcvRspLength;  /* out: the whole response length */
  void* pRsp;                  /* out: the response, network order */
  tOCT_UINT32 ulRoundTripMs;   /* out */
  tOCT_UINT32 ulExtractTimeMs; /* out */
} tOCTVC1_PKT_API_CMD_EXECUTE_PARMS;

/* Sends without waiting; the response (or the timer's result) is read
 * later with OctVc1PktApiInstRecv and the response mask. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiSessCmdSend(tPOCTVC1_PKT_API_SESS f_pSession,
                                               tOCTVC1_PKT_API_CMD_SEND_PARMS* f_pParms);
/* Sends and waits for the response or the command's timer: the module's
 * return code (0 = success) or a cOCTVC1_PKT_API_RC_* code. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiSessCmdExecute(tPOCTVC1_PKT_API_SESS f_pSession,
                                                  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* f_pParms);

/* ---- Discovery -----------------------------------------------------------
 * Broadcasts the OCT1010 information command on the instance's private
 * discovery connection and records every device that answers within
 * ulTimeoutMs (at most 16, each with up to two Ethernet ports). */
#define cOCTVC1_PKT_API_DEV_MAX 16
#define cOCTVC1_PKT_API_DEV_PORT_MAX 2
#define cOCTVC1_PKT_API_DEV_USER_INFO_LENGTH 128
#define cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH 1u

typedef struct {
  tOCT_UINT32 ulPortId; /* 0 or 1 */
  tOCT_UINT8 abyMacAddr[6];
} tOCTVC1_PKT_API_DEV_ETH_PORT_INFO;

typedef struct {
  tOCT_UINT32 ulPortType; /* cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH */
  tOCT_BOOL32 fReachable; /* 1: the device answered from this port's MAC */
  union {
    tOCTVC1_PKT_API_DEV_ETH_PORT_INFO Eth;
  } Type;
} tOCTVC1_PKT_API_DEV_PORT_INFO;

typedef struct {
  tOCT_UINT32 ulPortCnt; /* 1 or 2 */
  tOCTVC1_PKT_API_DEV_PORT_INFO aPortInfo[cOCTVC1_PKT_API_DEV_PORT_MAX];
  tOCT_UINT32 ulUserInfoLength; /* 128, or 0 when the answer was not valid */
  tOCT_UINT8 abyUserInfo[cOCTVC1_PKT_API_DEV_USER_INFO_LENGTH];
} tOCTVC1_PKT_API_DEV_INFO;

typedef struct {
  tOCT_UINT32 ulTimeoutMs;                                       /* collection window; not 0xFFFFFFFF */
  tPOCT_VOID pTransportDiscoverContext;                          /* not consulted */
  tOCT_UINT32 ulDeviceCnt;                                       /* out, 0..16, set whatever the result */
  tOCTVC1_PKT_API_DEV_INFO aDeviceInfo[cOCTVC1_PKT_API_DEV_MAX]; /* out, in order of first answer */
} tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS;

/* Blocks for the window or until 16 devices are recorded. 0;
 * cOCTVC1_PKT_API_RC_TIMEOUT when nothing was recorded;
 * cOCTVC1_PKT_API_RC_INST_DISCOVER_INPROGRESS when another discovery runs
 * on the instance; the send's code; cOCTVC1_PKT_API_RC_INST_TERMINATED. */
OCTVC1_API tOCT_UINT32 OctVc1PktApiInstDiscoverDev(tPOCTVC1_PKT_API_INST f_pInstance,
                                                   tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS* f_pParms);

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_PKT_API_H */
