// In-process DSP module emulator: N modules, each with its own MAC on each of
// its two Ethernet ports, answering OCTVC1 commands on one network interface
// through a raw packet socket. Tests start one beside the code under test;
// the `dspsim` program wraps the same class.
//
// Rules: Create opens the sockets in the calling thread's network namespace
// (so a test enters its peer namespace first); the emulator then runs on its
// own thread (Start) or on the caller's (Run) until Stop, with one more
// thread per module when parallel. Control requests
// use the line protocol of the control channel (`help` lists it) and may come
// from any thread. Errors come back as false / null with a reason text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace dspsim {

using MacAddress = std::array<uint8_t, 6>;

struct Options {
  std::string interface;  // where the modules are cabled
  unsigned modules = 1;   // 1..254
  // Module m (from 0), port p gets base with byte 4 = m + 1 and byte 5 = p.
  MacAddress base_mac{{0x02, 0x5A, 0x51, 0x4D, 0x00, 0x00}};
  std::string control_path;  // UNIX socket of the control channel; empty: none
  // Each module on a thread and socket of its own, admitting only frames
  // sent to its MACs, so modules answer in parallel; the event loop keeps
  // the broadcasts, timers and control channel.
  bool parallel = false;
};

class Emulator {
 public:
  static std::unique_ptr<Emulator> Create(const Options& options, std::string* why);
  ~Emulator();  // stops and joins
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Start();  // runs the loop on a thread of its own
  void Run();    // runs the loop on this thread until Stop
  void Stop();   // any thread; also safe from a signal handler

  // One control request; the reply ends with "ok\n" or "err ...\n".
  std::string Control(const std::string& line);

  unsigned module_count() const;
  MacAddress mac(unsigned module, unsigned port) const;

  struct Impl;

 private:
  explicit Emulator(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The MAC of a module port under the numbering above.
MacAddress ModuleMac(const MacAddress& base, unsigned module, unsigned port);

}  // namespace dspsim
