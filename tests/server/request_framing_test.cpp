// How the server reads each request's framing on a socket-pair connection:
// a request either ends where HTTP/1.1 says it does and is served, or it
// fails, gets the status HTTP names for it, and ends its connection, so
// nothing read after the break is taken for a request. Every byte a
// request brings counts against its bound.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "connection.h"
#include "listener.h"
#include "server_log.h"
#include "soap_requests.h"
#include "testsupport/fake_tc.h"
#include "testsupport/pair_connection.h"

namespace {

using namespace zlqtest::soap_requests;
using zlqtest::ChunkSize;

const std::string kOverBound = "Error: request over 65536 bytes refused, connection closed\n";

// `request` with the header field `name` (and its value) replaced by `field`.
std::string WithFieldReplaced(const std::string& request, const std::string& name, const std::string& field) {
  const std::size_t at = request.find(name + ": ");
  return request.substr(0, at) + field + request.substr(request.find("\r\n", at));
}

// `body` chunked as a peer might: a size line of its own making, then the
// data, then `rest` for the line end, further chunks and the last chunk.
std::string ChunkedPost(const std::string& size_line, const std::string& body, const std::string& rest) {
  return Post(size_line + body + rest, "Transfer-Encoding: chunked\r\n");
}

// The create body in chunks of `size` bytes, each size line carrying
// `extension`.
std::string InChunksOf(std::size_t size, const std::string& body, const std::string& extension = "") {
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += size) {
    const std::string chunk = body.substr(at, size);
    out += ChunkSize(chunk.size()) + extension + "\r\n" + chunk + "\r\n";
  }
  return out + "0\r\n\r\n";
}

struct Served {
  std::string out;  // what the server wrote
  bool all_sent;    // every message went out whole
};

Served Serve(const std::vector<std::string>& messages) {
  zlqtest::PairConnection pair(messages);
  zlqsrv::Connection connection;
  connection.tag = 0xC0FFEE;
  struct soap* context = pair.context();
  if (context == nullptr) return {"no socket pair", false};
  zlqsrv::ServeConnection(context, connection);
  return {pair.output(), pair.all_sent()};
}

class RequestFraming : public ::testing::Test {
 protected:
  void SetUp() override { fake_tc::Reset(); }
};

