/* OCTVC1 NET group (0x014): Ethernet links, gateways, IP hosts, RTP sessions
 * and their members. Structures are in host order in memory;
 * octvc1_msg_def.h converts them. C and C++. */
#ifndef OCTVC1_NET_H
#define OCTVC1_NET_H

#include "octvc1/octvc1_msg_common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Command ids. RTP_SESSION_OPEN and the two ETH_LINK ids are the module's;
 * the others are fixed here, once, beside them (none is long or without
 * response). */
#define cOCTVC1_NET_MSG_RTP_SESSION_OPEN_CID 0x00140000u
#define cOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CID 0x00140001u
#define cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID 0x00140003u
#define cOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CID 0x00140004u
#define cOCTVC1_NET_MSG_RTP_SESSION_STATS_CID 0x00140006u
#define cOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CID 0x00140008u
#define cOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CID 0x00140010u
#define cOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CID 0x00140011u
#define cOCTVC1_NET_MSG_ETH_LINK_OPEN_CID 0x00140030u
#define cOCTVC1_NET_MSG_ETH_LINK_CLOSE_CID 0x00140031u
#define cOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CID 0x00140035u
#define cOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CID 0x00140036u

#define cOCTVC1_NET_RTCP_CNAME_MAX_LENGTH 256u
/* Chosen so that the whole ACTIVATE_MEMBER command is 1076 bytes. */
#define cOCTVC1_NET_RTP_MAX_PROFILE_ENTRY 54u

/* ulAddrAutoconfigMode of the IPv6 part of a link. */
#define cOCTVC1_NET_IPV6_AUTOCONFIG_MODE_ENUM_NONE 0u
#define cOCTVC1_NET_IPV6_AUTOCONFIG_MODE_ENUM_STATEFUL 1u
#define cOCTVC1_NET_IPV6_AUTOCONFIG_MODE_ENUM_STATELESS 2u

/* ---- ETH_LINK_OPEN: one of the module's two Ethernet ports. */
typedef struct {
  tOCT_BOOL32 ulEnableFlag;
  tOCT_UINT32 ulARPRefreshTimeMs;
  tOCT_UINT32 ulARPReplyTimeMs;
  tOCT_UINT32 ulARPUnusedTimeMs;
  tOCT_UINT32 ulARPReqCreateCnt;
  tOCT_UINT32 ulARPReqRefreshCnt;
  tOCT_UINT32 ulARPReqDupAddrCnt;
  tOCT_UINT32 ulARPReqRefreshBroadcastCnt;
  tOCT_UINT32 ulGARPRequestCnt;
} tOCTVC1_NET_ETH_LINK_IPV4_CONFIG;

typedef struct {
  tOCT_BOOL32 ulEnableFlag;
  tOCT_BOOL32 ulCreateLoopbackEntryFlag;
  tOCT_BOOL32 ulCreateLinkLocalHostFlag;
  tOCT_UINT32 ulAddrAutoconfigMode;
  tOCT_UINT32 ulNDPBaseReachableTimeMs;
  tOCT_UINT32 ulNDPRetransTimeMs;
  tOCT_UINT32 ulNDPUnusedTimeMs;
  tOCT_UINT32 ulNDPSolicitCreateCnt;
  tOCT_UINT32 ulNDPSolicitDupAddrCnt;
  tOCT_UINT32 ulNDPSolicitProbeCnt;
  tOCT_UINT32 ulNDPSolicitProbeMulticastCnt;
} tOCTVC1_NET_ETH_LINK_IPV6_CONFIG;

