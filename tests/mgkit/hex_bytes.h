// Bytes written as hexadecimal digits, both ways, for fixtures of binary
// messages.
#pragma once

#include <string>

namespace bertest {

inline std::string bytesOfHex(const std::string& h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2) s.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return s;
}

inline std::string hexOf(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string h;
  for (unsigned char c : s) h += {d[c >> 4], d[c & 15]};
  return h;
}

}  // namespace bertest
