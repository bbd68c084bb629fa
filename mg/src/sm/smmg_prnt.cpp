// Report texts of the H.248 layer's management records. Every text goes to
// zlq_log at INFO; texts assembled from record values, which may hold what
// peers sent, travel as the argument of "%s", never as a format.
#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "mgkit/ss_util.h"
#include "sm/smmg_report.h"

namespace {

// Turns management records into log text in two ways. Short reports go out piece by piece through
// info and ZLQ_LOG, while longer blocks are collected in a Text and sent with log(). The
// statistics and trace printers build on the exported ones for status, date and peer. Codes are
// translated by constant tables or switches, each with an answer for values it does not know. The
// records are only read, and the exported printers accept null and then do nothing.
constexpr const char* kStars = "\n*********************************************\n";

// An assembled text; appending never overruns.
class Text {
 public:
  // The format attribute counts the implicit this as argument 1, so fmt is 2 and the values start
  // at 3. It lets the compiler check each call's values against its format.
  Text& add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char piece[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(piece, sizeof piece, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the full text would have had, not what it stored. For n = 300
    // only 255 characters are in piece, so the minimum keeps append from reading past it. A
    // negative n means a formatting error and adds nothing.
    if (n > 0) s_.append(piece, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof piece - 1));
    return *this;
  }
  // len bytes of a length-counted value, never beyond its array.
  Text& addBounded(const U8* val, U16 len, std::size_t cap) {
    // The value carries a length and need not end in a zero byte, so it cannot go through "%s" in
    // add. With len 10 and cap 8, 8 bytes are taken.
    s_.append(reinterpret_cast<const char*>(val), std::min<std::size_t>(len, cap));
    return *this;
  }
  // The text is kept after logging, so a second call sends everything again along with what was
  // added since. c_str() with "%s" ends the output at the first zero byte, should a value contain
  // one.
  void log() const { ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "%s", s_.c_str()); }

 private:
  std::string s_;
};

// The text travels as an argument, so a percent sign in it is printed and not interpreted.
void info(const char* fixed) { ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "%s", fixed); }

struct ReasonText {
  U16 reason;
  const char* text;
};

// The numbers have gaps, for example at 14 and from 265 to 271, so the table is searched by value
// and must not be indexed by reason.
constexpr ReasonText kReasons[] = {
    {0, "not applicable"},
    {1, "invalid entity"},
    {2, "invalid instance"},
    {3, "invalid message type"},
    {4, "memory not available"},
    {5, "invalid element in hdr.elmId"},
    {6, "reconfiguration failed"},
    {7, "timer registration failed"},
    {8, "general configuration not done"},
    {9, "invalid action"},
    {10, "invalid subaction"},
    {11, "invalid state"},
    {12, "invalid sap identifier"},
    {13, "invalid parameter value"},
    {15, "queue initialization failed"},
    {16, "negative confirmation"},
    {17, "update timer expired"},
    {18, "miscellaneous failures"},
    {19, "configured value exceeded"},
    {20, "hashing failed"},
    {21, "peer sap not configured"},
    {22, "portable layer not configured"},
    {257, "LMG_REASON_INET_INIT_FAILED "},
    {258, "LMG_REASON_TSAPCFG_NOT_DONE "},
    {259, "LMG_REASON_SRVROPEN_FAILED "},
    {260, "LMG_REASON_RESTART_FAILED "},
    {261, "LMG_REASON_INVALID_PROTOCOL "},
    {262, "LMG_REASON_HANDOFF_FAILED "},
    {263, "LMG_REASON_INVALID_PEER_STATE "},
    {264, "LMG_REASON_FAILOVER_FAILED "},
    {272, "LMG_REASON_ENDPCFG_ALREADY_DONE "},
    {273, "Invalid MID "},
};