typedef struct {
  tOCT_BOOL32 ulEnableFlag;
  tOCT_UINT32 ulDefaultUserPriority;
  tOCT_UINT32 ulVlanId;
} tOCTVC1_NET_ETH_802_1PQ_CONFIG;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulEthPort;
  tOCT_BOOL32 ulInternalLoopbackFlag;
  tOCT_BOOL32 ulMacAddrResolutionEnableFlag;
  tOCT_BOOL32 ulIcmpRedirectEnableFlag;
  tOCTVC1_NET_ETH_LINK_IPV4_CONFIG IPv4;
  tOCTVC1_NET_ETH_LINK_IPV6_CONFIG IPv6;
  tOCTVC1_NET_ETH_802_1PQ_CONFIG Eth802_1PQ;
  tOCT_UINT32 ulUserEventId;
  tOCT_UINT32 ulEventMask;
  tOCTVC1_HANDLE hEventDestObj;
  tOCT_UINT32 ulEventDestObjPort;
  tOCT_UINT32 ulEventDestObjFifoId;
} tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD;

/* IPv6 interface id of a link: four 16-bit words (converted as such). */
typedef struct {
  tOCT_UINT16 ausId[4];
} tOCTVC1_NET_IPV6_INTERFACE_ID;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hEthLink;
  tOCTVC1_NET_IPV6_INTERFACE_ID InterfaceId;
} tOCTVC1_NET_MSG_ETH_LINK_OPEN_RSP;

/* ---- ETH_LINK_CLOSE */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hEthLink;
} tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hEthLink;
} tOCTVC1_NET_MSG_ETH_LINK_CLOSE_RSP;

/* ---- LINK_ADD_GATEWAY / LINK_REMOVE_GATEWAY: default gateway of a link. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hLink;
  tOCTDEV_IP_ADDRESS IpAddress;
} tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hLink;
} tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_RSP;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hLink;
  tOCTDEV_IP_ADDRESS IpAddress;
} tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hLink;
} tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_RSP;

/* ---- LOCAL_HOST_OPEN / LOCAL_HOST_CLOSE: the module's own IP host on a link. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTDEV_IP_ADDRESS IpAddress;
  tOCTDEV_IP_ADDRESS NetworkMask;
  tOCTVC1_HANDLE hLink;
  tOCT_UINT32 ulUserEventId;
  tOCT_UINT32 ulEventMask;
  tOCTVC1_HANDLE hEventDestObj;
  tOCT_UINT32 ulEventDestObjPort;
  tOCT_UINT32 ulEventDestObjFifoId;
} tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hLocalHost;
} tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_RSP;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hLocalHost;
} tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hLocalHost;
} tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_RSP;

/* ---- RTP_SESSION_OPEN / RTP_SESSION_CLOSE */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hLocalHost;
  tOCT_BOOL32 ulRtcpEnableFlag;
} tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hRtpSession;
} tOCTVC1_NET_MSG_RTP_SESSION_OPEN_RSP;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hRtpSession;
} tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hRtpSession;
} tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_RSP;

/* ---- RTP_SESSION_ACTIVATE_MEMBER: the local member of an RTP session, bound
 * to a termination and aimed at a remote endpoint. 1076 bytes, the largest
 * command. */
typedef struct {
  tOCT_UINT32 ulRtpPayloadType;
  tOCT_UINT32 ulPktEncodingType;
} tOCTVC1_NET_RTP_PROFILE_ENTRY;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hRtpSession;
  tOCTVC1_HANDLE hTerm;
  tOCT_UINT32 ulRxPktFilter;
  tOCT_UINT32 ulLocalUdpPortRtp;
  tOCT_UINT32 ulLocalUdpPortRtcp;
  tOCT_UINT32 ulLocalCnameLength;
  tOCT_INT8_CHAR achLocalCname[cOCTVC1_NET_RTCP_CNAME_MAX_LENGTH];
  tOCTDEV_UDP_ADDRESS RemoteUdpAddressRtp;
  tOCTDEV_UDP_ADDRESS RemoteUdpAddressRtcp;
  tOCT_UINT32 ulRemoteCnameLength;
  tOCT_INT8_CHAR achRemoteCname[cOCTVC1_NET_RTCP_CNAME_MAX_LENGTH];
  tOCT_UINT32 ulRtpSsrc;             /* 0: the module chooses */
  tOCT_UINT32 ulRtpInitialSeqNumber; /* 0: the module chooses */
  tOCT_UINT32 ulRtpInitialTimestamp; /* 0: the module chooses */
  tOCT_UINT32 ulNumProfEntry;
  tOCTVC1_NET_RTP_PROFILE_ENTRY aRtpProfEntry[cOCTVC1_NET_RTP_MAX_PROFILE_ENTRY];
} tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hRtpSession;
  tOCT_UINT32 ulLocalMemberId;
} tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_RSP;

