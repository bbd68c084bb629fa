// H.248 over loopback as a controller drives a gateway: Add and Subtract
// pairs, each a request of the controller and the gateway's reply, to the
// example gateway (mg_gateway) run as users run it (its text on the wire,
// its working directory on the build tree's file system); beside them, in
// turns with them, a bare UDP round trip of the same sizes to a process of
// its own (goal: a transaction's round trip within 2 times it). Twice: with
// the dump of each request, and in a directory the gateway cannot write,
// where it makes none; over UDP and over TCP. Beside each, what the
// gateway's threads spend on a transaction: processor time, and the
// context switches that show how often they wake; the same at a low rate,
// and how often they wake when idle. Over TCP, the round trips' tail with
// several requests out at once. And what one outstanding transaction of
// ours costs the stack in memory.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "controller_link.h"
#include "h248/codec/mgco_codec.h"
#include "median.h"
#include "testsupport/mg_mngmt_blocks.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 5000;

// ---- reading the gateway's text: a token (long or short form), "=", a value ----

bool isName(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '$' || c == '-'; }

// The value after the first of the tokens (at a word's start) at or after
// `from`, and where it ends; empty when none is there.
std::string valueAfter(const std::string& msg, std::initializer_list<const char*> tokens, size_t* from) {
  for (size_t at = *from; at < msg.size(); ++at) {
    if (at > 0 && isName(msg[at - 1])) continue;
    for (const char* t : tokens) {
      const size_t n = std::strlen(t);
      if (strncasecmp(msg.c_str() + at, t, n) != 0) continue;
      size_t v = at + n;
      while (v < msg.size() && std::isspace(static_cast<unsigned char>(msg[v]))) ++v;
      if (v >= msg.size() || msg[v] != '=') continue;
      ++v;
      while (v < msg.size() && std::isspace(static_cast<unsigned char>(msg[v]))) ++v;
      size_t end = v;
      while (end < msg.size() && isName(msg[end])) ++end;
      *from = end;
      return msg.substr(v, end - v);
    }
  }
  return {};
}

// ---- what a process's threads have used ----

// Summed over a process's threads: processor time, and context switches,
// voluntary (a thread waited: each of its wake-ups ends in one) and not (it
// was preempted).
struct ThreadUse {
  double cpuUs = 0;
  double voluntary = 0;
  double involuntary = 0;

  ThreadUse& operator+=(const ThreadUse& o) {
    cpuUs += o.cpuUs;
    voluntary += o.voluntary;
    involuntary += o.involuntary;
    return *this;
  }
  ThreadUse operator-(const ThreadUse& o) const {
    return ThreadUse{cpuUs - o.cpuUs, voluntary - o.voluntary, involuntary - o.involuntary};
  }
};

// From /proc/<pid>/task/*: the process's own status counts the switches of
// its first thread only. Nothing when the process is gone.
std::optional<ThreadUse> threadUse(pid_t pid) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator task(fs::path("/proc") / std::to_string(pid) / "task", ec);
  if (ec) return std::nullopt;
  ThreadUse use;
  for (; task != fs::directory_iterator(); task.increment(ec)) {
    std::ifstream schedstat(task->path() / "schedstat");
    double ns = 0;
    if (!(schedstat >> ns)) continue;  // a thread that has just ended
    use.cpuUs += ns / 1000;
    std::ifstream status(task->path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      long n = 0;
      if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &n) == 1) use.voluntary += static_cast<double>(n);
      if (std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %ld", &n) == 1)
        use.involuntary += static_cast<double>(n);
    }
  }
  if (ec) return std::nullopt;
  return use;
}

// ---- the gateway, and the controller the benchmark plays ----

