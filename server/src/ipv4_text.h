// Dotted-decimal IPv4 text to the system's 32-bit form (first octet in the
// top byte).
#pragma once

#include <cstdint>

namespace zlqsrv {

// 0 with *result set; 1 (logged, except for a text of 16 characters or more)
// when the text is not four parts of 1 to 3 digits, each at most 255, split
// by dots (empty parts between dots are skipped). *result is 0 first and
// holds the octets read so far on failure.
int zlqtc_codec_ipv4_str_hex(const char* text, std::uint32_t* result);

}  // namespace zlqsrv
