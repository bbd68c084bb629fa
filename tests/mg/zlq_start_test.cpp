// Start and stop of the library and its four stack tasks, console routing
// and the small helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "iface/startup.h"
#include "mg_test_app.h"

// Before a forced exit on a failed stop the library pauses 5 s; here the
// pause is written down instead of waited out.
extern "C" unsigned int sleep(unsigned int seconds) {
  // The line goes to standard error because that is where the death tests look: the failed-stop
  // cases expect "[pause 5 s]" right after the library's report.
  std::fprintf(stderr, "[pause %u s]\n", seconds);
  // Zero is what sleep returns when the full time has passed, so the caller sees an uninterrupted
  // pause.
  return 0;
}

namespace {

using mgtest::LogLine;
constexpr int kInfo = ZLQ_LOGLEVEL_INFO;

// Tests compare these lines whole and in order, so the wording must match the library's text to
// the letter, "it's" included.
std::vector<LogLine> startLines(const std::string& name) {
  return {{kInfo, "Successfully registered " + name + "\n"},
          {kInfo, "Successfully started a task for " + name + "\n"},
          {kInfo, "Successfully attached " + name + " to it's task\n"}};
}

// A stop logs detach, de-register and destroy in this order; the spelling "destoryed" is part of
// the text compared.
std::vector<LogLine> stopLines(const std::string& name) {
  return {{kInfo, "Successfully detached " + name + " Task\n"},
          {kInfo, "Successfully de-registered " + name + " Task\n"},
          {kInfo, "Successfully destoryed " + name + " Task\n"}};
}

struct TaskCase {
  int32_t (*start)();
  int32_t (*stop)();
  Ent ent;
  const char* name;
  SSTskId zlq_taskIds_t::*slot;
};
// The full start and stop test walks this table in order both times, so the row order is also the
// order of the expected log. The name "H.248 " ends in a space, which is why its stop lines read
// "H.248  Task" with two.
const TaskCase kTasks[] = {
    {zlq_mg_init_sm, zlq_mg_free_sm, ENTSM, "Stack Manager", &zlq_taskIds_t::sm},
    {zlq_mg_init_tucl, zlq_mg_free_tucl, ENTHI, "TUCL Convergence", &zlq_taskIds_t::hi},
    {zlq_mg_init_mg, zlq_mg_free_mg, ENTMG, "H.248 ", &zlq_taskIds_t::mg},
    {zlq_mg_init_mu, zlq_mg_free_mu, ENTMU, "H.248 User", &zlq_taskIds_t::mu},
};

// Probes whether an entity can be reached: the full test expects ROK while its task is registered
// and RFAILED once it has been stopped. ROK only says that the message was posted, not that the
// layer has handled it. A failed buffer allocation also gives RFAILED.
S16 postTo(Ent ent) {
  Buffer* m = nullptr;
  if (SGetMsg(0, 0, &m) != ROK) return RFAILED;
  SPkU32(0x01020304, m);
  // Value-initialised, so the event is 0; this is the "event[0x0]" that the user layer complains
  // about and that the full test filters out of its log.
  Pst pst{};
  pst.dstEnt = ent;
  pst.srcEnt = ENTMG;  // an event of the H.248 layer that the stack manager ignores
  return SPstTsk(&pst, m);
}

// Every test starts with an empty log.
class Start : public ::testing::Test {
 protected:
  void SetUp() override { mgtest::takeLog(); }
};
// Tests that need the services running, with the test application's table.
class Running : public Start {
 protected:
  // This replaces the base SetUp without calling it, so it empties the log itself, and does so
  // after the start to drop what the start logged. If the ASSERT fails, gtest skips the test body.
  void SetUp() override {
    zlq_mg_event_interface_t t = mgtest::table();
    ASSERT_EQ(zlq_mg_init_gen(&t), 0);
    mgtest::takeLog();
  }
  // The services have to be down before the next test, because zlq_mg_init_gen refuses a second
  // table while they run.
  void TearDown() override {
    ASSERT_EQ(zlq_mg_free_gen(), 0);
    mgtest::takeLog();
  }
};
using Console = Running;
using Helpers = Running;

TEST_F(Start, InitRefusesANullOrIncompleteTable) {
  EXPECT_EQ(zlq_mg_init_gen(nullptr), -1);
  // Each of the eight callbacks that the library calls without a test, and
  // the name the refusal gives it.
  struct Clear {
    void (*clear)(zlq_mg_event_interface_t&);
    const char* name;
  };
  // The lambdas capture nothing, so they convert to the plain function pointers that Clear holds.
  // Each one spoils a single field.
  const Clear clears[] = {
      {[](zlq_mg_event_interface_t& t) { t.sm.zlq_tucl_alarm = nullptr; }, "sm.zlq_tucl_alarm"},
      {[](zlq_mg_event_interface_t& t) { t.sm.zlq_mg_alarm = nullptr; }, "sm.zlq_mg_alarm"},
      {[](zlq_mg_event_interface_t& t) { t.mg.zlq_mgco_txn_ind = nullptr; }, "mg.zlq_mgco_txn_ind"},
      {[](zlq_mg_event_interface_t& t) { t.mg.zlq_mgco_cmd_ind = nullptr; }, "mg.zlq_mgco_cmd_ind"},
      {[](zlq_mg_event_interface_t& t) { t.mg.zlq_mgco_txn_sta_ind = nullptr; }, "mg.zlq_mgco_txn_sta_ind"},
      {[](zlq_mg_event_interface_t& t) { t.mg.zlq_mgco_sta_ind = nullptr; }, "mg.zlq_mgco_sta_ind"},
      {[](zlq_mg_event_interface_t& t) { t.mg.zlq_mgco_cntrl_cfm = nullptr; }, "mg.zlq_mgco_cntrl_cfm"},
      {[](zlq_mg_event_interface_t& t) { t.mg.zlq_mgco_audit_cfm = nullptr; }, "mg.zlq_mgco_audit_cfm"},
  };
  for (const Clear& c : clears) {
    // A fresh, complete table every round leaves exactly one callback missing, so the name in the
    // refusal can only come from that one.
    zlq_mg_event_interface_t t = mgtest::table();
    c.clear(t);
    // Drops what came before, so that the comparison below sees the line of this refusal alone.
    mgtest::takeLog();
    EXPECT_EQ(zlq_mg_init_gen(&t), -1);
    const std::string says =
        std::string("zlq_mg_init_gen: callback table incomplete: ") + c.name + " is not set\n";
    EXPECT_EQ(mgtest::takeLog(), std::vector<mgtest::LogLine>({{ZLQ_LOGLEVEL_ERROR, says}}));
  }
  // Nothing was started: a complete table starts the services now.
  zlq_mg_event_interface_t t = mgtest::table();
  ASSERT_EQ(zlq_mg_init_gen(&t), 0);
  EXPECT_EQ(zlq_mg_free_gen(), 0);
}

TEST_F(Start, FullStartAndStopLogEveryStepAndTheTasksRun) {
  zlq_mg_event_interface_t t = mgtest::table();
  ASSERT_EQ(zlq_mg_init_gen(&t), 0);
  // The start of the services may log too; dropping it lets the expected list begin with the first
  // task.
  mgtest::takeLog();
  std::vector<LogLine> expected;
  for (const TaskCase& c : kTasks) {
    EXPECT_EQ(c.start(), 0) << c.name;
    auto lines = startLines(c.name);
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  EXPECT_EQ(mgtest::takeLog(), expected);
  // Sorting puts equal ids side by side, where adjacent_find sees them: 3, 1, 3, 2 becomes 1, 2,
  // 3, 3 and yields the first 3 instead of end(). All four tasks have to be running at this point
  // for the ids to mean anything.
  std::array<SSTskId, 4> ids{g_zlq_taskId.sm, g_zlq_taskId.hi, g_zlq_taskId.mg, g_zlq_taskId.mu};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "one thread per task";
  for (const TaskCase& c : kTasks) EXPECT_EQ(postTo(c.ent), ROK) << c.name;

  expected.clear();
  for (const TaskCase& c : kTasks) {
    EXPECT_EQ(c.stop(), 0) << c.name;
    auto lines = stopLines(c.name);
    expected.insert(expected.end(), lines.begin(), lines.end());
    // The check comes straight after each stop, while the tasks further down the table still run,
    // so it shows that a stop takes effect on its own entity at once.
    EXPECT_EQ(postTo(c.ent), RFAILED) << c.name;
  }
  EXPECT_EQ(zlq_mg_free_gen(), 0);
  expected.emplace_back(kInfo, "Successfully shut-down LibZlq_SS7\n");
  // The user layer reports the test's message, unless it was still queued.
  auto log = mgtest::takeLog();
  // Whether the user layer reads its message before it is stopped is a matter of timing. Taking
  // the line out wherever it stands lets all the others be compared exactly and in order.
  log.erase(std::remove(log.begin(), log.end(),
                        LogLine(ZLQ_LOGLEVEL_ERROR, "invalid post->event[0x0] in muActvTsk\n")),
            log.end());
  EXPECT_EQ(log, expected);
}

TEST_F(Start, TablesAreCopiedOnceAndNotReplacedWhileRunning) {
  zlq_mg_event_interface_t t = mgtest::table();
  ASSERT_EQ(zlq_mg_init_gen(&t), 0);
  mgtest::takeLog();
  // Had the library kept only a pointer to this table, the start lines expected below would now be
  // missing.
  t.sm.zlq_log = nullptr;  // the library keeps its own copy
  zlq_mg_event_interface_t silent = mgtest::table();
  silent.sm.zlq_log = nullptr;
  // A second start is refused with RFAILED, not with the -1 of a null or incomplete table. If the
  // silent table had been taken over all the same, the stack manager's start below would log
  // nothing.
  EXPECT_EQ(zlq_mg_init_gen(&silent), RFAILED);
  ASSERT_EQ(zlq_mg_init_sm(), 0);
  EXPECT_EQ(mgtest::takeLog(), startLines("Stack Manager"));
  ASSERT_EQ(zlq_mg_free_sm(), 0);
  ASSERT_EQ(zlq_mg_free_gen(), 0);
}

TEST_F(Start, WithoutALogCallbackTheStackRunsSilently) {
  zlq_mg_event_interface_t t = mgtest::table();
  t.sm.zlq_log = nullptr;
  ASSERT_EQ(zlq_mg_init_gen(&t), 0);
  for (const TaskCase& c : kTasks) ASSERT_EQ(c.start(), 0);
  // A writable array, because a string literal does not convert to the char pointer that the kit's
  // print call takes.
  char text[] = "kit text";
  EXPECT_EQ(SPrint(text), ROK);
  EXPECT_EQ(zlq_mg_reg_info_show(), 0);
  for (const TaskCase& c : kTasks) ASSERT_EQ(c.stop(), 0);
  ASSERT_EQ(zlq_mg_free_gen(), 0);
  EXPECT_TRUE(mgtest::takeLog().empty());
}

TEST_F(Start, StartHookResetsTheIdsAndTaskIds) {
  zlq_mg_event_interface_t t = mgtest::table();
  ASSERT_EQ(zlq_mg_init_gen(&t), 0);
  ASSERT_EQ(zlq_mg_init_mu(), 0);
  ASSERT_EQ(zlq_mg_free_mu(), 0);
  g_lastLogPrint = 5;
  // Ten draws move the counter away from its start, so the 2 expected after the restart shows that
  // counting began anew instead of carrying on.
  for (int i = 0; i < 10; ++i) zlq_get_transId();
  ASSERT_EQ(zlq_mg_free_gen(), 0);
  ASSERT_EQ(zlq_mg_init_gen(&t), 0);
  EXPECT_EQ(zlq_get_transId(), 2);
  EXPECT_EQ(g_lastLogPrint, 0u);
  EXPECT_EQ(g_zlq_taskId.mu, 0);
  ASSERT_EQ(zlq_mg_free_gen(), 0);
  mgtest::takeLog();
}

TEST(StartDeathTest, StartingATaskTwiceEndsTheProcess) {
  // In this style gtest runs the test program again for the child instead of only forking, which
  // matters in a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Echo is switched on because EXPECT_EXIT only sees the child's standard error. The pattern ends
  // in "$", so the forced-exit line must be the last output; a second start that returned would
  // print "still running" and fail the test.
  EXPECT_EXIT(
      {
        mgtest::sink().echo = true;
        zlq_mg_event_interface_t t = mgtest::table();
        zlq_mg_init_gen(&t);
        zlq_mg_init_tucl();
        zlq_mg_init_tucl();
        std::fputs("still running\n", stderr);
      },
      ::testing::ExitedWithCode(1),
      "Failed to register TUCL Convergence! RET=1\n\nZelqora VRAK forced exit at "
      "startTask:[0-9]+\n$");
}

// A stop whose kit step fails, in a child: the step is undone behind the
// library's back when the line before it is logged (or before the stop).
struct StopFailure {
  const char* name;
  // Brings the child to the state the stop begins from. The detach case does nothing here, so the
  // stop meets a task that was never started and fails at its first step.
  void (*setUp)();
  const char* before;  // null: nothing to undo on the way
  // Runs inside the log callback, that is, between two steps of the stop under way, and takes away
  // what the next step needs.
  void (*undo)();
  int32_t (*stop)();
  const char* report;  // what the child's log ends with
};

// The log callback receives no pointer to data of the caller, so the case reaches logAndUndo
// through this global. It has to be set before zlq_mg_init_gen, since lines may be logged from
// then on.
StopFailure failing;  // the case the child runs

// Stands in as the library's log callback: it formats the line, copies it to standard error for
// EXPECT_EXIT, and uses the text to find the moment for the undo. Lines beyond 511 characters are
// cut.
void logAndUndo(uint8_t, char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  std::fputs(text, stderr);
  // The whole line has to match, newline included. The null test comes first because two of the
  // cases have no line to wait for and no undo.
  if (failing.before != nullptr && std::strcmp(text, failing.before) == 0) failing.undo();
}

// Take "destroy": the H.248 task is started, its stop logs the detach and then "Successfully
// de-registered H.248  Task", at which point the callback destroys the thread itself. The
// library's own destroy then fails and the stop gives up with "Failed to destory".
const StopFailure kStopFailures[] = {
    {"detach", [] {}, nullptr, nullptr, zlq_mg_free_tucl, "Failed to detached TUCL Convergence Task\n"},
    {"deregister", [] { zlq_mg_init_mu(); }, "Successfully detached H.248 User Task\n",
     [] { SDeregTTsk(ENTMU, 0); }, zlq_mg_free_mu, "Failed to de-registered H.248 User Task\n"},
    {"destroy", [] { zlq_mg_init_mg(); }, "Successfully de-registered H.248  Task\n",
     [] { SDestroySTsk(g_zlq_taskId.mg); }, zlq_mg_free_mg, "Failed to destory H.248  Task\n"},
    {"services", [] { SDeInit(); }, nullptr, nullptr, zlq_mg_free_gen, "Failed to shutdown LibZlq_SS7\n"},
};

TEST(StopDeathTest, AFailedStepEndsTheProcessAfterAPause) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const StopFailure& c : kStopFailures) {
    SCOPED_TRACE(c.name);
    // The exit line names the function that gave up: the three task cases end in the shared
    // stopTask, the services case in zlq_mg_free_gen itself.
    const std::string exitAt = std::strcmp(c.name, "services") == 0 ? "zlq_mg_free_gen" : "stopTask";
    // The pattern may begin anywhere in the output, so earlier log lines do no harm, but "$" lets
    // nothing follow the exit line. The brackets of the pause line are escaped because they would
    // otherwise form a character set.
    EXPECT_EXIT(
        {
          failing = c;
          zlq_mg_event_interface_t t = mgtest::table();
          t.sm.zlq_log = logAndUndo;
          zlq_mg_init_gen(&t);
          c.setUp();
          c.stop();
          std::fputs("still running\n", stderr);
        },
        ::testing::ExitedWithCode(1),
        std::string(c.report) + "\\[pause 5 s\\]\n\nZelqora VRAK forced exit at " + exitAt + ":[0-9]+\n$");
  }
}