class Gateway {
 public:
  // Starts it toward our socket and answers its registration. It runs in
  // a directory of the build tree, on the file system a user's working
  // directory is on: the dump of each message it receives
  // (eventprint.txt) is written there. Without `dump` the directory is one
  // it cannot write, and the dump is left out. Over TCP it connects to
  // our listening socket.
  explicit Gateway(bool tcp) : tcp_(tcp) {
    if (tcp)
      mgc_ = std::make_unique<zlqbench::TcpLink>();
    else
      mgc_ = std::make_unique<zlqbench::UdpLink>();
  }
  bool start(bool dump) {
    std::string dir = std::string(ZLQ_BENCH_WORK_DIR) + "/bench_mg_wire_XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return false;
    dir_ = dir;
    std::vector<std::string> args{ZLQ_MG_GATEWAY_PATH, "127.0.0.1", std::to_string(mgc_->port()), "127.0.0.1", "0",
                                  tcp_ ? "tcp" : "udp"};
    if (!dump && !readOnlyFor(&args)) return false;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(dir_.c_str()) != 0) return false;  // eventprint.txt goes there
    const bool started = child_->Start(args);
    if (chdir(here) != 0 || !started) return false;
    // What it prints of each request and answer is read and let go.
    drain_ = std::thread([child = child_.get()] {
      std::string line;
      while (child->ReadLine(&line)) {
      }
    });
    auto reg = mgc_->first(kWaitMs);
    if (!reg) return false;
    size_t at = 0;
    const std::string id = valueAfter(*reg, {"Transaction", "T"}, &at);
    mgc_->send(header() + "Reply = " + id + " { Context = - { ServiceChange = ROOT } }\n");
    return !id.empty();
  }
  ~Gateway() {
    child_->Signal(SIGTERM);  // its output ends when it does
    if (drain_.joinable()) drain_.join();
    child_.reset();
    if (dir_.empty()) return;
    chmod(dir_.c_str(), 0700);
    std::filesystem::remove_all(dir_);
  }
  bool dumped() const { return std::filesystem::exists(dir_ + "/eventprint.txt"); }

  std::string addRequest(uint32_t id) const {
    return header() + "Transaction = " + std::to_string(id) +
           " {\n Context = $ {\n  Add = $ {\n   Media { Stream = 1 { LocalControl { Mode = SendReceive } } }\n  }\n }\n}\n";
  }

  // One Add and one Subtract, each answered, with each round trip in
  // microseconds; false when a reply is missing.
  bool addSubtract(std::vector<double>* us = nullptr) { return add(us) && subtract(us); }

  // An Add of a new termination to a new context, answered.
  bool add(std::vector<double>* us = nullptr) {
    auto added = transaction(addRequest(++lastId_), us);
    if (!added) return false;
    size_t at = 0;
    valueAfter(*added, {"Reply", "P"}, &at);
    context_ = valueAfter(*added, {"Context", "C"}, &at);
    term_ = valueAfter(*added, {"Add", "A"}, &at);
    replyBytes_ = added->size();
    return true;
  }
  // The Subtract of what the last Add made, answered.
  bool subtract(std::vector<double>* us = nullptr) {
    auto subtracted = transaction(subtractRequest(++lastId_, context_, term_), us);
    if (!subtracted) return false;
    replyBytes_ = (replyBytes_ + subtracted->size()) / 2;
    return true;
  }

  // n Adds sent back to back, then, once all are answered, the Subtracts
  // of what they made, likewise: n transactions outstanding at once.
  bool addsThenSubtracts(int n, std::vector<double>* us) {
    std::vector<std::string> adds, subtracts;
    for (int i = 0; i < n; ++i) adds.push_back(addRequest(++lastId_));
    auto added = together(adds, us);
    if (!added) return false;
    for (const std::string& reply : *added) {
      size_t at = 0;
      valueAfter(reply, {"Reply", "P"}, &at);
      const std::string context = valueAfter(reply, {"Context", "C"}, &at);
      const std::string term = valueAfter(reply, {"Add", "A"}, &at);
      subtracts.push_back(subtractRequest(++lastId_, context, term));
    }
    return together(subtracts, us).has_value();
  }
  size_t replyBytes() const { return replyBytes_; }

  std::optional<ThreadUse> use() const { return threadUse(child_->pid()); }
  // Its resident memory in bytes, or nothing when it is gone.
  std::optional<double> residentBytes() const {
    std::ifstream status("/proc/" + std::to_string(child_->pid()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      long kb = 0;
      if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1) return 1024.0 * static_cast<double>(kb);
    }
    return std::nullopt;
  }

  // Our end, for rows that speak to the gateway themselves.
  zlqbench::ControllerLink& link() { return *mgc_; }
  std::string header() const { return "MEGACO/1 [127.0.0.1]:" + std::to_string(mgc_->port()) + "\n"; }

 private:
  // Takes away its right to write the directory: read and search only, and
  // root, who writes anywhere, runs it as nobody (setpriv execs it: the
  // process stays the one started).
  bool readOnlyFor(std::vector<std::string>* args) const {
    if (chmod(dir_.c_str(), 0555) != 0) return false;
    if (geteuid() != 0) return true;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return false;
    args->insert(args->begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                 "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
    return true;
  }
  // The gateway's reply to our last request (its own requests aside).
  std::optional<std::string> reply() {
    for (;;) {
      auto msg = mgc_->receive(kWaitMs);
      if (!msg) return std::nullopt;
      size_t at = 0;
      if (valueAfter(*msg, {"Reply", "P"}, &at) == std::to_string(lastId_)) return msg;
    }
  }
  std::string subtractRequest(uint32_t id, const std::string& context, const std::string& term) const {
    return header() + "Transaction = " + std::to_string(id) + " {\n Context = " + context + " {\n  Subtract = " +
           term + "\n }\n}\n";
  }
  // Requests (ids lastId_ - n + 1 to lastId_) sent back to back, and their
  // replies in the requests' order, whatever order they come in; each round
  // trip in microseconds.
  std::optional<std::vector<std::string>> together(const std::vector<std::string>& requests,
                                                   std::vector<double>* us) {
    const uint32_t first = lastId_ + 1 - static_cast<uint32_t>(requests.size());
    std::vector<Clock::time_point> sent;
    for (const std::string& request : requests) {
      sent.push_back(Clock::now());
      mgc_->send(request);
    }
    std::vector<std::string> replies(requests.size());
    for (size_t left = requests.size(); left > 0;) {
      auto msg = mgc_->receive(kWaitMs);
      if (!msg) return std::nullopt;
      size_t at = 0;
      const unsigned long id = std::strtoul(valueAfter(*msg, {"Reply", "P"}, &at).c_str(), nullptr, 10);
      if (id < first || id > lastId_ || !replies[id - first].empty()) continue;
      us->push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent[id - first]).count());
      replies[id - first] = std::move(*msg);
      --left;
    }
    return replies;
  }
  // A request and its reply, and the round trip in microseconds.
  std::optional<std::string> transaction(const std::string& request, std::vector<double>* us) {
    const auto t0 = Clock::now();
    mgc_->send(request);
    auto answer = reply();
    if (answer && us != nullptr) us->push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    return answer;
  }

  const bool tcp_;
  std::unique_ptr<zlqbench::ControllerLink> mgc_;
  std::unique_ptr<zlqbench::ChildProcess> child_ = std::make_unique<zlqbench::ChildProcess>();
  std::thread drain_;
  std::string dir_;
  uint32_t lastId_ = 0;
  size_t replyBytes_ = 0;
  std::string context_, term_;  // what the last Add made
};

