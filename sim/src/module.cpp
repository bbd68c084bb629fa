// Emulated module state.
#include "module.h"

#include <cstring>

namespace dspsim {

// The handle tag is index + 1, so module 0 uses 1 and no module's handles carry a tag of 0.
Module::Module(unsigned index, const Mac& port0, const Mac& port1)
    : links(ObjectKind::kLink, index + 1),
      gateways(ObjectKind::kGateway, index + 1),
      hosts(ObjectKind::kLocalHost, index + 1),
      forwarders(ObjectKind::kForwarder, index + 1),
      terms(ObjectKind::kTerm, index + 1),
      rtp_sessions(ObjectKind::kRtpSession, index + 1),
      index_(index),
      macs_{{port0, port1}} {}

int Module::PortOf(const uint8_t* mac) const {
  for (unsigned p = 0; p < 2; ++p)
    if (std::memcmp(macs_[p].data(), mac, 6) == 0) return static_cast<int>(p);
  return -1;
}

size_t Module::MemberCount() const {
  size_t n = 0;
  rtp_sessions.ForEach([&](const tOCTVC1_HANDLE&, const RtpSession& s) { n += s.members.size(); });
  return n;
}

bool Module::TermInMember(const tOCTVC1_HANDLE& term) const {
  bool found = false;
  rtp_sessions.ForEach([&](const tOCTVC1_HANDLE&, const RtpSession& s) {
    for (const auto& [id, member] : s.members) found |= SameHandle(member.term, term);
  });
  return found;
}

// Clear keeps each table's serial counter, and next_file_handle is not reset either, so a handle
// from before the reset does not come to name a new object. last_host stays as well: with the
// event set-up emptied, CPU reports fall back to that host.
void Module::DropObjects() {
  links.Clear();
  gateways.Clear();
  hosts.Clear();
  forwarders.Clear();
  terms.Clear();
  rtp_sessions.Clear();
  open_files.clear();
  expected_tid.clear();
  events = EventConfig{};
  cpu_high = cpu_low = 0;
  log_cursor = 0;
  ++resets;
}

}  // namespace dspsim
