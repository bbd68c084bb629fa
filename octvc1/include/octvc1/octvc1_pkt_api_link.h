/* Module link: the packet-API instance, connection and session through which
 * every command to one module goes, opened and closed as one. C and C++.
 * - The caller owns the tOCTVOCSAMPLES_PKT_API_INFO record; its three
 *   handles are opaque (octvc1_pkt_api.h) and each is null or live. The
 *   instance's memory belongs to the record from a successful
 *   InitializePktApiInst until OctVocSamplesClosePktApiSession frees it.
 * - Every function returns a tOCT_UINT32: 0 for success, else a
 *   cOCTVC1_PKT_API_RC_* code or the code of the step that failed.
 * - A MAC argument equal to g_abyNullMacAddr means "not given": the open
 *   then asks on standard input/output for the adapter or the module port
 *   and writes the choice back into the caller's array. With both MACs
 *   given it reads and prints nothing. */
#ifndef OCTVC1_PKT_API_LINK_H
#define OCTVC1_PKT_API_LINK_H

#include "octvc1/octvc1_api.h"

#include "octvc1/octvc1_pkt_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef OCTVOCSAMPLES_PKT_API_INFO_DEFINED
#define OCTVOCSAMPLES_PKT_API_INFO_DEFINED
typedef struct {
  tPOCTVC1_PKT_API_INST pPktApiInst;
  tPOCTVC1_PKT_API_CNCT pPktApiCnct;
  tPOCTVC1_PKT_API_SESS pPktApiSess;
} tOCTVOCSAMPLES_PKT_API_INFO;
#endif

/* One discovered device's two Ethernet ports, as the console choice reads
 * them; all zero for a port the device did not report. */
typedef struct {
  tOCT_UINT8 abyPort0MacAddr[6];
  tOCT_UINT32 fIsPort0Reachable;
  tOCT_UINT8 abyPort1MacAddr[6];
  tOCT_UINT32 fIsPort1Reachable;
} tOCTVOCSAMPLES_DEV_PORT_INFO;

/* Six zero bytes: "no address given". */
OCTVC1_API extern const tOCT_UINT8 g_abyNullMacAddr[6];

/* Creates an instance on the adapter with f_abyLocalMacAddr (1 connection,
 * 1 session, 8 commands at once, 5 s command timeout, raw Ethernet) and
 * stores it in f_pPktApiInfo->pPktApiInst; on failure that stays null. A
 * record that already holds an instance is refused (BAD_PARAM). */
OCTVC1_API tOCT_UINT32 InitializePktApiInst(tOCTVOCSAMPLES_PKT_API_INFO* f_pPktApiInfo,
                                            const tOCT_UINT8 f_abyLocalMacAddr[6]);

/* Opens instance, connection to f_abyRemoteMacAddr and session, in that
 * order, into a record whose handles are null (a record with a handle set
 * is refused with cOCTVC1_PKT_API_RC_BAD_PARAM and left untouched). On
 * failure the record is closed again and the failing step's code returned. */
OCTVC1_API tOCT_UINT32 OctVocSamplesOpenPktApiSession(tOCTVOCSAMPLES_PKT_API_INFO* f_pPktApiInfo,
                                                      tOCT_UINT8 f_abyLocalMacAddr[6],
                                                      tOCT_UINT8 f_abyRemoteMacAddr[6]);

/* Closes session, connection and instance (whichever are set), clearing
 * each handle; stops at the first step that fails and returns its code, so
 * that a second call can finish the job. 0 on an empty record. */
OCTVC1_API tOCT_UINT32 OctVocSamplesClosePktApiSession(tOCTVOCSAMPLES_PKT_API_INFO* f_pPktApiInfo);

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_PKT_API_LINK_H */