// A start or stop out of order names the call and what it lacked before
// the process ends: in the log when there is one, else on standard error.
struct OutOfOrder {
  const char* name;
  bool logged;  // the services were started with a log callback
  void (*calls)();
  // Becomes part of a regular expression, so a character with a special meaning there would have
  // to be escaped.
  const char* says;
};

const OutOfOrder kOutOfOrder[] = {
    {"a task before the services", false, [] { zlq_mg_init_tucl(); },
     "zlq_mg_init_tucl: the stack's services are not running: call zlq_mg_init_gen first"},
    {"a task twice", true,
     [] {
       zlq_mg_init_tucl();
       zlq_mg_init_tucl();
     },
     "zlq_mg_init_tucl: the TUCL convergence layer's task is running already"},
    {"a stop before its start", true, [] { zlq_mg_free_mg(); },
     "zlq_mg_free_mg: the H.248 layer's task is not running: zlq_mg_init_mg was not called, or the "
     "task was stopped already"},
    {"a stop before the services", false, [] { zlq_mg_free_mu(); },
     "zlq_mg_free_mu: the stack's services are not running: zlq_mg_init_gen was not called, or "
     "zlq_mg_free_gen ran already"},
    {"the services stopped before they ran", false, [] { zlq_mg_free_gen(); },
     "zlq_mg_free_gen: the stack's services are not running: zlq_mg_init_gen was not called, or "
     "zlq_mg_free_gen ran already"},
};

