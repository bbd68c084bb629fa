// TPKT frames out and in.
#include "convergence/transport/tpkt.h"

namespace mgkit::tpt {

// Writes the framing header for outgoing messages and checks it on incoming ones, for
// TpktReader::feed to cut by. A 300-byte payload gives a total of 304, sent as 0x01 0x30; the
// largest gives 65511, which still fits the two bytes.
bool appendTpktFrame(const std::uint8_t* payload, std::size_t len, std::string* out) {
  if (len == 0 || len > kMaxMessageBytes || out == nullptr) return false;
  const std::size_t total = len + kTpktHeaderSize;
  out->push_back(static_cast<char>(kTpktVersion));
  out->push_back(0);
  out->push_back(static_cast<char>(total >> 8));
  out->push_back(static_cast<char>(total & 0xFF));
  out->append(reinterpret_cast<const char*>(payload), len);
  return true;
}

const char* tpktFaultText(TpktFault fault) {
  switch (fault) {
    case TpktFault::None:
      return "none";
    case TpktFault::BadVersion:
      return "not a TPKT header";
    case TpktFault::BadLength:
      return "TPKT length out of bounds";
  }
  return "unknown";
}

// Expects four bytes in buf_ and sets frameLen only on success. The reserved second byte is not
// checked.
TpktFault TpktReader::checkHeader(std::size_t* frameLen) const {
  if (buf_[0] != kTpktVersion) return TpktFault::BadVersion;
  const std::size_t total = static_cast<std::size_t>(buf_[2]) << 8 | buf_[3];
  // A frame of no more than its header carries no message.
  if (total <= kTpktHeaderSize) return TpktFault::BadLength;
  *frameLen = total;
  return TpktFault::None;
}

}  // namespace mgkit::tpt
