// A transaction layer on a clock the test moves, with a sink that records
// what the layer sends and tells, and messages made of bare transactions.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "h248/txn/txn_layer.h"
#include "mgkit/mgco_values.h"
#include "testsupport/mgco_builder.h"

namespace txntest {

using namespace mgkit::txn;

// The exchange's thread reads it while the test moves it.
class ManualClock : public Clock {
 public:
  Millis now() const override { return now_.load(); }
  void advance(Millis ms) { now_ += ms; }

 private:
  std::atomic<Millis> now_{1000000};
};

// Copies and ways back told apart by a name; a copy of a size of its own.
struct NamedCopy : WireCopy {
  explicit NamedCopy(std::string n, std::size_t bytes = 100) : name(std::move(n)), bytes(bytes) {}
  std::size_t size() const override { return bytes; }
  std::string name;
  std::size_t bytes;
};
struct NamedVia : Via {
  explicit NamedVia(std::string n) : name(std::move(n)) {}
  std::string name;
};
// A request held back: its id.
struct HeldId : Held {
  explicit HeldId(U32 i) : id(i) {}
  U32 id;
};
inline CopyPtr copy(const std::string& name, std::size_t bytes = 100) {
  return std::make_shared<NamedCopy>(name, bytes);
}
inline ViaPtr via(const std::string& name) { return std::make_shared<NamedVia>(name); }

// One thing the layer did (or tried: a send may fail).
struct Sent {
  std::string what;  // "resend", "pending", "ack", "error", "timeout", "held", "up"
  PeerKey peer = 0;
  U32 id = 0;
  std::string via;   // name of the way back, "" for the peer's address
  std::string copy;  // resends: the copy's name
  U16 code = 0;      // errors
};

class RecordingSink : public TxnSink {
 public:
  bool resend(PeerKey peer, const Via* v, const WireCopy& c) override {
    log.push_back({"resend", peer, 0, name(v), static_cast<const NamedCopy&>(c).name, 0});
    return !down;
  }
  void sendOwn(PeerKey peer, const Via* v, const MgMgcoTxn& t) override {
    Sent s{"", peer, 0, name(v), "", 0};
    switch (t.type.val) {
      case MGT_TXNPEND:
        s.what = "pending";
        s.id = t.u.pend.transId.val;
        break;
      case MGT_TXNRSPACK:
        s.what = "ack";
        s.id = t.u.rspAck.acks[0]->first.val;
        break;
      case MGT_TXNREPLY:
        s.what = "error";
        s.id = t.u.reply.transId.val;
        s.code = t.u.reply.u.err.code.val;
        break;
      default:
        s.what = "other";
    }
    log.push_back(s);
  }
  void answerFault(PeerKey peer, const Via* v, const MgMgcoTxn& t) override { sendOwn(peer, v, t); }
  void timedOut(PeerKey peer, U32 id) override { log.push_back({"timeout", peer, id, "", "", 0}); }
  HeldPtr hold(PeerKey peer, const MgMgcoMsg&, const MgMgcoTxn& t) override {
    log.push_back({"held", peer, t.u.req.transId.val, "", "", 0});
    return std::make_unique<HeldId>(t.u.req.transId.val);
  }
  void handUp(PeerKey peer, HeldPtr held) override {
    log.push_back({"up", peer, static_cast<const HeldId&>(*held).id, "", "", 0});
  }

  std::vector<Sent> take() { return std::exchange(log, {}); }
  std::vector<Sent> log;
  bool down = false;  // resends fail

 private:
  static std::string name(const Via* v) { return v ? static_cast<const NamedVia*>(v)->name : ""; }
};

// A transaction of a message from the peer.
struct In {
  U8 type;
  U32 id;
  U32 last = 0;  // acks: end of the range
  bool immAck = false;
};
inline In req(U32 id) { return {MGT_TXNREQ, id}; }
inline In reply(U32 id, bool immAck = false) { return {MGT_TXNREPLY, id, 0, immAck}; }
inline In pend(U32 id) { return {MGT_TXNPEND, id}; }
inline In ack(U32 first, U32 last = 0) { return {MGT_TXNRSPACK, first, last}; }

// A message event made of such transactions; freed with the object.
class InMsg {
 public:
  explicit InMsg(std::initializer_list<In> txns) {
    Ptr p = nullptr;
    if (cmAllocEvnt(sizeof(MgMgcoMsg), 2048, nullptr, &p) != ROK) throw std::bad_alloc();
    msg_ = static_cast<MgMgcoMsg*>(p);
    mgtest::Alloc a(&msg_->memCp);
    msg_->pres = mgtest::pres();
    msg_->ver = mgtest::u8(1);
    msg_->body.type = mgtest::u8(MGT_TXN);
    MgMgcoTxn** list = a.fresh(msg_->body.u.tl.num, msg_->body.u.tl.txns, static_cast<U16>(txns.size()));
    std::size_t i = 0;
    for (const In& in : txns) {
      MgMgcoTxn* t = list[i++];
      t->type = mgtest::u8(in.type);
      if (in.type == MGT_TXNREQ) t->u.req.transId = mgtest::u32(in.id);
      if (in.type == MGT_TXNREPLY) {
        t->u.reply.transId = mgtest::u32(in.id);
        t->u.reply.immAck = mgtest::pres(in.immAck);
      }
      if (in.type == MGT_TXNPEND) t->u.pend.transId = mgtest::u32(in.id);
      if (in.type == MGT_TXNRSPACK) {
        MgMgcoTxnAck* item = a.fresh(t->u.rspAck.num, t->u.rspAck.acks, 1)[0];
        item->first = mgtest::u32(in.id);
        if (in.last != 0) item->last = mgtest::u32(in.last);
      }
    }
  }
  ~InMsg() { mgUtlDelMgMgcoMsg(msg_); }
  InMsg(const InMsg&) = delete;
  InMsg& operator=(const InMsg&) = delete;

