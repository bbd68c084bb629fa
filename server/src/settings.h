// Process-wide settings of the server: written on the main thread before the
// listener starts (command line, configuration file), read-only afterwards,
// except threads_running, which only the listener writes. The log threshold
// is shared safely: the shutdown thread, started before the command line is
// read, may log at any moment.
#pragma once

#include <atomic>
#include <cstdint>

#include "zlqtc/zlqtc.h"

namespace zlqsrv {

constexpr int kDefaultLogLevel = 2;
constexpr std::size_t kCfgFileSize = 100;
constexpr std::size_t kServerIpSize = 50;
constexpr const char* kDefaultCfgFile = "/etc/zlqtc/zlqtc_server.conf.xml";

extern std::atomic<int> zlqloglevel;      // log threshold (-loglevel); read by every thread that logs
extern char cfg_file[kCfgFileSize];       // configuration path (-conf)
extern int logLevel;                      // the framework's level: always LOG_LEVEL_FATAL
extern std::atomic<int> threads_running;  // 1 while the listener thread runs
extern zlqtc_init_cfg_t g_init;           // the library's configuration block

// From the configuration file.
extern char zlqtc_server_ip_str[kServerIpSize];
extern std::uint32_t zlqtc_server_port;
extern std::uint32_t zlqtc_cpu_high;
extern std::uint32_t zlqtc_cpu_low;

// Back to the values a fresh process starts with.
void ResetSettings();

}  // namespace zlqsrv
