// A private test network with emulated DSP modules on its far side: the
// TestNet's host namespace holds the interface the code under test uses, and
// an in-process emulator answers on the peer side for as long as the SimNet
// lives. Open the code's sockets inside host_ns() (NetnsGuard).
#pragma once

#include <memory>
#include <string>

#include "dspsim/emulator.h"
#include "octvc1/octvc1_msg.hpp"
#include "octvc1/octvc1_pkt_api_link.h"
#include "testsupport/testnet.h"

namespace zlqtest {

class SimNet {
 public:
  struct Options {
    unsigned modules = 1;
    std::string host_ipv4_cidr = "10.77.0.1/24";
    std::string control_path;  // also serve the control socket there; empty: none
    bool parallel = false;     // each module on an emulator thread of its own
    // A second host interface that reaches the same modules (TestNet's
    // second_pair).
    bool second_adapter = false;
  };

  // Null with the reason in *why when the network or the emulator cannot start.
  static std::unique_ptr<SimNet> create(const Options& options, std::string* why);
  static std::unique_ptr<SimNet> create(std::string* why) { return create(Options{}, why); }
  ~SimNet();

  TestNet& net() { return *net_; }
  const std::string& host_ns() const { return net_->host_ns(); }
  const Mac& host_mac() const { return net_->host_mac(); }
  const Mac& second_host_mac() const { return net_->second_host_mac(); }
  dspsim::Emulator& emulator() { return *emulator_; }
  Mac module_mac(unsigned module, unsigned port = 0) const { return emulator_->mac(module, port); }
  // A control request; the reply ends with "ok\n" or "err ...\n".
  std::string control(const std::string& line) { return emulator_->Control(line); }

 private:
  SimNet() = default;
  std::unique_ptr<TestNet> net_;
  std::unique_ptr<dspsim::Emulator> emulator_;  // stopped before the network goes
};

// A module link (instance, connection, session) to one emulated module port,
// opened from the SimNet's host namespace with the library's own open and
// closed with its close when it goes.
class PktApiLink {
 public:
  static std::unique_ptr<PktApiLink> open(SimNet& sim, unsigned module, unsigned port, std::string* why);
  ~PktApiLink();
  PktApiLink(const PktApiLink&) = delete;
  PktApiLink& operator=(const PktApiLink&) = delete;

  tPOCTVC1_PKT_API_INST inst() const { return info_.pPktApiInst; }
  tPOCTVC1_PKT_API_CNCT cnct() const { return info_.pPktApiCnct; }
  tPOCTVC1_PKT_API_SESS sess() const { return info_.pPktApiSess; }

  // Executes a command given in host order; the response comes back in host
  // order. The packet API's result (0, a module code or a packet-API code).
  template <class Cmd, class Rsp = typename octvc1::MsgTraits<Cmd>::Response>
  tOCT_UINT32 execute(Cmd cmd, Rsp* rsp, tOCT_UINT32 timeout_ms = 0) {
    octvc1::HostToNet(cmd);
    tOCTVC1_PKT_API_CMD_EXECUTE_PARMS p{};
    p.ulCmdTimeoutMs = timeout_ms;
    p.pCmd = &cmd;
    p.pRsp = rsp;
    p.ulMaxRspLength = sizeof *rsp;
    tOCT_UINT32 rc = OctVc1PktApiSessCmdExecute(sess(), &p);
    octvc1::NetToHost(*rsp);
    return rc;
  }

 private:
  PktApiLink() = default;
  tOCTVOCSAMPLES_PKT_API_INFO info_{};
};

// Skips the current test when the emulated network cannot be made; else
// declares `var`, the SimNet.
#define ZLQ_REQUIRE_SIMNET(var, options)                     \
  ZLQ_REQUIRE_ROOT();                                        \
  std::string var##_why;                                     \
  auto var = ::zlqtest::SimNet::create(options, &var##_why); \
  if (!var) GTEST_SKIP() << "no emulated module network: " << var##_why

}  // namespace zlqtest