TEST(OrderDeathTest, ACallOutOfOrderSaysWhatWasMissingAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const OutOfOrder& c : kOutOfOrder) {
    SCOPED_TRACE(c.name);
    // With a log, the group "(.*\n)*" admits earlier lines, such as those of a first successful
    // start. Without one, "^" requires the message to be the very first output. Nothing anchors
    // the end, so further output may follow the message.
    EXPECT_EXIT(
        {
          if (c.logged) {
            mgtest::sink().echo = true;
            zlq_mg_event_interface_t t = mgtest::table();
            zlq_mg_init_gen(&t);
          }
          c.calls();
          std::fputs("still running\n", stderr);
        },
        ::testing::ExitedWithCode(1), std::string("^") + (c.logged ? "(.*\n)*" : "") + c.says + "\n");
  }
}

TEST_F(Console, KitTextGoesToTheLogAtErrorLevel) {
  // The percent sign shows that the text is passed on as data: used as a format, "100%" would end
  // in a broken conversion.
  char text[] = "kit says 100%";
  EXPECT_EQ(SDisplay(0, text), ROK);
  EXPECT_EQ(mgtest::takeLog(), (std::vector<LogLine>{{ZLQ_LOGLEVEL_ERROR, "kit says 100%\n"}}));

  // A null text is refused, and the kit reports the error through the same log.
  EXPECT_EQ(SDisplay(0, nullptr), RFAILED);
  auto report = mgtest::takeLog();
  // An ASSERT, because report[1] is read next and would lie outside a shorter vector.
  ASSERT_EQ(report.size(), 2u) << "date line and report";
  EXPECT_NE(report[1].second.find("ent 0xff inst 255 proc 0 class 2 code 22 value 0: Null pointer"),
            std::string::npos)
      << report[1].second;

  EXPECT_EQ(zlq_mg_reg_info_show(), 0);
  report = mgtest::takeLog();
  ASSERT_EQ(report.size(), 1u);
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix and leaves the rest of the report open.
  EXPECT_EQ(report[0].second.rfind("region 0: ", 0), 0u);
}