// Null means that the reason has no row; smmgPrntCfm then logs the bare number, as it does for 14.
const char* reasonText(U16 reason) {
  for (const auto& r : kReasons) {
    if (r.reason == reason) return r.text;
  }
  return nullptr;
}

// The position is the state value minus one, so the order of the names matters.
constexpr const char* kSapStates[] = {"LMG_SAP_UBND_DIS",     "LMG_SAP_BND_ENB",     "LMG_SAP_BND_DIS",
                                      "LMG_SAP_WAIT_BNDENB",  "LMG_SAP_WAIT_BNDDIS", "LMG_SAP_UBND_ENB",
                                      "LMG_SAP_WAIT_UBNDENB", "LMG_SAP_DELETED"};

// States 1 to 8 have names: 1 gives "LMG_SAP_UBND_DIS" and 8 gives "LMG_SAP_DELETED". The lower
// bound keeps state 0 from indexing before the array.
const char* sapStateName(U8 state) {
  constexpr auto n = sizeof kSapStates / sizeof kSapStates[0];
  return state >= 1 && state <= n ? kSapStates[state - 1] : "Unknown";
}

// The width of U32's base type can differ from that of unsigned long, and "%lu" needs exactly the
// latter.
unsigned long ul(U32 v) { return static_cast<unsigned long>(v); }

// LMG_PROTOCOL_NONE is reported as support for both protocols, not for neither; the transport and
// encoding helpers treat their NONE values likewise.
void peerProtocol(Text& t, U8 protocol) {
  switch (protocol) {
    case LMG_PROTOCOL_MGCP:
      t.add("Peer Protocol Type Supported = MGCP \n");
      break;
    case LMG_PROTOCOL_MGCO:
      t.add("Peer Protocol Type Supported = MEGACO \n");
      break;
    case LMG_PROTOCOL_NONE:
      t.add("Peer Protocol Type Supported = MGCP/MEGACO \n");
      break;
    default:
      t.add("Invalid protocol type value\n");
      break;
  }
}

void peerTransport(Text& t, U8 type) {
  switch (type) {
    case LMG_TPT_UDP:
      t.add("Peer Transport Type Supported = UDP\n");
      break;
    case LMG_TPT_TCP:
      t.add("Peer Transport Type Supported = TCP\n");
      break;
    case LMG_TPT_NONE:
      t.add("Peer Transport Type Supported = UDP/TCP\n");
      break;
    default:
      t.add("Invalid transport type value[%d]\n", type);
      break;
  }
}

void peerEncoding(Text& t, U8 encoding) {
  switch (encoding) {
    case LMG_ENC_BINARY:
      t.add("Encoding Type Supported = BINARY \n");
      break;
    case LMG_ENC_TEXT:
      t.add("Encoding Type Supported = TEXT\n");
      break;
    case LMG_ENC_NONE:
      t.add("Encoding Type Supported = TEXT/BINARY\n");
      break;
    default:
      t.add("Invalid Encoding type value\n");
      break;
  }
}

// Compares the whole version value, so anything but these three constants is reported as invalid.
void peerVersion(Text& t, U32 version) {
  switch (version) {
    case LMG_VER_PROF_MGCO_H248_1_0:
      t.add("MGCO Version num = H.248, Ver 1.0 \n");
      break;
    case LMG_VER_PROF_MGCO_H248_2_0:
      t.add("MGCO Version number = H.248, Ver 2.0 \n");
      break;
    case LMG_VER_PROF_MGCO_H248_3_0:
      t.add("MGCO Version number = H.248, Ver 3.0 \n");
      break;
    default:
      t.add("Invalid Version value\n");
      break;
  }
}

// A row matches when category and cause are equal and the event lies from eventLo to eventHi, both
// ends included. The cause is part of the key because the same interface events appear twice, once
// with SMMG_SAPID and once with SMMG_PARID.
struct AlarmField {
  U16 category;
  U16 eventLo;
  U16 eventHi;
  U16 cause;
  U16 field;
};

