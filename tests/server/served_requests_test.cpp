// The server's request handling, runtime included, against the reference
// reading: streams of requests good and broken, written at once or in
// pieces, by a client that stops sending at once or waits for its answers.
// Each gets one answer per message read, up to and including the first
// that fails, with the status the reference gives it; a create only for a
// complete create POST; nothing served after a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soap_requests.h"
#include "testsupport/served_requests.h"

namespace {

using namespace zlqtest::soap_requests;

std::string Joined(const std::vector<zlqtest::ServedAnswer>& answers) {
  std::string out;
  for (const zlqtest::ServedAnswer& a : answers) out += (out.empty() ? "" : " ") + std::to_string(a.status);
  return out;
}

TEST(ServedRequests, EachMessageGetsTheAnswerTheReferenceReadingGivesIt) {
  const std::string create = Create(), body = create.substr(create.find("\r\n\r\n") + 4);
  const std::string options = "OPTIONS * HTTP/1.1\r\nHost: 127.10.10.1:64055\r\n\r\n";
  const struct Row {
    const char* what;
    std::string input;
    const char* statuses;  // of the answers in turn; "|" between the forms that may be
  } rows[] = {
      {"a create, then the free of its session", Create() + Free(0x00010001), "200 200"},
      {"empty lines, then a create", "\r\n\n" + Create(), "200"},
      {"OPTIONS and HEAD, then a create", options + "HEAD / HTTP/1.1\r\nHost: tc\r\n\r\n" + Create(),
       "200 200 200"},
      {"a chunked create, then a free", Chunked(Create(), "0\r\nX-Digest: 1\r\n\r\n") + Free(0x00010001),
       "200 200"},
      // The runtime refuses it, unless its client is done sending: then the server does.
      {"a GET with a create's body", WithStartLine(create, "GET / HTTP/1.1"), "405|400"},
      // No HTTP: the runtime would read XML.
      {"a bare envelope", body, "400"},
      {"a create, then a bare envelope", Create() + body, "200 400"},
      {"OPTIONS, then a bare envelope", options + body, "200 400"},
      {"a method opening with a digit", "1" + create, "400"},
      // Targets of none of the forms: the runtime reads a number as a status.
      {"a number for a target", WithStartLine(create, "GET 200 HTTP/1.1"), "400"},
      {"* for a POST", WithStartLine(create, "POST * HTTP/1.1"), "400"},
      {"a target of 600 bytes", WithStartLine(create, "POST /" + std::string(599, 't') + " HTTP/1.1"), "414"},
      {"a field line of 16 KiB", WithFields(create, "X-Long: " + std::string(16 * 1024, 'a') + "\r\n"),
       "400"},
      {"a folded field", WithFields(create, "X-Note: a\r\n b\r\n"), "400"},
      // The bound, wherever it is met.
      {"over the bound in its header", WithFields(create, PaddingFields(10)) + Create(), "413"},
      {"over the bound inside its envelope", Post(PaddedInsideBody(body, 70 * 1024)) + Create(), "413"},
      {"over the bound after its envelope", Post(body + std::string(70 * 1024, ' ')) + Create(), "413"},
      {"a trailer over the bound, after the answer",
       Chunked(Create(), "0\r\nX-Digest: " + std::string(70 * 1024, 'd') + "\r\n\r\n") + Create(), "200"},
      // Framing that ends the connection, or fails.
      {"a length and chunked: answered, and the connection ends",
       Chunked(Create(), "0\r\n\r\n", true) + Create(), "200"},
      {"an HTTP/1.0 create, then another", WithStartLine(create, "POST / HTTP/1.0") + Create(), "200"},
      {"a create with Connection: close, then another",
       WithFields(create, "Connection: close\r\n") + Create(), "200"},
      {"a create cut short", create.substr(0, create.size() - 10), "400"},
      {"broken chunks, then a create", Chunked(Create(), "zz\r\n\r\n") + Create(), "400"},
      {"chunked twice", Post(InTwoChunks(body), "Transfer-Encoding: chunked, chunked\r\n"), "400"},
      {"a POST without a length", "POST / HTTP/1.1\r\nHost: tc\r\n\r\n" + body, "411"},
      {"gzip, chunked", Post(InTwoChunks(body), "Transfer-Encoding: gzip, chunked\r\n"), "501"},
  };
  const struct Mode {
    const char* what;
    zlqtest::ServedRun run;
  } modes[] = {
      {"in one write, the client done sending", {{}, false}},
      {"in one write, the client waiting for its answers", {{}, true}},
      {"in writes of 7 bytes, the client waiting for its answers", {std::vector<std::size_t>(16, 7), true}},
      {"in writes of 1 byte, the client done sending", {std::vector<std::size_t>(16, 1), false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const Mode& mode : modes) {
      SCOPED_TRACE(mode.what);
      const zlqtest::Served served = zlqtest::ServeRequests(row.input, mode.run);
      EXPECT_EQ(zlqtest::CheckServed(row.input, served), "");
      const std::string statuses = "|" + std::string(row.statuses) + "|";
      EXPECT_NE(statuses.find("|" + Joined(served.answers) + "|"), std::string::npos)
          << Joined(served.answers) << ", not " << row.statuses;
    }
  }
}

}  // namespace
