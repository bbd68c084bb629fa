// Chunked bodies as a peer sends them: a size line's size, and a body in
// two chunks followed by `end`, the last chunk and the trailer section.
#pragma once

#include <cstdio>
#include <string>

namespace zlqtest {

// A chunk size as a size line writes it: in hex.
inline std::string ChunkSize(std::size_t n) {
  char text[20];
  std::snprintf(text, sizeof text, "%zx", n);
  return text;
}

inline std::string InTwoChunks(const std::string& body, const std::string& end = "0\r\n\r\n") {
  const std::size_t half = body.size() / 2;
  return ChunkSize(half) + "\r\n" + body.substr(0, half) + "\r\n" + ChunkSize(body.size() - half) + "\r\n" +
         body.substr(half) + "\r\n" + end;
}

}  // namespace zlqtest
