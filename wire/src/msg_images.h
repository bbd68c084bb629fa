// Body defaults of the OCTVC1 default command images. The image starts all
// zero; DefaultBody sets the fields whose default is not 0. Handles default
// to "none" (first word all ones).
#pragma once

#include <cstddef>
#include <cstring>

#include "octvc1/octvc1_msg_list.h"

namespace octvc1 {

// Only the first word marks the handle as none; the other two are set to 0.
inline void SetNoHandle(tOCTVC1_HANDLE& h) { h = tOCTVC1_HANDLE{{cOCTVC1_HANDLE_INVALID, 0, 0}}; }

// Commands whose only non-zero default is one handle set to none.
#define OCTVC1_DEFAULT_NO_HANDLE(T, handle) \
  inline void DefaultBody(T& m) { SetNoHandle(m.handle); }
// Each line generates an ordinary overload, which the compiler prefers to the catch-all template
// below. A command listed here cannot also have a handwritten DefaultBody, as that would define
// the same function twice.
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD, hEventDestObj)
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD, hTerm)
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CMD, hTerm)
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_CPP_MSG_FORWARD_CLOSE_CMD, hForward)
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD, hEthLink)
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CMD, hLink)
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CMD, hLink)
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CMD, hLocalHost)
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CMD, hRtpSession)
OCTVC1_DEFAULT_NO_HANDLE(tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CMD, hRtpSession)
#undef OCTVC1_DEFAULT_NO_HANDLE

// Commands whose body is all zero by default.
template <class T>
void DefaultBody(T&) {}

inline void DefaultBody(tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CMD& m) {
  // Clean everything: every flag word after the header is 1.
  const tOCT_BOOL32 one = 1;
  // Walks the body by offset instead of by field name, so a flag added to the structure is set
  // too. This relies on the body holding nothing but 32-bit flags.
  auto* bytes = reinterpret_cast<unsigned char*>(&m);
  for (std::size_t off = sizeof m.Header; off < sizeof m; off += sizeof one)
    std::memcpy(bytes + off, &one, sizeof one);
}

// The cursor starts at the first entry; the feature name stays zeroed from SetDefaults.
inline void DefaultBody(tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD& m) {
  m.ObjectGet.ulGetMode = cOCTVC1_OBJECT_CURSOR_ENUM_FIRST;
}

// The process handle is assigned as a single value, so SetNoHandle, which takes a tOCTVC1_HANDLE,
// does not apply.
inline void DefaultBody(tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CMD& m) {
  m.hVspMgrProcess = cOCTVC1_MAIN_PROCESS_VSPMGR;
}

inline void DefaultBody(tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD& m) {
  m.hProcess = cOCTVC1_MAIN_PROCESS_VSPMGR;
}

inline void DefaultBody(tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CMD& m) { m.ulGetNewestFlag = 1; }

inline void DefaultBody(tOCTVC1_MAIN_MSG_FILE_OPEN_CMD& m) {
  m.ulAccessMode = cOCTVC1_MAIN_FILE_ACCESS_MODE_READ;
}

// The read size defaults to the maximum, but the file handle is invalid until the caller fills it
// in.
inline void DefaultBody(tOCTVC1_MAIN_MSG_FILE_READ_CMD& m) {
  m.hFile = cOCTVC1_HANDLE_OBJECT_INVALID;
  m.ulMaxNumBytesToRead = cOCTVC1_MAIN_FILE_DATA_MAX_LENGTH;
}

// The count is 1 while the data stays zeroed, so a caller must set the count together with the
// handle and the data.
inline void DefaultBody(tOCTVC1_MAIN_MSG_FILE_WRITE_CMD& m) {
  m.hFile = cOCTVC1_HANDLE_OBJECT_INVALID;
  m.ulNumBytesToWrite = 1;
}

inline void DefaultBody(tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD& m) { m.hFile = cOCTVC1_HANDLE_OBJECT_INVALID; }

