/* OCTVC1 frame and message headers as they travel on the wire (ethertype
 * 0x5200). Every multi-byte field is big-endian on the wire except
 * ulUserInfo, which the packet API reads and writes in host order.
 * These are the only definitions of the headers: the packet API, the module
 * library and the module emulator all use them. C and C++. */
#ifndef OCTVC1_MSG_HDR_H
#define OCTVC1_MSG_HDR_H

#include "octvc1/oct_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define cOCTVC1_ETHERTYPE 0x5200u
#define cOCTVC1_HOST_FIFO_ID 0xAAAA0001u /* ulSourceFifoId of commands; ulDestFifoId on receipt */
#define cOCTVC1_PKT_BUFFER_SIZE 1502u    /* every packet buffer, and the most read per frame */
#define cOCTVC1_ETH_HDR_SIZE 14u
#define cOCTVC1_MAX_MSG_SIZE_DIRECT 1472u  /* message (header and body) on a direct connection */
#define cOCTVC1_MAX_MSG_SIZE_BRIDGED 1452u /* ... and on a bridged one */
#define cOCTVC1_DISCOVERY_SESSION_INSTANCE 0x5200u

/* OCTPKT word ul_Format_Trace_Length. */
typedef struct {
  tOCT_UINT32 ul_Format_Trace_Length;
} tOCTPKT_HDR;

#define cOCTPKT_HDR_FORMAT_SHIFT 24
#define cOCTPKT_HDR_FORMAT_MASK 0xFF000000u
#define cOCTPKT_HDR_CTL_PROTO_SHIFT 11
#define cOCTPKT_HDR_CTL_PROTO_MASK 0x00007800u
#define cOCTPKT_HDR_LENGTH_MASK 0x000007FFu
#define cOCTPKT_HDR_FORMAT_CTL 0u        /* command, response, supervisory */
#define cOCTPKT_HDR_FORMAT_EVENT_DATA 6u /* event (sub-type 1) or data stream */

typedef struct {
  tOCT_UINT32 ulDestFifoId;
  tOCT_UINT32 ulSourceFifoId;
  tOCT_UINT32 ulSocketId;
} tOCTVOCNET_PKT_CTL_HEADER;

typedef struct {
  tOCT_UINT32 ulLength;
  tOCT_UINT32 ulTransactionId;
  tOCT_UINT32 ul_Type_R_CmdId;
  tOCT_UINT32 ulSessionId;
  tOCT_UINT32 ulReturnCode;
  tOCT_UINT32 ulUserInfo;
} tOCTVC1_MSG_HEADER;

#define cOCTVC1_MSG_LENGTH_SEND_MASK 0x3FFFu
#define cOCTVC1_MSG_TYPE_SHIFT 29
#define cOCTVC1_MSG_TYPE_MASK 0xE0000000u
#define cOCTVC1_MSG_R_BIT 0x10000000u
#define cOCTVC1_MSG_ID_MASK 0x0FFFFFFFu
#define cOCTVC1_MSG_TYPE_COMMAND 0u
#define cOCTVC1_MSG_TYPE_RESPONSE 1u
#define cOCTVC1_MSG_TYPE_SUPERVISORY 7u

/* Command id: bits 27..16 group, 15..0 command; in the low half bit 15 marks a
 * long command and bit 14 a command the module does not answer. */
#define cOCTVC1_MSG_ID_GROUP_SHIFT 16
#define cOCTVC1_MSG_FLAG_LONG 0x8000u
#define cOCTVC1_MSG_FLAG_NO_RESPONSE 0x4000u
#define cOCTVC1_MAIN_UID 0x011u
#define cOCTVC1_VSPMP_VOC_UID 0x012u
#define cOCTVC1_CPP_UID 0x013u
#define cOCTVC1_NET_UID 0x014u

/* Session id: bits 31..16 instance number, 15..8 connection index, 7..0 session index. */
#define cOCTVC1_SESSION_ID_INSTANCE_SHIFT 16
#define cOCTVC1_SESSION_ID_CNCT_SHIFT 8
#define cOCTVC1_SESSION_ID_SESS_MASK 0xFFu

/* A whole control message: the header, then the body of the command. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MSG_BASE;

/* Supervisory reject of a command (32 bytes). */
#define cOCTVC1_CTRL_MSG_MODULE_REJECT_SPV_CID 0x00360001u
#define cOCTVC1_CTRL_MSG_MODULE_REJECT_SPV_CID_ALT 0x00100001u
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulExpectedTransactionId;
  tOCT_UINT32 ulRejectedCmdId;
} tOCTVC1_CTRL_MSG_MODULE_REJECT_SPV;

/* Event and data frames (OCTPKT format not 0). */
typedef struct {
  tOCTVC1_HANDLE hLogicalObj;
  tOCT_UINT32 ulLogicalObjPktPort;
  tOCT_UINT32 ulDestFifoId;
} tOCTVOCNET_PKT_DATA_HEADER;

typedef struct {
  tOCTVOCNET_PKT_DATA_HEADER VocNetHeader;
  tOCT_UINT32 ulTimestamp;
  tOCT_UINT32 ulSubType; /* low 4 bits: the sub-type */
} tOCTVOCNET_PKT_DATA_F_HEADER;

#define cOCTVOCNET_PKT_SUBTYPE_MASK 0xFu
#define cOCTVOCNET_PKT_SUBTYPE_EVENT 1u

typedef struct {
  tOCT_UINT32 ulLength; /* the event with its header */
  tOCT_UINT32 ulEventId;
  tOCT_UINT32 ulUserEventId;
} tOCTVC1_EVENT_HEADER;

/* Routing header of a frame forwarded through a bridging connection (20 bytes
 * after the ethertype; its first byte is the 0x12 mark). */
typedef struct {
  tOCT_UINT32 ul_Format_Trace_Length;
  tOCT_UINT32 ulForwardPkt_BridgeMacDstAddrHi;
  tOCT_UINT32 ulBridgeMacDstAddrLow;
  tOCT_UINT32 ulBridgeMacSrcAddrHi;
  tOCT_UINT32 ulBridgeMacSrcAddrLow;
} tOCTVOCNET_PKT_DATA_R_HEADER;

#define cOCTVOCNET_PKT_BRIDGED_MARK 0x12u /* frame byte 14 of a forwarded frame */

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_MSG_HDR_H */