TEST_F(RequestFraming, ARequestThatFailsGetsItsStatusAndNothingAfterItIsServed) {
  const std::string create = Create(), body = create.substr(create.find("\r\n\r\n") + 4);
  const std::string chunked_head =
      "POST / HTTP/1.1\r\nHost: 127.10.10.1:64055\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string padded_body = std::string(70 * 1024, ' ') + body;
  const std::string envelope_padded = PaddedInsideBody(body, 70 * 1024);
  const struct Case {
    const char* what;
    std::string request;
    const char* status;
    const char* why = nullptr;  // the reason the answer gives, where it matters
  } cases[] = {
      // A chunked body whose framing breaks after the chunk that holds the
      // whole envelope.
      {"a size that is not hex instead of the last chunk",
       ChunkedPost(ChunkSize(body.size()) + "\r\n", body, "\r\nzz\r\n"), "400"},
      {"a size over 64 bits instead of the last chunk",
       ChunkedPost(ChunkSize(body.size()) + "\r\n", body, "\r\nFFFFFFFFFFFFFFFFF\r\n"), "400"},
      {"an empty line instead of the last chunk",
       ChunkedPost(ChunkSize(body.size()) + "\r\n", body, "\r\n\r\n"), "400"},
      {"a chunk's data not followed by its line end",
       ChunkedPost(ChunkSize(body.size()) + "\r\n", body, "0\r\n\r\n"), "400"},
      // Requests the runtime reads but that hold no SOAP message.
      {"an empty body", Post(""), "400"},
      {"a body of white space", Post("  \r\n\t "), "400"},
      {"a chunked body of its last chunk only", Post("0\r\n\r\n", "Transfer-Encoding: chunked\r\n"), "400"},
      {"a body without an envelope", Post("<x/>"), "400"},
      // A first line that is no request line.
      {"GARBAGE", WithStartLine(create, "GARBAGE"), "400"},
      {"z", WithStartLine(create, "z"), "400"},
      {"a line of a Content-Type", WithStartLine(create, "xt/xml; charset=utf-8"), "400"},
      {"two spaces before the target", WithStartLine(create, "POST  / HTTP/1.1"), "400"},
      {"a status line", WithStartLine(create, "HTTP/1.1 200 OK"), "400"},
      // A first byte that opens no method: the runtime would read XML.
      {"a bare envelope", body, "400", "Malformed request line"},
      {"a method opening with a digit", "1" + create, "400", "Malformed request line"},
      {"a brace", "{\"create\": 1}\r\n" + create, "400", "Malformed request line"},
      // Targets of none of the forms: the runtime reads a number there as a status.
      {"a number for a target", WithStartLine(create, "GET 200 HTTP/1.1"), "400", "Malformed request line"},
      {"a number for a POST's target", WithStartLine(create, "POST 200 HTTP/1.1"), "400"},
      {"* for a POST", WithStartLine(create, "POST * HTTP/1.1"), "400"},
      {"a relative path", WithStartLine(create, "POST zlqtc HTTP/1.1"), "400"},
      {"a target of 513 bytes", WithStartLine(create, "POST /" + std::string(512, 't') + " HTTP/1.1"), "414",
       "Request target too long"},
      {"a target of 2 KiB", WithStartLine(create, "POST /" + std::string(2048, 't') + " HTTP/1.1"), "414",
       "Request target too long"},
      // Header lines over the limit, at the runtime's own limit and far over it.
      {"a field line of 8001 bytes", WithFields(create, "X-Long: " + std::string(7993, 'a') + "\r\n"), "400",
       "Header line too long"},
      {"a field line of 8191 bytes", WithFields(create, "X-Long: " + std::string(8183, 'a') + "\r\n"), "400",
       "Header line too long"},
      {"a field line of 8192 bytes", WithFields(create, "X-Long: " + std::string(8184, 'a') + "\r\n"), "400",
       "Header line too long"},
      {"a field line of 16 KiB", WithFields(create, "X-Long: " + std::string(16 * 1024, 'a') + "\r\n"), "400",
       "Header line too long"},
      {"a field line of 40 KiB", WithFields(create, "X-Long: " + std::string(40 * 1024, 'a') + "\r\n"), "400",
       "Header line too long"},
      // Codings the server does not decode, and a coding in HTTP/1.0.
      {"gzip, chunked", Post(InTwoChunks(body), "Transfer-Encoding: gzip, chunked\r\n"), "501"},
      {"x-unknown, chunked", Post(InTwoChunks(body), "Transfer-Encoding: x-unknown, chunked\r\n"), "501"},
      {"chunked applied twice", Post(InTwoChunks(body), "Transfer-Encoding: chunked, chunked\r\n"), "400"},
      {"HTTP/1.0 with chunked",
       WithStartLine(Post(InTwoChunks(body), "Transfer-Encoding: chunked\r\n"), "POST / HTTP/1.0"), "400"},
      // Field names are compared exactly, and values read as sent.
      {"a length in a misspelt field",
       WithFieldReplaced(create, "Content-Length", "Content_Length: " + std::to_string(body.size())), "411"},
      {"a length in quotes",
       WithFieldReplaced(create, "Content-Length", "Content-Length: \"" + std::to_string(body.size()) + "\""),
       "400"},
      {"white space before a field's colon",
       WithFieldReplaced(create, "Content-Length", "Content-Length : " + std::to_string(body.size())), "400"},
      {"a field folded onto the line before", WithFields(create, "X-Note: a\r\n b\r\n"), "400"},
      {"a carriage return alone in a field", WithFields(create, "X-Note: a\rb\r\n"), "400"},
      // Every byte counts against the bound, framing bytes included.
      {"over the bound with Content-Length", Post(padded_body), "413"},
      {"over the bound, chunked", Post(InTwoChunks(padded_body), "Transfer-Encoding: chunked\r\n"), "413"},
      {"over the bound after its envelope", Post(body + std::string(70 * 1024, ' ')), "413"},
      {"over the bound inside its envelope", Post(envelope_padded), "413"},
      {"over the bound inside its envelope, chunked",
       Post(InTwoChunks(envelope_padded), "Transfer-Encoding: chunked\r\n"), "413"},
      {"over the bound in its header, in lines under their limit", WithFields(create, PaddingFields(10)),
       "413"},
      {"over the bound in one chunk extension",
       chunked_head + ChunkSize(body.size()) + ";x=" + std::string(70 * 1024, 'a') + "\r\n" + body +
           "\r\n0\r\n\r\n",
       "413"},
      {"over the bound in leading zeros of a size",
       chunked_head + std::string(70 * 1024, '0') + ChunkSize(body.size()) + "\r\n" + body + "\r\n0\r\n\r\n",
       "413"},
      {"over the bound in 1-byte chunks with extensions",
       chunked_head + InChunksOf(1, body, ";" + std::string(1000, 'e')), "413"},
      {"under the bound in its data, over it with its size lines",
       chunked_head + InChunksOf(4, body + std::string(60 * 1024 - body.size() - chunked_head.size(), ' ')),
       "413"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    zlqtest::ServerLog log;
    // A create follows in the same write, and a free once the first is answered.
    const Served served = Serve({c.request + Create(5000, 5002), Free(0x00010001)});
    EXPECT_EQ(StatusCodes(served.out), std::vector<std::string>{c.status}) << served.out.substr(0, 3000);
    EXPECT_EQ(fake_tc::Get().state.next_session, 0x00010001u) << "no create served";
    EXPECT_TRUE(fake_tc::Get().state.calls.empty()) << "no free served";
    const bool over_bound = std::string(c.status) == "413";
    EXPECT_EQ(log.Has(ZLQTC_LOGLEVEL_ERROR, kOverBound), over_bound);
    EXPECT_EQ(served.out.find("Request over 65536 bytes") != std::string::npos, over_bound)
        << "the fault names the bound";
    if (c.why != nullptr) {
      EXPECT_NE(served.out.find(c.why), std::string::npos) << served.out.substr(0, 3000);
    }
  }
}

TEST_F(RequestFraming, ARequestThatIsNoHttpIsRefusedAfterAGoodOneInTheSameWrite) {
  const std::string create = Create(), body = create.substr(create.find("\r\n\r\n") + 4);
  const struct Case {
    const char* what;
    std::string before;
    std::uint32_t next_session;  // after the good request
  } cases[] = {
      {"after a create", Create(), 0x00010002},
      {"after an OPTIONS", "OPTIONS * HTTP/1.1\r\nHost: 127.10.10.1:64055\r\n\r\n", 0x00010001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    const Served served = Serve({c.before + body, Free(0x00010001)});
    EXPECT_EQ(StatusCodes(served.out), (std::vector<std::string>{"200", "400"})) << served.out;
    EXPECT_NE(served.out.find("Malformed request line"), std::string::npos);
    EXPECT_EQ(fake_tc::Get().state.next_session, c.next_session) << "the bare envelope created nothing";
    EXPECT_TRUE(fake_tc::Get().state.calls.empty()) << "no free served";
  }
}

TEST_F(RequestFraming, ARefusedRequestIsAnsweredThoughItsClientIsDoneSending) {
  // The client half-closes after its only request and waits for the answer,
  // whichever way the request was refused.
  const std::string create = Create(), body = create.substr(create.find("\r\n\r\n") + 4);
  const struct Case {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"an empty body", Post(""), "400"},
      {"a chunk's data not followed by its line end",
       ChunkedPost(ChunkSize(body.size()) + "\r\n", body, "0\r\n\r\n"), "400"},
      {"a POST without a length", Post(body, "Connection: keep-alive\r\n"), "411"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Served served = Serve({c.request});
    EXPECT_EQ(StatusCodes(served.out), std::vector<std::string>{c.status}) << served.out;
    EXPECT_NE(served.out.find("Connection: close"), std::string::npos);
  }
}

TEST_F(RequestFraming, AMisspeltCodingFieldIsNoCodingAndTheLengthFramesTheRequest) {
  const std::string create = WithFields(Create(), "Transfer_Encoding: chunked\r\n");
  const Served served = Serve({create + Create(5000, 5002), Free(0x00010001)});
  EXPECT_EQ(StatusCodes(served.out), (std::vector<std::string>{"200", "200", "200"})) << served.out;
  EXPECT_EQ(Values(served.out, "result"), (std::vector<std::string>{"0", "0", "0"}));
}

TEST_F(RequestFraming, ATrailerOverTheBoundEndsTheConnectionOnceTheRequestIsAnswered) {
  // The trailer may come after the answer, so the request is answered; its
  // connection, and with it its session, ends when the trailer goes over.
  zlqtest::ServerLog log;
  const Served served = Serve(
      {Chunked(Create(), "0\r\nX-Digest: " + std::string(70 * 1024, 'd') + "\r\n\r\n") + Create(5000, 5002),
       Free(0x00010001)});
  EXPECT_EQ(StatusCodes(served.out), std::vector<std::string>{"200"}) << served.out.substr(0, 3000);
  EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_ERROR, kOverBound));
  EXPECT_EQ(fake_tc::Get().state.next_session, 0x00010002u) << "the create after it not served";
  EXPECT_TRUE(fake_tc::Get().state.sessions.empty()) << "its session ended with the connection";
}

