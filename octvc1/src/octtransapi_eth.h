/* Raw-Ethernet transport of the packet API: a packet socket bound to the
 * host adapter that owns a local MAC, filtered in the kernel to OCTVC1
 * frames; a loopback (local datagram pair) to wake a blocked receiver; a
 * wait over both; and the scan of the host's Ethernet adapters. C and C++.
 * - Transport handles are opaque; the open functions allocate the record and
 *   OctTransApiEthClose frees it. Every function refuses a null handle.
 * - Results are tOCT_INT32: 0 (or a byte count) for success, -1 for failure.
 * - The signatures match the instance's transport table
 *   (tOCTVC1_PKT_API_TRANSPORT_FUNC); contexts marked "ignored" are unused.
 * - Opening a packet socket needs the right to raw network access. */
#ifndef OCTVC1_OCTTRANSAPI_ETH_H
#define OCTVC1_OCTTRANSAPI_ETH_H

#include "octvc1/oct_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define cOCTTRANSAPI_ETH_CTRL_PROTO_ANY 0xFFFFFFFFu /* ulCtrlProtoType: do not test */

typedef struct {
  tOCTDEV_MAC_ADDRESS MacAddress; /* the local MAC; abyReserved ignored */
  tOCT_UINT16 usEtherType;        /* ethertype to admit */
  tPOCT_VOID pLocalContext;       /* passed through */
  tOCT_UINT32 ulCtrlProtoType;    /* bits 14..11 of the OCTPKT word to admit */
} tOCTTRANSAPI_ETH_OPEN;

typedef struct tTRANSAPI_ETH_SOCKET_S* tPTRANSAPI_ETH_SOCKET;

/* 0 and the MAC of the f_uiIndex-th Ethernet adapter (from 0; interfaces whose
 * name begins with "br" are skipped); -1 when there is none. */
tOCT_INT32 OctTransApiEthGetLocalMac(tPOCT_VOID f_pTransportContext, tOCT_UINT32 f_uiIndex,
                                     tOCTDEV_MAC_ADDRESS* f_pMacAddress);
/* f_pLocalContext points to a tOCTTRANSAPI_ETH_OPEN. 0 and a handle, or -1
 * with nothing left open. */
tOCT_INT32 OctTransApiEthOpen(tPOCT_VOID f_pTransportContext, tPOCT_VOID f_pLocalContext,
                              tPOCT_VOID* f_phTransport);
tOCT_INT32 OctTransApiEthLoopbackOpen(tPOCT_VOID f_pTransportContext, tPOCT_VOID* f_phTransport);
tOCT_INT32 OctTransApiEthClose(tPOCT_VOID f_hTransport);
/* Sends one whole frame (or datagram); the number of bytes sent or -1. */
tOCT_INT32 OctTransApiEthSend(tPOCT_VOID f_hTransport, tPOCT_VOID f_pRemoteContext,
                              const tOCT_UINT8* f_pBuffer, tOCT_UINT32 f_ulBufferLength);
/* Reads one frame (a longer one is cut); bytes read or -1. Blocks: call it
 * for a transport that the select reported readable. */
tOCT_INT32 OctTransApiEthRecv(tPOCT_VOID f_hTransport, tOCT_UINT32 f_ulTimeoutMs, tOCT_UINT8* f_pBuffer,
                              tOCT_UINT32 f_ulMaxBufferLength);
/* Waits until a transport is readable or f_ulTimeoutMs passes (0xFFFFFFFF:
 * no limit). > 0 when something is readable, 0 on time-out, -1 on error;
 * f_aulState[i] is 1 when handle i is readable. At most 16 handles. */
tOCT_INT32 OctTransApiEthSelect(tPOCT_VOID f_pTransportContext, tOCT_UINT32 f_ulTimeoutMs,
                                tOCT_UINT32 f_ulTransportCnt, tPOCT_VOID* f_ahTransport,
                                tOCT_UINT32* f_aulState);
/* The descriptor that is waited on and read, or -1. */
tOCT_INT32 OctTransApiEthGetPrimitiveHandle(tPOCT_VOID f_hTransport);

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_OCTTRANSAPI_ETH_H */
