// Console text of the kit: prints, message dumps, error reports and the
// memory report, all sent through the application's SDisplay.
#include <array>
#include <cstdio>
#include <ctime>

#include "mgkit/ss_util.h"
#include "system/mem_stats.h"
#include "system/msg_buf.h"

namespace {

constexpr std::size_t kLine = 512;
constexpr std::size_t kDumpWidth = 16;

S16 display(std::array<char, kLine>& line) { return SDisplay(0, line.data()); }

}  // namespace

extern "C" {

S16 SPrint(Txt* buf) {
  if (buf == nullptr) return RFAILED;
  return SDisplay(0, buf);
}

// The two S16 arguments are ignored. An empty message prints just the heading line.
S16 SPrntMsg(Buffer* mBuf, S16, S16) {
  if (mBuf == nullptr) return RFAILED;
  std::array<char, kLine> line{};
  std::snprintf(line.data(), line.size(), "message of %zu bytes", mBuf->bytes.size());
  display(line);
  // One row for every 16 bytes, headed by its offset in hex: 20 bytes give row 0000 with 16 and
  // row 0010 with 4.
  for (std::size_t at = 0; at < mBuf->bytes.size(); at += kDumpWidth) {
    int used = std::snprintf(line.data(), line.size(), "%04zx:", at);
    for (std::size_t i = at; i < mBuf->bytes.size() && i < at + kDumpWidth; ++i) {
      // used stays far below the line size, since a full row adds 16 times 3 characters to the
      // offset, so the space left cannot wrap.
      used += std::snprintf(line.data() + used, line.size() - static_cast<std::size_t>(used), " %02x",
                            mBuf->bytes[i]);
    }
    display(line);
  }
  return ROK;
}

S16 SLogError(Ent ent, Inst inst, ProcId procId, Txt* file, S32 line, ErrCls errCls, ErrCode errCode,
              ErrVal errVal, Txt* errDesc) {
  std::array<char, kLine> text{};
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // The variant that fills the caller's tm, so threads logging at once do not share a result.
  localtime_r(&now, &tm);
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &tm);
  display(text);
  // Text that does not fit is cut at 511 characters and still ends in a null.
  std::snprintf(text.data(), text.size(),
                "error at %s:%d: ent 0x%02x inst %u proc %u class %u code %u value %u: %s",
                file != nullptr ? file : "?", line, ent, inst, procId, errCls, errCode, errVal,
                errDesc != nullptr ? errDesc : "");
  display(text);
  return ROK;
}

S16 SRegInfoShow(Region region, U32* avail) {
  if (region >= MGKIT_REGIONS) return RFAILED;
  const auto& stats = mgkit::memStats();
  std::size_t used = stats.eventBytes.load();
  std::size_t all = stats.regionBytes.load();
  // What is left counts message data too, while the printed use is event memory alone: 1 MiB of
  // events and 3 MiB of messages show 1 MiB in use and 60 MiB available. The counters are read one
  // by one, so they may differ slightly while other threads allocate.
  std::size_t left = all < mgkit::kRegionBudget ? mgkit::kRegionBudget - all : 0;
  std::array<char, kLine> line{};
  std::snprintf(line.data(), line.size(),
                "region %u: %zu messages, %zu bytes of event memory in use, %zu bytes available", region,
                stats.messages.load(), used, left);
  display(line);
  if (avail != nullptr) *avail = static_cast<U32>(left);
  return ROK;
}

}  // extern "C"
