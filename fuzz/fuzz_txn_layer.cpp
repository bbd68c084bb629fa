// Drives the transaction layer with what a peer's two senders may send
// (requests, replies, Pendings, acks, in any order and with any ids), the
// application's answers (some of which cannot go) and requests, sends
// that fail, and time; checks each step against a model of what H.248.1
// allows: a request reaches the application once, and every repeat within
// LONG-TIMER of its answer gets that answer (its reply, its refusal, a
// Pending while it runs or waits, nothing once acked), and a refused or
// acked id is kept less than a window longer; a request whose id
// is up from the other sender waits and goes up when that one is
// answered, so that each answer is its own request's; id 0 never runs; a
// request is refused only when the bounds are reached (the replies kept in
// number and in bytes, the records of ids, counting a run of ids with one
// answer in one window as one), or when it did not read, and then with its
// own error, never met with silence; a reply that cannot go ends its
// request with 500; our request is answered or given up once, never both,
// resent on the schedule of its transport (or the long one after a
// Pending), never past T-MAX, never given up early, and at once, each of
// them, when the way to the peer is made again; our count never gives an
// id ended within LONG-TIMER, and a request refused has its id.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "mgkit/mgco_values.h"
#include "h248/txn/txn_layer.h"

namespace {

using namespace mgkit::txn;

class Clock0 : public Clock {
 public:
  Millis now() const override { return now_; }
  Millis now_ = 0;
};

// The bytes of our reply to the peer's request id: the bound in bytes
// comes as often as the one in number.
std::size_t replyBytes(U32 id) { return 500 + 500 * (id % 4); }

struct IdCopy : WireCopy {
  IdCopy(U32 i, bool o) : id(i), ours(o) {}
  std::size_t size() const override { return ours ? 100 : replyBytes(id); }
  U32 id;
  bool ours;  // our request, or our reply to the peer's
};

struct HeldId : Held {
  explicit HeldId(U32 i) : id(i) {}
  U32 id;
};

struct Sink : TxnSink {
  bool resend(PeerKey, const Via*, const WireCopy& c) override {
    const auto& copy = static_cast<const IdCopy&>(c);
    (copy.ours ? oursResent : repliesResent).push_back(copy.id);
    return !down;
  }
  void sendOwn(PeerKey, const Via*, const MgMgcoTxn& t) override {
    if (t.type.val == MGT_TXNPEND) pendings.insert(t.u.pend.transId.val);
    if (t.type.val == MGT_TXNREPLY) errors.emplace_back(t.u.reply.transId.val, t.u.reply.u.err.code.val);
  }
  void answerFault(PeerKey peer, const Via* via, const MgMgcoTxn& t) override { sendOwn(peer, via, t); }
  void timedOut(PeerKey, U32 id) override { timeouts.push_back(id); }
  HeldPtr hold(PeerKey, const MgMgcoMsg&, const MgMgcoTxn& t) override {
    held.push_back(t.u.req.transId.val);
    return std::make_unique<HeldId>(t.u.req.transId.val);
  }
  void handUp(PeerKey, HeldPtr h) override { handedUp.push_back(static_cast<const HeldId&>(*h).id); }
  void clear() {
    oursResent.clear();
    repliesResent.clear();
    pendings.clear();
    errors.clear();
    timeouts.clear();
    held.clear();
    handedUp.clear();
  }
  bool quiet() const { return repliesResent.empty() && pendings.empty() && errors.empty() && held.empty(); }
  std::vector<U32> oursResent, repliesResent, timeouts, held, handedUp;
  std::set<U32> pendings;
  std::vector<std::pair<U32, U16>> errors;
  bool down = false;  // sends fail
};

constexpr PeerKey kPeer = 1;
constexpr U32 kMaxOut = 6;
constexpr std::size_t kKept = 4;  // replies kept: refusals and their bounds come often
constexpr std::size_t kKeptBytes = 2500;  // two or three replies: before their number
constexpr std::size_t kMaxRecords = kKept * kIdRecordsPerCachedReply;
// Our request is given up within this of the last thing heard for it.
constexpr Millis kGiveUpBy = kMaxRepeatSpanMs + kLongResendMs;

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
  enum State { Executing, Answered, Refused, Acked } state;
  Millis since;  // when its answer was issued
  bool sent;     // Answered: its reply went out once
  U16 code = kErrInsufficientResources;  // Refused: its error
};

// The code a request that did not read is answered with.
constexpr U16 kBroken = 400;
// The peer's two senders (the MIDs its messages carry).
const char* const kSenders[] = {"[192.0.2.1]:2944", "[192.0.2.1]:2950"};

// Our requests the peer has not answered.
struct OurRequest {
  Millis heard;  // sent, or the peer's last Pending
  Millis last;   // sent, resent, or the peer's last Pending
  int resends;   // before a Pending
  bool pended;
};