TEST_F(Helpers, ProcessorIdAndPosts) {
  EXPECT_EQ(zlq_set_procId(3), 0);
  EXPECT_EQ(mgtest::takeLog(), (std::vector<LogLine>{{kInfo, "Setting Processor ID to 3\n"}}));
  EXPECT_EQ(zlq_get_procId(), 3);

  Pst pst;
  // Filled with a pattern first, so that a byte the helper leaves alone still holds 0xA5 and makes
  // memcmp differ.
  std::memset(&pst, 0xA5, sizeof pst);
  smPstInit(&pst);
  Pst want{};
  // The 3 is the processor id set above, which the helpers put in both the source and the
  // destination.
  want.dstProcId = want.srcProcId = 3;
  want.srcEnt = ENTSM;
  EXPECT_EQ(std::memcmp(&pst, &want, sizeof pst), 0);

  std::memset(&pst, 0xA5, sizeof pst);
  set_dest_sm_pst(&pst);
  // Here the stack manager is the receiver, so its entity moves from the source side to the
  // destination side; everything else stays as before.
  want.srcEnt = 0;
  want.dstEnt = ENTSM;
  EXPECT_EQ(std::memcmp(&pst, &want, sizeof pst), 0);

  Header hdr;
  std::memset(&hdr, 0xA5, sizeof hdr);
  smHdrInit(&hdr);
  Header zero{};
  EXPECT_EQ(std::memcmp(&hdr, &zero, sizeof hdr), 0);

  // The nines differ from every expected number, so an output that is not written shows up.
  uint32_t v[3] = {9, 9, 9};
  EXPECT_EQ(zlq_mg_version(&v[0], &v[1], &v[2]), 0);
  EXPECT_EQ(std::vector<uint32_t>(v, v + 3), (std::vector<uint32_t>{1, 0, 0}));

  for (const TaskCase& c : kTasks) EXPECT_STREQ(DECODE_ENTITY(c.ent), c.name);
  EXPECT_STREQ(DECODE_ENTITY(0x01), "Unknown Entity");
  // Puts the id back to 0 for tests that run later in this process; the console test, for one,
  // looks for "proc 0" in its report.
  zlq_set_procId(0);
}

