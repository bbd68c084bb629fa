// What an exchange on its own is built from in tests: a layer above that records
// what the exchange hands up, the stand-in text codec beside the kit's binary
// one, and the configuration records of a peer and a server on loopback.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fake_codec.h"
#include "h248/exchange/exchange.h"
#include "mgkit/mgco_utl.h"
#include "mgkit/wire_status.h"
#include "user_hooks.h"

namespace exchangetest {

using mgkit_test::UpCall;

struct Layout {
  bool tcp = false;
  bool ipv6 = false;
  U32 maxTxn = 100;
  U8 rspAck = 0;
  U8 encoding = LMG_ENC_TEXT;  // the peer's
};

constexpr U32 kPeerId = 1;
constexpr SpId kSap = 0;

inline const char* kPeerHeader = "MEGACO/1 [127.0.0.1]:2944\n";
inline const char* kUserHeader = "MEGACO/1 [127.0.0.1]:3000\n";

// A message of the stand-in text from the test's peer: its header, then body.
inline std::string from(const std::string& body) { return kPeerHeader + body; }

// The stand-in text codec (fake_codec.h) and the kit's binary one.
inline const mgkit::exchange::Codecs kCodecs{faketext::kCodec, mgkit::exchange::kitCodecs().binary};

// Records what the exchange hands up as the user's up-calls would (the same
// fields), frees what it is handed, and keeps the alarms, log lines and
// traces. The transport's thread may call it.
class UpRecorder : public mgkit::exchange::ExchangeUp {
 public:
  void transactionUp(SpId sap, MgMgcoMsg* msg) override {
    UpCall c = call(EVTMGTMGCOTXNIND, sap);
    if (msg->body.type.val == MGT_TXN && msg->body.u.tl.num.val != 0) {
      c.status = msg->body.u.tl.txns[0]->type.val;
      c.transId = msg->body.u.tl.txns[0]->u.req.transId.val;
    }
    c.mid.assign(reinterpret_cast<const char*>(msg->mid.val), msg->mid.len);
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (holding_) {
        held_.push_back(msg);
        msg = nullptr;
      }
    }
    if (msg != nullptr) mgUtlDelMgMgcoMsg(msg);
    record(c);
  }
  void transactionStatus(SpId sap, U32, U32 transId, U16 code, const char* why) override {
    UpCall c = call(EVTMGTMGCOTXNSTAIND, sap);
    c.transId = transId;
    c.status = code;
    if (why != nullptr) c.text = why;
    record(c);
  }
  void peerStatus(SpId sap, U32, U16 status, U16 cause) override {
    UpCall c = call(EVTMGTSTAIND, sap);
    c.status = status;
    c.reason = static_cast<Reason>(cause);
    record(c);
  }
  void serverAlarm(const MgTptSrvSta& sta) override {
    std::lock_guard<std::mutex> lock(mu_);
    alarms_.push_back(sta);
  }
  void logLine(const std::string& line) override {
    std::lock_guard<std::mutex> lock(mu_);
    lines_.push_back(line);
  }
  void pduTrace(const MgTrc& trc, const U8* bytes, std::size_t len) override {
    std::lock_guard<std::mutex> lock(mu_);
    traces_.push_back({trc, std::string(reinterpret_cast<const char*>(bytes), len)});
  }

  // Waits until n up-calls came in all (an exchange on real sockets hands up on
  // the transport's thread) and gives the ones after the first `from`.
  std::vector<UpCall> calls(std::size_t n = 0, std::size_t from = 0) {
    std::unique_lock<std::mutex> lock(mu_);
    EXPECT_TRUE(cv_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_.size() >= n; }))
        << "waiting for " << n << " up-calls";
    return std::vector<UpCall>(calls_.begin() + static_cast<long>(std::min(from, calls_.size())),
                               calls_.end());
  }
  std::size_t count() {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_.size();
  }
  std::vector<MgTptSrvSta> alarms() {
    std::lock_guard<std::mutex> lock(mu_);
    return alarms_;
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mu_);
    return lines_;
  }
  // Keeps the messages handed up from now on, as a user slow to free them
  // would; false frees those kept.
  void holdMessages(bool hold) {
    std::vector<MgMgcoMsg*> freed;
    {
      std::lock_guard<std::mutex> lock(mu_);
      holding_ = hold;
      if (!hold) freed.swap(held_);
    }
    for (MgMgcoMsg* msg : freed) mgUtlDelMgMgcoMsg(msg);
  }
  ~UpRecorder() override { holdMessages(false); }
  std::vector<std::pair<MgTrc, std::string>> traces() {
    std::lock_guard<std::mutex> lock(mu_);
    return traces_;
  }

 private:
  static UpCall call(Event event, SpId sap) {
    UpCall c;
    c.event = event;
    c.suId = sap;
    c.thread = std::this_thread::get_id();
    return c;
  }
  void record(const UpCall& c) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      calls_.push_back(c);
    }
    cv_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<UpCall> calls_;                          // guarded by mu_
  std::vector<MgTptSrvSta> alarms_;                    // guarded by mu_
  std::vector<std::string> lines_;                     // guarded by mu_
  std::vector<std::pair<MgTrc, std::string>> traces_;  // guarded by mu_
  bool holding_ = false;                               // guarded by mu_
  std::vector<MgMgcoMsg*> held_;                       // guarded by mu_
};

