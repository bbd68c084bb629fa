// Sessions against scripted modules: module contexts on the module list as
// activation leaves them, the library's configuration in library mode, and
// an application whose callbacks are recorded and can be made to fail. Every
// test ends by checking that no module lock is left held.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app_ctx.h"
#include "fake_module.h"
#include "log_capture.h"
#include "zlqtc/zlqtc_session.h"

namespace zlqtest {

inline constexpr std::uint32_t kHostIp = 0x0A000101;       // 10.0.1.1
inline constexpr std::uint32_t kHostMask = 0xFFFFFF00;
inline constexpr std::uint32_t kModuleIp = 0x0A000164;     // 10.0.1.100 + position
inline constexpr std::uint32_t kModuleBasePort = 20000;    // + 2000 per position
inline constexpr std::uint32_t kFirstHostPort = 40000;

// The application behind the callbacks. A host port's handle names its leg's
// endpoint; destroy_rtp ends the endpoint and gives back its port.
class App {
 public:
  // Callback number (counted from 0 per kind) to fail; -1: none.
  int fail_port_call = -1;
  int fail_rtp_call = -1;
  std::function<void()> on_port;  // runs inside create_rtp_port

  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.clear();
  }
  // Host ports and endpoints not given back.
  std::size_t Outstanding() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return ports_.size() + endpoints_.size();
  }

  static void* Handle(std::uint32_t port) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xF0000000u + port)); }

  static int CreateRtpPort(void* usr_priv, uint32_t host_ip, uint32_t* port, void** rtp_fd) {
    App& app = *static_cast<App*>(usr_priv);
    if (app.on_port) app.on_port();
    std::lock_guard<std::mutex> guard(app.mutex_);
    if (app.port_calls_++ == app.fail_port_call) {
      app.Note("port fail");
      return -1;
    }
    *port = app.next_port_;
    app.next_port_ += 2;
    *rtp_fd = Handle(*port);
    app.ports_[*rtp_fd] = *port;
    app.Note("port " + std::to_string(*port) + " on " + std::to_string(host_ip));
    return 0;
  }
  static int CreateRtp(void* usr_priv, zlqtc_codec_request_leg_t* request_leg, zlqtc_codec_reply_leg_t* reply_leg,
                       void** rtp_fd) {
    App& app = *static_cast<App*>(usr_priv);
    std::lock_guard<std::mutex> guard(app.mutex_);
    if (app.rtp_calls_++ == app.fail_rtp_call) {
      app.Note("rtp fail");
      return -1;
    }
    app.endpoints_[*rtp_fd] = reply_leg->codec_udp_port;
    app.Note("rtp " + std::to_string(request_leg->host_udp_port) + " to " + std::to_string(reply_leg->codec_udp_port));
    return 0;
  }
  static int DestroyRtp(void* usr_priv, void* rtp_fd) {
    App& app = *static_cast<App*>(usr_priv);
    std::lock_guard<std::mutex> guard(app.mutex_);
    app.endpoints_.erase(rtp_fd);
    const auto port = app.ports_.find(rtp_fd);
    app.Note("destroy " + (port != app.ports_.end() ? std::to_string(port->second) : std::string("none")));
    if (port != app.ports_.end()) app.ports_.erase(port);
    return 0;
  }
  static int ReleaseRtpPort(void* usr_priv, uint32_t, uint32_t port, void* rtp_fd) {
    App& app = *static_cast<App*>(usr_priv);
    std::lock_guard<std::mutex> guard(app.mutex_);
    app.Note("release " + std::to_string(port));
    app.ports_.erase(rtp_fd);
    return 0;
  }

 private:
  void Note(std::string call) { calls_.push_back(std::move(call)); }

  mutable std::mutex mutex_;
  int port_calls_ = 0;
  int rtp_calls_ = 0;
  std::uint32_t next_port_ = kFirstHostPort;
  std::vector<std::string> calls_;
  std::map<void*, std::uint32_t> ports_;      // handle -> reserved host port
  std::map<void*, std::uint32_t> endpoints_;  // handle -> module port it talks to
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_init = zlqtc_init_cfg_t{};
    g_init.operation_mode = ZLQTC_MODE_LIBRARY;
    g_init.host_nic_vocallo_sz = 1;
    zlqtc_host_nic_vocallo_cfg_t& host = g_init.host_nic_vocallo_cfg[0];
    host.vocallo_base_udp_port = kModuleBasePort;
    host.vocallo_ip = kModuleIp;
    host.vocallo_ip_netmask = kHostMask;
    host.host_ip = kHostIp;
    host.host_ip_netmask = kHostMask;
    host.gateway_ip = 0x0A000001;
    g_init.create_rtp = &App::CreateRtp;
    g_init.create_rtp_port = &App::CreateRtpPort;
    g_init.destroy_rtp = &App::DestroyRtp;
    g_init.release_rtp_port = &App::ReleaseRtpPort;
    fake.TrackObjects();
  }

  void TearDown() override {
    for (tOCTVOCSAMPLES_APP_CTX* ctx : modules_) EXPECT_FALSE(LockedElsewhere(ctx->lock)) << "module " << ctx->idx;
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
      std::snprintf(ctx->MacAddrStr, sizeof ctx->MacAddrStr, "00-1a-2b-3c-4d-%02x", static_cast<unsigned>(id & 0xFFu));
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

  zlqtc_codec_request_t Request(std::uint32_t codec_a, std::uint32_t ms_a, std::uint32_t codec_b, std::uint32_t ms_b,
                                std::uint64_t tag = 1) {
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
  static bool LockedElsewhere(std::mutex& m) {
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
