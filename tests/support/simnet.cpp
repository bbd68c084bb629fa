// Test network with an in-process module emulator on its peer side.
#include "testsupport/simnet.h"

#include <cstring>

namespace zlqtest {

std::unique_ptr<SimNet> SimNet::create(const Options& options, std::string* why) {
  std::unique_ptr<SimNet> sim(new SimNet());
  TestNet::Options net_options;
  net_options.host_ipv4_cidr = options.host_ipv4_cidr;
  sim->net_ = TestNet::create(net_options, why);
  if (!sim->net_) return nullptr;
  dspsim::Options emu;
  emu.interface = sim->net_->peer_if();
  emu.modules = options.modules;
  emu.control_path = options.control_path;
  {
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

SimNet::~SimNet() { emulator_.reset(); }

std::unique_ptr<PktApiLink> PktApiLink::open(SimNet& sim, unsigned module, unsigned port, std::string* why) {
  auto fail = [why](const char* step, tOCT_UINT32 rc) {
    if (why) *why = std::string(step) + " failed: " + std::to_string(rc);
    return nullptr;
  };
  NetnsGuard in_host(sim.host_ns());  // the instance's sockets live there
  if (!in_host.ok()) return fail("entering the host namespace", 0);
  std::unique_ptr<PktApiLink> link(new PktApiLink());
  tOCTVC1_PKT_API_INST_INIT_PARMS parms{};
  parms.ulMaxConnection = 1;
  parms.ulMaxSession = 1;
  parms.ulMaxSyncCmd = 8;
  parms.ulMaxPendingRsp = parms.ulMaxPendingEvt = parms.ulMaxPendingData = 8;
  parms.ulCmdTimeoutMs = 5000;
  std::memcpy(parms.abyLocalMac, sim.host_mac().data(), 6);
  parms.ulCmdFlagsProcessingEnableFlag = 1;
  parms.ulLongCmdTimeoutMs = 300000;
  parms.ulNoResponseCmdTimeoutMs = 500;
  tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms, 0};
  if (tOCT_UINT32 rc = OctVc1PktApiInstGetSize(&size)) return fail("instance size", rc);
  link->block_.resize(size.ulRequiredSize / sizeof(std::max_align_t) + 1);
  auto* inst = reinterpret_cast<tPOCTVC1_PKT_API_INST>(link->block_.data());
  if (tOCT_UINT32 rc = OctVc1PktApiInstInit(inst, &parms)) return fail("instance", rc);
  link->inst_ = inst;
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS cnct{};
  std::memcpy(cnct.abyRemoteMac, sim.module_mac(module, port).data(), 6);
  if (tOCT_UINT32 rc = OctVc1PktApiCnctOpen(link->inst_, &cnct)) return fail("connection", rc);
  link->cnct_ = cnct.pConnection;
  tOCTVC1_PKT_API_SESS_OPEN_PARMS sess{};
  if (tOCT_UINT32 rc = OctVc1PktApiSessOpen(link->cnct_, &sess)) return fail("session", rc);
  link->sess_ = sess.pSession;
  return link;
}

PktApiLink::~PktApiLink() {
  if (sess_) {
    tOCTVC1_PKT_API_SESS_CLOSE_PARMS close{};
    OctVc1PktApiSessClose(sess_, &close);
  }
  if (cnct_) {
    tOCTVC1_PKT_API_CNCT_CLOSE_PARMS close{};
    OctVc1PktApiCnctClose(cnct_, &close);
  }
  if (inst_) {
    tOCTVC1_PKT_API_INST_TERM_PARMS term{1};
    OctVc1PktApiInstTerm(inst_, &term);
  }
}

}  // namespace zlqtest
