// The emulator's event loop: one thread polls the packet socket, the control
// channel and a wake-up descriptor, and runs the timers, all under one lock
// that control requests from other threads share. In parallel mode each
// module also has a thread with a socket of its own: it runs its commands
// holding that lock shared (so module threads run side by side and the loop
// or a control request waits for them) and sends the answers after letting
// go of it.
#include "dspsim/emulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "control.h"
#include "control_server.h"
#include "dispatcher.h"
#include "outbox.h"
#include "zlq_wire/frame.h"
#include "packet_socket.h"
#include "state.h"

namespace dspsim {

MacAddress ModuleMac(const MacAddress& base, unsigned module, unsigned port) {
  MacAddress mac = base;
  mac[4] = static_cast<uint8_t>(module + 1);
  mac[5] = static_cast<uint8_t>(port);
  return mac;
}

namespace {
constexpr MacAddress kBroadcastMac{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr size_t kWorkerBatch = 64;
}  // namespace

struct Emulator::Impl {
  // One module's thread in parallel mode.
  struct Worker {
    PacketSocket socket;
    std::thread thread;
  };

  Options options;
  PacketSocket socket;
  ControlServer control;
  int wake_fd = -1;
  int stop_fd = -1;  // readable from Stop on, never drained: wakes every worker
  std::atomic<bool> stop{false};
  std::thread thread;
  std::vector<std::unique_ptr<Worker>> workers;

  std::shared_mutex mutex;
  State state;  // guarded by mutex (module threads: see state.h)

  ~Impl() {
    if (wake_fd >= 0) close(wake_fd);
    if (stop_fd >= 0) close(stop_fd);
  }

  void Wake() {
    uint64_t one = 1;
    ssize_t n = write(wake_fd, &one, sizeof one);
    (void)n;
  }

  void Loop();
  void DrainSocket();
  void Serve(Worker& worker);
  void RunAll();  // the workers' threads, then the loop on this one
};

void Emulator::Impl::Serve(Worker& worker) {
  std::vector<std::array<uint8_t, octvc1::frame::kMaxFrameLen>> in(kWorkerBatch);
  std::array<size_t, kWorkerBatch> lens{};
  Outbox outbox;
  std::vector<Outbox::Counter> refused;
  pollfd fds[2] = {{worker.socket.fd(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
  while (!stop.load()) {
    if (poll(fds, 2, -1) < 0) continue;  // EINTR
    size_t n = 0;
    for (long got; n < kWorkerBatch && (got = worker.socket.Receive(in[n].data(), in[n].size())) > 0; ++n)
      lens[n] = static_cast<size_t>(got);
    if (n == 0) continue;
    {
      std::shared_lock<std::shared_mutex> lock(mutex);
      for (size_t i = 0; i < n; ++i) HandleFrame(state, in[i].data(), lens[i], &outbox);
    }
    if (state.timer_armed.exchange(false)) Wake();  // the loop's poll must learn of the new deadline
    outbox.Flush([&worker](const uint8_t* f, size_t len) { return worker.socket.Send(f, len); }, &refused);
    for (Outbox::Counter counter : refused) {
      --(state.stats.*counter);
      ++state.stats.send_errors;
    }
    refused.clear();
  }
}

void Emulator::Impl::RunAll() {
  for (auto& worker : workers) {
    Worker* w = worker.get();
    if (!w->thread.joinable()) w->thread = std::thread([this, w] { Serve(*w); });
  }
  Loop();
  for (auto& worker : workers)
    if (worker->thread.joinable()) worker->thread.join();
}

void Emulator::Impl::DrainSocket() {
  std::array<uint8_t, octvc1::frame::kMaxFrameLen> buf;
  // A bounded batch, so control requests are not starved under load.
  for (int i = 0; i < 256; ++i) {
    long n = socket.Receive(buf.data(), buf.size());
    if (n <= 0) return;
    HandleFrame(state, buf.data(), static_cast<size_t>(n));
  }
}

void Emulator::Impl::Loop() {
  std::vector<pollfd> fds;
  while (!stop.load()) {
    int timeout;
    {
      std::lock_guard<std::shared_mutex> lock(mutex);
      timeout = state.timers.MsUntilNext(TimerQueue::Clock::now());
    }
    fds.clear();
    fds.push_back({wake_fd, POLLIN, 0});
    fds.push_back({socket.fd(), POLLIN, 0});
    for (int fd : control.Descriptors()) fds.push_back({fd, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0) continue;  // EINTR
    if (fds[0].revents) {
      uint64_t count;
      ssize_t n = read(wake_fd, &count, sizeof count);
      (void)n;
    }
    std::lock_guard<std::shared_mutex> lock(mutex);
    if (fds[1].revents) DrainSocket();
    for (size_t i = 2; i < fds.size(); ++i)
      if (fds[i].revents)
        control.OnReadable(fds[i].fd, [this](const std::string& line) { return RunControl(state, line); });
    state.timers.RunDue(TimerQueue::Clock::now());
  }
}

std::unique_ptr<Emulator> Emulator::Create(const Options& options, std::string* why) {
  if (options.modules == 0 || options.modules > 254) {
    if (why) *why = "the number of modules must be 1 to 254";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  // In parallel mode the loop's socket keeps only the broadcasts.
  std::vector<MacAddress> loop_admits;
  if (options.parallel) loop_admits.push_back(kBroadcastMac);
  if (!impl->socket.Open(options.interface, cOCTVC1_ETHERTYPE, loop_admits, why)) return nullptr;
  if (options.parallel) {
    for (unsigned m = 0; m < options.modules; ++m) {
      auto worker = std::make_unique<Impl::Worker>();
      const std::vector<MacAddress> mine{ModuleMac(options.base_mac, m, 0),
                                         ModuleMac(options.base_mac, m, 1)};
      if (!worker->socket.Open(options.interface, cOCTVC1_ETHERTYPE, mine, why)) return nullptr;
      impl->workers.push_back(std::move(worker));
    }
  }
  if (!options.control_path.empty() && !impl->control.Listen(options.control_path, why)) return nullptr;
  impl->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  impl->stop_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (impl->wake_fd < 0 || impl->stop_fd < 0) {
    if (why) *why = "eventfd failed";
    return nullptr;
  }
  for (unsigned m = 0; m < options.modules; ++m)
    impl->state.modules.emplace_back(m, ModuleMac(options.base_mac, m, 0), ModuleMac(options.base_mac, m, 1));
  Impl* raw = impl.get();
  impl->state.send = [raw](const uint8_t* frame, size_t len) { return raw->socket.Send(frame, len); };
  return std::unique_ptr<Emulator>(new Emulator(std::move(impl)));
}

Emulator::Emulator(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Emulator::~Emulator() {
  Stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void Emulator::Start() {
  if (!impl_->thread.joinable()) impl_->thread = std::thread([this] { impl_->RunAll(); });
}

void Emulator::Run() { impl_->RunAll(); }

void Emulator::Stop() {
  impl_->stop.store(true);
  impl_->Wake();
  uint64_t one = 1;
  ssize_t n = write(impl_->stop_fd, &one, sizeof one);
  (void)n;
}

std::string Emulator::Control(const std::string& line) {
  std::string reply;
  {
    std::lock_guard<std::shared_mutex> lock(impl_->mutex);
    reply = RunControl(impl_->state, line);
  }
  impl_->Wake();  // timers may have changed
  return reply;
}

unsigned Emulator::module_count() const { return impl_->options.modules; }

MacAddress Emulator::mac(unsigned module, unsigned port) const {
  return ModuleMac(impl_->options.base_mac, module, port);
}

}  // namespace dspsim
