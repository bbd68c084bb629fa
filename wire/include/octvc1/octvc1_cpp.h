/* OCTVC1 CPP group (0x013): packet forwarders from a module toward the host.
 * Structures are in host order in memory; octvc1_msg_def.h converts them.
 * C and C++. */
#ifndef OCTVC1_CPP_H
#define OCTVC1_CPP_H

#include "octvc1/octvc1_msg_common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Command ids: fixed here, once (neither is long or without response). */
#define cOCTVC1_CPP_MSG_FORWARD_OPEN_CID 0x00130010u
#define cOCTVC1_CPP_MSG_FORWARD_CLOSE_CID 0x00130011u

/* ---- FORWARD_OPEN: frames of the destination object leave the module from
 * SrcMacAddress toward DestMacAddress. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTDEV_MAC_ADDRESS DestMacAddress;
  tOCTDEV_MAC_ADDRESS SrcMacAddress;
  tOCTVC1_HANDLE hDestObj;
  tOCT_UINT32 ulDestObjPort;
  tOCT_UINT32 ulDestObjFifoId;
} tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hForward;
  tOCT_UINT32 ulFifoId;
} tOCTVC1_CPP_MSG_FORWARD_OPEN_RSP;

/* ---- FORWARD_CLOSE */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hForward;
} tOCTVC1_CPP_MSG_FORWARD_CLOSE_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hForward;
} tOCTVC1_CPP_MSG_FORWARD_CLOSE_RSP;

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_CPP_H */
