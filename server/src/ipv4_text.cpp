// The server's dotted-IPv4 parser.
#include "ipv4_text.h"

#include <cstdlib>
#include <cstring>

#include "log.h"

namespace zlqsrv {

namespace {
// Turns dotted IPv4 text into a 32-bit number by cutting a local copy at the dots and checking
// each part before it is converted. The count of octets still missing steers the loop, sets each
// shift and decides between success and failure.
constexpr std::size_t kTextSize = 16;  // "255.255.255.255" and its terminator
constexpr int kOctets = 4;

bool OctetText(const char* part) {
  const std::size_t length = std::strlen(part);
  return length >= 1 && length <= 3 && std::strspn(part, "0123456789") == length;
}
}  // namespace

int zlqtc_codec_ipv4_str_hex(const char* text, std::uint32_t* result) {
  *result = 0;
  // This bound is what lets the copy below fit with its terminator; the copy is needed because
  // strtok_r overwrites the dots.
  if (text == nullptr || std::strlen(text) >= kTextSize) return 1;
  char copy[kTextSize];
  std::memcpy(copy, text, std::strlen(text) + 1);
  char* rest = nullptr;
  char* part = strtok_r(copy, ".", &rest);
  int missing = kOctets;
  while (part != nullptr && missing > 0) {
    // A sign or a letter is no octet, whatever atoi would make of it.
    if (!OctetText(part) || std::atoi(part) > 255) {
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "%s(): Error: Invalid IP %s\n", "zlqtc_codec_ipv4_str_hex", text);
      return 1;
    }
    --missing;
    *result |= static_cast<std::uint32_t>(std::atoi(part) & 0xFF) << (8 * missing);
    part = strtok_r(nullptr, ".", &rest);
  }
  if (missing == 0 && part == nullptr) return 0;
  if (part != nullptr) missing = -1;  // a fifth part
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR,
             "libzelqora_codec_ipv4_str_hex(): CNT ERROR IP=%s = IP=0x%08X cnt=%i p=%s tip=%s\n", text,
             *result, missing, part != nullptr ? part : "(null)", copy);
  return 1;
}

}  // namespace zlqsrv