using TheirKey = std::pair<int, U32>;  // sender, id

struct Model {
  std::map<TheirKey, TheirRequest> theirs;
  // The senders whose request of an id runs, in the order they came: the
  // first is up to the application, the others wait.
  std::map<U32, std::deque<int>> turns;
  std::map<U32, OurRequest> ours;
  std::map<U32, Millis> ended;  // our ids, when they ended

  static Millis windowOf(Millis at) { return at - at % kKeptWindowMs; }
  // Until when the layer keeps r: a reply LONG-TIMER from its sending; a
  // refused or acked id, in a run, to the end of its window and LONG-TIMER.
  static Millis keptUntil(const TheirRequest& r) {
    switch (r.state) {
      case TheirRequest::Executing:
        return std::numeric_limits<Millis>::max();
      case TheirRequest::Answered:
        return r.since + kLongTimerMs;
      default:
        return windowOf(r.since) + kKeptWindowMs + kLongTimerMs;
    }
  }
  bool alive(const TheirRequest& r, Millis now) const { return now < keptUntil(r); }
  TheirRequest* find(int sender, U32 id, Millis now) {
    auto it = theirs.find({sender, id});
    return it != theirs.end() && alive(it->second, now) ? &it->second : nullptr;
  }
  // The answer a refused or acked id stands for in a run (0: acked).
  static bool inRun(const TheirRequest& r) {
    return r.state == TheirRequest::Refused || r.state == TheirRequest::Acked;
  }
  static U16 runAnswer(const TheirRequest& r) { return r.state == TheirRequest::Refused ? r.code : 0; }
  // Whether the id kept at `at` with answer joins a run of its sender.
  bool joinsRun(int sender, U32 id, U16 answer, Millis at, Millis now) {
    for (U32 next : {id - 1, id + 1}) {
      const TheirRequest* r = find(sender, next, now);
      if (r != nullptr && inRun(*r) && runAnswer(*r) == answer && windowOf(r->since) == windowOf(at)) return true;
    }
    return false;
  }
  // What the ids take: a request executing or replied, a run of ids of one
  // answer in one window.
  std::size_t records(Millis now) const {
    std::size_t n = 0;
    const TheirRequest* last = nullptr;
    TheirKey lastKey{};
    for (const auto& [key, r] : theirs) {
      if (!alive(r, now)) continue;
      const bool joins = last != nullptr && inRun(r) && inRun(*last) && key.first == lastKey.first &&
                         key.second == lastKey.second + 1 && runAnswer(r) == runAnswer(*last) &&
                         windowOf(r.since) == windowOf(last->since);
      n += joins ? 0 : 1;
      last = &r;
      lastKey = key;
    }
    return n;
  }
  std::size_t replying(Millis now, std::size_t* bytes) const {
    std::size_t n = 0;
    *bytes = 0;
    for (const auto& [key, r] : theirs) {
      if (!alive(r, now) || inRun(r)) continue;
      ++n;
      if (r.state == TheirRequest::Answered) *bytes += replyBytes(key.second);
    }
    return n;
  }
  U32 outstanding() const {
    U32 n = static_cast<U32>(ours.size());
    for (const auto& [key, r] : theirs) n += r.state == TheirRequest::Executing ? 1 : 0;
    return n;
  }
  // The request of id up to the application ends; the next one's turn.
  void turnEnds(U32 id) {
    auto it = turns.find(id);
    it->second.pop_front();
    if (it->second.empty()) turns.erase(it);
  }
};

// A repeat of the peer's request r: what it must get.
void checkRepeat(Sink& sink, TheirRequest& r, U32 id, Millis now) {
  switch (r.state) {
    case TheirRequest::Executing:
      if (sink.pendings != std::set<U32>{id} || !sink.repliesResent.empty() || !sink.errors.empty()) fault();
      break;
    case TheirRequest::Answered:
      if (sink.repliesResent != std::vector<U32>{id} || !sink.pendings.empty() || !sink.errors.empty())
        fault();
      if (!r.sent && !sink.down) r = {TheirRequest::Answered, now, true};  // issued only now
      break;
    case TheirRequest::Refused:
      if (sink.errors.size() != 1 || sink.errors[0] != std::make_pair(id, r.code)) fault();
      if (!sink.repliesResent.empty() || !sink.pendings.empty()) fault();
      break;
    case TheirRequest::Acked:
      if (!sink.quiet()) fault();
      break;
  }
  if (!sink.held.empty() || !sink.handedUp.empty()) fault();
}

