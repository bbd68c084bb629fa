// Sessions against scripted modules: module contexts on the module list as
// activation leaves them, the library's configuration in library mode, and
// an application whose callbacks are recorded and can be made to fail. Every
// test ends by checking that no module lock is left held.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "testsupport/app_callbacks.h"
#include "context/app_ctx.h"
#include "fake_module.h"
#include "testsupport/host_nic_cfg.h"
#include "testsupport/log_capture.h"
#include "zlqtc/zlqtc_session.h"

namespace zlqtest {

inline constexpr std::uint32_t kHostIp = 0x0A000101;  // 10.0.1.1
inline constexpr std::uint32_t kHostMask = 0xFFFFFF00;
inline constexpr std::uint32_t kModuleIp = FirstModuleIp(kHostIp, kHostMask);  // 10.0.1.100 + position
inline constexpr std::uint32_t kModuleBasePort = kFirstModuleUdpPort;          // + 2000 per position

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_init = zlqtc_init_cfg_t{};
    g_init.operation_mode = ZLQTC_MODE_LIBRARY;
    OneHostNic(g_init, kHostIp, kHostMask, 0x0A000001);
    UseAppCallbacks(g_init);
    fake.TrackObjects();
  }

  void TearDown() override {
    for (tOCTVOCSAMPLES_APP_CTX* ctx : modules_)
      EXPECT_FALSE(LockedElsewhere(ctx->lock)) << "module " << ctx->idx;
    EXPECT_FALSE(LockedElsewhere(g_zlqtc_lock));
    for (tOCTVOCSAMPLES_APP_CTX* ctx : modules_) zlq_free_and_dequeue_app_ctx(ctx);
    g_cur_app = nullptr;
    g_init = zlqtc_init_cfg_t{};
  }

  // Adds n ready modules with ids counted from 1; each new one goes to the
  // head of the list, as detection leaves them.
  void AddModules(int n) {
    for (int i = 0; i < n; ++i) {
      tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
      ASSERT_EQ(zlq_alloc_and_queue_app_ctx(&ctx), 0);
      const auto id = static_cast<std::uint16_t>(modules_.size() + 1);
      zlq_init_app_ctx(ctx, &g_init, &g_init.host_nic_vocallo_cfg[0], id, id - 1u);
      std::snprintf(ctx->MacAddrStr, sizeof ctx->MacAddrStr, "00-1a-2b-3c-4d-%02x",
                    static_cast<unsigned>(id & 0xFFu));
      ctx->PktApiInfo.pPktApiSess = Sess(id);
      ctx->hVocalloHost = tOCTVC1_HANDLE{{0x700u + id, 0, 0}};
      ctx->host_ready = 1;
      modules_.push_back(ctx);
    }
  }
  tOCTVOCSAMPLES_APP_CTX& Module(std::uint16_t id) { return *modules_.at(id - 1u); }
  static tPOCTVC1_PKT_API_SESS Sess(std::uint16_t id) {
    return reinterpret_cast<tPOCTVC1_PKT_API_SESS>(static_cast<std::uintptr_t>(0x1000u * id));
  }

  zlqtc_codec_request_t Request(std::uint32_t codec_a, std::uint32_t ms_a, std::uint32_t codec_b,
                                std::uint32_t ms_b, std::uint64_t tag = 1) {
    zlqtc_codec_request_t r{};
    r.usr_priv = &app;
    r.tag = tag;
    r.rtcp_enable = 1;
    r.a.codec_id = codec_a;
    r.a.ms = ms_a;
    r.b.codec_id = codec_b;
    r.b.ms = ms_b;
    return r;
  }
  zlqtc_codec_request_t PcmuToG729(std::uint64_t tag = 1) {
    return Request(ZLQTC_CODEC_PCMU, 20, ZLQTC_CODEC_G729AB, 20, tag);
  }
  zlqtc_codec_request_t G729ToPcmu(std::uint64_t tag = 1) {
    return Request(ZLQTC_CODEC_G729AB, 20, ZLQTC_CODEC_PCMU, 20, tag);
  }

  // Creates and expects success; the reply.
  zlqtc_codec_reply_t Create(zlqtc_codec_request_t request, int start_module = 0) {
    zlqtc_codec_reply_t reply{};
    EXPECT_EQ(zlqtc_create_transcoding_session(&request, &reply, start_module), 0);
    EXPECT_EQ(reply.result, 0);
    return reply;
  }
  static int Free(std::uint32_t id) {
    zlqtc_codec_reply_t reply{};
    reply.codec_rtp_session_idx = id;
    return zlqtc_free_transcoding_session(&reply);
  }

  // True when another thread holds m.
  static bool LockedElsewhere(zlq::Mutex& m) {
    bool held = false;
    std::thread([&] {
      if (m.try_lock()) {
        m.unlock();
      } else {
        held = true;
      }
    }).join();
    return held;
  }
  int ModuleLocksHeld() {
    int held = 0;
    for (tOCTVOCSAMPLES_APP_CTX* ctx : modules_) held += LockedElsewhere(ctx->lock) ? 1 : 0;
    return held;
  }
  // True when no module port of ctx is taken.
  static bool PortsAllFree(const tOCTVOCSAMPLES_APP_CTX& ctx) {
    for (std::uint8_t taken : ctx.udp_port_idx) {
      if (taken != 0) return false;
    }
    return true;
  }
  // The module each command went to, by id.
  std::vector<std::uint16_t> CommandModules(tOCT_UINT32 cmd_id) const {
    std::vector<std::uint16_t> out;
    for (const SentCommand& c : fake.sent()) {
      if (c.id != cmd_id) continue;
      out.push_back(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(c.sess) / 0x1000u));
    }
    return out;
  }

  LogCapture log;
  FakeModule fake;
  App app;

 private:
  std::vector<tOCTVOCSAMPLES_APP_CTX*> modules_;
};

}  // namespace zlqtest
