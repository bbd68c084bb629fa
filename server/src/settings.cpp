// The server's process-wide settings and their start values.
#include "settings.h"

#include <cstdio>
#include <cstring>

#include "tcpserver/tcpserver.h"

namespace zlqsrv {

std::atomic<int> zlqloglevel{kDefaultLogLevel};
char cfg_file[kCfgFileSize];
int logLevel;
std::atomic<int> threads_running{0};
zlqtc_init_cfg_t g_init;
char zlqtc_server_ip_str[kServerIpSize];
std::uint32_t zlqtc_server_port;
std::uint32_t zlqtc_cpu_high;
std::uint32_t zlqtc_cpu_low;

void ResetSettings() {
  zlqloglevel = kDefaultLogLevel;
  std::snprintf(cfg_file, sizeof cfg_file, "%s", kDefaultCfgFile);
  logLevel = LOG_LEVEL_FATAL;
  threads_running = 0;
  std::memset(&g_init, 0, sizeof g_init);
  std::snprintf(zlqtc_server_ip_str, sizeof zlqtc_server_ip_str, "%s", "127.10.10.1");
  zlqtc_server_port = 64055;
  zlqtc_cpu_high = 90;
  zlqtc_cpu_low = 80;
}

namespace {
// Statics hold their start values before main runs.
const bool g_started = (ResetSettings(), true);
}  // namespace

}  // namespace zlqsrv
