// Test network with an in-process module emulator on its peer side.
#include "testsupport/simnet.h"

#include <cstring>

namespace zlqtest {

// The network must exist before the emulator, which is told to listen on the network's interface.
// On each failure the local unique_ptr tears down what was already built.
std::unique_ptr<SimNet> SimNet::create(const Options& options, std::string* why) {
  std::unique_ptr<SimNet> sim(new SimNet());
  TestNet::Options net_options;
  net_options.host_ipv4_cidr = options.host_ipv4_cidr;
  net_options.second_pair = options.second_adapter;
  sim->net_ = TestNet::create(net_options, why);
  if (!sim->net_) return nullptr;
  dspsim::Options emu;
  emu.interface = sim->net_->listen_if();
  emu.modules = options.modules;
  emu.control_path = options.control_path;
  {
    // Sockets belong to the namespace their creating thread is in, so Create runs with this thread
    // moved to the peer side. The block ends before Start, which runs back in the original
    // namespace.
    NetnsGuard in_peer(sim->net_->peer_ns());
    if (!in_peer.ok()) {
      if (why) *why = "cannot enter " + sim->net_->peer_ns();
      return nullptr;
    }
    sim->emulator_ = dspsim::Emulator::Create(emu, why);
  }
  if (!sim->emulator_) return nullptr;
  sim->emulator_->Start();
  return sim;
}

// Dropping the emulator here, ahead of member destruction, ends it while the namespaces still
// exist, whatever order the members are declared in.
SimNet::~SimNet() { emulator_.reset(); }

std::unique_ptr<PktApiLink> PktApiLink::open(SimNet& sim, unsigned module, unsigned port, std::string* why) {
  NetnsGuard in_host(sim.host_ns());  // the instance's sockets live there
  if (!in_host.ok()) {
    if (why) *why = "cannot enter " + sim.host_ns();
    return nullptr;
  }
  std::unique_ptr<PktApiLink> link(new PktApiLink());
  tOCT_UINT8 local[6], remote[6];
  std::memcpy(local, sim.host_mac().data(), 6);
  std::memcpy(remote, sim.module_mac(module, port).data(), 6);
  if (tOCT_UINT32 rc = OctVocSamplesOpenPktApiSession(&link->info_, local, remote)) {
    if (why) *why = "module link open failed: " + std::to_string(rc);
    return nullptr;
  }
  return link;
}

PktApiLink::~PktApiLink() { OctVocSamplesClosePktApiSession(&info_); }

}  // namespace zlqtest
