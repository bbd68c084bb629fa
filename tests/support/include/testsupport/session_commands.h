// Short names for the commands a session sends, so that tests can write
// whole command sequences on one line.
#pragma once

#include <vector>

#include "octvc1/octvc1_msg_def.h"

namespace zlqtest::cmd {

inline constexpr tOCT_UINT32 TO = cOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CID;
inline constexpr tOCT_UINT32 RO = cOCTVC1_NET_MSG_RTP_SESSION_OPEN_CID;
inline constexpr tOCT_UINT32 AM = cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID;
inline constexpr tOCT_UINT32 CN = cOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CID;
inline constexpr tOCT_UINT32 DC = cOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CID;
inline constexpr tOCT_UINT32 DM = cOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CID;
inline constexpr tOCT_UINT32 RC = cOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CID;
inline constexpr tOCT_UINT32 TC = cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID;

using Ids = std::vector<tOCT_UINT32>;

}  // namespace zlqtest::cmd
