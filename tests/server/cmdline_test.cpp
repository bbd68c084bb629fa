// The server's command line, run through the whole start-up in a child
// process (usage errors end the process): exit status and what it printed;
// and a start-up that gets as far as the framework, whose listener fails.
// The scripted library finds no host interface, so a command line that
// passes ends at the configuration with status 255.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/fake_tc.h"
#include "testsupport/in_order.h"
#include "server_main.h"

namespace {

using zlqtest::InOrder;

// Forks a child for each command line, runs ServerMain in it, and hands its exit status and
// standard output back as an Outcome. The prepare function runs inside the child, so the fake's
// state and the thread defaults it changes vanish with that process and need no undoing. The tests
// then look for expected texts in order and, in the table, for texts that must be absent. A status
// of -1 means that the pipe could not be made or the child did not exit normally.
struct Outcome {
  int status;
  std::string out;
};

// With this result the configuration reader gives up before it tries the file, so the paths in the
// table need not exist.
void NoInterface() { fake_tc::Get().state.detect_result = -1; }

// Runs the start-up in a child that first calls prepare.
Outcome RunServer(std::vector<std::string> args, void (*prepare)() = NoInterface) {
  args.insert(args.begin(), "zlqtc_server");
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {-1, "no pipe"};
  // Text still buffered at the fork would exist in both processes, and the child would later flush
  // its copy into the pipe.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    prepare();
    // The pointers refer to the strings in args, which must stay unchanged during the call. The
    // closing null is not counted in the argument count passed on.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int status = zlqsrv::ServerMain(static_cast<int>(args.size()), argv.data());
    // _exit does not flush stdio, so the output must be pushed out first. _exit is used so that
    // the child does not run the exit handlers inherited from the test program.
    std::fflush(nullptr);
    _exit(status & 0xFF);
  }
  // The parent has to give up its write end, or read would never report the end of the data.
  close(pipe_fds[1]);
  std::string out;
  char buffer[4096];
  // The pipe is drained before waitpid: a child blocked on a full pipe could not exit, and both
  // processes would wait for ever.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

const std::string kUsage =
    "* Program usage:\n*\n*    zlqtc_server\n*           [-conf <file location>]\n*           [-loglevel "
    "<value>]\n";
// Rows with a malformed value expect this text to be absent, while those with an unknown option or
// a missing value expect it. Values must therefore be refused before it is printed.
const std::string kCheck = "*\n* checking command-line parameters\n";
const std::string kDefaultConf = "/etc/zlqtc/zlqtc_server.conf.xml";

// Status 1 marks a refused command line, 255 one that was accepted and stopped later. The two long
// -conf rows pin the length limit: 99 characters pass, 100 are refused.
TEST(CommandLine, Table) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> texts;  // in this order
    std::vector<std::string> absent;
  } cases[] = {
      {{},
       255,
       {kCheck, "* no parameters!\n",
        "*\n* TS2 Libray Version: 1.0.2\n*\n* options:\n*    -loglevel: LOG_LEVEL_FATAL (0)\n"
        "*    -conf    : " +
            kDefaultConf + "\n*\n",
        "[ZLQTC_ERROR] * ", ": Error: Failed to parse " + kDefaultConf + "\n"},
       {"Parsing XML configuration"}},
      {{"-loglevel", "1", "-conf", "/x/y.xml"},
       255,
       {"* ok, found -loglevel\n", "* ok, found -conf\n", "*    -loglevel: LOG_LEVEL_FATAL (0)\n",
        "*    -conf    : /x/y.xml\n", "[ZLQTC_DEBUG] * ", ": Parsing XML configuration ...\n",
        "Error: Failed to parse /x/y.xml\n"},
       {}},
      {{"-loglevel", ""}, 255, {"* ok, found -loglevel\n", "Parsing XML configuration ...\n"}, {}},
      {{"-loglevel", "6"}, 255, {"*    -loglevel: LOG_LEVEL_FATAL (0)\n"}, {"Failed to parse"}},
      {{"-port", "5000", "-msgsize", "1", "-threads1", "2", "-threads2", "3"},
       255,
       {"* ok, found -port\n", "* ok, found -msgsize\n", "* ok, found -threads1\n", "* ok, found -threads2\n",
        "*    -conf    : " + kDefaultConf + "\n"},
       {}},
      {{"-loglevel", "1", "-conf"},
       1,
       {kCheck, "* probably missing value for a parameter!\n", kUsage},
       {"TS2"}},
      {{"-loglevel", "2x"},
       1,
       {"*\n* non-numeric characters in option -loglevel: [2x]\n*\n", kUsage},
       {kCheck}},
      {{"-loglevel", "-1"},  // digits only: a sign is no part of a level
       1,
       {"*\n* non-numeric characters in option -loglevel: [-1]\n*\n", kUsage},
       {kCheck}},
      {{"-conf", ""}, 1, {"*\n* non-string characters in option -conf: []\n*\n", kUsage}, {kCheck}},
      {{"-conf", std::string(100, 'c')},
       1,
       {"* option -conf is longer than 99 characters", kUsage},
       {kCheck}},
      {{"-conf", std::string(99, 'c')}, 255, {"*    -conf    : " + std::string(99, 'c') + "\n"}, {}},
      {{"-bogus", "1"}, 1, {kCheck, "*\n* unrecognized option: '-bogus'\n*\n", kUsage}, {"TS2"}},
      {{"-loglevel", "2", "-LOGLEVEL", "3"},
       1,
       {"* ok, found -loglevel\n", "unrecognized option: '-LOGLEVEL'"},
       {}},
  };
  for (const Case& c : cases) {
    std::string trace;
    // Arguments are cut to 20 characters to keep the long path rows readable in a failure message.
    for (const std::string& arg : c.args) trace += "[" + arg.substr(0, 20) + "] ";
    SCOPED_TRACE(trace);
    const Outcome outcome = RunServer(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.out;
    EXPECT_TRUE(InOrder(outcome.out, c.texts));
    for (const std::string& text : c.absent) EXPECT_EQ(outcome.out.find(text), std::string::npos) << text;
  }
}