// The bare counterpart: a process of its own that answers each datagram of
// a request's size with one of a reply's size, as the gateway does.
class Echo {
 public:
  Echo(size_t replyBytes) {
    // Only system calls in the child: this process has threads.
    pid_ = fork();
    if (pid_ == 0) {
      static char buf[65536];
      for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(socket_.fd(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n == 0) _exit(0);
        if (n > 0) sendto(socket_.fd(), buf, replyBytes, 0, reinterpret_cast<sockaddr*>(&from), len);
      }
    }
  }
  ~Echo() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Echo(const Echo&) = delete;
  Echo& operator=(const Echo&) = delete;
  bool running() const { return pid_ > 0; }

  // n round trips of `size` bytes out, each in microseconds.
  bool roundTrips(size_t size, int n, std::vector<double>* us) const {
    const std::string payload(size, 'x');
    for (int i = 0; i < n; ++i) {
      const auto t0 = Clock::now();
      client_.sendTo(payload, socket_.port());
      if (!client_.receive(kWaitMs)) return false;
      us->push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return true;
  }

 private:
  zlqbench::Udp socket_, client_;
  pid_t pid_ = -1;
};

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Rounds of Add/Subtract pairs, each followed by as many bare round trips,
// so that both see the same load of a shared machine; a transaction's
// round trip and the bare one are the medians over all rounds. What the
// gateway uses is counted over its rounds only. The arguments: whether the
// gateway makes its dump, and whether it speaks TCP (the bare round trip
// stays UDP: the goal is set against it).
void BM_MgWireTransactions(benchmark::State& state) {
  constexpr int kRounds = 40, kPairsPerRound = 250;
  const bool dump = state.range(0) != 0;
  Gateway gateway(state.range(1) != 0);
  if (!gateway.start(dump)) {
    state.SkipWithError("the gateway did not register");
    return;
  }
  for (int i = 0; i < 200; ++i) gateway.addSubtract();  // warm
  const size_t size = gateway.addRequest(1000000).size();
  Echo echo(gateway.replyBytes());
  if (!echo.running()) {
    state.SkipWithError("the echo did not start");
    return;
  }
  std::vector<double> txnUs, bareUs;
  ThreadUse used;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const auto before = gateway.use();
      for (int i = 0; i < kPairsPerRound; ++i) {
        if (!gateway.addSubtract(&txnUs)) {
          state.SkipWithError("a reply did not come");
          return;
        }
      }
      const auto after = gateway.use();
      if (!before || !after) {
        state.SkipWithError("the gateway's threads could not be read");
        return;
      }
      used += *after - *before;
      if (!echo.roundTrips(size, 2 * kPairsPerRound, &bareUs)) {
        state.SkipWithError("the echo did not answer");
        return;
      }
    }
  }
  if (gateway.dumped() != dump) {
    state.SkipWithError(dump ? "the gateway made no dump" : "the gateway made a dump where it cannot write");
    return;
  }
  const double txn = zlqbench::Median(txnUs), bare = zlqbench::Median(bareUs);
  const auto n = static_cast<double>(txnUs.size());
  state.counters["txn_per_second"] = 1e6 / mean(txnUs);
  state.counters["round_trip_us"] = txn;
  state.counters["bare_udp_us"] = bare;
  state.counters["ratio_to_bare"] = txn / bare;
  state.counters["mean_ratio_to_bare"] = mean(txnUs) / mean(bareUs);
  // What the gateway's process spends on one, on all its threads.
  state.counters["gateway_cpu_us"] = used.cpuUs / n;
  state.counters["gateway_voluntary_switches"] = used.voluntary / n;
  state.counters["gateway_involuntary_switches"] = used.involuntary / n;
  state.counters["gateway_switches"] = (used.voluntary + used.involuntary) / n;
  state.counters["request_bytes"] = static_cast<double>(size);
  state.counters["reply_bytes"] = static_cast<double>(gateway.replyBytes());
}
BENCHMARK(BM_MgWireTransactions)
    ->ArgNames({"dump", "tcp"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The gateway at a low rate, a transaction every 10 ms, as most gateways
// see it: how often its threads wake for one (voluntary switches: each
// wake-up ends in one), when nothing else wakes them already; and, before,
// how often they wake a second with nothing to do. Its involuntary
// switches here are mostly our controller, woken by its reply on its
// processor, taking over from it. The argument: whether it speaks TCP; it
// makes its dump, as users run it.
void BM_MgWireLowRate(benchmark::State& state) {
  constexpr int kPairs = 150;
  constexpr std::chrono::seconds kIdle{3};
  constexpr std::chrono::milliseconds kEvery{10};
  Gateway gateway(state.range(0) != 0);
  if (!gateway.start(true)) {
    state.SkipWithError("the gateway did not register");
    return;
  }
  for (int i = 0; i < 20; ++i) gateway.addSubtract();  // warm
  ThreadUse idle, used;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::seconds(1));  // what the warming left settles
    const auto quiet = gateway.use();
    std::this_thread::sleep_for(kIdle);
    const auto before = gateway.use();
    auto next = Clock::now();
    for (int i = 0; i < 2 * kPairs; ++i) {
      next += kEvery;
      if (!(i % 2 == 0 ? gateway.add() : gateway.subtract())) {
        state.SkipWithError("a reply did not come");
        return;
      }
      std::this_thread::sleep_until(next);
    }
    const auto after = gateway.use();
    if (!quiet || !before || !after) {
      state.SkipWithError("the gateway's threads could not be read");
      return;
    }
    idle = *before - *quiet;
    used = *after - *before;
  }
  const double seconds = std::chrono::duration<double>(kIdle).count();
  state.counters["idle_wakeups_per_s"] = idle.voluntary / seconds;
  state.counters["idle_cpu_us_per_s"] = idle.cpuUs / seconds;
  state.counters["gateway_switches"] = (used.voluntary + used.involuntary) / (2 * kPairs);
  state.counters["gateway_voluntary_switches"] = used.voluntary / (2 * kPairs);
  state.counters["gateway_cpu_us"] = used.cpuUs / (2 * kPairs);
}
BENCHMARK(BM_MgWireLowRate)->ArgName("tcp")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Over TCP, a controller with several requests out at once: every
// n / 400 s, n requests back to back (Adds, then the Subtracts of what they
// made), 400 requests a second, each round trip's median and 99th
// percentile. A reply written behind another waits for that one's ack
// while the small-segment delay (Nagle) is on. The argument: n, the
// requests outstanding at once.
void BM_MgWireOutstanding(benchmark::State& state) {
  constexpr int kRequests = 4000;
  constexpr double kPerSecond = 400;
  const int n = static_cast<int>(state.range(0));
  Gateway gateway(true);
  if (!gateway.start(true)) {
    state.SkipWithError("the gateway did not register");
    return;
  }
  for (int i = 0; i < 200; ++i) gateway.addSubtract();  // warm
  const auto every = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / kPerSecond));
  std::vector<double> us;
  for (auto _ : state) {
    auto next = Clock::now();
    while (us.size() < kRequests) {
      next += 2 * every;  // n Adds, then n Subtracts
      if (!gateway.addsThenSubtracts(n, &us)) {
        state.SkipWithError("a reply did not come");
        return;
      }
      std::this_thread::sleep_until(next);
    }
  }
  state.counters["p50_us"] = zlqbench::Percentile(us, 0.5);
  state.counters["p99_us"] = zlqbench::Percentile(us, 0.99);
  state.counters["requests"] = static_cast<double>(us.size());
}
BENCHMARK(BM_MgWireOutstanding)
    ->ArgName("outstanding")
    ->Arg(2)
    ->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- what one controller may take of the gateway ----