// The request id of sender, read whole or (broken) only as far as its id.
void theirRequest(TxnLayer& layer, Sink& sink, Model& model, const std::shared_ptr<Via>& via, int sender, U32 id,
                  Millis now, bool broken) {
  // What the layer must do with a new one, from the bounds.
  std::size_t bytes = 0;
  const bool full = model.records(now) >= kMaxRecords;
  const bool refused = broken || full || model.outstanding() >= kMaxOut || model.replying(now, &bytes) >= kKept ||
                       bytes >= kKeptBytes;
  const U16 code = broken ? kBroken : kErrInsufficientResources;
  bool delivered = false;
  if (broken) {
    layer.brokenRequest(kPeer, kSenders[sender], via, id, kBroken);
  } else {
    OneTxn in(MGT_TXNREQ, id, 0);
    layer.received(kPeer, kSenders[sender], via, in.msg);
    delivered = in.msg.body.u.tl.num.val == 1;
  }
  if (id == 0) {
    // Never executed; the error goes back under id 0.
    if (delivered || sink.errors.size() != 1 ||
        sink.errors[0] != std::make_pair(U32{0}, kErrTransactionSyntax))
      fault();
    return;
  }
  if (TheirRequest* r = model.find(sender, id, now)) {
    if (delivered) fault();  // executed twice
    checkRepeat(sink, *r, id, now);
    return;
  }
  if (refused) {
    // Never silence: past the records of ids the refusal is kept only when
    // it joins a run; else a repeat is judged anew.
    if (delivered || sink.errors.size() != 1 || sink.errors[0] != std::make_pair(id, code)) fault();
    if (!full || model.joinsRun(sender, id, code, now, now))
      model.theirs[{sender, id}] = {TheirRequest::Refused, now, true, code};
    else
      model.theirs.erase({sender, id});
  } else {
    // Up at once unless the other sender's request of that id is: then it
    // waits for its turn.
    std::deque<int>& turn = model.turns[id];
    const bool waits = !turn.empty();
    if (delivered == waits || !sink.errors.empty() || !sink.pendings.empty()) fault();
    if (sink.held != (waits ? std::vector<U32>{id} : std::vector<U32>{})) fault();
    turn.push_back(sender);
    model.theirs[{sender, id}] = {TheirRequest::Executing, now, false};
  }
}

void acked(Model& model, int sender, U32 first, U32 last, Millis now) {
  for (auto& [key, r] : model.theirs) {
    if (key.first != sender || key.second < first || key.second > last || !model.alive(r, now)) continue;
    if (r.state == TheirRequest::Answered) r.state = TheirRequest::Acked;  // a refusal stays
  }
}

// The application answers id: with its reply (sent or not), or with one
// that cannot go. Only the request up to it is answered; the next of its
// id then goes up.
void theirAnswer(TxnLayer& layer, Sink& sink, Model& model, U32 id, Millis now, bool sent, bool fails) {
  auto turn = model.turns.find(id);
  const bool running = layer.executing(kPeer, id);
  if (running != (turn != model.turns.end())) fault();
  if (fails) {
    layer.replyFailed(kPeer, id, kErrInternal);
  } else {
    MgMgcoTxnReply r{};
    r.transId = {PRSNT_NODEF, id};
    layer.prepareReply(kPeer, r);
    layer.replySent(kPeer, id, std::make_shared<IdCopy>(id, false), sent);
  }
  if (!running) {
    if (!sink.quiet() || !sink.handedUp.empty()) fault();
    return;
  }
  TheirRequest& r = model.theirs[{turn->second.front(), id}];
  r = fails ? TheirRequest{TheirRequest::Refused, now, true, kErrInternal} : TheirRequest{TheirRequest::Answered, now, sent};
  const bool next = turn->second.size() > 1;
  model.turnEnds(id);
  if (sink.handedUp != (next ? std::vector<U32>{id} : std::vector<U32>{})) fault();
  const std::vector<std::pair<U32, U16>> error{{id, kErrInternal}};
  if (sink.errors != (fails ? error : std::vector<std::pair<U32, U16>>{})) fault();
}

