// Frame dispatch of the emulated modules.
#include "dispatcher.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "zlq_wire/byte_order.h"
#include "commands.h"
#include "zlq_wire/frame.h"
#include "octvc1/octvc1_main.h"
#include "outbox.h"

namespace dspsim {

namespace {

namespace frame = octvc1::frame;
using octvc1::StoreBe32;
using octvc1::StoreNative32;

constexpr Mac kBroadcast{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// The command as it arrived, and where it came from.
struct Incoming {
  const frame::View* view;
  const uint8_t* msg;  // from the message header on
  size_t msg_len;      // bounded by both the header and the frame
  Mac host{};
  bool broadcast = false;
  Outbox* outbox = nullptr;  // a module thread's: answers wait there for the lock to go
};

size_t BuildFrame(uint8_t* out, size_t room, const Mac& to, const Mac& from, const uint8_t* msg, size_t len) {
  frame::RoutingHeader routing = frame::MakeDirectRouting(to.data(), from.data());
  return frame::BuildControlFrame(frame::MutableBytes{out, room}, routing, cOCTVC1_HOST_FIFO_ID,
                                  frame::ByteView{msg, len});
}

// An answer to the command's sender, counted in `counter` once it is out
// (or queued in the outbox).
void Reply(State& state, const Incoming& in, const Mac& from, const uint8_t* msg, size_t len,
           Outbox::Counter counter) {
  if (in.outbox == nullptr) {
    if (SendControlMessage(state, in.host, from, msg, len)) ++(state.stats.*counter);
    return;
  }
  size_t n = BuildFrame(in.outbox->Next(), Outbox::kRoom, in.host, from, msg, len);
  if (n == 0) return;
  in.outbox->Commit(n, counter);
  ++(state.stats.*counter);
}

void WriteHeader(uint8_t* msg, size_t len, uint32_t type, uint32_t cmd_id, const Incoming& in, uint32_t rc) {
  StoreBe32(msg, static_cast<uint32_t>(len));
  StoreBe32(msg + 4, in.view->msg.ulTransactionId);
  StoreBe32(msg + 8, (type << cOCTVC1_MSG_TYPE_SHIFT) | (cmd_id & cOCTVC1_MSG_ID_MASK));
  StoreBe32(msg + 12, in.view->msg.ulSessionId);
  StoreBe32(msg + 16, rc);
  StoreNative32(msg + 20, in.view->msg.ulUserInfo);  // echoed as it came
}

void Log(State& state, const Module& m, unsigned port, const Incoming& in, Outcome outcome, uint32_t rc) {
  LogRecord r;
  r.module = static_cast<int>(m.index());
  r.port = port;
  r.session_id = in.view->msg.ulSessionId;
  r.transaction_id = in.view->msg.ulTransactionId;
  r.cmd_id = in.view->MsgCmdId();
  r.resync = (in.view->msg.ul_Type_R_CmdId & cOCTVC1_MSG_R_BIT) != 0;
  r.broadcast = in.broadcast;
  r.outcome = outcome;
  r.rc = rc;
  state.AddLog(r);
}

void SendReject(State& state, Module& m, unsigned port, const Incoming& in, uint32_t expected_tid) {
  std::array<uint8_t, frame::kRejectLen> msg{};
  uint32_t cmd_id = in.view->MsgCmdId();
  WriteHeader(msg.data(), msg.size(), cOCTVC1_MSG_TYPE_SUPERVISORY, cOCTVC1_CTRL_MSG_MODULE_REJECT_SPV_CID,
              in, 0);
  StoreBe32(msg.data() + 24, expected_tid);
  StoreBe32(msg.data() + 28, cmd_id);
  Reply(state, in, m.mac(port), msg.data(), msg.size(), &Stats::rejects);
  Log(state, m, port, in, Outcome::kRejected, 0);
}

// The module's answer to one command as the injected fault (if any) shapes it.
void Answer(State& state, Module& m, unsigned port, const Incoming& in, const std::optional<Fault>& fault) {
  uint32_t cmd_id = in.view->MsgCmdId();
  if (fault && fault->kind == FaultKind::kReject) {
    SendReject(state, m, port, in, in.view->msg.ulTransactionId);
    return;
  }
  if (fault && fault->kind == FaultKind::kNoAnswer) {
    Log(state, m, port, in, Outcome::kDropped, 0);
    return;
  }
  auto rsp = std::make_shared<std::vector<uint8_t>>(kMaxMsgLen);
  uint32_t rc;
  size_t len;
  if (fault && fault->kind == FaultKind::kReturnCode) {
    rc = fault->value;
    len = sizeof(tOCTVC1_MSG_HEADER);
  } else {
    CommandContext ctx{m, port};
    CommandResult result = ExecuteCommand(ctx, cmd_id, in.msg, in.msg_len, rsp->data());
    rc = result.rc;
    len = result.rsp_len;
    if (result.known && (cmd_id & cOCTVC1_MSG_FLAG_NO_RESPONSE)) {
      Log(state, m, port, in, Outcome::kNoResponse, rc);
      return;
    }
  }
  Outcome outcome = Outcome::kAnswered;
  if (fault && fault->kind == FaultKind::kShort) {
    len = std::max<size_t>(sizeof(tOCTVC1_MSG_HEADER), std::min<size_t>(len, fault->value));
    outcome = Outcome::kShort;
  }
  WriteHeader(rsp->data(), len, cOCTVC1_MSG_TYPE_RESPONSE, cmd_id, in, rc);
  rsp->resize(len);
  Mac from = m.mac(port);
  if (fault && fault->kind == FaultKind::kDelay) {
    Log(state, m, port, in, Outcome::kDelayed, rc);
    Mac to = in.host;
    auto when = TimerQueue::Clock::now() + std::chrono::milliseconds(fault->value);
    state.ArmTimer(when, [&state, to, from, rsp](TimerQueue::Clock::time_point) {
      if (SendControlMessage(state, to, from, rsp->data(), rsp->size())) ++state.stats.responses;
    });
    return;
  }
  Reply(state, in, from, rsp->data(), rsp->size(), &Stats::responses);
  Log(state, m, port, in, outcome, rc);
}

// Commands of a known session must come in transaction order; the R flag
// (first command of a session, or a re-send after a reject) restarts it.
void HandleCommand(State& state, Module& m, unsigned port, const Incoming& in) {
  const tOCTVC1_MSG_HEADER& h = in.view->msg;
  bool resync = (h.ul_Type_R_CmdId & cOCTVC1_MSG_R_BIT) != 0;
  m.last_host = in.host;
  m.last_port = port;
  const auto session = std::make_pair(in.host, h.ulSessionId);
  auto known = m.expected_tid.find(session);
  if (!resync && known != m.expected_tid.end() && known->second != h.ulTransactionId) {
    SendReject(state, m, port, in, known->second);
    return;
  }
  std::optional<Fault> fault = state.TakeFault(static_cast<int>(m.index()), in.view->MsgCmdId());
  // An injected reject asks for this very command again.
  bool rejected = fault && fault->kind == FaultKind::kReject;
  m.expected_tid[session] = rejected ? h.ulTransactionId : h.ulTransactionId + 1;
  Answer(state, m, port, in, fault);
}

}  // namespace

bool SendControlMessage(State& state, const Mac& to, const Mac& from, const uint8_t* msg, size_t len) {
  std::array<uint8_t, frame::kMaxFrameLen> out;
  size_t n = BuildFrame(out.data(), out.size(), to, from, msg, len);
  return n != 0 && state.Send(out.data(), n);
}

void HandleFrame(State& state, const uint8_t* data, size_t len, Outbox* outbox) {
  if (len < frame::kEthHeaderLen) return;  // not even an address: nobody's
  bool broadcast = std::memcmp(data, kBroadcast.data(), 6) == 0;
  Module* target = nullptr;
  int port = -1;
  for (Module& m : state.modules) {
    port = m.PortOf(data);
    if (port >= 0) {
      target = &m;
      break;
    }
  }
  if (!broadcast && !target) return;  // for someone else on the segment
  ++state.stats.frames;

  frame::View view;
  if (frame::Decode(frame::ByteView{data, len}, &view) != frame::Fault::kNone) {
    ++state.stats.malformed;
    return;
  }
  if (view.kind != frame::Kind::kControl || view.bridged || view.MsgType() != cOCTVC1_MSG_TYPE_COMMAND) {
    ++state.stats.ignored;
    return;
  }
  Incoming in;
  in.view = &view;
  in.msg = data + view.msg_offset;
  in.msg_len = std::min<size_t>(view.BytesFrom(view.msg_offset), view.msg.ulLength);
  std::memcpy(in.host.data(), view.device_mac, 6);
  in.broadcast = broadcast;
  in.outbox = outbox;

  if (broadcast) {
    // Only the discovery is broadcast: every module answers from each cabled port.
    if (view.MsgCmdId() != cOCTVC1_MAIN_MSG_OCT1010_INFO_CID) {
      ++state.stats.ignored;
      return;
    }
    for (Module& m : state.modules)
      for (unsigned p = 0; p < 2; ++p)
        if (m.cabled[p])
          Answer(state, m, p, in, state.TakeFault(static_cast<int>(m.index()), view.MsgCmdId()));
    return;
  }
  if (!target->cabled[port]) {
    ++state.stats.ignored;  // an unplugged port hears nothing
    return;
  }
  HandleCommand(state, *target, static_cast<unsigned>(port), in);
}

}  // namespace dspsim
