// Event receive of the packet API, as this library calls it, held here only
// until the packet API's own header declares it. The receive record is the
// packet API's, declared here only when its header lacks it. The stand-in
// receiver never has a packet; tests replace it through event_recv_seam.h.
#pragma once

#include "octvc1/octvc1_pkt_api_rc.h"
#include "octvc1/oct_types.h"
#include "pkt_api_link.h"

#ifndef cOCTVC1_PKT_API_RCV_MASK_EVENT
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
  tOCT_UINT32 PktRcvMask;         // in: cOCTVC1_PKT_API_RCV_MASK_*
  tOCT_UINT32 ulTimeoutMs;        // in: 0xFFFFFFFF no limit, 0 look once
  tPOCT_VOID pPayload;            // in: the caller's buffer
  tOCT_UINT32 ulMaxPayloadLength; // in: its size, nonzero
  tOCT_UINT32 RcvPktType;         // out
  tOCT_UINT32 ulRcvPayloadLength; // out: the whole length (may exceed the buffer)
  union {
    tOCTVC1_PKT_API_RSP_INFO Rsp;
    tOCTVC1_PKT_API_EVT_INFO Evt;
    tOCTVC1_PKT_API_DATA_INFO Data;
  } Info;                         // out, host order
  tPOCTVC1_PKT_API_CNCT pConnection;
  tPOCT_VOID pUserConnectionContext;
  tPOCTVC1_PKT_API_SESS pSession;
  tPOCT_VOID pUserSessionContext;
} tOCTVC1_PKT_API_INST_RECV_PARMS;
#endif

inline tOCT_UINT32 zlq_pending_inst_recv(tPOCTVC1_PKT_API_INST, tOCTVC1_PKT_API_INST_RECV_PARMS*) {
  return cOCTVC1_PKT_API_RC_TIMEOUT;
}
