// dspsim: impersonates DSP modules on a network interface for tests and
// demonstrations on machines without modules.
#include <fcntl.h>
#include <getopt.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "dspsim/control_client.h"
#include "dspsim/emulator.h"

namespace {

const char kUsage[] =
    "Usage: dspsim --interface IF [options]\n"
    "       dspsim --ask SOCKET REQUEST...\n"
    "Impersonates DSP modules on the Ethernet interface IF: each module has two\n"
    "ports with MACs of their own, answers the discovery broadcast from each\n"
    "cabled port and every OCTVC1 command the transcoding library sends,\n"
    "keeping real object tables. Runs until interrupted (SIGINT, SIGTERM).\n"
    "Needs the right to open raw packet sockets (root).\n"
    "\n"
    "Options:\n"
    "  -i, --interface IF       interface the modules are cabled to (required)\n"
    "  -n, --modules N          number of modules, 1 to 254 (default 1)\n"
    "  -c, --control PATH       UNIX socket of the control channel; send \"help\"\n"
    "                           over it for the requests (counts, command log,\n"
    "                           faults, settings, events)\n"
    "  -m, --mac-base MAC       first four bytes of every module MAC (default\n"
    "                           02:5a:51:4d); module m port p ends in m+1, p\n"
    "  -N, --netns NAME         open the interface inside network namespace NAME\n"
    "  -P, --parallel           serve each module on a thread and socket of its\n"
    "                           own, so modules answer in parallel\n"
    "  -l, --cpu-load PCT       send every module's CPU-usage report of PCT\n"
    "  -p, --cpu-period MS      ... every MS milliseconds (default 1000)\n"
    "  -a, --ask SOCKET         send REQUEST to a running dspsim's control socket,\n"
    "                           print the reply; exit 0 on \"ok\", 1 on \"err\"\n"
    "  -h, --help               this text\n"
    "\n"
    "On start it prints one line per module: index and the two port MACs.\n"
    "scripts/testnet up N starts it on a private test network.\n";

// Set only while Run is going on. A signal handler is passed no context of its own, so it reaches
// the emulator through this pointer.
dspsim::Emulator* g_emulator = nullptr;

// Stop stores an atomic flag and writes to two eventfds. It must go on taking no lock: the signal
// may interrupt this very thread while the loop holds the mutex.
void OnSignal(int) {
  if (g_emulator) g_emulator->Stop();
}

bool ParseMacBase(const char* text, dspsim::MacAddress* mac) {
  unsigned b[4];
  char tail;
  // The extra %c catches trailing text: "02:5a:51:4d" converts 4 items, "02:5a:51:4d:00" converts
  // 5 and "02:5a:51" only 3, so the last two are refused with *mac untouched.
  if (std::sscanf(text, "%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &tail) != 4) return false;
  for (int i = 0; i < 4; ++i) (*mac)[i] = static_cast<uint8_t>(b[i]);
  return true;
}

bool ParseUnsigned(const char* text, unsigned long max, unsigned long* out) {
  char* end = nullptr;
  unsigned long v = std::strtoul(text, &end, 10);
  // Empty text, or anything left over after the digits, fails. A number too big for strtoul comes
  // back as ULONG_MAX, which is above the limits the callers pass (254, 100 and 3600000).
  if (*text == '\0' || *end != '\0' || v > max) return false;
  *out = v;
  return true;
}

// setns moves only the calling thread, and a socket belongs to the namespace it was created in. So
// this has to run before Create opens the packet sockets; threads started afterwards inherit the
// namespace.
bool EnterNetns(const std::string& name) {
  std::string path = "/run/netns/" + name;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = setns(fd, CLONE_NEWNET) == 0;
  close(fd);
  return ok;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "dspsim: %s\n", why.c_str());
  return 1;
}

// Exit codes: 0 for an "ok" reply, 1 for any other reply, 2 when the exchange itself failed.
// Fail's own return value is dropped to keep the last two apart.
int Ask(const std::string& socket, int argc, char** argv) {
  std::string request;
  // optind is where option parsing stopped, so the remaining words are joined with single spaces:
  // the operands a and b become "a b".
  for (int i = optind; i < argc; ++i) request += (request.empty() ? "" : " ") + std::string(argv[i]);
  std::string reply, why;
  if (!dspsim::AskControl(socket, request, &reply, &why)) {
    Fail(why);
    return 2;
  }
  std::fputs(reply.c_str(), stdout);
  return dspsim::ReplyIsOk(reply) ? 0 : 1;
}

int Usage(FILE* to, int exit_code) {
  std::fputs(kUsage, to);
  return exit_code;
}

// What the command line asks for.
struct CommandLine {
  dspsim::Options options;
  std::string netns, ask;
  unsigned long cpu_load = 0, cpu_period = 1000;
  bool cpu_reports = false;
};

// Takes one option into `cl`; returns the exit code when the program stops
// here (help, a bad value), nothing to go on.
std::optional<int> TakeOption(int c, const char* arg, CommandLine* cl) {
  unsigned long value = 0;
  switch (c) {
    case 'i':
      cl->options.interface = arg;
      break;
    case 'n':
      // ParseUnsigned lets 0 through, hence the second test. The limit is the one Create checks:
      // the fifth MAC byte is module + 1, so module 253, the last of 254, gets 254 and still fits
      // the byte.
      if (!ParseUnsigned(arg, 254, &value) || value == 0) return Fail("--modules takes 1 to 254");
      cl->options.modules = static_cast<unsigned>(value);
      break;
    case 'c':
      cl->options.control_path = arg;
      break;
    case 'm':
      if (!ParseMacBase(arg, &cl->options.base_mac))
        return Fail("--mac-base takes four bytes, e.g. 02:5a:51:4d");
      break;
    case 'N':
      cl->netns = arg;
      break;
    case 'P':
      cl->options.parallel = true;
      break;
    case 'l':
      if (!ParseUnsigned(arg, 100, &cl->cpu_load)) return Fail("--cpu-load takes 0 to 100");
      // A flag of its own, because a load of 0 is a valid request. Giving only --cpu-period leaves
      // it false, and no reports are scheduled.
      cl->cpu_reports = true;
      break;
    case 'p':
      if (!ParseUnsigned(arg, 3600000, &cl->cpu_period) || cl->cpu_period == 0)
        return Fail("--cpu-period takes 1 to 3600000 ms");
      break;
    case 'a':
      cl->ask = arg;
      break;
    case 'h':
      return Usage(stdout, 0);
    default:
      return Usage(stderr, 2);
  }
  return std::nullopt;
}

// Options up to the first operand (the operands are --ask's request).
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine* cl) {
  static const option kLong[] = {{"interface", required_argument, nullptr, 'i'},
                                 {"modules", required_argument, nullptr, 'n'},
                                 {"control", required_argument, nullptr, 'c'},
                                 {"mac-base", required_argument, nullptr, 'm'},
                                 {"netns", required_argument, nullptr, 'N'},
                                 {"parallel", no_argument, nullptr, 'P'},
                                 {"cpu-load", required_argument, nullptr, 'l'},
                                 {"cpu-period", required_argument, nullptr, 'p'},
                                 {"ask", required_argument, nullptr, 'a'},
                                 {"help", no_argument, nullptr, 'h'},
                                 {nullptr, 0, nullptr, 0}};
  // The leading "+" stops parsing at the first operand, so later words of a request that begin
  // with a dash stay part of the request.
  for (int c; (c = getopt_long(argc, argv, "+i:n:c:m:N:Pl:p:a:h", kLong, nullptr)) != -1;)
    if (std::optional<int> done = TakeOption(c, optarg, cl)) return done;
  return std::nullopt;
}

// Uses the text request of the control channel: --cpu-load 30 with the default period sends
// "schedule * cpu 30 1000". Control runs the request on the calling thread under the lock, so this
// works before the loop has started. A reply that does not begin with "ok" becomes the error text.
bool ScheduleCpuReports(dspsim::Emulator* emulator, const CommandLine& cl, std::string* why) {
  std::string reply = emulator->Control("schedule * cpu " + std::to_string(cl.cpu_load) + " " +
                                        std::to_string(cl.cpu_period));
  if (reply.rfind("ok", 0) == 0) return true;
  *why = reply;
  return false;
}

// One line per module with its port MACs, then a summary: scripts wait for
// and read these.
void Announce(const dspsim::Emulator& emulator, const dspsim::Options& options) {
  for (unsigned m = 0; m < emulator.module_count(); ++m) {
    dspsim::MacAddress a = emulator.mac(m, 0), b = emulator.mac(m, 1);
    std::printf("module %u %02x:%02x:%02x:%02x:%02x:%02x %02x:%02x:%02x:%02x:%02x:%02x\n", m, a[0], a[1],
                a[2], a[3], a[4], a[5], b[0], b[1], b[2], b[3], b[4], b[5]);
  }
  std::printf("dspsim: %u module(s) on %s%s%s%s\n", emulator.module_count(), options.interface.c_str(),
              options.control_path.empty() ? "" : ", control ", options.control_path.c_str(),
              options.parallel ? ", a thread per module" : "");
  // Into a pipe or file, stdout is fully buffered; without the flush a waiting script would see
  // nothing until the program ends.
  std::fflush(stdout);
}

void RunUntilSignalled(dspsim::Emulator* emulator) {
  // Comes before the handlers are installed, so that the first signal they catch already finds the
  // emulator.
  g_emulator = emulator;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // Runs the loop on this thread and returns after Stop, once the module threads have been joined.
  emulator->Run();
  // Cleared while the emulator still exists: a late second signal then does nothing instead of
  // using an object that main is about to destroy.
  g_emulator = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  if (std::optional<int> done = ParseCommandLine(argc, argv, &cl)) return *done;
  // Has to precede the next check, since asking needs no interface and its operands would fail the
  // optind test.
  if (!cl.ask.empty()) return Ask(cl.ask, argc, argv);
  if (cl.options.interface.empty() || optind != argc) return Usage(stderr, 2);
  if (!cl.netns.empty() && !EnterNetns(cl.netns)) return Fail("cannot enter network namespace " + cl.netns);

  std::string why;
  std::unique_ptr<dspsim::Emulator> emulator = dspsim::Emulator::Create(cl.options, &why);
  if (!emulator) return Fail(why);
  if (cl.cpu_reports && !ScheduleCpuReports(emulator.get(), cl, &why)) return Fail(why);
  // Comes after Create, so the packet sockets and the control channel are already open when a
  // script reads these lines.
  Announce(*emulator, cl.options);
  RunUntilSignalled(emulator.get());
  return 0;
}
