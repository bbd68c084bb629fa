// How the client frames a reply on a kept-alive connection: interim 100
// replies and blank lines before the final header, a body that comes in
// two writes, a chunked body read to the end of its trailer and a field
// folded or spaced before its colon are read as the success they are,
// with the connection kept; a reply that carries no body, a framing field
// folded or spaced, a Content-Length that gives no single plain length, a
// header line over the limit, a reply that is no HTTP and a reply that
// ends only with its connection fail at once and close the connection. The peer never closes on its own: a reply the client waits
// on forever is ended by a guard, and then fails.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "node_fixture.h"
#include "raw_http_server.h"
#include "testsupport/http_chunked.h"
#include "soap_link.h"

namespace zlqtest {
namespace {

const std::string kBody = RawHttpServer::soap_envelope(
    "<ns1:zlqtc-codec-reply><codec-rtp-session-idx>7</codec-rtp-session-idx></ns1:zlqtc-codec-reply>");
const std::string kOk = RawHttpServer::http_ok(kBody);
const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

std::string with_length_field(const std::string& field) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n" + field + "\r\n\r\n" + kBody;
}
std::string with_length(const std::string& value) { return with_length_field("Content-Length: " + value); }

const std::string kChunkedHeader =
    "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n";

// `body` chunked; `extra` header fields go before the blank line, `end` is
// the last chunk and the trailer section.
std::string chunked(const std::string& extra, const std::string& end = "0\r\n\r\n",
                    const std::string& body = kBody) {
  return kChunkedHeader + extra + "\r\n" + InTwoChunks(body, end);
}

struct Framing {
  const char* name;
  RawHttpServer::Reply reply;
  int want_rc;  // 0: the connection is kept; else it is closed
};

std::ostream& operator<<(std::ostream& os, const Framing& f) { return os << f.name; }

const std::string kLength = std::to_string(kBody.size());
const size_t kHeaderEnd = kOk.find("\r\n\r\n") + 4;

// clang-format off
const Framing kFramings[] = {
    {"plain", {kOk}, 0},
    {"interim_100_in_the_same_write", {kContinue + kOk}, 0},
    {"interim_100_then_the_reply_0_2_s_later", {kContinue, RawHttpServer::After::keep, kOk}, 0},
    {"two_interim_100s", {kContinue + kContinue + kOk}, 0},
    {"interim_100_with_header_fields", {"HTTP/1.1 100 Continue\r\nX-Note: wait\r\n\r\n" + kOk}, 0},
    {"interim_100_with_a_length_of_its_own", {"HTTP/1.1 100 Continue\r\nContent-Length: 0\r\n\r\n" + kOk}, 0},
    {"interim_100_cut_before_its_blank_line", {"HTTP/1.1 100 Continue\r\n", RawHttpServer::After::keep, "\r\n" + kOk}, 0},
    {"blank_lines_before_the_status_line", {"\r\n\r\n" + kOk}, 0},
    {"header_ends_its_lines_with_lf_alone",
     {"HTTP/1.1 200 OK\nContent-Type: text/xml\nContent-Length: " + kLength + "\n\n" + kBody}, 0},
    {"header_then_body_0_2_s_later",
     {kOk.substr(0, kHeaderEnd), RawHttpServer::After::keep, kOk.substr(kHeaderEnd)}, 0},
    {"half_the_body_then_the_rest",
     {kOk.substr(0, kHeaderEnd + 100), RawHttpServer::After::keep, kOk.substr(kHeaderEnd + 100)}, 0},
    {"status_line_then_the_rest",
     {kOk.substr(0, 17), RawHttpServer::After::keep, kOk.substr(17)}, 0},
    {"length_with_white_space", {with_length("  " + kLength + "  ")}, 0},
    {"length_given_twice_alike", {with_length_field("Content-Length: " + kLength + "\r\nContent-Length: " + kLength)}, 0},
    {"length_listed_twice_alike", {with_length(kLength + ", " + kLength)}, 0},
    {"length_field_name_in_lower_case", {with_length_field("content-length: " + kLength)}, 0},
    {"chunked", {chunked("")}, 0},
    {"chunked_with_a_length_it_overrides", {chunked("Content-Length: " + kLength + "\r\n")}, 0},
    {"chunked_with_its_trailer_in_the_same_write", {chunked("", "0\r\nX-Digest: 1\r\nX-Other: 2\r\n\r\n")}, 0},
    {"chunked_with_its_trailer_0_2_s_after_its_last_chunk",
     {chunked("", "0\r\n"), RawHttpServer::After::keep, "X-Digest: 1\r\n\r\n"}, 0},
    {"chunked_with_its_blank_line_0_2_s_after_its_trailer",
     {chunked("", "0\r\nX-Digest: 1\r\n"), RawHttpServer::After::keep, "\r\n"}, 0},
    {"chunked_with_extensions_upper_case_sizes_and_lf_alone",
     {kChunkedHeader + "\n" + ChunkSize(10) + " ;a=b\n" + kBody.substr(0, 10) + "\n0" + ChunkSize(kBody.size() - 10) + ";x\r\n" +
      kBody.substr(10) + "\r\n000;y=\"z\"\nX-Digest: 1\n\n"}, 0},
    {"chunked_with_white_space_after_its_envelope", {chunked("", "0\r\n\r\n", kBody + "\r\n \t\n")}, 0},
    {"chunked_with_an_element_after_its_envelope", {chunked("", "0\r\n\r\n", kBody + "<x/>")}, -1},
    {"chunked_with_a_second_envelope", {chunked("", "0\r\n\r\n", kBody + kBody)}, -1},
    {"chunked_with_a_size_that_is_not_hex", {kChunkedHeader + "\r\n" + "zz\r\n" + kBody + "\r\n0\r\n\r\n"}, -1},
    {"chunked_without_the_line_end_after_a_chunk",
     {kChunkedHeader + "\r\n" + ChunkSize(kBody.size()) + "\r\n" + kBody + "0\r\n\r\n"}, -1},
    {"chunked_followed_by_z_on_a_connection_kept_open",
     {kChunkedHeader + "\r\n" + ChunkSize(kBody.size()) + "\r\n" + kBody + "z"}, -1},
    {"chunked_with_a_size_beyond_64_bits_after_its_envelope",
     {kChunkedHeader + "\r\n" + ChunkSize(kBody.size()) + "\r\n" + kBody + "\r\nFFFFFFFFFFFFFFFFF\r\n"}, -1},
    {"chunked_not_the_final_coding",
     {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, identity\r\n\r\n" + kBody}, -1},
    {"gzip_then_chunked_over_a_plain_body",
     {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + InTwoChunks(kBody)}, -1},
    {"an_unknown_coding_then_chunked",
     {"HTTP/1.1 200 OK\r\nTransfer-Encoding: x-unknown, chunked\r\n\r\n" + InTwoChunks(kBody)}, -1},
    {"length_in_a_misspelt_field", {with_length_field("Content_Length: " + kLength)}, -1},
    {"length_in_quotes", {with_length("\"" + kLength + "\"")}, -1},
    {"a_field_folded_before_the_length", {with_length_field("X-Note: a\r\n b\r\n\tc\r\nContent-Length: " + kLength)}, 0},
    {"white_space_before_a_colon", {with_length_field("X-Note : a\r\nContent-Length: " + kLength)}, 0},
    {"the_length_folded", {with_length_field("Content-Length:\r\n " + kLength)}, -1},
    {"white_space_before_the_colon_of_the_length", {with_length_field("Content-Length\t: " + kLength)}, -1},
    {"the_coding_folded", {"HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\n chunked\r\n\r\n" + InTwoChunks(kBody)}, -1},
    {"no_length_so_it_ends_with_the_connection", {"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n" + kBody}, -1},
    {"no_content_204", {"HTTP/1.1 204 No Content\r\n\r\n"}, -1},
    {"no_content_204_with_a_length", {"HTTP/1.1 204 No Content\r\nContent-Length: " + kLength + "\r\n\r\n" + kBody}, -1},
    {"not_modified_304", {"HTTP/1.1 304 Not Modified\r\n\r\n"}, -1},
    {"a_header_field_of_8000_bytes", {with_length_field("X-Long: " + std::string(7992, 'a') + "\r\nContent-Length: " + kLength)}, 0},
    {"a_header_field_of_8001_bytes", {with_length_field("X-Long: " + std::string(7993, 'a') + "\r\nContent-Length: " + kLength)}, -1},
    {"a_header_field_of_20000_bytes", {with_length_field("X-Long: " + std::string(19992, 'a') + "\r\nContent-Length: " + kLength)}, -1},
    {"a_bare_envelope", {kBody}, -1},
    {"length_minus_1", {with_length("-1")}, -1},
    {"length_given_twice_apart",
     {with_length_field("Content-Length: " + kLength + "\r\nContent-Length: " + std::to_string(kBody.size() + 10))},
     -1},
    {"length_given_twice_apart_larger_first",
     {with_length_field("Content-Length: 1000000\r\nContent-Length: " + kLength)}, -1},
    {"length_listed_twice_apart", {with_length(kLength + ", " + std::to_string(kBody.size() + 10))}, -1},
    {"length_with_a_sign", {with_length("+" + kLength)}, -1},
    {"length_not_a_number", {with_length(kLength + "x")}, -1},
    {"length_empty", {with_length("")}, -1},
    {"length_beyond_64_bits", {with_length("18446744073709551617")}, -1},
    {"interim_102_not_read_as_interim", {"HTTP/1.1 102 Processing\r\n\r\n" + kOk}, -1},
};
// clang-format on

// Ends the peer's connection if the create is still waiting after a while,
// so that a reply the client would wait on forever shows as a failure.
class HangGuard {
 public:
  explicit HangGuard(RawHttpServer& server)
      : thread_([this, &server] {
          std::unique_lock<std::mutex> hold(mu_);
          if (cv_.wait_for(hold, std::chrono::seconds(10), [this] { return done_; })) return;
          fired_ = true;
          server.drop_connection();
        }) {}
  ~HangGuard() {
    {
      std::lock_guard<std::mutex> hold(mu_);
      done_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  // Read once the guarded call has returned: set before the drop.
  bool fired() const { return fired_; }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

class ReplyFramingTest : public NodeTest, public ::testing::WithParamInterface<Framing> {};

TEST_P(ReplyFramingTest, CreateReply) {
  const Framing& f = GetParam();
  RawHttpServer server;
  server.push(f.reply);
  server.push({RawHttpServer::http_ok(
      RawHttpServer::soap_envelope("<ns1:zlqtc-free-transcoding-sessionResponse/>"))});
  start(server.url());
  zlqtc_codec_request_t req = request();
  zlqtc_codec_reply_t out{};
  {
    HangGuard guard(server);
    const int rc = zlqtc_create_transcoding_session(&req, &out, 0);
    ASSERT_FALSE(guard.fired()) << "the create waited for bytes that never come";
    ASSERT_EQ(rc, f.want_rc);
  }
  if (f.want_rc != 0) {
    EXPECT_EQ(zlqtc_node::link_current(), 0u);
    return;
  }
  EXPECT_EQ(out.codec_rtp_session_idx, 7u);
  const uint32_t connection = zlqtc_node::link_current();
  EXPECT_NE(connection, 0u);
  // The free goes out on the same connection and is answered there.
  EXPECT_EQ(zlqtc_free_transcoding_session(&out), 0);
  EXPECT_EQ(zlqtc_node::link_current(), connection);
  EXPECT_EQ(server.requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyFramingTest, ::testing::ValuesIn(kFramings),
                         [](const ::testing::TestParamInfo<Framing>& info) {
                           return std::string(info.param.name);
                         });

// A reply that fails before its end closes its connection; what it left
// unread went with it, and the next reply, on a new connection, is read
// from its first byte.
class ReplyAfterAFailureTest : public NodeTest {};

TEST_F(ReplyAfterAFailureTest, WhatItLeftUnreadIsNotSkippedOnTheNextConnection) {
  const struct Case {
    const char* what;
    std::string reply;
  } cases[] = {
      {"a reply cut off by a fault in its XML", with_length(std::to_string(kBody.size() + 100)) + "<x></y>"},
      {"a chunked reply cut off by a fault in its XML", chunked("", "", "<x></y>" + std::string(100, ' '))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawHttpServer server;
    server.push({c.reply, RawHttpServer::After::keep});
    server.push({kOk});
    start(server.url());
    zlqtc_codec_request_t req = request();
    zlqtc_codec_reply_t out{};
    {
      HangGuard guard(server);
      EXPECT_EQ(zlqtc_create_transcoding_session(&req, &out, 0), -1);
    }
    HangGuard guard(server);
    EXPECT_EQ(zlqtc_create_transcoding_session(&req, &out, 0), 0);
    EXPECT_EQ(out.codec_rtp_session_idx, 7u);
    zlqtc_deactivate_modules();
  }
}

}  // namespace
}  // namespace zlqtest