TEST_F(Helpers, ThrottledLogPrintsOncePerInterval) {
  ZLQ_LOG_THROTTLE(ZLQ_LOGLEVEL_WARN, "busy %d\n", 1);
  // This call falls within the interval of the first and is dropped, not kept for later: "busy 2"
  // appears in neither comparison.
  ZLQ_LOG_THROTTLE(ZLQ_LOGLEVEL_WARN, "busy %d\n", 2);
  EXPECT_EQ(mgtest::takeLog(), (std::vector<LogLine>{{ZLQ_LOGLEVEL_WARN, "busy 1\n"}}));
  // Moves the last print back in time instead of waiting. One unit more than the interval counts
  // as elapsed whether the macro compares with "greater" or "greater or equal".
  g_lastLogPrint -= THROTTLE_INTERVAL + 1;
  ZLQ_LOG_THROTTLE(ZLQ_LOGLEVEL_WARN, "busy %d\n", 3);
  EXPECT_EQ(mgtest::takeLog(), (std::vector<LogLine>{{ZLQ_LOGLEVEL_WARN, "busy 3\n"}}));
}

TEST_F(Helpers, FailedLockOperationsAreReportedAndProcessingGoesOn) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // An error-checking mutex answers an unlock by a thread that does not hold it with an error; for
  // a default mutex the same call is undefined.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
  pthread_mutex_t mu;
  pthread_mutex_init(&mu, &attr);
  VRAK_PUT_LOCK(mu);  // not held: refused by an error-checking mutex
  auto log = mgtest::takeLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].first, ZLQ_LOGLEVEL_ERROR);
  // The macro reports the function it is used in, and gtest puts the body of a test into a method
  // called TestBody. The line number after the colon is left unchecked.
  EXPECT_EQ(log[0].second.rfind("Failed to put lock at TestBody:", 0), 0u) << log[0].second;
  EXPECT_EQ(log[1].second.rfind("Error at TestBody : ", 0), 0u) << log[1].second;
  EXPECT_EQ(log[2].second, "Zelqora VRAK attempting to recover...\n");
  // After the reported failure the mutex still works, and a proper lock and unlock log nothing.
  VRAK_GET_LOCK(mu);
  VRAK_PUT_LOCK(mu);
  EXPECT_TRUE(mgtest::takeLog().empty());
  pthread_mutex_destroy(&mu);
  pthread_mutexattr_destroy(&attr);
}

}  // namespace
