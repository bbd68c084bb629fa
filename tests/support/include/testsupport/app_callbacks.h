// The application side of the session callbacks, for tests and benchmarks:
// host ports and RTP endpoints are recorded, can be made to fail, and must
// all be given back. Safe to call from several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "zlqtc/zlqtc.h"

namespace zlqtest {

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

  static void* Handle(std::uint32_t port) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xF0000000u + port));
  }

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
  static int CreateRtp(void* usr_priv, zlqtc_codec_request_leg_t* request_leg,
                       zlqtc_codec_reply_leg_t* reply_leg, void** rtp_fd) {
    App& app = *static_cast<App*>(usr_priv);
    std::lock_guard<std::mutex> guard(app.mutex_);
    if (app.rtp_calls_++ == app.fail_rtp_call) {
      app.Note("rtp fail");
      return -1;
    }
    app.endpoints_[*rtp_fd] = reply_leg->codec_udp_port;
    app.Note("rtp " + std::to_string(request_leg->host_udp_port) + " to " +
             std::to_string(reply_leg->codec_udp_port));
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

// Points the library's configuration at an App's callbacks (usr_priv of
// each request names the App).
inline void UseAppCallbacks(zlqtc_init_cfg_t& cfg) {
  cfg.create_rtp = &App::CreateRtp;
  cfg.create_rtp_port = &App::CreateRtpPort;
  cfg.destroy_rtp = &App::DestroyRtp;
  cfg.release_rtp_port = &App::ReleaseRtpPort;
}

}  // namespace zlqtest
