// Faults injected per module and per command id: what the module does
// instead of (or on top of) answering normally. The most specific entry wins:
// this module and this command, this module and any command, any module and
// this command, then any and any.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace dspsim {

enum class FaultKind {
  kReturnCode,  // answer with this code (header only)
  kNoAnswer,    // take the command, send nothing
  kDelay,       // answer normally, `value` ms later
  kReject,      // send a supervisory reject of the command
  kShort,       // answer normally but cut the message to `value` bytes
};

struct Fault {
  FaultKind kind = FaultKind::kReturnCode;
  uint32_t value = 0;
  int remaining = -1;  // times left; -1 = every time
};

inline constexpr int kAnyModule = -1;
inline constexpr uint32_t kAnyCommand = 0;

class FaultRegistry {
 public:
  void Set(int module, uint32_t cmd_id, const Fault& fault) { faults_[{module, cmd_id}] = fault; }
  // Removes the entries matching the pattern (kAnyModule / kAnyCommand match all).
  void Clear(std::optional<int> module, std::optional<uint32_t> cmd_id);
  // The fault that applies to this command now, used up by one.
  std::optional<Fault> Take(int module, uint32_t cmd_id);
  size_t size() const { return faults_.size(); }
  std::string Describe() const;  // one line per entry

 private:
  std::map<std::pair<int, uint32_t>, Fault> faults_;
};

const char* FaultKindName(FaultKind kind);

}  // namespace dspsim
