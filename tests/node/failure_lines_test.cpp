// Every way a reply fails prints one line on standard error that names its
// cause, whatever the log callback and without ZLQTC_DEBUG: never the
// runtime's "Error 200 fault detected" for a reply it read as a success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "node_fixture.h"
#include "raw_http_server.h"
#include "testsupport/http_chunked.h"
#include "testsupport/log_capture.h"

namespace zlqtest {
namespace {

// What is written to standard error while it lives.
class StderrCapture {
 public:
  // Points descriptor 2 at a temporary file, so text is caught whichever way it is written,
  // through stdio or by a plain write. The original descriptor is duplicated in the initialiser
  // list, before dup2 in the body replaces it; otherwise there would be nothing to go back to. If
  // no temporary file can be made, standard error stays where it is and Text gives an empty
  // string.
  StderrCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    if (file_ != nullptr) dup2(fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() { Restore(); }

  // Ends the capture and hands over what was caught. It works once: the file is closed here, which
  // also deletes it, and a second call returns an empty string.
  std::string Text() {
    Restore();
    std::string text;
    if (file_ == nullptr) return text;
    // The redirected descriptor shares its file offset with file_, so the writes have left it at
    // the end. Without going back to the start, the loop would read nothing.
    std::rewind(file_);
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) text.append(buf, n);
    std::fclose(file_);
    file_ = nullptr;
    return text;
  }

