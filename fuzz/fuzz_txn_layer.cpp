// Drives the transaction layer with what a peer may send (requests,
// replies, Pendings, acks, in any order and with any ids), the
// application's answers and requests, and time; checks each step against
// what H.248.1 allows: a request reaches the application once until the
// long timer frees its id, a repeat while it runs gets a Pending, our
// request is answered or timed out once, never both, and the bounds hold.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mgkit/mgco_values.h"
#include "txn/txn_layer.h"

namespace {

using namespace mgkit::txn;

class Clock0 : public Clock {
 public:
  Millis now() const override { return now_; }
  Millis now_ = 0;
};

struct IdCopy : WireCopy {
  explicit IdCopy(U32 i) : id(i) {}
  U32 id;
};

struct Sink : TxnSink {
  void resend(PeerKey, const Via*, const WireCopy& c) override { resent.push_back(static_cast<const IdCopy&>(c).id); }
  void sendOwn(PeerKey, const Via*, const MgMgcoTxn& t) override {
    if (t.type.val == MGT_TXNPEND) pendings.insert(t.u.pend.transId.val);
  }
  void timedOut(PeerKey, U32 id) override { timeouts.push_back(id); }
  std::vector<U32> resent, timeouts;
  std::set<U32> pendings;
};

constexpr PeerKey kPeer = 1;
constexpr U32 kMaxOut = 6;

[[noreturn]] void fault() { std::abort(); }

// One transaction from the peer, in a message of its own.
struct OneTxn {
  MgMgcoMsg msg{};
  MgMgcoTxn txn{};
  MgMgcoTxn* list[1] = {&txn};
  MgMgcoTxnAck ack{};
  MgMgcoTxnAck* acks[1] = {&ack};
  OneTxn(U8 type, U32 id, U32 last) {
    msg.body.type = {PRSNT_NODEF, MGT_TXN};
    msg.body.u.tl.num = {PRSNT_NODEF, 1};
    msg.body.u.tl.txns = list;
    txn.type = {PRSNT_NODEF, type};
    if (type == MGT_TXNREQ) txn.u.req.transId = {PRSNT_NODEF, id};
    if (type == MGT_TXNREPLY) txn.u.reply.transId = {PRSNT_NODEF, id};
    if (type == MGT_TXNPEND) txn.u.pend.transId = {PRSNT_NODEF, id};
    if (type == MGT_TXNRSPACK) {
      txn.u.rspAck.num = {PRSNT_NODEF, 1};
      txn.u.rspAck.acks = acks;
      ack.first = {PRSNT_NODEF, id};
      if (last != 0) ack.last = {PRSNT_NODEF, last};
    }
  }
};

// What the peer's requests are, as far as the rules go.
struct TheirRequest {
  enum { Executing, Answered } state;
  Millis since;  // delivered, or answered
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Clock0 clock;
  Sink sink;
  TxnLayer layer(clock, sink, Limits{kMaxOut, 100, 64});
  layer.addPeer(kPeer);
  std::map<U32, TheirRequest> theirs;
  std::set<U32> ours, answered, timedOut;  // our requests
  auto via = std::make_shared<Via>();

  for (std::size_t i = 0; i + 2 < size; i += 3) {
    const U8 op = data[i] % 8;
    const U32 id = data[i + 1] % 12 + 1;
    const U8 arg = data[i + 2];
    sink.pendings.clear();
    switch (op) {
      case 0: {  // the peer's request
        OneTxn in(MGT_TXNREQ, id, 0);
        const bool before = theirs.count(id) != 0;
        const TheirRequest was = before ? theirs[id] : TheirRequest{};
        layer.received(kPeer, via, in.msg);
        const bool delivered = in.msg.body.u.tl.num.val == 1;
        if (delivered) {
          if (before && clock.now_ - was.since < kLongTimerMs) fault();  // executed twice
          theirs[id] = {TheirRequest::Executing, clock.now_};
        } else if (before && was.state == TheirRequest::Executing && clock.now_ - was.since < kLongTimerMs &&
                   sink.pendings.count(id) == 0) {
          fault();  // a repeat while it runs gets a Pending (until the long timer forgets it)
        }
        break;
      }
      case 1: {  // a reply to ours
        OneTxn in(MGT_TXNREPLY, id, 0);
        layer.received(kPeer, via, in.msg);
        if (in.msg.body.u.tl.num.val == 1) {
          if (ours.count(id) == 0 || answered.count(id) != 0 || timedOut.count(id) != 0) fault();
          answered.insert(id);
        }
        break;
      }
      case 2: {
        OneTxn in(MGT_TXNPEND, id, 0);
        layer.received(kPeer, via, in.msg);
        if (in.msg.body.u.tl.num.val != 0) fault();
        break;
      }
      case 3: {
        OneTxn in(MGT_TXNRSPACK, id, arg % 2 ? id + arg % 5 : 0);
        layer.received(kPeer, via, in.msg);
        if (in.msg.body.u.tl.num.val != 0) fault();
        break;
      }
      case 4: {  // the application answers
        MgMgcoTxnReply r{};
        r.transId = {PRSNT_NODEF, id};
        const bool running = layer.executing(kPeer, id);
        layer.prepareReply(kPeer, r);
        layer.replySent(kPeer, id, std::make_shared<IdCopy>(id));
        if (running) theirs[id] = {TheirRequest::Answered, clock.now_};
        break;
      }
      case 5: {  // our request, with an id of its own or none
        MgMgcoTxnReq r{};
        if (arg % 2) r.transId = {PRSNT_NODEF, id + 100};
        if (layer.reserveRequest(kPeer, r) != Refusal::None) break;
        const U32 mine = r.transId.val;
        if (ours.count(mine) != 0 && answered.count(mine) == 0 && timedOut.count(mine) == 0) fault();
        ours.insert(mine);
        answered.erase(mine);
        timedOut.erase(mine);
        layer.requestSent(kPeer, mine, std::make_shared<IdCopy>(mine));
        break;
      }
      case 6:
        clock.now_ += static_cast<Millis>(arg) * 100;
        layer.tick();
        break;
      case 7:
        layer.pendingByUser(kPeer, id);
        break;
    }
    for (U32 t : sink.timeouts) {
      if (answered.count(t) != 0 || !timedOut.insert(t).second) fault();  // once, and never once answered
    }
    sink.timeouts.clear();
    if (layer.outstanding() > kMaxOut) fault();
  }
  return 0;
}
