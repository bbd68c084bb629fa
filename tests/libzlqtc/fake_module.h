// A scripted module behind the command-execution seam: every command the
// library executes is recorded (converted back to host order) and answered
// from a script. Answers queued for a command id are used first, then the
// ordered script; once both are used up every command succeeds with an
// all-zero response of its full size. With object tracking on, successes
// without a scripted response open and close module objects as a module would: each open gives a
// fresh handle, each close must name a live one (else it fails with the
// invalid-handle code), and LiveObjects() counts what is left open.
// Commands may come from several threads at once.
#pragma once

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "context/app_ctx.h"
#include "cmds/cmd_execute_seam.h"
#include "octvc1/octvc1_msg.hpp"
#include "octvc1/octvc1_rc.h"
#include "testsupport/host_nic_cfg.h"

namespace zlqtest {

struct SentCommand {
  tOCT_UINT32 id;                        // command id, flag bits included
  tOCT_UINT32 timeout_ms;                // as handed to the packet API
  std::vector<unsigned char> bytes;      // host order
  tPOCTVC1_PKT_API_SESS sess = nullptr;  // the module's session it went to

  template <class Cmd>
  Cmd As() const {
    Cmd cmd{};
    std::memcpy(&cmd, bytes.data(), std::min(sizeof cmd, bytes.size()));
    return cmd;
  }
};

struct Answer {
  tOCT_UINT32 rc = 0;
  std::vector<unsigned char> rsp;     // host order, header first; empty: all zero
  std::optional<tOCT_UINT32> length;  // received length; default: the full response
  tOCT_UINT32 round_trip_ms = 1;
};

class FakeModule {
 public:
  FakeModule() {
    Current() = this;
    zlq_set_sess_cmd_execute_for_test(&Execute);
  }
  ~FakeModule() {
    zlq_set_sess_cmd_execute_for_test(nullptr);
    Current() = nullptr;
  }
  FakeModule(const FakeModule&) = delete;
  FakeModule& operator=(const FakeModule&) = delete;

  // Ordered script.
  void Succeed(int times = 1) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (int i = 0; i < times; ++i) script_.push_back(Answer{});
  }
  void Fail(tOCT_UINT32 rc) {
    std::lock_guard<std::mutex> guard(mutex_);
    script_.push_back(Answer{rc, {}, {}, 0});
  }
  void Push(Answer answer) {
    std::lock_guard<std::mutex> guard(mutex_);
    script_.push_back(std::move(answer));
  }