// A configuration that reads, and no thread can be started: every thread on
// default attributes gets a stack no address space holds.
void ThreadsCannotStart() {
  // Reading the configuration needs a host interface, so this child gets one where NoInterface
  // makes detection fail.
  fake_tc::Get().state.interfaces.push_back(
      fake_tc::Interface("eth0", "02-00-00-00-00-01", "192.168.5.7", "255.255.255.0", "192.168.5.1"));
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // That is 1 PiB. Thread creation then fails with EAGAIN, whose text is the "Resource temporarily
  // unavailable" expected below.
  pthread_attr_setstacksize(&attributes, std::size_t{1} << 50);
  pthread_setattr_default_np(&attributes);
  pthread_attr_destroy(&attributes);
}

TEST(CommandLine, AListenerThatCannotStartEndsTheStartUpWithAnError) {
  const std::string conf = "/tmp/zlqtc_cmdline_test_" + std::to_string(getpid()) + ".xml";
  // The temporary stream is destroyed at the end of this statement, so the file is complete and
  // closed before the child opens it.
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<zlqtc><settings/></zlqtc>\n";
  const Outcome outcome = RunServer({"-conf", conf, "-loglevel", "1"}, ThreadsCannotStart);
  std::remove(conf.c_str());
  EXPECT_EQ(outcome.status, 255) << outcome.out;
  // Status 255 alone could also mean a refused configuration; "running the server!" shows that the
  // start-up got past it.
  EXPECT_TRUE(InOrder(outcome.out,
                      {"running the server!\n", "[ZLQTC_ERROR] * ",
                       ": Error: the listener thread could not start: Resource temporarily unavailable\n"}));
}

}  // namespace
