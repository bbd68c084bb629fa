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

#include "octvc1/oct_types.h"
#include "octvc1/octvc1_pkt_api_rc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Well-known addresses: neither may be an instance's local MAC or a
 * connection's remote MAC; the null address marks a free connection slot. */
extern const tOCT_UINT8 g_abyPktApiMacAddrBroadcast[6];
extern const tOCT_UINT8 g_abyPktApiMacAddrNull[6];

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_PKT_API_H */
