// Typed C++ access to the OCTVC1 message registry (octvc1_msg_def.h): the
// id of each structure at compile time, default images by type, and the
// network-order conversion of a structure by its type.
//
//   auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD>();
//   cmd.ulRtcpEnableFlag = 0;
//   octvc1::HostToNet(cmd);
//   tOCTVC1_NET_MSG_RTP_SESSION_OPEN_RSP rsp{};
//   ... execute with pCmd = &cmd, pRsp = &rsp, ulMaxRspLength = sizeof rsp ...
//   octvc1::NetToHost(rsp);
#pragma once

#include "octvc1/octvc1_msg_def.h"

namespace octvc1 {

template <class T>
struct MsgTraits;  // only the structures of the message lists have one

#define OCTVC1_MSG_TRAITS(N)                              \
  template <>                                             \
  struct MsgTraits<tOCTVC1_##N##_CMD> {                   \
    static constexpr tOCT_UINT32 kId = cOCTVC1_##N##_CID; \
    static constexpr bool kIsResponse = false;            \
    using Response = tOCTVC1_##N##_RSP;                   \
  };                                                      \
  template <>                                             \
  struct MsgTraits<tOCTVC1_##N##_RSP> {                   \
    static constexpr tOCT_UINT32 kId = cOCTVC1_##N##_CID; \
    static constexpr bool kIsResponse = true;             \
  };
OCTVC1_CMD_LIST(OCTVC1_MSG_TRAITS)
#undef OCTVC1_MSG_TRAITS

// The default image of a command, in host order.
template <class Cmd>
Cmd DefaultImage() {
  static_assert(!MsgTraits<Cmd>::kIsResponse, "default images exist for commands only");
  Cmd cmd;
  OctVc1MsgDefaultImage(MsgTraits<Cmd>::kId, &cmd, sizeof cmd);
  return cmd;
}

// In-place conversion of a whole command or response structure.
template <class T>
void HostToNet(T& msg) {
  OctVc1MsgSwap(MsgTraits<T>::kId, MsgTraits<T>::kIsResponse, &msg, sizeof msg);
}

template <class T>
void NetToHost(T& msg) {
  OctVc1MsgSwap(MsgTraits<T>::kId, MsgTraits<T>::kIsResponse, &msg, sizeof msg);
}

}  // namespace octvc1