inline void DefaultBody(tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD& m) {
  m.ulOperState = cOCTVC1_VSPMP_VOC_TERM_OPER_STATE_ENUM_VOICE;
  // 160 over 20 ms works out at 8 per millisecond.
  m.ulTxOutPktSize = 160;  // 20 ms
}

// Two handles need the none value, so the single-handle macro cannot generate this one.
inline void DefaultBody(tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD& m) {
  SetNoHandle(m.hTermFirst);
  SetNoHandle(m.hTermSecond);
}

inline void DefaultBody(tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CMD& m) {
  m.McProfile.ulPcmLaw = cOCTVC1_VSPMP_VOC_PCM_LAW_ENUM_ULAW;
  m.McProfile.ulRxJitterMode = 1;  // adaptive
  m.McProfile.ulRxJitterMaxDelayMs = 120;
}

// The FIFO defaults to cOCTVC1_HOST_FIFO_ID, the same id BuildControlFrame writes as the second
// word of its control header. Both MAC addresses stay zero.
inline void DefaultBody(tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD& m) {
  SetNoHandle(m.hDestObj);
  m.ulDestObjFifoId = cOCTVC1_HOST_FIFO_ID;
}

// Times are in milliseconds: ARP entries get 5000 (5 s) for refresh and 60000 (one minute) for
// unused. Fields not named here keep the zero from SetDefaults.
inline void DefaultBody(tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD& m) {
  m.ulMacAddrResolutionEnableFlag = 1;
  m.ulIcmpRedirectEnableFlag = 1;
  m.IPv4.ulEnableFlag = 1;
  m.IPv4.ulARPRefreshTimeMs = 5000;
  m.IPv4.ulARPReplyTimeMs = 500;
  m.IPv4.ulARPUnusedTimeMs = 60000;
  m.IPv4.ulARPReqCreateCnt = 3;
  m.IPv4.ulARPReqRefreshCnt = 3;
  m.IPv6.ulAddrAutoconfigMode = cOCTVC1_NET_IPV6_AUTOCONFIG_MODE_ENUM_STATELESS;
  m.IPv6.ulNDPBaseReachableTimeMs = 30000;
  m.IPv6.ulNDPRetransTimeMs = 1000;
  m.IPv6.ulNDPUnusedTimeMs = 60000;
  m.IPv6.ulNDPSolicitCreateCnt = 3;
  m.IPv6.ulNDPSolicitDupAddrCnt = 1;
  m.IPv6.ulNDPSolicitProbeCnt = 3;
  SetNoHandle(m.hEventDestObj);
  // All ones instead of the zero left by the cleared image, in step with the event handle above
  // being none.
  m.ulEventDestObjFifoId = 0xFFFFFFFFu;
}

inline void DefaultBody(tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CMD& m) {
  SetNoHandle(m.hLink);
  SetNoHandle(m.hEventDestObj);
  m.ulEventDestObjFifoId = 0xFFFFFFFFu;
}

// The session starts with RTCP enabled but with no local host, which the caller has to supply.
inline void DefaultBody(tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD& m) {
  SetNoHandle(m.hLocalHost);
  m.ulRtcpEnableFlag = 1;
}

inline void DefaultBody(tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD& m) {
  SetNoHandle(m.hRtpSession);
  SetNoHandle(m.hTerm);
}

// The handle lies inside ObjectGet, next to the cursor mode, so both are set here: no object
// named, and the cursor at the first.
inline void DefaultBody(tOCTVC1_NET_MSG_RTP_SESSION_STATS_CMD& m) {
  SetNoHandle(m.ObjectGet.hObject);
  m.ObjectGet.ulGetMode = cOCTVC1_OBJECT_CURSOR_ENUM_FIRST;
}

// Same defaults as the session statistics above, but held in SubObjectIdGet; its remaining fields
// stay zero.
inline void DefaultBody(tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CMD& m) {
  SetNoHandle(m.SubObjectIdGet.hObject);
  m.SubObjectIdGet.ulGetMode = cOCTVC1_OBJECT_CURSOR_ENUM_FIRST;
}

}  // namespace octvc1
