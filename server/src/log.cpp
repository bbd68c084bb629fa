// log_printf and launch_thread.
#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "settings.h"
#include "tcpserver/tcpserver.h"
#include "zlqtc/zlqtc_util.h"

namespace {
// Formats the log lines and starts detached threads. A line is built once in a stack buffer, time
// prefix first, and goes to stdout while threads_running is 0. Once the listener has set it, the
// line goes through thread_printf and then to the framework's log.
constexpr std::size_t kLineSize = 1024;
constexpr std::size_t kPrefixSize = 12;  // "* HH:MM:SS: "
constexpr std::size_t kStackSize = 1048576;
}  // namespace

extern "C" int log_printf(int level, const char* format, ...) {
  if (level < zlqsrv::zlqloglevel) return 0;
  char line[kLineSize];
  char now[9];
  time_formatCurrentTime(now);
  // The extra byte is for the terminator, which the text then overwrites: 2 + 8 + 2 characters
  // fill the prefix exactly.
  std::snprintf(line, kPrefixSize + 1, "* %.8s: ", now);
  va_list args;
  va_start(args, format);
  // At most 1011 characters of text: the line stays within 1023.
  std::vsnprintf(line + kPrefixSize, kLineSize - kPrefixSize, format, args);
  va_end(args);
  const char* name = zlqtc_loglevel_decode(level);
  if (zlqsrv::threads_running == 0) {
    std::printf("[%-11s] %s", name, line);
    std::fflush(stdout);
    return 0;
  }
  thread_printf("[%-11s] %s", name, line);
  // The framework's log takes the text alone, without its newline.
  const std::size_t length = std::strlen(line);
  // The newline may go only now, since thread_printf above still needed it.
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
  log_header(__FILE_NAME__, __func__, __LINE__, LOG_LEVEL_INFO)("[%-11s] %s", name, line + kPrefixSize);
  return 0;
}

extern "C" int launch_thread(pthread_t* thread, void* argument, void* (*start)(void*)) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, kStackSize);
  // A local handle lets callers pass a null thread, and theirs is written only on success.
  pthread_t started;
  const int result = pthread_create(&started, &attributes, start, argument);
  if (result != 0) {
    char text[128];
    // pthread_create returns its error number and does not set errno, so result is what gets
    // decoded.
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: Creating Thread! %s\n", strerror_r(result, text, sizeof text));
  } else if (thread != nullptr) {
    *thread = started;
  }
  pthread_attr_destroy(&attributes);
  return result;
}
