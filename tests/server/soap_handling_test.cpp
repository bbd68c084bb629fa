// The server's request handling on a local socket-pair connection: both operations,
// the owner check, requests without their member, unknown operations, many
// requests on one kept-alive connection, requests that end their connection,
// oversized requests, and the end-of-connection free.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "connection.h"
#include "listener.h"
#include "server_log.h"
#include "testsupport/fake_tc.h"
#include "soap_requests.h"
#include "testsupport/pair_connection.h"
#include "zlq_soap/soap_records.h"

namespace {

using namespace zlqtest::soap_requests;
using zlqtest::PairConnection;

// Two pipes standing in for standard input, which holds a waiting request,
// and standard output: whatever a server reads or writes there shows.
class StandardStreams {
 public:
  // The request is written before there is a reader, so it has to fit in the pipe's buffer or the
  // write would block.
  explicit StandardStreams(const std::string& waiting) {
    if (pipe(in_) != 0 || pipe(out_) != 0) return;
    if (write(in_[1], waiting.data(), waiting.size()) != static_cast<ssize_t>(waiting.size())) return;
    close(in_[1]);  // nothing more comes: a server that reads here meets the end, not a wait
    in_[1] = -1;
  }
  ~StandardStreams() {
    for (int fd : {in_[0], in_[1], out_[0], out_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  int input() const { return in_[0]; }
  int output() const { return out_[1]; }
  // Consumes what it returns. It ends because the constructor has already closed the writing end.
  std::string Unread() { return Drain(in_[0]); }
  // The writing end is closed first, since a read on a pipe that still has a writer waits instead
  // of meeting the end. A duplicate of that end made elsewhere, as by dup2 onto descriptor 1, has
  // to be gone by then too.
  std::string Written() {
    close(out_[1]);
    out_[1] = -1;
    return Drain(out_[0]);
  }

 private:
  static std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  // -1 marks an end that was not opened or is already closed; the destructor skips it.
  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
};

class SoapHandling : public ::testing::Test {
 protected:
  void SetUp() override { fake_tc::Reset(); }

  // Serves the requests on one connection to its end (the worker's end);
  // what the server wrote. With streams, the context's own descriptors for
  // reading and writing without a socket are those pipes.
  std::string Serve(const std::vector<std::string>& requests, std::uint64_t tag = 0xC0FFEE,
                    const StandardStreams* streams = nullptr) {
    PairConnection pair(requests);
    zlqsrv::Connection connection;
    // The tag is what the sessions created on this connection are stamped with, and what the free
    // at its end goes by, so it is set before serving starts.
    connection.tag = tag;
    struct soap* context = pair.context();
    // The text returned here holds no response, so the caller's checks on statuses or results fail
    // and print it.
    if (context == nullptr) return "no socket pair";
    if (streams != nullptr) {
      context->recvfd = streams->input();
      context->sendfd = streams->output();
    }
    // Runs on the test's own thread and returns once the connection is over, so the output read
    // next is complete and the fake library already shows the frees made at the end.
    zlqsrv::ServeConnection(context, connection);
    return pair.output();
  }
};

TEST_F(SoapHandling, CreateStampsTheConnectionsTagAndFreeOfItsOwnSessionSucceeds) {
  const std::string out = Serve({Create(), Free(0x00010001)});
  EXPECT_EQ(Count(out, "HTTP/1.1 200 OK"), 2u) << out;
  // 65537 is 0x00010001 in decimal, the first identity the fake hands out after a reset.
  EXPECT_EQ(Values(out, "codec-rtp-session-idx"), std::vector<std::string>{"65537"});
  EXPECT_EQ(Values(out, "result"), (std::vector<std::string>{"0", "0"}));
  EXPECT_NE(out.find("<ns1:zlqtc-codec-reply>"), std::string::npos);
  EXPECT_NE(out.find("<ns1:zlqtc-free-transcoding-sessionResponse>"), std::string::npos);
  auto fake = fake_tc::Get();
  EXPECT_TRUE(fake.state.sessions.empty());
  // A single entry: the session was freed by its own request, and the connection's end made no
  // second free of it.
  EXPECT_EQ(fake.state.calls, std::vector<std::string>{"free 65537"});
}

TEST_F(SoapHandling, ConnectionEndFreesWhatItStillHoldsByItsTagOnly) {
  {
    auto fake = fake_tc::Get();
    // Planted directly in the fake under a different tag, 0xBEEF, so a free that ignored the tag
    // would remove it as well.
    fake.state.sessions[0x00020005] = 0xBEEF;  // another connection's session
  }
  const std::string out = Serve({Create(), Create(5000, 5002)}, 0xC0FFEE);
  EXPECT_EQ(Values(out, "result"), (std::vector<std::string>{"0", "0"}));
  auto fake = fake_tc::Get();
  // An assertion that stops the test, because the next line dereferences the first element.
  ASSERT_EQ(fake.state.sessions.size(), 1u) << "both created sessions freed at the end";
  EXPECT_EQ(fake.state.sessions.begin()->second, 0xBEEFu);
}

// Failures in the operation itself come back in the result element, not as an HTTP error. Another
// connection's session and an unknown identity both give 1, so the answer does not tell them
// apart. The library's own reason for refusing a create, here 3, is passed on as the result.
TEST_F(SoapHandling, FailuresAreResultsWithHttp200) {
  struct Case {
    const char* what;
    std::string request;
    int create_reason;
    const char* result;
  } cases[] = {
      {"free of another connection's session", Free(0x00020005), 0, "1"},
      {"free of an unknown identity", Free(0x00090009), 0, "1"},
      {"create refused by the library", Create(), 3, "3"},
      {"create without codec-req",
       SoapPost("<ns1:zlqtc-create-transcoding-session></ns1:zlqtc-create-transcoding-session>"), 0, "7"},
      {"free without codec-reply",
       SoapPost("<ns1:zlqtc-free-transcoding-session></ns1:zlqtc-free-transcoding-session>"), 0, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    {
      auto fake = fake_tc::Get();
      fake.state.create_reason = c.create_reason;
      fake.state.sessions[0x00020005] = 0xBEEF;
    }
    const std::string out = Serve({c.request});
    EXPECT_EQ(out.rfind("HTTP/1.1 200 OK", 0), 0u) << out;
    EXPECT_EQ(Values(out, "result"), std::vector<std::string>{c.result}) << out;
    auto fake = fake_tc::Get();
    EXPECT_EQ(fake.state.sessions.count(0x00020005), 1u) << "another connection's session untouched";
    // The owner check comes before the library: a refused free must not reach it, not even as a
    // call that fails.
    EXPECT_TRUE(fake.state.calls.empty()) << "no library free was made";
  }
}

TEST_F(SoapHandling, UnknownOperationGetsAFaultAndEndsTheConnectionWithItsSessions) {
  const std::string out = Serve({Create(), SoapPost("<ns1:zlqtc-other/>"), Create(5000, 5002)});
  EXPECT_EQ(Count(out, "HTTP/1.1 200 OK"), 1u) << out;
  EXPECT_NE(out.find("500 Internal Server Error"), std::string::npos) << out;
  EXPECT_NE(out.find("<SOAP-ENV:Fault>"), std::string::npos);
  auto fake = fake_tc::Get();
  // The counter moves by one for each create served, from 0x00010001. One step means that only the
  // create before the fault got through.
  EXPECT_EQ(fake.state.next_session, 0x00010002u) << "the create after the fault was not served";
  EXPECT_TRUE(fake.state.sessions.empty());
}

// One create, 60 pairs of create and free, and a last free make 122 requests, beyond gSOAP's
// default limit of 100 on a kept-alive connection. Were the connection cut there, the first
// session would be freed with it and the later requests would go unanswered.
TEST_F(SoapHandling, MoreThanAHundredRequestsOnOneConnectionKeepTheFirstSession) {
  std::vector<std::string> requests{Create()};
  for (int i = 0; i < 60; ++i) {
    requests.push_back(Create(6000 + 4 * i, 6002 + 4 * i));
    // The first create took 0x00010001, so the create of round i gets 0x00010002 + i, and this
    // frees it at once.
    requests.push_back(Free(0x00010002 + i));
  }
  requests.push_back(Free(0x00010001));
  {
    const std::string out = Serve(requests);
    EXPECT_EQ(Count(out, "HTTP/1.1 200 OK"), 122u);
    EXPECT_EQ(Count(out, "<result>0</result>"), 122u);
  }
  auto fake = fake_tc::Get();
  EXPECT_EQ(fake.state.calls.back(), "free 65537") << "the first session lived to its own free";
}

TEST_F(SoapHandling, ARequestThatEndsItsConnectionEndsTheWorkerAndFreesTheSessions) {
  zlqtest::HttpForm close_after;
  close_after.connection = "close";
  zlqtest::HttpForm http10;
  http10.version = "1.0";
  // Without a Connection field, HTTP/1.0 by itself means that the connection ends after the
  // answer.
  http10.connection = "";
  const struct Case {
    const char* what;
    zlqtest::HttpForm form;
  } cases[] = {{"Connection: close", close_after}, {"HTTP/1.0", http10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    fake_tc::Get().state.sessions[0x00020005] = 0xBEEF;  // another connection's session
    // With its socket closed, a gSOAP context reads and writes recvfd and sendfd instead. A worker
    // that went on serving would therefore take this waiting create, which would show as a second
    // library create and as output in the other pipe.
    StandardStreams streams(Create(5000, 5002));
    const std::string out = Serve({SoapPost(CreateBody(), c.form)}, 0xC0FFEE, &streams);
    // The version is left out of the search, so the count does not depend on which one the
    // response to an HTTP/1.0 request carries.
    EXPECT_EQ(Count(out, " 200 OK"), 1u) << out;
    EXPECT_EQ(Values(out, "result"), std::vector<std::string>{"0"}) << out;
    EXPECT_EQ(streams.Unread(), Create(5000, 5002)) << "nothing read from standard input";
    EXPECT_EQ(streams.Written(), "") << "nothing written to standard output";
    auto fake = fake_tc::Get();
    EXPECT_EQ(fake.state.next_session, 0x00010002u) << "one library create";
    ASSERT_EQ(fake.state.sessions.size(), 1u) << "the connection's session freed at its end";
    EXPECT_EQ(fake.state.sessions.begin()->second, 0xBEEFu);
  }
}

TEST_F(SoapHandling, AnOversizedRequestIsRefusedAndEndsItsConnectionWithItsSessions) {
  // Legal but for its size: white space between elements, or after the
  // envelope, which is read before the request is served.
  const auto padded = [](std::size_t pad) { return std::string(pad, ' ') + CreateBody(5000, 5002); };
  const std::string trailing = SoapPost(CreateBody(5000, 5002));
  // 16 is the length of "Content-Length: ", so this is where the number starts.
  const std::size_t length_at = trailing.find("Content-Length: ") + 16;
  const std::size_t length_end = trailing.find("\r\n", length_at);
  const std::size_t xml_size = trailing.size() - trailing.find("\r\n\r\n") - 4;
  // Spaces added behind the envelope have to be counted in the length, or they would be read as
  // the start of the next request. The header is therefore rebuilt around the new number: the old
  // body size plus 71680.
  const std::string padded_after = trailing.substr(0, length_at) + std::to_string(xml_size + 70 * 1024) +
                                   trailing.substr(length_end) + std::string(70 * 1024, ' ');
  // The bound is 65536 bytes. 70 KiB of padding, 71680 bytes, is over it alone; 63 KiB, 64512
  // bytes, leaves 1024 for the header and the envelope. A refused request also takes the create
  // behind it down, which leaves one served of three.
  const struct Case {
    const char* what;
    std::string request;
    bool refused;
    unsigned creates_served;  // of the three sent
  } cases[] = {
      {"over the bound with Content-Length", SoapPost(padded(70 * 1024)), true, 1},
      {"over the bound, chunked", Chunked(SoapPost(padded(70 * 1024))), true, 1},
      {"over the bound after its envelope", padded_after, true, 1},
      {"just within the bound", SoapPost(padded(63 * 1024)), false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    fake_tc::Get().state.sessions[0x00020005] = 0xBEEF;  // another connection's session
    // Built anew for each case, so a refusal logged in an earlier one cannot satisfy this check.
    zlqtest::ServerLog log;
    const std::string out = Serve({Create(), c.request, Create(6000, 6002)});
    EXPECT_EQ(Count(out, " 200 OK"), c.creates_served) << out.substr(0, 2000);
    EXPECT_EQ(log.Has(ZLQTC_LOGLEVEL_ERROR, "Error: request over 65536 bytes refused, connection closed\n"),
              c.refused);
    auto fake = fake_tc::Get();
    // One create served leaves the counter at 0x00010002, three leave it at 0x00010004.
    EXPECT_EQ(fake.state.next_session, 0x00010001u + c.creates_served) << "creates served";
    ASSERT_EQ(fake.state.sessions.size(), 1u) << "the connection's sessions freed at its end";
    EXPECT_EQ(fake.state.sessions.begin()->second, 0xBEEFu);
  }
}

TEST_F(SoapHandling, TheBoundIsPerRequestWhateverTheRequest) {
  // Requests the runtime answers itself, over the bound together; then a create.
  const std::string options = "OPTIONS / HTTP/1.1\r\nHost: 127.10.10.1:64055\r\nContent-Length: 0\r\n\r\n";
  // Each request is 66 bytes, so with a bound of 65536 this makes 1985 of them, 131010 bytes
  // together. A count that was not started again for each request would pass the bound at the
  // 993rd.
  std::vector<std::string> requests(2 * zlqsrv::kMaxRequestBytes / options.size(), options);
  requests.push_back(Create());
  zlqtest::ServerLog log;
  const std::string out = Serve(requests);
  // The create's own answer is in the count too. On failure the last 2000 bytes are shown; the
  // minimum keeps the subtraction from wrapping when the output is shorter.
  EXPECT_EQ(Count(out, " 200 OK"), requests.size())
      << out.substr(out.size() - std::min<std::size_t>(out.size(), 2000));
  EXPECT_FALSE(log.Has(ZLQTC_LOGLEVEL_ERROR, "Error: request over 65536 bytes refused, connection closed\n"));
  EXPECT_EQ(fake_tc::Get().state.next_session, 0x00010002u) << "the create served";
}

TEST_F(SoapHandling, AServiceContextWithoutASocketNeverServesTheStandardStreams) {
  StandardStreams streams(Create());
  const int saved_in = dup(0), saved_out = dup(1);
  ASSERT_GE(saved_in, 0);
  ASSERT_GE(saved_out, 0);
  struct soap* context = zlqsrv::NewServiceContext();
  ASSERT_NE(context, nullptr);
  // Test output still buffered would otherwise be flushed into the pipe and look like something
  // the server wrote.
  std::fflush(stdout);
  dup2(streams.input(), 0);
  dup2(streams.output(), 1);
  // Called directly, with no socket set on the context, so that gSOAP's fallback to descriptors 0
  // and 1 would show if the context still allowed it.
  const int served = soap_serve(context);
  // Both descriptors are restored before the checks: a failure message goes to standard output,
  // and Written() would wait forever while descriptor 1 still held the pipe's writing end.
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);
  // gSOAP's order of release: the C++ objects it manages, then its temporary data, then the
  // context itself.
  soap_destroy(context);
  soap_end(context);
  soap_free(context);
  EXPECT_NE(served, SOAP_OK);
  // The whole request is still in the pipe, so not even its first bytes were read.
  EXPECT_EQ(streams.Unread(), Create());
  EXPECT_EQ(streams.Written(), "");
  EXPECT_EQ(fake_tc::Get().state.next_session, 0x00010001u) << "no create served";
}

TEST_F(SoapHandling, EachRequestEndsWhereHttpSaysItDoes) {
  // Each case sends its first message, then, once that is answered, a free
  // of the first session when the connection still stands.
  zlqtest::HttpForm unsized;
  unsized.content_length = false;
  // The head stops after the last chunk's size line, without the empty line that closes the
  // trailer section. The server must answer on that much and take the rest from the start of the
  // next message.
  const std::string create = Create(), chunked_head = Chunked(create, "0\r\n");
  // The ports in an answer are the requested ones plus one: Create(5000, 5002) gives 5001 and
  // 5003. A free's answer has none, so the list shows which creates were read, and in what order.
  // Where the codes stop short of the free, the connection had ended before it, as with a length
  // beside the chunked coding: answered with 200, then closed.
  const struct Case {
    const char* what;
    std::vector<std::string> messages;
    std::vector<std::string> codes;  // of the responses, in order
    std::vector<std::string> ports;  // the legs' ports in the responses, in order
  } cases[] = {
      {"two creates in one write",
       {create + Create(5000, 5002), Free(0x00010001)},
       {"200", "200", "200"},
       {"4001", "4003", "5001", "5003"}},
      {"a create that waits for 100 Continue",
       {WithFields(create, "Expect: 100-continue\r\n"), Free(0x00010001)},
       {"100", "200", "200"},
       {"4001", "4003"}},
      {"a chunked create", {Chunked(create), Free(0x00010001)}, {"200", "200"}, {"4001", "4003"}},
      {"a chunked create, then a create in the same write",
       {Chunked(create) + Create(5000, 5002), Free(0x00010001)},
       {"200", "200", "200"},
       {"4001", "4003", "5001", "5003"}},
      {"a chunked create with a trailer",
       {Chunked(create, "0\r\nX-Digest: 1\r\n\r\n"), Free(0x00010001)},
       {"200", "200"},
       {"4001", "4003"}},
      {"a chunked create whose trailer comes with the next request",
       {chunked_head, "X-Digest: 1\r\n\r\n" + Free(0x00010001)},
       {"200", "200"},
       {"4001", "4003"}},
      // Refused unread, and the connection ends: where the body ends cannot
      // be told, or both fields may be a smuggling attempt.
      {"a create without a length", {SoapPost(CreateBody(), unsized), Free(0x00010001)}, {"411"}, {}},
      {"a create with a coding but not chunked last",
       {WithFields(create, "Transfer-Encoding: chunked, gzip\r\n"), Free(0x00010001)},
       {"400"},
       {}},
      {"a create with two lengths apart",
       {WithFields(create, "Content-Length: 1\r\n"), Free(0x00010001)},
       {"400"},
       {}},
      {"a chunked create with a length too",
       {Chunked(create, "0\r\n\r\n", true), Free(0x00010001)},
       {"200"},
       {"4001", "4003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_tc::Reset();
    const std::string out = Serve(c.messages);
    EXPECT_EQ(StatusCodes(out), c.codes) << out;
    EXPECT_EQ(Values(out, "codec-udp-port"), c.ports);
    // Holds whichever way a session ends. With two creates in one write, the free takes the first
    // and the connection's end the second; a refused create never had one.
    EXPECT_TRUE(fake_tc::Get().state.sessions.empty()) << "every session freed";
  }
}

}  // namespace
