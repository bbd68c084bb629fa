// Transcoding sessions created and freed per second through the server:
// client processes linked with libzlqtc_node -> zlqtc_server -> emulated
// modules (dspsim, a thread per module, a process of its own), with 1, 8 and
// 32 clients, beside library mode (this process, one thread) on the same
// modules in the same run. Counters: sessions_per_s (all clients),
// library_per_s, of_library (goal for one client: >= 0.66), server_rss_mb
// (the server with every module full, 480 sessions each), sessions_full,
// create_us / free_us (a client's mean time per call).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "library_mode_cfg.h"
#include "testsupport/testnet.h"
#include "zlqtc/zlqtc_modules.h"
#include "zlqtc/zlqtc_session.h"

namespace {

constexpr unsigned kModules = 4;
constexpr double kSeconds = 2.0;  // each measured phase
constexpr int kPort = 64055;

long long NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Sessions/s of one library-mode thread on the modules behind the interface.
double LibraryModeRate(const std::string& ifname, std::string* why) {
  static zlqtc_init_cfg_t cfg;
  int detected = 0, activated = 0;
  if (!zlqbench::FillLibraryModeConfig(&cfg, ifname) || zlqtc_detect_init_modules(&cfg, &detected) != 0 ||
      zlqtc_activate_modules(&cfg, &activated) != 0) {
    zlqtc_deactivate_modules();
    return *why = "library mode did not come up", -1;
  }
  int tag = 1;
  long pairs = 0, failures = 0;
  const long long end = NowNs() + static_cast<long long>(kSeconds * 1e9);
  const long long start = NowNs();
  while (NowNs() < end) {
    zlqtc_codec_request_t request = zlqbench::Request(&tag);
    zlqtc_codec_reply_t reply{};
    if (zlqtc_create_transcoding_session(&request, &reply, 0) != 0 ||
        zlqtc_free_transcoding_session(&reply) != 0)
      ++failures;
    else
      ++pairs;
  }
  const double rate = pairs / ((NowNs() - start) * 1e-9);
  zlqtc_deactivate_modules();
  if (failures != 0) return *why = "a library-mode session failed", -1;
  return rate;
}

bool WriteServerConfig(const std::string& path, const std::string& ifname) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zlqtc>\n  <settings>\n"
      << "    <param name=\"bindaddr\" value=\"127.10.10.1\"/>\n"
      << "    <param name=\"bindport\" value=\"" << kPort << "\"/>\n"
      << "    <param name=\"cpuhigh\" value=\"90\"/>\n    <param name=\"cpulow\" value=\"80\"/>\n"
      << "  </settings>\n  <vocallos>\n    <vocallo name=\"" << ifname << "\">\n"
      << "      <param name=\"baseudp\" value=\"10000\"/>\n      <param name=\"base_ip_octet\" "
         "value=\"100\"/>\n"
      << "    </vocallo>\n  </vocallos>\n</zlqtc>\n";
  return static_cast<bool>(out);
}