  // Answers for one command, by its response type or id.
  template <class Rsp>
  void ReplyTo(const Rsp& rsp, tOCT_UINT32 round_trip_ms = 1) {
    Answer a;
    a.rsp.resize(sizeof rsp);
    std::memcpy(a.rsp.data(), &rsp, sizeof rsp);
    a.round_trip_ms = round_trip_ms;
    std::lock_guard<std::mutex> guard(mutex_);
    by_id_[octvc1::MsgTraits<Rsp>::kId].push_back(std::move(a));
  }
  void FailTo(tOCT_UINT32 cmd_id, tOCT_UINT32 rc) {
    std::lock_guard<std::mutex> guard(mutex_);
    by_id_[cmd_id].push_back(Answer{rc, {}, {}, 0});
  }
  // Succeeds the next `times` commands of that id before a queued failure.
  void SucceedTo(tOCT_UINT32 cmd_id, int times = 1) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (int i = 0; i < times; ++i) by_id_[cmd_id].push_back(Answer{});
  }

  // Object tracking for default answers (see the top of this file).
  void TrackObjects() { tracking_ = true; }
  std::size_t LiveObjects() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return live_.size();
  }

  // Read these only while no command is running.
  const std::vector<SentCommand>& sent() const { return sent_; }
  std::vector<tOCT_UINT32> SentIds() const {
    std::vector<tOCT_UINT32> ids;
    for (const auto& c : sent_) ids.push_back(c.id);
    return ids;
  }
  template <class Cmd>
  std::vector<Cmd> SentOf() const {
    std::vector<Cmd> out;
    for (const auto& c : sent_) {
      if (c.id == octvc1::MsgTraits<Cmd>::kId) out.push_back(c.As<Cmd>());
    }
    return out;
  }
  void ClearSent() {
    std::lock_guard<std::mutex> guard(mutex_);
    sent_.clear();
  }

 private:
  static FakeModule*& Current() {
    static FakeModule* current = nullptr;
    return current;
  }

  Answer Next(tOCT_UINT32 id) {
    auto it = by_id_.find(id);
    if (it != by_id_.end() && !it->second.empty()) {
      Answer a = std::move(it->second.front());
      it->second.pop_front();
      return a;
    }
    if (!script_.empty()) {
      Answer a = std::move(script_.front());
      script_.pop_front();
      return a;
    }
    return Answer{};
  }

  using ObjectKey = std::pair<tPOCTVC1_PKT_API_SESS, tOCT_UINT32>;  // module, first handle word

  template <class Msg>
  static void Write(std::vector<unsigned char>& bytes, const Msg& msg) {
    bytes.resize(std::max(bytes.size(), sizeof msg));
    std::memcpy(bytes.data(), &msg, sizeof msg);
  }

  tOCTVC1_HANDLE Open(tPOCTVC1_PKT_API_SESS sess) {
    const tOCTVC1_HANDLE h{{++next_object_, 0x0B1E, 0}};
    live_.insert({sess, h.aulHandle[0]});
    return h;
  }
  tOCT_UINT32 Close(tPOCTVC1_PKT_API_SESS sess, const tOCTVC1_HANDLE& h) {
    return live_.erase({sess, h.aulHandle[0]}) == 1 ? 0 : cOCTVC1_GENERIC_RC_HANDLE_INVALID;
  }

  // A default answer to the commands that open and close session objects.
  void Track(const SentCommand& cmd, Answer& answer) {
    switch (cmd.id) {
      case cOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CID: {
        tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_RSP rsp{};
        rsp.hTerm = Open(cmd.sess);
        Write(answer.rsp, rsp);
        break;
      }
      case cOCTVC1_NET_MSG_RTP_SESSION_OPEN_CID: {
        tOCTVC1_NET_MSG_RTP_SESSION_OPEN_RSP rsp{};
        rsp.hRtpSession = Open(cmd.sess);
        Write(answer.rsp, rsp);
        break;
      }
      case cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID: {
        tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_RSP rsp{};
        rsp.hRtpSession = cmd.As<tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD>().hRtpSession;
        rsp.ulLocalMemberId = 1;
        Write(answer.rsp, rsp);
        break;
      }
      case cOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CID:
        answer.rc = Close(cmd.sess, cmd.As<tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CMD>().hRtpSession);
        break;
      case cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID:
        answer.rc = Close(cmd.sess, cmd.As<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>().hTerm);
        break;
      default:
        break;
    }
  }

  static tOCT_UINT32 Execute(tPOCTVC1_PKT_API_SESS sess, tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* parms) {
    FakeModule& self = *Current();
    const auto* header = static_cast<const tOCTVC1_MSG_HEADER*>(parms->pCmd);
    const tOCT_UINT32 length = ntohl(header->ulLength) & cOCTVC1_MSG_LENGTH_SEND_MASK;
    const tOCT_UINT32 id = ntohl(header->ul_Type_R_CmdId) & cOCTVC1_MSG_ID_MASK;
    SentCommand cmd{id, parms->ulCmdTimeoutMs, {}, sess};
    cmd.bytes.assign(static_cast<const unsigned char*>(parms->pCmd),
                     static_cast<const unsigned char*>(parms->pCmd) + length);
    OctVc1MsgSwap(id, 0, cmd.bytes.data(), length);

    std::unique_lock<std::mutex> guard(self.mutex_);
    Answer answer = self.Next(id);
    if (self.tracking_ && answer.rc == 0 && answer.rsp.empty()) self.Track(cmd, answer);
    self.sent_.push_back(std::move(cmd));
    guard.unlock();

    const tOCTVC1_MSG_INFO* info = OctVc1MsgInfoFind(id);
    const tOCT_UINT32 rsp_size = info != nullptr ? info->ulRspSize : sizeof(tOCTVC1_MSG_HEADER);
    std::vector<unsigned char> rsp(answer.rc == 0 ? rsp_size : sizeof(tOCTVC1_MSG_HEADER), 0);
    if (!answer.rsp.empty())
      std::memcpy(rsp.data(), answer.rsp.data(), std::min(rsp.size(), answer.rsp.size()));
    tOCTVC1_MSG_HEADER h{};
    std::memcpy(&h, rsp.data(), sizeof h);
    h.ulLength = static_cast<tOCT_UINT32>(rsp.size());
    h.ul_Type_R_CmdId = (cOCTVC1_MSG_TYPE_RESPONSE << cOCTVC1_MSG_TYPE_SHIFT) | id;
    h.ulReturnCode = answer.rc;
    std::memcpy(rsp.data(), &h, sizeof h);
    OctVc1MsgSwap(id, 1, rsp.data(), static_cast<tOCT_UINT32>(rsp.size()));

    const tOCT_UINT32 received = answer.length.value_or(static_cast<tOCT_UINT32>(rsp.size()));
    std::memcpy(parms->pRsp, rsp.data(),
                std::min<std::size_t>({received, rsp.size(), parms->ulMaxRspLength}));
    parms->ulRcvRspLength = received;
    parms->ulRoundTripMs = answer.round_trip_ms;
    parms->ulExtractTimeMs = 0;
    if (answer.rc == 0 && received > parms->ulMaxRspLength) return cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE;
    return answer.rc;
  }

  mutable std::mutex mutex_;  // guards everything below but tracking_
  std::deque<Answer> script_;
  std::map<tOCT_UINT32, std::deque<Answer>> by_id_;
  std::vector<SentCommand> sent_;
  std::atomic<bool> tracking_{false};
  std::set<ObjectKey> live_;
  tOCT_UINT32 next_object_ = 0x1000;
};

// A distinct handle for scripted answers.
inline tOCTVC1_HANDLE Handle(tOCT_UINT32 w) { return tOCTVC1_HANDLE{{w, 0x11, 0x22}}; }

inline bool SameHandle(const tOCTVC1_HANDLE& a, const tOCTVC1_HANDLE& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A module context as detection and set-up leave it, off the module list.
struct TestModule {
  zlqtc_init_cfg_t cfg{};
  std::unique_ptr<tOCTVOCSAMPLES_APP_CTX> ctx = std::make_unique<tOCTVOCSAMPLES_APP_CTX>();

  TestModule() {
    zlqtc_host_nic_vocallo_cfg_t& host = OneHostNic(cfg, 0x0A000101, 0xFFFFFF00, 0x0A000001);  // modules 10.0.1.100
    zlq_init_app_ctx(ctx.get(), &cfg, &host, 1, 0);
    std::snprintf(ctx->MacAddrStr, sizeof ctx->MacAddrStr, "00-1a-2b-3c-4d-5e");
    const tOCT_UINT8 host_mac[6] = {0x02, 0, 0, 0, 0, 0x01};
    const tOCT_UINT8 module_mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    std::memcpy(ctx->abyProcessorCtrlMacAddr, host_mac, 6);
    std::memcpy(ctx->abyVocalloCtrlMacAddr, module_mac, 6);
  }
};

}  // namespace zlqtest
