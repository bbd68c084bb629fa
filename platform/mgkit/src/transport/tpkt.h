// TPKT (RFC 1006) framing of messages on a TCP stream: a 4-byte header,
// version 3, a reserved byte and the frame's length in network order,
// counting the header. Pure bytes: nothing here knows what a frame holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mgkit::tpt {

inline constexpr std::size_t kTpktHeaderSize = 4;
inline constexpr std::uint8_t kTpktVersion = 3;
// The largest message either transport carries: what one UDP datagram over
// IPv4 holds. A frame announcing more is refused before any of it is kept.
inline constexpr std::size_t kMaxMessageBytes = 65507;

// Appends one frame of payload to out; false (out untouched) for an empty
// payload or one over kMaxMessageBytes.
bool appendTpktFrame(const std::uint8_t* payload, std::size_t len, std::string* out);

enum class TpktFault { None, BadVersion, BadLength };
const char* tpktFaultText(TpktFault fault);

// Cuts frames out of a stream fed in pieces of any size. After a fault the
// stream cannot be trusted: every later feed reports the same fault.
class TpktReader {
 public:
  // Calls onFrame(data, len) for each whole frame in order; the bytes are
  // valid during the call only. Returns the fault that ended reading, or
  // None. Keeps at most one unfinished frame.
  template <typename OnFrame>
  TpktFault feed(const std::uint8_t* data, std::size_t len, OnFrame&& onFrame);

  std::size_t buffered() const { return buf_.size(); }

 private:
  // Bytes of the frame under way still missing, or the fault; needs the
  // header to be whole.
  TpktFault checkHeader(std::size_t* frameLen) const;
  std::vector<std::uint8_t> buf_;  // an unfinished frame, header first
  TpktFault fault_ = TpktFault::None;
};

// Each turn takes at least one byte: checkHeader refuses a frame that
// would end with its header.
template <typename OnFrame>
TpktFault TpktReader::feed(const std::uint8_t* data, std::size_t len, OnFrame&& onFrame) {
  std::size_t at = 0;
  while (fault_ == TpktFault::None && at < len) {
    std::size_t want = kTpktHeaderSize;
    if (buf_.size() >= kTpktHeaderSize) {
      fault_ = checkHeader(&want);
      if (fault_ != TpktFault::None) break;
    }
    std::size_t take = std::min(want - buf_.size(), len - at);
    buf_.insert(buf_.end(), data + at, data + at + take);
    at += take;
    if (buf_.size() == kTpktHeaderSize) {
      fault_ = checkHeader(&want);
      if (fault_ != TpktFault::None) break;
    }
    if (buf_.size() > kTpktHeaderSize && buf_.size() == want) {
      onFrame(buf_.data() + kTpktHeaderSize, buf_.size() - kTpktHeaderSize);
      buf_.clear();
    }
  }
  return fault_;
}

}  // namespace mgkit::tpt