TEST_F(RequestFraming, AConnectionThatEndsAfterItsAnswerReadsWhatTheClientStillSends) {
  // The trailer comes once the answer is read; a connection closed with it
  // unread would reset under the client before it could send it.
  const struct Case {
    const char* what;
    std::string head;
  } cases[] = {
      {"Connection: close", Chunked(WithFields(Create(), "Connection: close\r\n"), "0\r\n")},
      {"a length beside the coding", Chunked(Create(), "0\r\n", true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    const Served served = Serve({c.head, "X-Digest: 1\r\n\r\n"});
    EXPECT_EQ(StatusCodes(served.out), std::vector<std::string>{"200"}) << served.out;
    EXPECT_EQ(Values(served.out, "result"), std::vector<std::string>{"0"});
    EXPECT_TRUE(served.all_sent) << "the trailer went out";
    EXPECT_TRUE(fake_tc::Get().state.sessions.empty()) << "its session ended with the connection";
  }
}

TEST_F(RequestFraming, TheSessionsEndBeforeTheClientSeesTheConnectionEnd) {
  // The client reads to the end of the connection and keeps its own end
  // open, as a client that goes on to create again elsewhere may.
  const struct Case {
    const char* what;
    std::string requests;
    const char* statuses;
  } cases[] = {
      {"a create with Connection: close", WithFields(Create(), "Connection: close\r\n"), "200"},
      {"an HTTP/1.0 create", WithStartLine(Create(), "POST / HTTP/1.0"), "200"},
      {"a create, then a request refused", Create() + "1POST / HTTP/1.1\r\n\r\n", "200 400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    struct soap* context = zlqsrv::NewServiceContext();
    ASSERT_NE(context, nullptr);
    context->socket = fds[0];
    std::thread server([context] {
      zlqsrv::Connection connection;
      connection.tag = 0xC0FFEE;
      zlqsrv::ServeConnection(context, connection);
    });
    ASSERT_EQ(send(fds[1], c.requests.data(), c.requests.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.requests.size()));
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = recv(fds[1], buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    const bool ended = fake_tc::Get().state.sessions.empty();
    close(fds[1]);
    server.join();
    std::string statuses;
    for (const std::string& code : StatusCodes(out)) statuses += (statuses.empty() ? "" : " ") + code;
    EXPECT_EQ(statuses, c.statuses) << out.substr(0, 2000);
    EXPECT_EQ(fake_tc::Get().state.next_session, 0x00010002u) << "the create was served";
    EXPECT_TRUE(ended) << "the session outlived the connection's end as its client saw it";
  }
}

}  // namespace