/* ---- RTP_SESSION_DEACTIVATE_MEMBER */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hRtpSession;
  tOCT_UINT32 ulLocalMemberId;
} tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hRtpSession;
  tOCT_UINT32 ulLocalMemberId;
} tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_RSP;

/* ---- RTP_SESSION_STATS: counters of a whole RTP session. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_CURSOR_HANDLE_GET ObjectGet;
} tOCTVC1_NET_MSG_RTP_SESSION_STATS_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_CURSOR_HANDLE_GET ObjectGet;
  tOCT_UINT32 ulNumMember;
  tOCT_UINT32 ulNumSender;
  tOCT_UINT32 ulSessionStartTime; /* units of 10 ms */
  tOCT_UINT32 ulRxByePktCnt;
  tOCT_UINT32 ulRxSenderJoinCnt;
  tOCT_UINT32 ulRxMemberJoinCnt;
  tOCT_UINT32 ulErrCollisionCnt;
  tOCT_UINT32 ulErrLoopCnt;
  tOCT_UINT32 ulErrRtcpPktInvalidCnt;
} tOCTVC1_NET_MSG_RTP_SESSION_STATS_RSP;

/* ---- RTP_SESSION_STATS_MEMBER_LOCAL: counters of one local member. A 64-bit
 * counter is two words, the high word first. */
typedef struct {
  tOCT_UINT32 aulSentPktCnt[2];
  tOCT_UINT32 aulSentByteCnt[2];
  tOCT_UINT32 aulNtpTimestamp[2];
  tOCT_UINT32 ulRtpTimestamp;
  tOCT_UINT32 ulSenderSsrc;
  tOCT_UINT32 ulSenderStartTime;
  tOCT_UINT32 ulSenderReportCnt;
  tOCT_UINT32 ulSenderState;
  tOCT_UINT32 ulLastSenderReportTime;
  tOCT_UINT32 ulSsrcChangeCnt;
} tOCTVC1_NET_RTCP_SENDER_STATS;

typedef struct {
  tOCT_UINT32 ulHighestSeqNumber;
  tOCT_UINT32 ulCumulativeLostCnt;
  tOCT_UINT32 ulFractionLost;
  tOCT_UINT32 ulInterArrivalJitter;
  tOCT_UINT32 ulMaxFractionLost;
  tOCT_UINT32 ulMaxInterArrivalJitter;
  tOCT_UINT32 ulAverageFractionLost;
  tOCT_UINT32 ulAverageInterArrivalJitter;
  tOCT_UINT32 ulReceiverStartTime;
  tOCT_UINT32 ulReceiverReportCnt;
  tOCT_UINT32 ulLastReceiverReportTime;
  tOCT_UINT32 ulRemoteSenderSsrc;
  tOCT_UINT32 ulAlarmRxThreshold;
  tOCT_UINT32 ulAlarmRxThresholdCnt;
} tOCTVC1_NET_RTCP_RECEIVER_STATS;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_CURSOR_HANDLE_OBJECT_GET SubObjectIdGet;
} tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_CURSOR_HANDLE_OBJECT_GET SubObjectIdGet;
  tOCT_UINT32 aulReceivedPktCnt[2];
  tOCT_UINT32 aulReceivedByteCnt[2];
  tOCTVC1_NET_RTCP_SENDER_STATS SenderStats;
  tOCTVC1_NET_RTCP_RECEIVER_STATS ReceiverStats;
} tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_RSP;

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_NET_H */