// True once the server accepts connections (this thread's namespace).
bool ServerListening() {
  for (int i = 0; i < 200; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kPort);
    inet_pton(AF_INET, "127.10.10.1", &addr.sin_addr);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

struct CallTimes {
  double create_us = 0, free_us = 0;  // mean over the clients of their mean
};

// True once a session can be created and freed through the server (it
// brings the modules up after it starts listening).
bool ServerServes() {
  for (int i = 0; i < 120; ++i) {
    zlqbench::ChildProcess once;
    if (once.Start({ZLQ_SERVER_CLIENT_PATH, "once"}) && once.Wait() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return false;
}

// Sessions/s of `clients` client processes creating and freeing at once.
double ClientsRate(unsigned clients, CallTimes* calls, std::string* why) {
  std::vector<std::unique_ptr<zlqbench::ChildProcess>> procs;
  const long long start = NowNs() + 300000000LL;  // all started by then
  const long long end = start + static_cast<long long>(kSeconds * 1e9);
  for (unsigned c = 0; c < clients; ++c) {
    procs.push_back(std::make_unique<zlqbench::ChildProcess>());
    if (!procs.back()->Start({ZLQ_SERVER_CLIENT_PATH, "run", std::to_string(start), std::to_string(end)}))
      return *why = "a client did not start", -1;
  }
  long pairs = 0;
  for (auto& p : procs) {
    std::string line;
    long n = 0, failures = 0;
    long create_us = 0, free_us = 0;
    if (!p->ReadUntil("pairs ", &line) ||
        std::sscanf(line.c_str(), "pairs %ld failures %ld create_us %ld free_us %ld", &n, &failures,
                    &create_us, &free_us) != 4 ||
        failures != 0)
      return *why = "a client failed: " + line, -1;
    pairs += n;
    calls->create_us += create_us / static_cast<double>(clients);
    calls->free_us += free_us / static_cast<double>(clients);
    p->Wait();
  }
  return pairs / kSeconds;
}

// The test network, the emulator, library mode's rate on it, then the server
// on the same modules (it takes its time to bring them up): made by the
// first benchmark, kept for the others.
struct ServerSetUp {
  std::unique_ptr<zlqtest::TestNet> net;
  zlqbench::ChildProcess emulator;
  std::unique_ptr<zlqtest::NetnsGuard> in_host;  // library mode, server and clients all live there
  zlqbench::ChildProcess server;
  double library = 0;
  std::string why;

  bool Make() {
    zlqtest::TestNet::Options net_options;
    net_options.host_ipv4_cidr = "10.77.0.1/24";
    net = zlqtest::TestNet::create(net_options, &why);
    if (!net) return false;
    if (!zlqbench::StartEmulator(emulator, *net, kModules)) return why = "dspsim did not start", false;
    in_host = std::make_unique<zlqtest::NetnsGuard>(net->host_ns());
    if (!in_host->ok()) return why = "cannot enter the host namespace", false;
    library = LibraryModeRate(net->host_if(), &why);
    if (library <= 0) return false;
    const std::string conf = "/tmp/zlqbench-server-" + std::to_string(getpid()) + ".conf.xml";
    if (!WriteServerConfig(conf, net->host_if())) return why = "cannot write the server configuration", false;
    const bool up = server.Start({ZLQ_SERVER_PATH, "-conf", conf}) && ServerListening() && ServerServes();
    std::remove(conf.c_str());
    return up || (why = "the server did not start", false);
  }
};

// Members go in reverse order at exit: the server, then the emulator, then
// the network.
ServerSetUp& TheSetUp() {
  static ServerSetUp setup;
  static const bool made = setup.Make();
  if (!made) setup.library = -1;
  return setup;
}

void BM_ServerSessions(benchmark::State& bench) {
  const auto clients = static_cast<unsigned>(bench.range(0));
  ServerSetUp& setup = TheSetUp();
  if (setup.library <= 0) return bench.SkipWithError(setup.why.c_str());
  std::string why;
  double through_server = 0;
  CallTimes calls;
  long server_kb = 0, full = 0;
  for (auto _ : bench) {
    through_server = ClientsRate(clients, &calls, &why);
    if (through_server <= 0) return bench.SkipWithError(why.c_str());
    // Every module full, held by one client while the server's size is read.
    zlqbench::ChildProcess filler;
    std::string line;
    if (!filler.Start({ZLQ_SERVER_CLIENT_PATH, "fill"}, /*input=*/true) ||
        !filler.ReadUntil("sessions ", &line) || std::sscanf(line.c_str(), "sessions %ld", &full) != 1)
      return bench.SkipWithError("the filling client failed");
    server_kb = zlqbench::ResidentKb(setup.server.pid());
    filler.CloseInput();
    filler.Wait();
  }
  if (full != static_cast<long>(kModules) * 480) return bench.SkipWithError("the modules did not fill up");
  bench.counters["sessions_per_s"] = through_server;
  bench.counters["library_per_s"] = setup.library;
  bench.counters["of_library"] = through_server / setup.library;
  bench.counters["server_rss_mb"] = server_kb / 1024.0;
  bench.counters["sessions_full"] = static_cast<double>(full);
  bench.counters["create_us"] = calls.create_us;
  bench.counters["free_us"] = calls.free_us;
}
BENCHMARK(BM_ServerSessions)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->ArgName("clients")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
