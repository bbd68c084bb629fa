// The emulator's record of the commands it received and what it did with
// each, kept as a bounded ring for tests to read back.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace dspsim {

enum class Outcome {
  kAnswered,    // a response went out (rc may be nonzero)
  kRejected,    // supervisory reject (out of order, or injected)
  kDropped,     // taken, no answer (injected)
  kDelayed,     // answer held back (injected); `rc` is the code it will carry
  kShort,       // answered with a cut message (injected)
  kNoResponse,  // a command the module never answers (reset)
};

struct LogRecord {
  uint64_t seq = 0;
  int module = -1;
  unsigned port = 0;
  uint32_t session_id = 0;
  uint32_t transaction_id = 0;
  uint32_t cmd_id = 0;
  bool resync = false;  // R flag
  bool broadcast = false;
  Outcome outcome = Outcome::kAnswered;
  uint32_t rc = 0;
};

class CommandLog {
 public:
  explicit CommandLog(size_t capacity = 100000) : capacity_(capacity) {}
  void Add(LogRecord record);
  // The last `n` records (all when n is 0), oldest first, one line each.
  std::string Tail(size_t n) const;
  void Clear() { records_.clear(); }
  uint64_t total() const { return next_seq_ - 1; }

 private:
  size_t capacity_;
  uint64_t next_seq_ = 1;
  std::deque<LogRecord> records_;
};

const char* OutcomeName(Outcome outcome);

}  // namespace dspsim
