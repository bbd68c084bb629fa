// Start-up order of the server.
#include "server_main.h"

#include <cstdio>
#include <cstring>

#include "cmdline.h"
#include "config_file.h"
#include "listener.h"
#include "log.h"
#include "settings.h"
#include "signals.h"
#include "tcpserver/tcpserver.h"

namespace zlqsrv {

namespace {

// Brings the server up in a fixed order: logging first so that later steps can report, then
// signals, command line and configuration file, and last the framework with the listener as its
// added thread. A failure in signal set-up, parsing or server_run comes back as a nonzero status
// for main to return.
constexpr const char* kFrameworkVersion = "1.0.2";
constexpr int kMaxMessageSize = 1024;

const char* FrameworkLevelName(int level) {
  switch (level) {
    case LOG_LEVEL_FATAL:
      return "LOG_LEVEL_FATAL";
    case LOG_LEVEL_ERROR:
      return "LOG_LEVEL_ERROR";
    case LOG_LEVEL_WARN:
      return "LOG_LEVEL_WARN";
    case LOG_LEVEL_INFO:
      return "LOG_LEVEL_INFO";
    case LOG_LEVEL_DEBUG:
      return "LOG_LEVEL_DEBUG";
    case LOG_LEVEL_TRACE:
      return "LOG_LEVEL_TRACE";
    default:
      return "LOG_LEVEL_UNKNOWN";
  }
}

void PrintBanner() {
  std::printf("*\n* TS2 Libray Version: %s\n", kFrameworkVersion);
  std::printf("*\n* options:\n");
  std::printf("*    -loglevel: %s (%d)\n", FrameworkLevelName(logLevel), logLevel);
  std::printf("*    -conf    : %s\n", cfg_file);
  std::printf("*\n");
  std::fflush(stdout);
}

}  // namespace

int ServerMain(int argc, char** argv) {
  // The block is cleared before its log hook is set, or the hook would be wiped.
  std::memset(&g_init, 0, sizeof g_init);
  g_init.log = log_printf;
  // ZLQSRV_LOG reads this pointer, not g_init.log, and drops messages while it is null.
  zlqtc_log_func = log_printf;
  if (InstallSignalHandlers() != 0) return 1;

  // Set before the first debug messages below, so the chosen threshold already governs them.
  zlqloglevel = static_cast<int>(arg_u(argc, argv, "-loglevel", kDefaultLogLevel));
  arg_str(argc, argv, "-conf", cfg_file, sizeof cfg_file);
  checkCommandLineOptions(argc, argv);
  // Printed straight to stdout, so it appears whatever the log level.
  PrintBanner();

  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "Parsing XML configuration ...\n");
  // Must finish before the listener runs, which binds to the address and port from the settings.
  const int parsed = zlqtc_parse_xml_config_file(cfg_file);
  if (parsed != 0) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: Failed to parse %s\n", cfg_file);
    return parsed;
  }

  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "setting the maximum message size\n");
  message_setMaxSize(kMaxMessageSize);
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "setting the log level\n");
  log_setLevel(logLevel);
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "initializing the server\n");
  server_init();
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "adding %d threads os type 2\n", 1);
  thread_addThreads(1, zlqtc_soap_server, "thread type 2\n");
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "running the server!\n");
  const int run = server_run();
  // A nonzero result is treated as an error number and put into words by strerror_r.
  if (run != 0) {
    char text[128];
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: the listener thread could not start: %s\n",
               strerror_r(run, text, sizeof text));
    // Returned from main, -1 becomes exit status 255, since only the low 8 bits are kept.
    return -1;
  }
  return 0;
}

}  // namespace zlqsrv
