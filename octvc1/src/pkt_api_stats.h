// Counters of instances, connections and sessions, in the order of their
// published statistics structures.
#pragma once

#include "octvc1/octvc1_pkt_api.h"
#include "stat_counters.h"

namespace octvc1 {

// The first counters of each set survive a clear (open connections/sessions).
namespace inst_stat {
// Gives every counter of an instance, connection or session a fixed index, and ties that index to
// a member of the matching published structure. Each enum numbers its counters from 0, kCount
// sizes both the StatCounters type and the field table, and the table lists the members in the
// enum's order. The link between the two is position alone, so a counter added, moved or removed
// in an enum needs the same change at the same place in its table.
enum : size_t {
  kOpenConnection,
  kOpenSession,
  kPktSent,
  kPktRecv,
  kPktRecvEvent,
  kPktRecvData,
  kPktReject,
  kPktTimeout,
  kPktInvalid,
  kPktDrop,
  kPktDropEvent,
  kPktDropData,
  kPktLateRsp,
  kLowestRoundTrip,
  kHighestRoundTrip,
  kLowestExtract,
  kHighestExtract,
  kHighestTransportRx,
  kHighestTransportNoRx,
  kCount,
  // An alias for index 2, placed after kCount so that it does not disturb the numbering. Counters
  // that must survive a clear belong before kPktSent.
  kFirstCleared = kPktSent
};
}  // namespace inst_stat

namespace cnct_stat {
// Connections have no count of open connections and no extract or transport times, so the same
// name can stand for another index than in inst_stat: kPktSent is 1 here and 2 there. Do not use
// an index from one set with another.
enum : size_t {
  kOpenSession,
  kPktSent,
  kPktRecv,
  kPktRecvEvent,
  kPktRecvData,
  kPktReject,
  kPktTimeout,
  kPktInvalid,
  kPktDrop,
  kPktDropEvent,
  kPktDropData,
  kPktLateRsp,
  kLowestRoundTrip,
  kHighestRoundTrip,
  kCount,
  kFirstCleared = kPktSent
};
}  // namespace cnct_stat

namespace sess_stat {
// There is no kFirstCleared here, as a session has no count of open children to preserve. Late
// responses also come before invalid packets, unlike in the other two sets.
enum : size_t {
  kPktSent,
  kPktRecv,
  kPktReject,
  kPktTimeout,
  kPktLateRsp,
  kPktInvalid,
  kLowestRoundTrip,
  kHighestRoundTrip,
  kCount
};
}  // namespace sess_stat

using InstStats = StatCounters<tOCTVC1_PKT_API_INST_STATS_PARMS, inst_stat::kCount>;
using CnctStats = StatCounters<tOCTVC1_PKT_API_CNCT_STATS_PARMS, cnct_stat::kCount>;
using SessStats = StatCounters<tOCTVC1_PKT_API_SESS_STATS_PARMS, sess_stat::kCount>;

// Entry i belongs to enumerator i: entry 13 is ulLowestRoundTripMs because kLowestRoundTrip is 13.
// One entry too many does not compile, but one too few does and leaves a null member pointer at
// the end, so check the length by hand.
inline constexpr std::array<InstStats::Field, inst_stat::kCount> kInstStatFields = {
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulOpenConnectionCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulOpenSessionCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktSentCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktRecvCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktRecvEventCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktRecvDataCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktRejectCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktTimeoutCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktInvalidCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktDropCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktDropEventCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktDropDataCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulTotalPktLateRspCnt,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulLowestRoundTripMs,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulHighestRoundTripMs,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulLowestExtractTimeMs,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulHighestExtractTimeMs,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulHighestTransportRxTimeMs,
    &tOCTVC1_PKT_API_INST_STATS_PARMS::ulHighestTransportNoRxTimeMs,
};

// Follows cnct_stat, where the round-trip times stand at 12 and 13.
inline constexpr std::array<CnctStats::Field, cnct_stat::kCount> kCnctStatFields = {
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulOpenSessionCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktSentCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktRecvCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktRecvEventCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktRecvDataCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktRejectCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktTimeoutCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktInvalidCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktDropCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktDropEventCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktDropDataCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulTotalPktLateRspCnt,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulLowestRoundTripMs,
    &tOCTVC1_PKT_API_CNCT_STATS_PARMS::ulHighestRoundTripMs,
};

// Follows sess_stat, with the late responses at 4 and the invalid packets at 5.
inline constexpr std::array<SessStats::Field, sess_stat::kCount> kSessStatFields = {
    &tOCTVC1_PKT_API_SESS_STATS_PARMS::ulPktSentCnt,
    &tOCTVC1_PKT_API_SESS_STATS_PARMS::ulPktRecvCnt,
    &tOCTVC1_PKT_API_SESS_STATS_PARMS::ulPktRejectCnt,
    &tOCTVC1_PKT_API_SESS_STATS_PARMS::ulPktTimeoutCnt,
    &tOCTVC1_PKT_API_SESS_STATS_PARMS::ulPktLateRspCnt,
    &tOCTVC1_PKT_API_SESS_STATS_PARMS::ulPktInvalidCnt,
    &tOCTVC1_PKT_API_SESS_STATS_PARMS::ulLowestRoundTripMs,
    &tOCTVC1_PKT_API_SESS_STATS_PARMS::ulHighestRoundTripMs,
};

}  // namespace octvc1
