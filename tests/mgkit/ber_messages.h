// Binary H.248 messages built from their parts, for fixtures: each builder
// writes one construct around what it is given, with defaults that make a
// small valid message (Transaction 9998 of one action in the null context).
#pragma once

#include <initializer_list>
#include <string>

#include "hex_bytes.h"

namespace bertest {

// An element: identifier octet, definite length, content.
inline std::string T(unsigned id, const std::string& content) { return element(id, content); }

inline std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

inline const std::string kRootId = std::string(8, '\xff');

inline std::string message(const std::string& body, const std::string& version = T(0x80, B({1}))) {
  return T(0x30, T(0xA1, version + T(0xA1, T(0xA0, T(0x80, B({124, 124, 124, 222})))) + T(0xA2, body)));
}
// Transaction = 9998 { actions }
inline std::string request(const std::string& actions, const std::string& id = T(0x80, B({0x27, 0x0e}))) {
  return T(0xA1, T(0xA0, id + T(0xA1, actions)));
}
inline std::string action(const std::string& cmds, const std::string& props = "",
                          const std::string& cxt = T(0x80, B({0}))) {
  return T(0x30, cxt + props + T(0xA3, cmds));
}
inline std::string command(const std::string& cmd) { return T(0x30, T(0xA0, cmd)); }
inline std::string termId(const std::string& wild = "", const std::string& id = kRootId,
                          unsigned tag = 0x30) {
  return T(tag, T(0xA0, wild) + T(0x81, id));
}
inline std::string subtract(const std::string& term = termId()) { return T(0xA3, T(0xA0, term)); }
// Modify = 00000001 { descriptors }
inline std::string modify(const std::string& descs) {
  return T(0xA2, T(0xA0, termId("", B({1}))) + T(0xA1, descs));
}
inline std::string events(const std::string& list) { return T(0xA3, T(0x80, B({1})) + T(0xA1, list)); }
inline std::string requestedEvent(const std::string& name, const std::string& rest = T(0xA3, "")) {
  return T(0x30, T(0x80, name) + rest);
}
// Media { LocalControl { property } }
inline std::string localControlProperty(const std::string& prop) {
  return T(0xA0, T(0xA1, T(0xA0, T(0xA0, T(0xA3, prop)))));
}

// The same elements with the length of every constructed one in the
// indefinite form (X.690 8.1.3.6): its content, then two octets of zero.
inline std::string indefinite(const std::string& ber) {
  std::string out;
  for (size_t pos = 0; pos + 1 < ber.size();) {
    const auto octet = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(ber[i])); };
    size_t len = octet(pos + 1), head = 2;
    if (len & 0x80) {
      const size_t n = len & 0x7F;
      len = 0;
      for (size_t i = 0; i < n; ++i) len = len << 8 | octet(pos + 2 + i);
      head += n;
    }
    if (octet(pos) & 0x20)
      out += ber.substr(pos, 1) + '\x80' + indefinite(ber.substr(pos + head, len)) + std::string(2, '\0');
    else
      out += ber.substr(pos, head + len);
    pos += head + len;
  }
  return out;
}

}  // namespace bertest