// The transaction id of the gateway's reply msg; 0 when it is none.
uint32_t replyId(const std::string& msg) {
  size_t at = 0;
  const std::string id = valueAfter(msg, {"Reply", "P"}, &at);
  return id.empty() ? 0 : static_cast<uint32_t>(std::strtoul(id.c_str(), nullptr, 10));
}

// A controller that acknowledges each reply at once (the ack rides in the
// message of its next request), with kWindow requests outstanding, for
// kRun: past LONG-TIMER (30 s), and at its rate past any bound of the ids a
// gateway keeps. What it is answered at a second over the run, and the
// longest a request waited for its reply; a request unanswered for
// kResend is sent again, as a controller's timer would.
void BM_MgWireAckingPeer(benchmark::State& state) {
  constexpr size_t kWindow = 64;
  constexpr auto kRun = std::chrono::seconds(45);
  constexpr auto kResend = std::chrono::milliseconds(500);
  Gateway gateway(false);
  if (!gateway.start(false)) {
    state.SkipWithError("the gateway did not register");
    return;
  }
  zlqbench::ControllerLink& link = gateway.link();
  const std::string header = gateway.header();
  auto request = [](uint32_t id) {
    return "Transaction = " + std::to_string(id) + " { Context = - { AuditValue = ROOT { Audit { } } } }\n";
  };
  struct Sent {
    Clock::time_point first, last;
  };
  std::map<uint32_t, Sent> outstanding;
  uint32_t next = 1;
  double answered = 0, longestMs = 0;
  for (auto _ : state) {
    std::string acks;  // of the replies since our last request
    const auto start = Clock::now();
    for (auto now = start; now - start < kRun; now = Clock::now()) {
      while (outstanding.size() < kWindow) {
        std::string msg = header;
        if (!acks.empty()) msg += "TransactionResponseAck { " + acks + " }\n";
        acks.clear();
        link.send(msg + request(next));
        outstanding[next++] = Sent{now, now};
      }
      if (auto msg = link.receive(50)) {
        auto it = outstanding.find(replyId(*msg));
        if (it == outstanding.end()) continue;
        ++answered;
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - it->second.first).count());
        acks += (acks.empty() ? "" : ", ") + std::to_string(it->first);
        outstanding.erase(it);
      }
      for (auto& [id, sent] : outstanding) {
        if (now - sent.last < kResend) continue;
        link.send(header + request(id));
        sent.last = now;
      }
    }
  }
  state.counters["answered"] = answered;
  state.counters["answered_per_s"] = answered / std::chrono::duration<double>(kRun).count();
  state.counters["longest_wait_ms"] = longestMs;
}
BENCHMARK(BM_MgWireAckingPeer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A controller that never acknowledges, each request an Add of kAdds
// terminations (a reply of some 60 KB), one at a time: how many replies
// the gateway keeps for it before it refuses one (510), or kRequests, and
// how much its memory grew meanwhile.
void BM_MgWireKeptReplies(benchmark::State& state) {
  constexpr int kAdds = 800, kRequests = 1500;
  Gateway gateway(false);
  if (!gateway.start(false)) {
    state.SkipWithError("the gateway did not register");
    return;
  }
  zlqbench::ControllerLink& link = gateway.link();
  std::string adds;
  for (int i = 0; i < kAdds; ++i) adds += i == 0 ? "Add = $" : ", Add = $";
  double kept = 0, keptBytes = 0, growth = 0;
  for (auto _ : state) {
    const auto before = gateway.residentBytes();
    for (uint32_t id = 1; id <= kRequests; ++id) {
      link.send(gateway.header() + "Transaction = " + std::to_string(id) + " { Context = $ { " + adds + " } }\n");
      std::optional<std::string> reply;
      while ((reply = link.receive(kWaitMs)) && replyId(*reply) != id) {
      }
      if (!reply) {
        state.SkipWithError("a reply did not come");
        return;
      }
      size_t at = 0;
      if (valueAfter(*reply, {"Error", "ER"}, &at) == "510") break;
      ++kept;
      keptBytes += static_cast<double>(reply->size());
    }
    const auto after = gateway.residentBytes();
    if (!before || !after) {
      state.SkipWithError("the gateway's memory could not be read");
      return;
    }
    growth = *after - *before;
  }
  state.counters["replies_kept"] = kept;
  state.counters["reply_bytes"] = kept > 0 ? keptBytes / kept : 0;
  state.counters["kept_mib"] = keptBytes / (1 << 20);
  state.counters["gateway_growth_mib"] = growth / (1 << 20);
}
BENCHMARK(BM_MgWireKeptReplies)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- memory of outstanding transactions, in a stack of this process ----

void ignoreLog(uint8_t, char*, ...) {}
void noTucl(Pst*, HiMngmt*) {}
void noMg(Pst*, MgMngmt*) {}
void dropTxn(Pst*, SuId, MgMgcoMsg* msg) { cmFreeMem(msg); }
void noCmd(Pst*, SuId, MgMgcoCommand*) {}
void dropInd(Pst*, SuId, MgMgcoInd* ind) { cmFreeMem(ind); }
void noSta(Pst*, SuId, MgMgtSta*) {}
void noCntrl(Pst*, SuId, MgMgtCntrl*, Reason) {}
void noAudit(Pst*, SuId, MgMgtAudit*, Reason) {}

// The stack configured as the example configures it, toward a silent peer.
bool startStack(uint16_t peerPort, U32 maxTxn) {
  using namespace mgtest;
  zlq_mg_event_interface_t t{{ignoreLog, noTucl, noMg}, {dropTxn, noCmd, dropInd, noSta, noCntrl, noAudit}};
  if (zlq_mg_init_gen(&t) != 0) return false;
  zlq_mg_init_sm();
  zlq_mg_init_tucl();
  zlq_mg_init_mg();
  zlq_mg_init_mu();
  Pst hi = toLayer(ENTHI, 0), mg = toLayer(ENTMG, 0), mu = toLayer(ENTMU, 0);
  HiMngmt hiGen = hiGenCfg(0), hiSap = hiSapCfg(0);
  MgMngmt gen = mgGenCfg(0);
  gen.t.cfg.genCfg.maxTxn = maxTxn;
  MgMngmt ssap = mgSsapCfg(0), tsap = mgTsapCfg(0, 0), peer = mgPeerCfg(1, 0, "<mgc>"), srv = mgServerCfg(0, 0, 0);
  peer.t.cfg.mgGcpEnt.port = peerPort;
  MgMngmt bindTsap = cntrl<MgMngmt>(STTSAP, 0, ABND_ENA);
  MuMngmt muGen = muBlock(STGEN), muSap = muBlock(STSSAP), bind = muBlock(STSSAP, 0);
  muGen.t.cfg.nmbSap = MAX_MG_SAPS;
  muSap.t.sapCfg.dstProcId = static_cast<ProcId>(zlq_get_procId());
  muSap.t.sapCfg.dstEnt = ENTMG;
  bind.t.cntrl.action = ABND_ENA;
  return zlq_cfg_tucl(&hi, &hiGen) == 0 && zlq_cfg_tucl(&hi, &hiSap) == 0 && zlq_cfg_mg(&mg, &gen) == 0 &&
         zlq_cfg_mg(&mg, &ssap) == 0 && zlq_cfg_mg(&mg, &tsap) == 0 && zlq_cfg_mg(&mg, &peer) == 0 &&
         zlq_cfg_mg(&mg, &srv) == 0 && zlq_cntrl_mg(&mg, &bindTsap) == 0 && zlq_cfg_mu(&mu, &muGen) == 0 &&
         zlq_cfg_mu(&mu, &muSap) == 0 && zlq_cntrl_mu(&mu, &bind) == 0;
}

void stopStack() {
  zlq_mg_free_mu();
  zlq_mg_free_mg();
  zlq_mg_free_tucl();
  zlq_mg_free_sm();
  zlq_mg_free_gen();
}

// Sends n Add requests of ours to the peer, which hears them all.
bool sendRequests(const zlqbench::Udp& peer, int n) {
  const std::string text =
      "MEGACO/1 [127.0.0.1]:2944\nTransaction = 0 {\n Context = $ {\n  Add = $ {\n   Media { Stream = 1 { "
      "LocalControl { Mode = SendReceive } } }\n  }\n }\n}\n";
  for (int i = 0; i < n; ++i) {
    mgkit::codec::CodecError err;
    MgMgcoMsg* msg = mgkit::codec::decodeText(reinterpret_cast<const U8*>(text.data()), text.size(), &err);
    if (msg == nullptr || zlq_mgco_send_msg(0, msg) != ROK) return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!peer.receive(kWaitMs)) return false;
  }
  return true;
}

void BM_MgWireOutstandingMemory(benchmark::State& state) {
  constexpr int kOutstanding = 5000;
  zlqbench::Udp peer;  // never answers
  if (!startStack(peer.port(), 4 * kOutstanding) || !sendRequests(peer, 100)) {
    state.SkipWithError("the stack did not start");
    stopStack();
    return;
  }
  double perTxn = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    if (!sendRequests(peer, kOutstanding)) {
      state.SkipWithError("the requests did not leave");
      break;
    }
    perTxn = static_cast<double>(mallinfo2().uordblks - before) / kOutstanding;
  }
  stopStack();
  state.counters["bytes_per_txn"] = perTxn;
}
BENCHMARK(BM_MgWireOutstandingMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
