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
// IPv4 holds. A frame announcing more (TPKT allows 65531) is read past,
// none of it kept.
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
  // valid during the call only. A frame longer than kMaxMessageBytes is
  // read past and told, once its end is read, by onTooLong(len). Returns
  // the fault that ended reading, or None. Keeps at most one unfinished
  // frame.
  template <typename OnFrame, typename OnTooLong>
  TpktFault feed(const std::uint8_t* data, std::size_t len, OnFrame&& onFrame, OnTooLong&& onTooLong);

  std::size_t buffered() const { return buf_.size(); }
  // Whether a frame is begun and not yet whole (or read past).
  bool unfinished() const { return !buf_.empty() || skip_ > 0; }

 private:
  // The length of the frame whose header is buf_, header included, or the
  // fault.
  TpktFault checkHeader(std::size_t* frameLen) const;
  std::vector<std::uint8_t> buf_;  // an unfinished frame, header first
  std::size_t frameLen_ = 0;       // its length, once its header is whole
  std::size_t skip_ = 0;           // bytes of a frame too long still to read past
  std::size_t skipped_ = 0;        // that frame's length, without its header
  TpktFault fault_ = TpktFault::None;
};

// Each turn takes at least one byte: checkHeader refuses a frame that
// would end with its header.
template <typename OnFrame, typename OnTooLong>
TpktFault TpktReader::feed(const std::uint8_t* data, std::size_t len, OnFrame&& onFrame, OnTooLong&& onTooLong) {
  std::size_t at = 0;
  while (fault_ == TpktFault::None && at < len) {
    if (skip_ > 0) {
      const std::size_t take = std::min(skip_, len - at);
      at += take;
      skip_ -= take;
      if (skip_ == 0) onTooLong(skipped_);
      continue;
    }
    const std::size_t want = buf_.size() < kTpktHeaderSize ? kTpktHeaderSize : frameLen_;
    const std::size_t take = std::min(want - buf_.size(), len - at);
    buf_.insert(buf_.end(), data + at, data + at + take);
    at += take;
    if (buf_.size() == kTpktHeaderSize) {
      fault_ = checkHeader(&frameLen_);
      if (fault_ != TpktFault::None) break;
      if (frameLen_ - kTpktHeaderSize > kMaxMessageBytes) {
        skip_ = skipped_ = frameLen_ - kTpktHeaderSize;
        buf_.clear();
        continue;
      }
    }
    if (buf_.size() > kTpktHeaderSize && buf_.size() == frameLen_) {
      onFrame(buf_.data() + kTpktHeaderSize, buf_.size() - kTpktHeaderSize);
      buf_.clear();
    }
  }
  return fault_;
}

}  // namespace mgkit::tpt
