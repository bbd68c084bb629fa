// Transcoding sessions created and freed per second through the server:
// client processes linked with libzlqtc_node -> zlqtc_server -> emulated
// modules (dspsim, a thread per module, a process of its own), with 1, 8 and
// 32 clients, beside library mode (this process, one thread) on the same
// modules in the same run. Library mode and the server take the modules in
// turn, kRounds times each (medians reported), so that both see the same
// machine. Counters: sessions_per_s (all clients), library_per_s,
// of_library (goal for one client: >= 0.66) and of_library_min (its lowest
// round), server_rss_mb (the server with every module full, 480 sessions
// each), sessions_full, create_us / free_us (a client's mean time per call).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "library_mode_cfg.h"
#include "median.h"
#include "testsupport/testnet.h"
#include "zlqtc/zlqtc_modules.h"
#include "zlqtc/zlqtc_session.h"

namespace {

constexpr unsigned kModules = 4;
constexpr double kSeconds = 2.0;  // each measured phase
constexpr int kRounds = 3;        // turns of library mode and the server
constexpr unsigned kClients[] = {1, 8, 32};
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

// What one round measured with one number of clients.
struct Figures {
  double through_server = 0, library = 0;
  CallTimes calls;
  long server_kb = 0, full = 0;
};

// The server's figures with `clients` clients: their rate, then the server's
// size with every module full, held by one client while it is read.
bool MeasureServer(unsigned clients, pid_t server, Figures* out, std::string* why) {
  out->through_server = ClientsRate(clients, &out->calls, why);
  if (out->through_server <= 0) return false;
  zlqbench::ChildProcess filler;
  std::string line;
  if (!filler.Start({ZLQ_SERVER_CLIENT_PATH, "fill"}, /*input=*/true) ||
      !filler.ReadUntil("sessions ", &line) || std::sscanf(line.c_str(), "sessions %ld", &out->full) != 1)
    return *why = "the filling client failed", false;
  if (out->full != static_cast<long>(kModules) * 480) return *why = "the modules did not fill up", false;
  out->server_kb = zlqbench::ResidentKb(server);
  filler.CloseInput();
  filler.Wait();
  return true;
}

// The test network and the emulator, then kRounds rounds on the same
// modules: library mode, then the server (started afresh, as it resets the
// modules it brings up) with each number of clients. Made by the first
// benchmark; the others read their figures.
struct ServerRounds {
  std::unique_ptr<zlqtest::TestNet> net;
  zlqbench::ChildProcess emulator;
  std::unique_ptr<zlqtest::NetnsGuard> in_host;      // library mode, server and clients all live there
  std::map<unsigned, std::vector<Figures>> figures;  // clients -> one per round
  std::string why;

  bool Make() {
    zlqtest::TestNet::Options net_options;
    net_options.host_ipv4_cidr = "10.77.0.1/24";
    net = zlqtest::TestNet::create(net_options, &why);
    if (!net) return false;
    if (!zlqbench::StartEmulator(emulator, *net, kModules)) return why = "dspsim did not start", false;
    in_host = std::make_unique<zlqtest::NetnsGuard>(net->host_ns());
    if (!in_host->ok()) return why = "cannot enter the host namespace", false;
    for (int round = 0; round < kRounds; ++round)
      if (!Round()) return false;
    return true;
  }

  bool Round() {
    const double library = LibraryModeRate(net->host_if(), &why);
    if (library <= 0) return false;
    const std::string conf = "/tmp/zlqbench-server-" + std::to_string(getpid()) + ".conf.xml";
    if (!WriteServerConfig(conf, net->host_if())) return why = "cannot write the server configuration", false;
    zlqbench::ChildProcess server;  // stopped when the round ends
    const bool up = server.Start({ZLQ_SERVER_PATH, "-conf", conf}) && ServerListening() && ServerServes();
    std::remove(conf.c_str());
    if (!up) return why = "the server did not start", false;
    for (unsigned clients : kClients) {
      Figures f;
      f.library = library;
      if (!MeasureServer(clients, server.pid(), &f, &why)) return false;
      figures[clients].push_back(f);
    }
    return true;
  }
};

// Members go in reverse order at exit: the emulator, then the network.
const ServerRounds& TheRounds() {
  static ServerRounds rounds;
  static const bool made = rounds.Make();
  if (!made) rounds.figures.clear();
  return rounds;
}

template <typename Field>
std::vector<double> Each(const std::vector<Figures>& rounds, Field field) {
  std::vector<double> values;
  for (const Figures& f : rounds) values.push_back(field(f));
  return values;
}

void BM_ServerSessions(benchmark::State& bench) {
  const auto clients = static_cast<unsigned>(bench.range(0));
  const ServerRounds& all = TheRounds();
  const auto found = all.figures.find(clients);
  if (found == all.figures.end()) return bench.SkipWithError(all.why.c_str());
  const std::vector<Figures>& rounds = found->second;
  for (auto _ : bench) {
  }
  const auto ratio = Each(rounds, [](const Figures& f) { return f.through_server / f.library; });
  bench.counters["sessions_per_s"] =
      zlqbench::Median(Each(rounds, [](const Figures& f) { return f.through_server; }));
  bench.counters["library_per_s"] =
      zlqbench::Median(Each(rounds, [](const Figures& f) { return f.library; }));
  bench.counters["of_library"] = zlqbench::Median(ratio);
  bench.counters["of_library_min"] = *std::min_element(ratio.begin(), ratio.end());
  bench.counters["server_rss_mb"] =
      zlqbench::Median(Each(rounds, [](const Figures& f) { return f.server_kb / 1024.0; }));
  bench.counters["sessions_full"] = static_cast<double>(rounds.back().full);
  bench.counters["create_us"] =
      zlqbench::Median(Each(rounds, [](const Figures& f) { return f.calls.create_us; }));
  bench.counters["free_us"] =
      zlqbench::Median(Each(rounds, [](const Figures& f) { return f.calls.free_us; }));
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