 private:
  void Restore() {
    // Makes a second call harmless: Text restores early and the destructor comes here again. It
    // also covers a dup that failed.
    if (saved_ < 0) return;
    // Flushed before the switch, so that anything still buffered lands in the temporary file and
    // not on the real standard error.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  std::FILE* file_;
  // The original standard error, or -1 once it has been put back.
  int saved_;
};

// A well-formed create reply. The rows that send it unchanged can therefore fail only by their
// status line, header fields or framing. It must stay above kLength and kLines, which read it
// while they are initialised in the order of this file.
const std::string kBody = RawHttpServer::soap_envelope(
    "<ns1:zlqtc-codec-reply><codec-rtp-session-idx>7</codec-rtp-session-idx></ns1:zlqtc-codec-reply>");
const std::string kLength = std::to_string(kBody.size());

// Builds a raw reply without adding any length or coding of its own, so each row decides its
// framing. Each field passed in must bring its own line end, because the "\r\n" after the fields
// is the blank line that closes the header. With empty fields the result is the status line,
// Content-Type, the blank line and the body.
std::string Reply(const std::string& fields, const std::string& body = kBody,
                  const std::string& status_line = "HTTP/1.1 200 OK") {
  return status_line + "\r\nContent-Type: text/xml\r\n" + fields + "\r\n" + body;
}

struct Line {
  const char* name;
  RawHttpServer::Reply reply;
  // The exact wording between the fixed prefix and the line end, since the test compares the whole
  // text.
  const char* cause;
};

// Lets googletest print a failing parameter by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const Line& l) { return os << l.name; }

// clang-format off
const Line kLines[] = {
    {"neither_a_length_nor_a_coding", {Reply("")},
     "No length or coding: the reply ends its connection, and the session with it"},
    {"a_length_in_a_misspelt_field", {Reply("Content_Length: " + kLength + "\r\n")},
     "No length or coding: the reply ends its connection, and the session with it"},
    {"stray_bytes_behind_the_reply", {Reply("Content-Length: " + kLength + "\r\n", kBody + "HTTP/1.1")},
     "Bytes after the reply that no request asked for"},
    {"the_server_closes_with_its_reply", {Reply("Content-Length: " + kLength + "\r\nConnection: close\r\n")},
     "Connection closed by the server with its reply"},
    {"a_signed_length", {Reply("Content-Length: +" + kLength + "\r\n")}, "Content-Length not one plain length"},
    {"a_quoted_length", {Reply("Content-Length: \"" + kLength + "\"\r\n")}, "Content-Length not one plain length"},
    {"gzip_then_chunked", {Reply("Transfer-Encoding: gzip, chunked\r\n", InTwoChunks(kBody))},
     "Transfer coding not implemented"},
    {"chunked_twice", {Reply("Transfer-Encoding: chunked, chunked\r\n", InTwoChunks(kBody))},
     "Chunked applied twice"},
    {"chunked_in_http_1_0", {Reply("Transfer-Encoding: chunked\r\n", InTwoChunks(kBody), "HTTP/1.0 200 OK")},
     "Transfer-Encoding in an HTTP/1.0 message"},
    {"a_header_line_over_the_limit", {Reply("X-Long: " + std::string(9000, 'a') + "\r\nContent-Length: " + kLength + "\r\n")},
     "Header line too long"},
    {"a_folded_length", {Reply("Content-Length:\r\n " + kLength + "\r\n")},
     "Folded Content-Length or Transfer-Encoding"},
    {"white_space_before_the_colon_of_the_length", {Reply("Content-Length : " + kLength + "\r\n")},
     "White space before the colon of Content-Length or Transfer-Encoding"},
    {"broken_chunks", {Reply("Transfer-Encoding: chunked\r\n", "zz\r\n")}, "Broken chunked framing"},
    {"cut_short", {Reply("Content-Length: 9999\r\n"), RawHttpServer::After::close}, "Message cut short"},
    {"a_malformed_status_line", {Reply("Content-Length: " + kLength + "\r\n", kBody, "HTTP/1.1 20 OK")},
     "Malformed status line"},
    {"a_bare_envelope", {kBody}, "Malformed status line"},
};
// clang-format on

class FailureLineTest : public NodeTest, public ::testing::WithParamInterface<Line> {};

// The raw server plays back the queued bytes as the answer to the create. Comparing the whole
// captured text, not searching in it, is what proves the single line: a second message from any
// layer would break the equality.
TEST_P(FailureLineTest, NamesItsCauseInOneLine) {
  // A value inherited from the environment would spoil the proof that the line appears without it.
  unsetenv("ZLQTC_DEBUG");
  RawHttpServer server;
  server.push(GetParam().reply);
  start(server.url());
  LogCapture log;  // a log callback takes nothing away from standard error
  zlqtc_codec_request_t req = request();
  zlqtc_codec_reply_t out{};
  // Begun only now, so that nothing printed by the setup counts as part of the failure's output.
  StderrCapture err;
  EXPECT_NE(zlqtc_create_transcoding_session(&req, &out, 0), 0);
  EXPECT_EQ(err.Text(), std::string("Reply from the server failed: ") + GetParam().cause + "\n");
}

INSTANTIATE_TEST_SUITE_P(Replies, FailureLineTest, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<Line>& info) {
                           // Becomes part of the test's name, so each row needs a unique name of
                           // letters, digits and underscores only.
                           return std::string(info.param.name);
                         });

// A free's reply too, and an earlier exchange's failure is not told again.
class FreeFailureLineTest : public NodeTest {};

// Two replies are queued in the order they are used: a good one for the create, then one with a
// negative length for the free. The free has to name a session that exists, hence the ASSERT on
// the create.
TEST_F(FreeFailureLineTest, NamesItsOwnCause) {
  RawHttpServer server;
  server.push({RawHttpServer::http_ok(kBody)});
  server.push({Reply("Content-Length: -1\r\n")});
  start(server.url());
  zlqtc_codec_request_t req = request();
  zlqtc_codec_reply_t out{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&req, &out, 0), 0);
  StderrCapture err;
  EXPECT_EQ(zlqtc_free_transcoding_session(&out), -1);
  EXPECT_EQ(err.Text(), "Reply from the server failed: Content-Length not one plain length\n");

  // Nothing listens where the next create goes: the runtime's own
  // description, not the free's failure again.
  ASSERT_EQ(zlqtc_set_soap_server_url("http://127.0.0.1:1"), 0);
  // The first capture has already been ended by its Text call, so this one saves the real standard
  // error and not the earlier temporary file.
  StderrCapture refused;
  EXPECT_EQ(zlqtc_create_transcoding_session(&req, &out, 0), -1);
  const std::string text = refused.Text();
  // Searched rather than compared whole, because the rest of this message is the runtime's own
  // wording.
  EXPECT_EQ(text.find("Reply from the server failed"), std::string::npos) << text;
  EXPECT_NE(text.find("Connection refused"), std::string::npos) << text;
}

}  // namespace
}  // namespace zlqtest
