/* What the kit's H.248 wire reports beyond its records' own codes: the
 * alarms of the convergence layer's sockets (HiUsta, the SAP in spId) and
 * of the H.248 layer's servers (MgUsta with the server's status), the
 * reasons of refused configurations, the peer status given to the user
 * (MgMgtSta) and the transaction status the layer finds itself
 * (MgMgcoInd.err.code, outside the range of H.248 error codes). C and C++. */
#ifndef MGKIT_WIRE_STATUS_H
#define MGKIT_WIRE_STATUS_H

#include "mgkit/gen.h"

/* ---- Convergence layer alarms: HiUsta.alarm ---- */
#define LHI_EVENT_SRV_OPEN_FAIL 300 /* a server's socket could not be opened */
#define LHI_EVENT_SRV_FAIL 301      /* an open server's socket failed and was closed */
#define LHI_CAUSE_ADDR_IN_USE 257   /* the address and port are taken */
#define LHI_CAUSE_NO_PERMISSION 258 /* not allowed to use that address or port */
#define LHI_CAUSE_ADDR_NOT_AVAIL 259 /* no such address on this host */
#define LHI_CAUSE_NO_RESOURCES 260  /* out of sockets, buffers or memory */
#define LHI_CAUSE_SOCK_ERR 261      /* any other socket error */

/* ---- H.248 layer alarm: a server did not open or failed (MgUsta with
 * alarmInfo.u.srvSta; smmgGetAlarmInfoField gives SMMG_SRVSTA) ---- */
#define LMG_EVENT_TPTSRV 284
#define LMG_CAUSE_TPT_FAILURE 263

/* ---- Reasons of a refused configuration (CmStatus.reason) ---- */
#define LMG_REASON_PEER_NO_ADDRESS (LCM_REASON_LYR_SPECIFIC + 30) /* a peer needs an address to be reached */
#define LMG_REASON_ENCODING_UNSUPPORTED (LCM_REASON_LYR_SPECIFIC + 31) /* neither text nor binary */
#define LMG_REASON_VERSION_UNSUPPORTED (LCM_REASON_LYR_SPECIFIC + 32)  /* H.248 versions 1 and 2 only */

/* ---- Reason of a refused control of the user (MgMgtCntrl) ---- */
#define LMG_REASON_NO_SUCH_TXN (LCM_REASON_LYR_SPECIFIC + 33) /* no request of ours with that id awaits a reply */

/* ---- Peer status to the user: MgMgtSta.status and .cause ---- */
#define MGT_STA_PEER_UP 1   /* the peer is heard: a first message, or its TCP connection */
#define MGT_STA_PEER_DOWN 2 /* the peer is lost */
#define MGT_CAUSE_PEER_HEARD 1     /* a message came from it */
#define MGT_CAUSE_PEER_TIMEOUT 2   /* a request to it went unanswered */
#define MGT_CAUSE_PEER_CONN_LOST 3 /* its TCP connection ended */
#define MGT_CAUSE_PEER_ENDED 4     /* the user ended the association (MGT_CNTRL_END_ASSOC) */
#define MGT_CAUSE_PEER_NO_SERVER 5 /* no open server of its transport is left to reach it */

/* ---- Transaction status the layer reports itself: MgMgcoInd.err.code ---- */
#define MGT_IND_TXN_TIMEOUT 10001 /* resent and never answered: given up */
#define MGT_IND_TXN_REFUSED 10002 /* not sent: no way to the peer, too many outstanding, or no form on the wire */
#define MGT_IND_TXN_REPLY_UNREADABLE 10003 /* answered by a reply that did not read: ended, nothing sent back */

#endif /* MGKIT_WIRE_STATUS_H */
