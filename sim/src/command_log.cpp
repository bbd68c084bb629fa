// Command log of the emulator.
#include "command_log.h"

#include <cinttypes>
#include <cstdio>

#include "octvc1/octvc1_msg_def.h"

namespace dspsim {

// Numbers each record as it is added, holds the newest ones up to a set capacity, and prints them
// as text lines on request. Sequence numbers run on when old records fall out or the log is
// cleared, so they still tell how many commands came before.
const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kAnswered:
      return "answered";
    case Outcome::kRejected:
      return "rejected";
    case Outcome::kDropped:
      return "dropped";
    case Outcome::kDelayed:
      return "delayed";
    case Outcome::kShort:
      return "short";
    case Outcome::kNoResponse:
      return "no-response";
  }
  return "?";
}

void CommandLog::Add(LogRecord record) {
  record.seq = next_seq_++;
  records_.push_back(record);
  // Add puts in one record at a time, so dropping one from the front is enough to stay within the
  // capacity.
  if (records_.size() > capacity_) records_.pop_front();
}

std::string CommandLog::Tail(size_t n) const {
  // With 10 records and n = 3 the start is 7, which prints records 7, 8 and 9.
  size_t start = (n == 0 || n >= records_.size()) ? 0 : records_.size() - n;
  std::string out;
  for (size_t i = start; i < records_.size(); ++i) {
    const LogRecord& r = records_[i];
    const tOCTVC1_MSG_INFO* info = OctVc1MsgInfoFind(r.cmd_id);
    char line[256];
    std::snprintf(
        line, sizeof line,
        "%" PRIu64 " module=%d port=%u cmd=0x%08x name=%s session=0x%08x tid=%u r=%d%s %s rc=0x%08x\n", r.seq,
        r.module, r.port, r.cmd_id, info ? info->pszName : "?", r.session_id, r.transaction_id,
        r.resync ? 1 : 0, r.broadcast ? " broadcast" : "", OutcomeName(r.outcome), r.rc);
    out += line;
  }
  return out;
}

}  // namespace dspsim
