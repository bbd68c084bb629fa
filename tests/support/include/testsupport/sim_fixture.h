// Emulated modules driven in memory: frames go straight into the dispatcher
// and whatever the modules send is collected, so no network is needed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "control.h"
#include "dispatcher.h"
#include "dspsim/emulator.h"
#include "testsupport/host_frames.h"
#include "octvc1/octvc1_pkt_api.h"
#include "state.h"

namespace simtest {

class ModulesInMemory : public ::testing::Test {
 protected:
  explicit ModulesInMemory(unsigned count = 2) {
    for (unsigned m = 0; m < count; ++m)
      state_.modules.emplace_back(m, dspsim::ModuleMac(base_, m, 0), dspsim::ModuleMac(base_, m, 1));
    state_.send = [this](const uint8_t* p, size_t n) {
      sent_.emplace_back(p, p + n);
      return true;
    };
  }

  Mac ModMac(unsigned module, unsigned port = 0) const { return dspsim::ModuleMac(base_, module, port); }

  // Feeds one frame; returns what the modules sent in answer.
  std::vector<Reply> Feed(const Bytes& frame) {
    sent_.clear();
    dspsim::HandleFrame(state_, frame.data(), frame.size());
    std::vector<Reply> replies;
    for (const Bytes& f : sent_) replies.push_back(Parse(f));
    sent_.clear();
    return replies;
  }

  // Runs a command on a module in transaction order (the session's first
  // command carries the R flag) and returns its single answer, if any.
  template <class Cmd>
  std::optional<Reply> Exec(const Cmd& cmd, unsigned module = 0) {
    Stamp stamp;
    stamp.tid = next_tid_++;
    stamp.resync = stamp.tid == 0;
    std::vector<Reply> replies = Feed(CommandFrame(cmd, ModMac(module), stamp));
    EXPECT_LE(replies.size(), 1u);
    if (replies.empty()) return std::nullopt;
    return replies.front();
  }

  // Runs a command that must succeed and returns its response.
  template <class Cmd>
  typename octvc1::MsgTraits<Cmd>::Response Ok(const Cmd& cmd, unsigned module = 0) {
    std::optional<Reply> r = Exec(cmd, module);
    EXPECT_TRUE(r && r->IsResponse());
    if (!r) return {};
    EXPECT_EQ(r->view.msg.ulReturnCode, 0u);
    return r->As<typename octvc1::MsgTraits<Cmd>::Response>();
  }

  template <class Cmd>
  uint32_t Rc(const Cmd& cmd, unsigned module = 0) {
    std::optional<Reply> r = Exec(cmd, module);
    return r && r->IsResponse() ? r->view.msg.ulReturnCode : 0xDEADBEEFu;
  }

  std::string Control(const std::string& line) { return dspsim::RunControl(state_, line); }

  // What the packet API does with an execute on module 0: stamp, send, wait
  // for the single answer (none: a timeout). For the library's execute seam.
  tOCT_UINT32 ExecuteOnModule(tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* p) {
    const auto* cmd = static_cast<const uint8_t*>(p->pCmd);
    const size_t len = octvc1::LoadBe32(cmd) & cOCTVC1_MSG_LENGTH_SEND_MASK;
    Bytes msg(cmd, cmd + len);
    Stamp stamp{0x00010000, next_tid_, next_tid_ == 0};
    ++next_tid_;
    std::vector<Reply> replies = Feed(StampedFrame(msg.data(), len, ModMac(0), stamp));
    p->ulRcvRspLength = 0;
    if (replies.size() != 1 || !replies[0].IsResponse()) return cOCTVC1_PKT_API_RC_TIMEOUT;
    const Reply& r = replies[0];
    p->ulRcvRspLength = static_cast<tOCT_UINT32>(r.MsgLen());
    std::memcpy(p->pRsp, r.frame.data() + r.view.msg_offset, std::min<size_t>(r.MsgLen(), p->ulMaxRspLength));
    p->ulRoundTripMs = 1;
    if (r.view.msg.ulReturnCode == 0 && r.MsgLen() > p->ulMaxRspLength)
      return cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE;
    return r.view.msg.ulReturnCode;
  }

  dspsim::State state_;
  dspsim::MacAddress base_{{0x02, 0x5A, 0x51, 0x4D, 0x00, 0x00}};
  std::vector<Bytes> sent_;
  uint32_t next_tid_ = 0;
};

}  // namespace simtest
