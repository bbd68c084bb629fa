// The framing reader driven as the client and the server drive it, over one
// end of a local socket pair whose other end a writer thread feeds in given
// writes, each sent once the reader has taken the one before (so the reader
// meets exactly these splits). What it reads is told in the terms of the
// reference reading (http_reference.h), for comparing the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/http_reference.h"

namespace zlqtest {

struct ReaderRun {
  HttpKind kind = HttpKind::request;
  std::uint64_t bound = 0;
  std::vector<std::size_t> writes;  // sizes of the first writes; the rest goes in one
  std::size_t read_size = 4096;     // asked of each read()
  // A request's body is left to finish_content(), as the server leaves it
  // before answering: bodies are not seen, nor the sizes of complete messages.
  bool finish_requests = false;
};

struct ReaderResult {
  HttpReading reading;
  bool read_after_end = false;  // a receive once a message failed or ended the connection, or the input ended
  bool stuck = false;           // read() gave 0 in the middle of a message
  std::size_t received = 0;     // bytes the reader took from the socket
};

ReaderResult ReadThroughSocketPair(const std::string& input, const ReaderRun& run);

// The reference reading of `input`, without what the run cannot see.
HttpReading ReferenceFor(const std::string& input, const ReaderRun& run);

// For a reading whose last message failed or ended the connection: the
// bytes a reader met a byte per write takes from the socket, no more than
// it needs. Through the byte that broke the message; over the bound, the
// one past it; nothing after a message that ends the connection.
std::size_t BytesNeeded(const HttpReading& reading);

}  // namespace zlqtest
