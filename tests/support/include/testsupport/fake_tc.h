// A scripted stand-in for the transcoding library behind the server's code:
// host interfaces, module bring-up results, session create and free, and a
// record of what the server called. The discovery map is the library's own
// global (zlqtc_nv_map), which tests fill. Reset() before each test.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "zlqtc/zlqtc.h"
#include "zlqtc/zlqtc_host_nic.h"

namespace fake_tc {

struct Module {
  std::uint16_t id;
  std::string mac;
  int reset_result = 0;
  int active = 0;  // zlqtc_is_module_active's result
  int threshold_result = 0;
  int read_sid_result = 0;
};

struct State {
  // Host interfaces: zlqtc_detect_eth_dev returns detect_result, or the
  // number of interfaces when detect_result is 1.
  int detect_result = 1;
  std::vector<system_eth_cfg_t> interfaces;

  int detect_init_result = 0;
  int activate_result = 0;
  int activated = 0;
  std::vector<Module> modules;  // in the library's order

  int create_reason = 0;  // non-zero: creations fail with this reason
  std::uint32_t next_session = 0x00010001;
  std::map<std::uint32_t, std::uint64_t> sessions;  // identity -> owner tag

  std::vector<std::string> calls;  // "reset <id>", "read_sid <id> <path>", ...
  int polls = 0;
};

// The state, under its lock.
struct Locked {
  std::unique_lock<std::mutex> lock;
  State& state;
};
Locked Get();
void Reset();

// An interface record as the library would fill it.
system_eth_cfg_t Interface(const std::string& name, const std::string& mac, const std::string& ip,
                           const std::string& mask, const std::string& gateway);

}  // namespace fake_tc