inline MgGenCfg genCfg(const Layout& s) {
  return MgGenCfg{4, 4, 4, 4, s.maxTxn, 4, s.rspAck, 100, 1500, 0, Pst{}};
}

// A peer on loopback (127.0.0.1 or ::1) at port, of the layout's transport.
inline MgGcpEntCfg peerCfg(const Layout& s, U32 id, U16 port, U8 encoding) {
  MgGcpEntCfg p{};
  p.peerId = id;
  p.sSAPId = kSap;
  p.peerAddrTbl.count = 1;
  if (s.ipv6) {
    p.peerAddrTbl.netAddr[0].type = CM_NETADDR_IPV6;
    p.peerAddrTbl.netAddr[0].u.ipv6NetAddr[15] = 1;
  } else {
    p.peerAddrTbl.netAddr[0].type = CM_NETADDR_IPV4;
    p.peerAddrTbl.netAddr[0].u.ipv4NetAddr = 0x7F000001;
  }
  p.port = port;
  p.transportType = s.tcp ? LMG_TPT_TCP : LMG_TPT_UDP;
  p.encodingScheme = encoding;
  p.version = LMG_VER_PROF_MGCO_H248_1_0;
  return p;
}

// A server on loopback at port (0: the system's choice).
inline MgTptSrvCfg serverCfg(const Layout& s, U16 id, U16 port) {
  MgTptSrvCfg c{};
  c.srvId = id;
  c.transportType = s.tcp ? LMG_TPT_TCP : LMG_TPT_UDP;
  if (s.ipv6) {
    c.tptAddr.type = CM_TPTADDR_IPV6;
    c.tptAddr.u.ipv6TptAddr.ipv6NetAddr[15] = 1;
    c.tptAddr.u.ipv6TptAddr.port = port;
  } else {
    c.tptAddr.type = CM_TPTADDR_IPV4;
    c.tptAddr.u.ipv4TptAddr.address = 0x7F000001;
    c.tptAddr.u.ipv4TptAddr.port = port;
  }
  return c;
}

inline U16 portOf(const CmTptAddr& a) {
  return a.type == CM_TPTADDR_IPV4 ? a.u.ipv4TptAddr.port : a.u.ipv6TptAddr.port;
}

// The stand-in text's records, for the user to send.
inline MgMgcoMsg* userMessage(const std::string& text) {
  mgkit::codec::CodecError err;
  MgMgcoMsg* msg = faketext::decodeWhole(reinterpret_cast<const U8*>(text.data()), text.size(), &err);
  EXPECT_NE(msg, nullptr) << text;
  return msg;
}

// The user sends the stand-in text's records; the exchange's result (a
// message it refuses is freed here).
inline S16 userSends(mgkit::exchange::Exchange& exchange, const std::string& text, SpId sap = kSap) {
  MgMgcoMsg* msg = userMessage(text);
  S16 ret = exchange.send(sap, msg);
  if (ret != ROK) mgUtlDelMgMgcoMsg(msg);
  return ret;
}

// What a message of the stand-in text says, after its header line.
inline std::string body(const std::optional<std::string>& msg) {
  if (!msg) return "<nothing>";
  auto nl = msg->find('\n');
  return nl == std::string::npos ? *msg : msg->substr(nl + 1);
}

}  // namespace exchangetest
