// Bytes written as hexadecimal digits, both ways, and BER elements built
// from their parts, for fixtures of binary messages.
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

// One BER element: the identifier octet, the definite length (short form
// below 0x80, else long), the content.
inline std::string element(unsigned id, const std::string& content) {
  std::string s(1, static_cast<char>(id));
  const size_t n = content.size();
  if (n < 0x80) return s + static_cast<char>(n) + content;
  std::string octets;
  for (size_t l = n; l; l >>= 8) octets.insert(octets.begin(), static_cast<char>(l & 0xFF));
  return s + static_cast<char>(0x80 | octets.size()) + octets + content;
}

}  // namespace bertest
