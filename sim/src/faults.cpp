// Fault registry of the emulator.
#include "faults.h"

#include <array>
#include <cstdio>

namespace dspsim {

const char* FaultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kReturnCode:
      return "rc";
    case FaultKind::kNoAnswer:
      return "drop";
    case FaultKind::kDelay:
      return "delay";
    case FaultKind::kReject:
      return "reject";
    case FaultKind::kShort:
      return "short";
  }
  return "?";
}

// An unset argument matches everything. A set one is compared as it stands, so passing kAnyModule
// picks just the entries stored under that wildcard, not those of each module.
void FaultRegistry::Clear(std::optional<int> module, std::optional<uint32_t> cmd_id) {
  for (auto it = faults_.begin(); it != faults_.end();) {
    bool match = (!module || it->first.first == *module) && (!cmd_id || it->first.second == *cmd_id);
    it = match ? faults_.erase(it) : std::next(it);
  }
}

std::optional<Fault> FaultRegistry::Take(int module, uint32_t cmd_id) {
  const std::array<std::pair<int, uint32_t>, 4> keys{
      {{module, cmd_id}, {module, kAnyCommand}, {kAnyModule, cmd_id}, {kAnyModule, kAnyCommand}}};
  for (const auto& key : keys) {
    auto it = faults_.find(key);
    if (it == faults_.end()) continue;
    Fault fault = it->second;
    // The copy is taken first because this may erase the entry: with remaining 2 the first call
    // leaves 1 and the second erases it. A count of -1 is not above 0, so it is never used up.
    // Less specific entries keep their counts.
    if (it->second.remaining > 0 && --it->second.remaining == 0) faults_.erase(it);
    return fault;
  }
  return std::nullopt;
}

// An any-module, any-command return code of 5 without a limit reads "fault * 0x00000000 rc 5 times
// -1".
std::string FaultRegistry::Describe() const {
  std::string out;
  for (const auto& [key, fault] : faults_) {
    char line[128];
    std::snprintf(line, sizeof line, "fault %s 0x%08x %s %u times %d\n",
                  key.first == kAnyModule ? "*" : std::to_string(key.first).c_str(), key.second,
                  FaultKindName(fault.kind), fault.value, fault.remaining);
    out += line;
  }
  return out;
}

}  // namespace dspsim
