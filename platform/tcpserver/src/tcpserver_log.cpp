// Console and log output of the framework stand-in: whole lines under one
// lock; log records go to standard error.
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "tcpserver/tcpserver.h"

namespace {

// Writes log records to standard error and console text to standard output. A log record takes two
// steps on one thread: log_header stores its place and level in t_tag and returns WriteRecord,
// which is then called with the format and its arguments.
std::mutex g_out_lock;  // one writer at a time on both streams
int g_log_level = LOG_LEVEL_FATAL;

// Holds pointers, not copies of the text, so the strings must stay valid until WriteRecord has
// run.
struct RecordTag {
  const char* file = "";
  const char* function = "";
  int line = 0;
  int level = LOG_LEVEL_FATAL;
};
thread_local RecordTag t_tag;

int WriteRecord(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WriteRecord(const char* format, ...) {
  const RecordTag tag = t_tag;
  int level;
  {
    // This guard ends with its block because std::mutex is not recursive and the same lock is
    // taken again below for the output.
    std::lock_guard<std::mutex> guard(g_out_lock);
    level = g_log_level;
  }
  // Higher numbers are dropped first: with g_log_level 3, a record of level 3 is written and one
  // of level 4 is not.
  if (tag.level > level) return 0;
  // Eight characters of HH:MM:SS and the terminator.
  char now[9];
  time_formatCurrentTime(now);
  std::lock_guard<std::mutex> guard(g_out_lock);
  int written = std::fprintf(stderr, "%s %s:%d %s(%d): ", now, tag.file, tag.line, tag.function, tag.level);
  va_list args;
  va_start(args, format);
  written += std::vfprintf(stderr, format, args);
  va_end(args);
  written += std::fprintf(stderr, "\n");
  std::fflush(stderr);
  return written;
}

}  // namespace

extern "C" int log_setLevel(int level) {
  std::lock_guard<std::mutex> guard(g_out_lock);
  g_log_level = level;
  return 0;
}

extern "C" void time_formatCurrentTime(char* buffer) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr || std::strftime(buffer, 9, "%H:%M:%S", &local) != 8) {
    std::snprintf(buffer, 9, "--:--:--");
  }
}

extern "C" int thread_printf(const char* format, ...) {
  std::lock_guard<std::mutex> guard(g_out_lock);
  va_list args;
  va_start(args, format);
  const int written = std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
  return written;
}

extern "C" log_writer_t log_header(const char* file, const char* function, int line, int level) {
  t_tag = RecordTag{file != nullptr ? file : "", function != nullptr ? function : "", line, level};
  return WriteRecord;
}