// Ranges of events with the same meaning; anything else is unknown.
constexpr AlarmField kAlarmFields[] = {
    {LCM_CATEGORY_INTERFACE, 257, 262, LCM_CAUSE_INV_SAP, SMMG_SAPID},
    {LCM_CATEGORY_INTERFACE, 264, 265, LCM_CAUSE_INV_SAP, SMMG_SAPID},
    {LCM_CATEGORY_INTERFACE, 257, 262, LCM_CAUSE_INV_PAR_VAL, SMMG_PARID},
    {LCM_CATEGORY_INTERFACE, 264, 265, LCM_CAUSE_INV_PAR_VAL, SMMG_PARID},
    {LCM_CATEGORY_RESOURCE, LCM_EVENT_SMEM_ALLOC_FAIL, LCM_EVENT_DMEM_ALLOC_FAIL, LCM_CAUSE_UNKNOWN,
     SMMG_MEM},
    {LCM_CATEGORY_RESOURCE, 280, 281, LCM_CAUSE_UNKNOWN, SMMG_SAPID},
    {LCM_CATEGORY_PROTOCOL, LCM_EVENT_LI_INV_EVT, LCM_EVENT_LI_INV_EVT, LCM_CAUSE_DECODE_ERR, SMMG_NOT_APPL},
    {LCM_CATEGORY_PROTOCOL, 284, 284, 263, SMMG_SRVSTA},
    {LCM_CATEGORY_PROTOCOL, 288, 288, LCM_CAUSE_MGMT_INITIATED, SMMG_PEERSTA},
    {LCM_CATEGORY_PROTOCOL, 289, 289, LCM_CAUSE_UNKNOWN, SMMG_PEERINFO},
};

}  // namespace

namespace zlq {

// The status part prints nothing when the status is LCM_PRIM_OK, so a good confirm goes straight
// on to the date. The const_cast is there because smmgPrntCfm takes a non-const pointer, though it
// only reads.
void smmgPrntSts(const MgMngmt& sts) {
  info("SMMG StsCfm: ");
  smmgPrntCfm(const_cast<MgMngmt*>(&sts));
  info("received ");
  // A local copy gives the date printer the non-const pointer it asks for without touching the
  // const record.
  DateTime dt = sts.t.sts.dt;
  smmgPrntDateTime(&dt);
  // The element in the header decides which member of s is read. For other elements the report
  // ends after the date.
  switch (sts.hdr.elmId.elmnt) {
    case STTSAP: {
      const MgDnsSts& dns = sts.t.sts.s.tsapSts.dnsSts;
      info("TSAP statistics:\nDNS statistics:\n");
      ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "numAQueryTx = %lu, numAQueryFailed = %lu\n", ul(dns.numAQueryTx),
              ul(dns.numAQueryFailed));
      break;
    }
    case STGCPENT: {
      MgPeerSts peer = sts.t.sts.s.peerSts;
      smmgPrntPeerInfo(&peer.peerId);
      info("Gateway statistics\n");
      ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "connected to SSAP %d\n", peer.sapId);
      ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Number of transactions transmitted = %lu\n", ul(peer.numMsgTx));
      ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Number of good messages received = %lu\n", ul(peer.numMsgRx));
      ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Number of good responses received = %lu\n", ul(peer.numRspRx));
      ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Number of bad responses received = %lu\n", ul(peer.numFailRspRx));
      ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Number of refusals not kept for repeats = %lu\n", ul(peer.numReqUnanswered));
      break;
    }
    default:
      break;
  }
}

