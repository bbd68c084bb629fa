// log_printf: threshold, level names, the line's form, its length limit, and
// the framework's console and log once the listener runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "log.h"
#include "settings.h"
#include "tcpserver/tcpserver.h"

namespace {

// What one stream (1 or 2) received while the capture lived.
class StreamCapture {
 public:
  explicit StreamCapture(int fd)
      : fd_(fd), path_("/tmp/zlqtc_log_test_" + std::to_string(getpid()) + "_" + std::to_string(fd)) {
    // Text buffered before the switch belongs to the old stream, so it is flushed there first and
    // cannot turn up in the file.
    std::fflush(nullptr);
    saved_ = dup(fd_);
    FILE* file = std::fopen(path_.c_str(), "w");
    // After this the descriptor refers to the open file itself, so closing the FILE below leaves
    // the redirection in place.
    dup2(fileno(file), fd_);
    std::fclose(file);
  }
  // Call it once per capture: it puts the stream back, closes the saved descriptor and deletes the
  // file. An empty file gives "".
  std::string Take() {
    // What stdio still buffers must reach the file before the stream is restored, or it would be
    // missing from the result.
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    std::stringstream text;
    text << std::ifstream(path_).rdbuf();
    std::remove(path_.c_str());
    return text.str();
  }

 private:
  int fd_;
  std::string path_;
  int saved_;
};

class Logger : public ::testing::Test {
 protected:
  void SetUp() override { zlqsrv::ResetSettings(); }
  void TearDown() override { zlqsrv::ResetSettings(); }
};

// A line appears when its level is at or above the threshold: 2/2 prints, 2/1 and 7/6 do not.
// Levels without a name, such as 0 and 100, still print, under a name padded to the same 11
// characters as the others.
TEST_F(Logger, ThresholdNamesAndLineForm) {
  struct Case {
    int threshold;
    int level;
    const char* line;  // regular expression; "" for nothing printed
  } cases[] = {
      {2, 1, ""},
      {2, 2, R"(\[ZLQTC_STATS\] \* \d\d:\d\d:\d\d: text 7\n)"},
      {1, 1, R"(\[ZLQTC_DEBUG\] \* \d\d:\d\d:\d\d: text 7\n)"},
      {2, 3, R"(\[ZLQTC_WARN \] \* .*\n)"},
      {2, 4, R"(\[ZLQTC_INFO \] \* .*\n)"},
      {2, 5, R"(\[ZLQTC_ERROR\] \* .*\n)"},
      {2, 6, R"(\[ZLQTC_CRIT \] \* .*\n)"},
      {2, 100, R"(\[Unkown     \] \* .*\n)"},
      {0, 0, R"(\[Unkown     \] \* .*\n)"},
      {7, 6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threshold) + "/" + std::to_string(c.level));
    zlqsrv::zlqloglevel = c.threshold;
    StreamCapture out(1);
    EXPECT_EQ(log_printf(c.level, "text %d\n", 7), 0);
    const std::string printed = out.Take();
    if (c.line[0] == '\0') {
      EXPECT_EQ(printed, "");
    } else {
      // The whole output has to match, and "." does not match a newline, so a second line would
      // fail the case.
      EXPECT_TRUE(std::regex_match(printed, std::regex(c.line))) << printed;
    }
  }
}

TEST_F(Logger, AnOverlongMessageIsCutSoTheLineStaysWithin1023Characters) {
  StreamCapture out(1);
  log_printf(ZLQTC_LOGLEVEL_ERROR, "%s\n", std::string(3000, 'x').c_str());
  const std::string printed = out.Take();
  const std::string prefix = "[ZLQTC_ERROR] ";
  ASSERT_EQ(printed.rfind(prefix, 0), 0u);
  // The limit covers what follows the level name: 12 characters of "* hh:mm:ss: " and 1011 of the
  // text make 1023. The message's own newline is lost with the cut.
  EXPECT_EQ(printed.size() - prefix.size(), 1023u);
  EXPECT_EQ(printed.substr(prefix.size() + 12), std::string(1011, 'x'));
}

TEST_F(Logger, OnceTheListenerRunsTheLineGoesToTheConsoleAndItsTextToTheFrameworkLog) {
  zlqsrv::threads_running = 1;
  log_setLevel(LOG_LEVEL_INFO);
  StreamCapture out(1);
  StreamCapture err(2);
  log_printf(ZLQTC_LOGLEVEL_INFO, "ready %s\n", "now");
  log_printf(ZLQTC_LOGLEVEL_INFO, "no newline");
  const std::string logged = err.Take();
  const std::string printed = out.Take();
  // The next test expects the fatal level and does not set it itself.
  log_setLevel(LOG_LEVEL_FATAL);
  EXPECT_TRUE(std::regex_match(printed, std::regex(R"(\[ZLQTC_INFO \] \* \d\d:\d\d:\d\d: ready now\n)"
                                                   R"(\[ZLQTC_INFO \] \* \d\d:\d\d:\d\d: no newline)")))
      << printed;
  EXPECT_NE(logged.find("(30): [ZLQTC_INFO ] ready now\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("(30): [ZLQTC_INFO ] no newline\n"), std::string::npos)
      << "nothing but a newline is cut";
}

TEST_F(Logger, TheFrameworkLogAtItsFatalLevelTakesNoInfoRecord) {
  zlqsrv::threads_running = 1;
  StreamCapture out(1);
  StreamCapture err(2);
  // Even a critical message reaches the framework as an info record, so its fatal level drops it
  // while the console still shows it.
  log_printf(ZLQTC_LOGLEVEL_CRIT, "x\n");
  EXPECT_EQ(err.Take(), "");
  EXPECT_NE(out.Take().find("x\n"), std::string::npos);
}

// The shutdown thread may log while the main thread still sets the
// threshold from the command line, and while the library installs its log
// hook again at bring-up (ThreadSanitizer runs this one).
TEST_F(Logger, TheThresholdAndHookMayBeSetWhileAnotherThreadLogs) {
  zlqtc_log_func = log_printf;
  StreamCapture out(1);
  std::thread shutdown_thread(
      [] { ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Caught SIG %d, Exiting Server!\n", 15); });
  zlqsrv::zlqloglevel = 3;
  __atomic_store_n(&zlqtc_log_func, static_cast<zlqtc_log_func_t>(log_printf), __ATOMIC_RELEASE);
  shutdown_thread.join();
  // The hook is cleared only after the join; sooner, the thread could find it null.
  zlqtc_log_func = nullptr;
  EXPECT_NE(out.Take().find("Caught SIG 15"), std::string::npos);
}

}  // namespace