// After time moved: our resends and give-ups.
void checkOurs(Sink& sink, Model& model, Transport transport, Millis now) {
  for (U32 id : sink.oursResent) {
    auto it = model.ours.find(id);
    if (it == model.ours.end() || now - it->second.heard > kMaxRepeatSpanMs) fault();  // none past T-MAX
    OurRequest& r = it->second;
    if (!r.pended && transport == Transport::Udp && ++r.resends > kMaxResends) fault();
    // The simple timer over TCP, the long one after a Pending.
    const Millis least = r.pended ? kLongResendMs : transport == Transport::Tcp ? kTcpResendMs : 1;
    if (now - r.last < least) fault();
    r.last = now;
  }
  for (U32 id : sink.timeouts) {
    auto it = model.ours.find(id);
    if (it == model.ours.end()) fault();  // once, and never once answered
    // Never before T-MAX from what was last heard, but over UDP at the
    // disconnection threshold.
    const OurRequest& r = it->second;
    const bool threshold = !r.pended && transport == Transport::Udp && r.resends == kMaxResends;
    if (now - r.heard <= kMaxRepeatSpanMs && !threshold) fault();
    model.ours.erase(it);
    model.ended[id] = now;
  }
  for (const auto& [id, r] : model.ours) {
    if (now - r.heard > kGiveUpBy) fault();  // a silent peer is given up
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Clock0 clock;
  Sink sink;
  TxnLayer layer(clock, sink, Limits{kMaxOut, 100, kKept, kKeptBytes});
  const Transport transport = data[0] & 1 ? Transport::Tcp : Transport::Udp;
  layer.addPeer(kPeer, transport, 0);
  Model model;
  auto via = std::make_shared<Via>();

  for (std::size_t i = 1; i + 2 < size; i += 3) {
    const U8 op = data[i] % 12;
    const U32 id = data[i + 1] % 13;
    const U8 arg = data[i + 2];
    const int sender = arg >> 7;
    const Millis now = clock.now_;
    sink.clear();
    switch (op) {
      case 0:
      case 9:
        theirRequest(layer, sink, model, via, sender, id, now, op == 9);
        break;
      case 1: {  // a reply to ours: up once, and only to what is outstanding
        OneTxn in(MGT_TXNREPLY, id, 0);
        layer.received(kPeer, kSenders[sender], via, in.msg);
        const bool ours = model.ours.erase(id) == 1;
        if ((in.msg.body.u.tl.num.val == 1) != ours) fault();
        if (ours) model.ended[id] = now;
        break;
      }
      case 2: {
        OneTxn in(MGT_TXNPEND, id, 0);
        layer.received(kPeer, kSenders[sender], via, in.msg);
        if (in.msg.body.u.tl.num.val != 0) fault();
        if (auto it = model.ours.find(id); it != model.ours.end())
          it->second = {now, now, it->second.resends, true};
        break;
      }
      case 3: {
        const U32 last = arg % 2 ? id + arg % 5 : 0;
        OneTxn in(MGT_TXNRSPACK, id, last);
        layer.received(kPeer, kSenders[sender], via, in.msg);
        if (in.msg.body.u.tl.num.val != 0 || !sink.quiet()) fault();
        acked(model, sender, id, last > id ? last : id, now);
        break;
      }
      case 4:  // the application answers; its send may fail
      case 11:  // or its reply cannot go at all
        theirAnswer(layer, sink, model, id, now, (arg & 2) == 0, op == 11);
        break;
      case 5: {  // our request, with an id of its own or none
        MgMgcoTxnReq r{};
        const bool chosen = arg % 2 != 0;
        if (chosen) r.transId = {PRSNT_NODEF, id + 100};
        const Refusal refusal = layer.reserveRequest(kPeer, r);
        if ((refusal == Refusal::TooMany) != (model.outstanding() >= kMaxOut)) fault();
        const U32 mine = r.transId.val;
        if (mine == 0) fault();  // refused or not, it has its id
        if (!chosen) {
          // D.1.1: never one the peer may keep a reply to.
          auto ended = model.ended.find(mine);
          if (model.ours.count(mine) != 0 || (ended != model.ended.end() && now - ended->second < kLongTimerMs))
            fault();
        }
        if (refusal != Refusal::None) break;
        if (!model.ours.emplace(mine, OurRequest{now, now, 0, false}).second) fault();
        layer.requestSent(kPeer, mine, std::make_shared<IdCopy>(mine, true));
        break;
      }
      case 6:
        clock.now_ += static_cast<Millis>(arg) * 100;
        layer.tick();
        checkOurs(sink, model, transport, clock.now_);
        if (!sink.handedUp.empty() || !sink.held.empty()) fault();  // time moves no turn
        break;
      case 7:
        layer.pendingByUser(kPeer, id);
        break;
      case 8:
        sink.down = !sink.down;
        break;
      case 10: {  // each of ours once, at once; their timers as they were
        layer.sendAgain(kPeer);
        std::set<U32> resent(sink.oursResent.begin(), sink.oursResent.end());
        if (resent.size() != sink.oursResent.size() || resent.size() != model.ours.size()) fault();
        for (const auto& [mine, r] : model.ours) {
          if (resent.count(mine) == 0) fault();
        }
        sink.oursResent.clear();
        break;
      }
    }
    if (op != 6 && !(sink.oursResent.empty() && sink.timeouts.empty())) fault();  // only time resends ours
    if (layer.outstanding() != model.outstanding()) fault();
  }
  return 0;
}