void smmgPrntTrc(const MgMngmt& trc, Buffer* traced) {
  // Copied for the same reason as the date in smmgPrntSts: the printers called below take
  // non-const pointers.
  MgTrc t = trc.t.trc;
  info("SMMG TrcInd: received ");
  smmgPrntDateTime(&t.dt);
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "For TSAP %d, peer ", t.sapId);
  smmgPrntPeerInfo(&t.peerId);
  const char* event = t.evnt == LMG_TRC_EVT_MGCP_TX   ? "transmitted MGCP PDU"
                      : t.evnt == LMG_TRC_EVT_MGCP_RX ? "received MGCP PDU"
                                                      : "unknown";
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, ": event = %s\n", event);
  // The buffer still belongs to the caller; SmMiLmgTrcInd releases it after this returns.
  if (traced != nullptr) SPrntMsg(traced, 0, 0);
}

}  // namespace zlq

extern "C" {

// Success is silent, so a line from here means that the request failed, was deferred or has an
// unknown status.
void smmgPrntCfm(MgMngmt* cfm) {
  if (cfm == nullptr) return;
  switch (cfm->cfm.status) {
    case LCM_PRIM_OK:
      return;
    case LCM_PRIM_NOK:
      info("Status: failed, reason: ");
      if (const char* text = reasonText(cfm->cfm.reason)) {
        info(text);
      } else {
        ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "%d", cfm->cfm.reason);
      }
      info("\n");
      return;
    case LCM_PRIM_OK_NDONE:
      info("Status: deferred processing\n");
      return;
    default:
      info("Status: unknown\n");
      return;
  }
}

void smmgPrntDateTime(DateTime* dt) {
  if (dt == nullptr) return;
  // The year is counted from 1900: a stored 124 prints as 2024.
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "%02d:%02d:%02d.%1d %02d/%02d/%04d\n", dt->hour, dt->min, dt->sec, dt->tenths,
          dt->month, dt->day, dt->year + 1900);
}

// The line is assembled first and logged in one call, so output of other threads cannot split it.
void smmgPrntPeerInfo(MgPeerInfo* peerInfo) {
  if (peerInfo == nullptr) return;
  Text t;
  if (peerInfo->id.pres != 0) {
    t.add("ID %lu, ", ul(peerInfo->id.val));
  } else {
    t.add("ID <unknown>, ");
  }
  // An absent MID is left out entirely, whereas an absent ID is shown as unknown.
  if (peerInfo->mid.pres == PRSNT_NODEF) {
    t.add("MID of the Peer is: ")
        .addBounded(peerInfo->mid.val, peerInfo->mid.len, sizeof peerInfo->mid.val)
        .add("\n");
  }
  t.add("\n").log();
}

void smmgPrntSrvSta(MgTptSrvSta* srvSta) {
  if (srvSta == nullptr) return;
  Text t;
  t.add("%s", kStars).add("************ MG Transport Server Information **************\n");
  t.add("server status: state %d, \n", srvSta->state).add("transport address:   ");
  const CmTptAddr& a = srvSta->tptAddr;
  switch (a.type) {
    case CM_TPTADDR_IPV4:
      // The address is printed as one decimal number, not dotted: 0x7F000001 gives #2130706433.
      t.add("IPv4 IP address #%lu, port %u", ul(a.u.ipv4TptAddr.address), a.u.ipv4TptAddr.port);
      break;
    case CM_TPTADDR_IPV6:
      // The first byte stands outside the loop so that the colon comes only between bytes. "%2x"
      // pads with a space, so 5 appears as " 5".
      t.add("IPv6 IP address: %2x", a.u.ipv6TptAddr.ipv6NetAddr[0]);
      for (int i = 1; i < 16; ++i) t.add(":%2x", a.u.ipv6TptAddr.ipv6NetAddr[i]);
      t.add(" port %u", a.u.ipv6TptAddr.port);
      break;
    case CM_TPTADDR_NOTPRSNT:
      t.add("none ");
      break;
    default:
      t.add("unknown");
      break;
  }
  t.add("\n").add("%s", kStars).log();
}