  MgMgcoMsg& get() { return *msg_; }
  // The ids left for the application, in order.
  std::vector<U32> kept() const {
    std::vector<U32> ids;
    const MgMgcoTxnLst& tl = msg_->body.u.tl;
    for (U16 i = 0; i < tl.num.val; ++i) {
      const MgMgcoTxn* t = tl.txns[i];
      ids.push_back(t->type.val == MGT_TXNREQ ? t->u.req.transId.val : t->u.reply.transId.val);
    }
    return ids;
  }

 private:
  MgMgcoMsg* msg_ = nullptr;
};

constexpr PeerKey kPeer = 1;
constexpr PeerKey kOther = 2;
constexpr PeerKey kTcpPeer = 3;
// The MID of the peers' messages, as the exchange gives it.
inline const std::string kSender = "[192.0.2.1]:2944";

// Most outstanding, and replies kept per peer, in number and in bytes.
constexpr U32 kMostOutstanding = 8;
constexpr std::size_t kRepliesKept = 16;
constexpr std::size_t kReplyBytesKept = 64 * 1024;

template <class Base>
class TxnFixture : public Base {
 protected:
  TxnFixture() : layer(clock, sink, Limits{kMostOutstanding, 100, kRepliesKept, kReplyBytesKept}) {
    // Each answered by an application of its own.
    layer.addPeer(kPeer, Transport::Udp, kPeer);
    layer.addPeer(kOther, Transport::Udp, kOther);
    layer.addPeer(kTcpPeer, Transport::Tcp, kTcpPeer);
  }

  // Sends one request of ours; its id.
  U32 sendRequest(PeerKey peer = kPeer, U32 id = 0, Refusal* refusal = nullptr) {
    MgMgcoTxnReq r{};
    if (id != 0) r.transId = mgtest::u32(id);
    Refusal got = layer.reserveRequest(peer, r);
    if (refusal != nullptr) *refusal = got;
    if (got != Refusal::None) return 0;
    layer.requestSent(peer, r.transId.val, copy("req" + std::to_string(r.transId.val)));
    return r.transId.val;
  }

  // A message from the peer's sender; the ids left for the application.
  std::vector<U32> receive(std::initializer_list<In> txns, const std::string& from = "a", PeerKey peer = kPeer,
                           Arrivals* counts = nullptr, const std::string& sender = kSender) {
    InMsg m(txns);
    Arrivals got = layer.received(peer, sender, via(from), m.get());
    if (counts != nullptr) *counts = got;
    return m.kept();
  }

  // The application answers the peer's request id with a reply named
  // name ("reply<id>" when empty) of `bytes`; the way it goes back (sent
  // false: the reply could not go).
  std::string answer(U32 id, bool* immAck = nullptr, PeerKey peer = kPeer, bool sent = true,
                     const std::string& name = "", std::size_t bytes = 100) {
    MgMgcoTxnReply r{};
    r.transId = mgtest::u32(id);
    ViaPtr back = layer.prepareReply(peer, r);
    if (immAck != nullptr) *immAck = r.immAck.pres != 0;
    layer.replySent(peer, id, copy(name.empty() ? "reply" + std::to_string(id) : name, bytes), sent);
    return back ? static_cast<const NamedVia&>(*back).name : "";
  }

  // Moves the clock ms and runs what is due at each millisecond.
  void run(Millis ms) {
    for (Millis i = 0; i < ms; ++i) {
      clock.advance(1);
      layer.tick();
    }
  }

  ManualClock clock;
  RecordingSink sink;
  TxnLayer layer;
};
using TxnTest = TxnFixture<::testing::Test>;

}  // namespace txntest
