// The scripted transcoding library of the server's tests and fuzz targets.
#include "testsupport/fake_tc.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "zlqtc/zlqtc_file.h"
#include "zlqtc/zlqtc_modules.h"
#include "zlqtc/zlqtc_poll.h"
#include "zlqtc/zlqtc_session.h"

namespace fake_tc {

namespace {
// Guards g_state. Call and FindModule take no lock of their own, so they must run with it held.
// The mutex is not recursive, so an entry point must not call another one while holding it.
std::mutex g_lock;
State g_state;

void Call(const std::string& text) { g_state.calls.push_back(text); }

Module* FindModule(std::uint16_t id) {
  for (Module& module : g_state.modules) {
    if (module.id == id) return &module;
  }
  return nullptr;
}

zlqtc_ip_t Ip(const std::string& text) {
  zlqtc_ip_t ip{};
  std::snprintf(ip.ip_str, sizeof ip.ip_str, "%s", text.c_str());
  in_addr address{};
  inet_pton(AF_INET, text.c_str(), &address);
  ip.ip = ntohl(address.s_addr);
  return ip;
}
}  // namespace

// The lock travels inside the result, so a zlqtc_ call on the same thread blocks until that result
// is gone.
Locked Get() { return Locked{std::unique_lock<std::mutex>(g_lock), g_state}; }

// Pointers handed out earlier by zlqtc_find_ethconf and zlqtc_module_mac are dead after this.
// zlqtc_log_func keeps its value.
void Reset() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_state = State{};
  std::memset(zlqtc_nv_map, 0, sizeof zlqtc_nv_map);
  zlqtc_nv_map_sz = 0;
}

system_eth_cfg_t Interface(const std::string& name, const std::string& mac, const std::string& ip,
                           const std::string& mask, const std::string& gateway) {
  system_eth_cfg_t record{};
  record.init = 1;
  std::snprintf(record.name, sizeof record.name, "%s", name.c_str());
  std::snprintf(record.mac.mac_str, sizeof record.mac.mac_str, "%s", mac.c_str());
  record.ip = Ip(ip);
  record.mask = Ip(mask);
  record.gateway = Ip(gateway);
  return record;
}

}  // namespace fake_tc

using fake_tc::g_lock;
using fake_tc::g_state;

extern "C" {

zlqtc_log_func_t zlqtc_log_func = nullptr;
zlqtc_nic_vocallo_map_t zlqtc_nv_map[ZLQTC_MAX_HOST_VOCALLO_NIC];
uint32_t zlqtc_nv_map_sz = 0;

int zlqtc_detect_eth_dev(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  fake_tc::Call("detect_eth_dev");
  // A scripted 1 stands for success and is answered with the interface count, so three interfaces
  // give 3; another value, such as -1, is returned as it is.
  return g_state.detect_result == 1 ? static_cast<int>(g_state.interfaces.size()) : g_state.detect_result;
}

// The match ignores case and the first record wins. The caller gets a pointer into g_state itself,
// used after the lock is released, so the record must stay in place meanwhile.
int zlqtc_find_ethconf(const char* ethname, const uint8_t*, system_eth_cfg_t** eth_cfg) {
  std::lock_guard<std::mutex> guard(g_lock);
  *eth_cfg = nullptr;
  for (system_eth_cfg_t& record : g_state.interfaces) {
    if (ethname != nullptr && strcasecmp(record.name, ethname) == 0) {
      *eth_cfg = &record;
      return 0;
    }
  }
  return -1;
}

int zlqtc_detect_init_modules(const zlqtc_init_cfg_t*, int* detected) {
  std::lock_guard<std::mutex> guard(g_lock);
  fake_tc::Call("detect_init_modules");
  *detected = g_state.detect_init_result == 0 ? static_cast<int>(g_state.modules.size()) : 0;
  return g_state.detect_init_result;
}

int zlqtc_module_get_instance(uint16_t instance_idx, uint16_t* app_idx) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Instances count from 1: with module ids 5 and 9, index 2 yields 9, while 0 and 3 return -1 and
  // leave *app_idx untouched.
  if (instance_idx == 0 || instance_idx > g_state.modules.size()) return -1;
  *app_idx = g_state.modules[instance_idx - 1].id;
  return 0;
}