void smmgPrntPeerSta(MgPeerSta* peerSta) {
  if (peerSta == nullptr) return;
  Text t;
  t.add("%s", kStars).add("************ MG PEER INFORMATION **************\n");
  if (peerSta->peerId.pres != 0) {
    t.add("\nID %lu, \n", ul(peerSta->peerId.val));
  } else {
    t.add("\nID <unknown>, \n");
  }
  if (peerSta->name.pres == PRSNT_NODEF) {
    t.add("Domain Name: ")
        .addBounded(peerSta->name.val, peerSta->name.len, sizeof peerSta->name.val)
        .add("\n");
  } else {
    t.add("Domain Name <Not Present>, \n");
  }
  const MgPeerAddrTbl& tbl = peerSta->peerAddrTbl;
  // The count comes from the record, so it is limited to LMG_MAX_NET_ADDRS before it drives the
  // loop over netAddr.
  const int count = std::min<int>(tbl.count, LMG_MAX_NET_ADDRS);
  for (int i = 0; i < count; ++i) {
    const CmNetAddr& a = tbl.netAddr[i];
    if (a.type == CM_NETADDR_IPV4) {
      t.add("IP V4 address : #%lu\n", ul(a.u.ipv4NetAddr));
    } else if (a.type == CM_NETADDR_IPV6) {
      t.add("IP V6 address : %2x", a.u.ipv6NetAddr[0]);
      for (int b = 1; b < 16; ++b) {
        t.add(":%2x", a.u.ipv6NetAddr[b]);
        t.log();  // the block so far, once per piece
      }
      t.add("\n");
    } else {
      t.add("invalid address type[%d]\n", a.type);
    }
  }
  t.add(" Num of pending outgoing transactions : %lu\n", ul(peerSta->numPendOgTxn));
  t.add(" Num of pending incoming transactions : %lu\n", ul(peerSta->numPendIcTxn));
  t.add(" Round trip estimate of time : %lu\n", ul(peerSta->rttEstimate));
  // These helpers append to the same t, so their lines appear in the block that the last log()
  // sends.
  peerProtocol(t, peerSta->protocol);
  peerTransport(t, peerSta->transportType);
  peerEncoding(t, peerSta->encodingScheme);
  peerVersion(t, peerSta->version);
  t.add("\n").add("%s", kStars).log();
}

void smmgPrntSsapSta(MgSSAPSta* ssapSta) {
  if (ssapSta == nullptr) return;
  Text t;
  t.add("%s", kStars).add("************ MG SAP INFORMATION **************\n");
  t.add("SSAP status for SAP %d\n", ssapSta->sapId);
  t.add("state = %s, number of peers = %u\n", sapStateName(ssapSta->state), ssapSta->numAssocPeer);
  t.add(" Peers are:\n");
  // The line above shows numAssocPeer as received; only the loop is limited, to keep it within
  // LMG_MAX_ASSOC_PEERS entries.
  const int peers = std::min<int>(ssapSta->numAssocPeer, LMG_MAX_ASSOC_PEERS);
  for (int i = 0; i < peers; ++i) smmgPrntPeerInfo(&ssapSta->peerInfo[i]);
  t.add("number of listeners %u\n", ssapSta->numServers).add("%s", kStars).log();
}

// Says which information field of an alarm applies, by the first matching row. Interface event 265
// with LCM_CAUSE_INV_PAR_VAL gives SMMG_PARID, while 263 falls between the ranges 257 to 262 and
// 264 to 265 and gives SMMG_UNKNOWNFIELD, as does a null alarm.
U16 smmgGetAlarmInfoField(MgUsta* usta) {
  if (usta == nullptr) return SMMG_UNKNOWNFIELD;
  const CmAlarm& a = usta->alarm;
  for (const auto& f : kAlarmFields) {
    if (a.category == f.category && a.event >= f.eventLo && a.event <= f.eventHi && a.cause == f.cause)
      return f.field;
  }
  return SMMG_UNKNOWNFIELD;
}

}  // extern "C"
