// A body as a peer sends it chunked: in two chunks, then `end`, the last
// chunk and the trailer section.
#pragma once

#include <cstdio>
#include <string>

namespace zlqtest {

inline std::string InTwoChunks(const std::string& body, const std::string& end = "0\r\n\r\n") {
  const std::size_t half = body.size() / 2;
  char sizes[40];
  std::snprintf(sizes, sizeof sizes, "%zx\r\n", half);
  std::string out = sizes + body.substr(0, half) + "\r\n";
  std::snprintf(sizes, sizeof sizes, "%zx\r\n", body.size() - half);
  return out + sizes + body.substr(half) + "\r\n" + end;
}

}  // namespace zlqtest