int zlqtc_module_reset(uint16_t id) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Recorded before the lookup, so a reset of an unknown id shows up in the calls too.
  fake_tc::Call("reset " + std::to_string(id));
  fake_tc::Module* module = fake_tc::FindModule(id);
  return module != nullptr ? module->reset_result : -1;
}

int zlqtc_detected_vocallo_modules(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  return static_cast<int>(g_state.modules.size());
}

// The activated count is scripted apart from the module list and is written even when the result
// is a failure.
int zlqtc_activate_modules(const zlqtc_init_cfg_t*, int* activated) {
  std::lock_guard<std::mutex> guard(g_lock);
  fake_tc::Call("activate_modules");
  *activated = g_state.activated;
  return g_state.activate_result;
}

// The text belongs to the module's entry, so it lasts only while that entry and its mac stay
// unchanged.
const char* zlqtc_module_mac(uint16_t id) {
  std::lock_guard<std::mutex> guard(g_lock);
  fake_tc::Module* module = fake_tc::FindModule(id);
  return module != nullptr ? module->mac.c_str() : "N/A";
}

int zlqtc_module_read_sid(uint16_t id, const char* local_file) {
  std::lock_guard<std::mutex> guard(g_lock);
  fake_tc::Call("read_sid " + std::to_string(id) + " " + local_file);
  fake_tc::Module* module = fake_tc::FindModule(id);
  return module != nullptr ? module->read_sid_result : -1;
}

int zlqtc_is_module_active(uint16_t id) {
  std::lock_guard<std::mutex> guard(g_lock);
  fake_tc::Module* module = fake_tc::FindModule(id);
  return module != nullptr ? module->active : -1;
}

int zlqtc_module_set_cpu_threshold(uint16_t id, int high, int low) {
  std::lock_guard<std::mutex> guard(g_lock);
  fake_tc::Call("threshold " + std::to_string(id) + " " + std::to_string(high) + " " + std::to_string(low));
  fake_tc::Module* module = fake_tc::FindModule(id);
  return module != nullptr ? module->threshold_result : -1;
}

int zlqtc_poll(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Polls are counted rather than added to the calls, so the recorded list does not depend on how
  // often the caller polls.
  ++g_state.polls;
  return 0;
}

int zlqtc_create_transcoding_session(zlqtc_codec_request_t* request, zlqtc_codec_reply_t* reply, int) {
  std::lock_guard<std::mutex> guard(g_lock);
  // A scripted refusal comes before an id is taken: no session is stored, and the reason goes into
  // the reply while the return value is ZLTC_ERROR.
  if (g_state.create_reason != 0) {
    reply->result = g_state.create_reason;
    return ZLTC_ERROR;
  }
  const std::uint32_t id = g_state.next_session++;
  g_state.sessions[id] = request->tag;
  // The upper half of the id becomes the module session index: id 0x00030007 gives 3 here and the
  // whole id below.
  reply->codec_module_session_idx = id >> 16;
  reply->codec_rtp_session_idx = id;
  reply->a.codec_udp_port = request->a.host_udp_port + 1;
  reply->b.codec_udp_port = request->b.host_udp_port + 1;
  reply->result = ZLTC_OK;
  return ZLTC_OK;
}

int zlqtc_free_transcoding_session(zlqtc_codec_reply_t* reply) {
  std::lock_guard<std::mutex> guard(g_lock);
  fake_tc::Call("free " + std::to_string(reply->codec_rtp_session_idx));
  // erase reports how many entries went, so freeing the same reply twice returns 0, then 1.
  return g_state.sessions.erase(reply->codec_rtp_session_idx) == 1 ? 0 : 1;
}

int zlqtc_free_transcoding_sessions_by_tag(uint64_t tag) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Tag 0 is refused, so sessions created with it can only be freed through their reply. A nonzero
  // tag that matches nothing still returns 0.
  if (tag == 0) return 1;
  for (auto it = g_state.sessions.begin(); it != g_state.sessions.end();) {
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    it = it->second == tag ? g_state.sessions.erase(it) : std::next(it);
  }
  return 0;
}

}  // extern "C"
