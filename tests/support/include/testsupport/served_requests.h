// The server's request handling (ServeConnection, over the scripted
// transcoding library) fed one stream of bytes over a socket pair as a
// client writes it, what it answered read back, and both checked against
// the reference reading of the stream (http_reference.h): one answer for
// every message read, up to and including the first that fails, with the
// status the reference gives a failure; a create only for a complete POST;
// nothing served after a failure, nor after an answer that ends the
// connection.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zlqtest {

struct ServedRun {
  std::vector<std::size_t>
      writes;  // sizes of the first writes, each sent once the server took the last; the rest in one
  // The client keeps its sending side open until every answer it may
  // expect before the end of its input has come (or the server closed),
  // as a client that waits for its answers; else it closes it at once.
  bool keep_open = false;
};

struct ServedAnswer {
  int status = 0;
  bool closes = false;  // it says "Connection: close"
  std::string body;
};

struct Served {
  std::vector<ServedAnswer> answers;  // interim answers left out
  std::string garbled;                // what the server wrote that is no answer, if anything
  bool kept_waiting = false;          // keep_open: an answer the client may expect did not come
  int failure = 0;                    // the status of the request the framing failed, 0 for none
  bool left_header = false;           // the connection ended inside a header the framing had not judged
  unsigned creates = 0;               // sessions the server made
  unsigned frees = 0;                 // frees it asked the library for
};

Served ServeRequests(const std::string& input, const ServedRun& run);

// What in `served` goes against the reference reading of `input`; empty
// when nothing does.
std::string CheckServed(const std::string& input, const Served& served);

}  // namespace zlqtest
