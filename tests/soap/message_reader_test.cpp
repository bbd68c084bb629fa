// The framing reader against each row's own expectation and against a
// second, plain reading of RFC 9112: messages good and broken, of both
// kinds, sent through a socket pair in one write, a byte at a time and in
// two random splits. Every way gives the same outcome and the same bytes,
// and once a message fails or ends its connection nothing more is read.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/http_reference.h"
#include "testsupport/message_reading.h"
#include "zlq_soap/message_reader.h"

namespace {

using zlqtest::HttpKind;
using zlqtest::HttpReading;

constexpr HttpKind kRequest = HttpKind::request;
constexpr HttpKind kReply = HttpKind::reply;

// The outcome one row expects of one message. Ok(), Last() and Fails() fill it so that a complete
// message has status 0 and a failed one has its HTTP status and an empty body.
struct Expect {
  bool complete;
  std::string body;
  int status;
  // True when the message itself ends the connection, so that whatever follows is either unread or
  // part of its body.
  bool last;
};
Expect Ok(const std::string& body = "") { return {true, body, 0, false}; }
// A complete message after which no other is read. For a request with both framing fields the GET
// behind it stays unread; for a reply read to the close the bytes behind it belong to the body and
// must be in `body`.
Expect Last(const std::string& body) { return {true, body, 0, true}; }
// The body is empty even where some of it came before the break, as with a chunk of size 3 cut
// short after "ab", because Mismatch() compares the bodies of failed messages too.
Expect Fails(int status) { return {false, "", status, false}; }

// One input and the messages it must yield. The list stops at the first message that fails or ends
// the connection, so input left behind that message proves that reading stopped.
struct Row {
  std::string what;
  std::string input;
  // In turn; after a complete message that is not the last, the input ends
  // between messages.
  std::vector<Expect> expect;
  // The most bytes one message may take, counted afresh for the next. Rows that leave it at 0
  // expect messages of any length to be read, so 0 sets no bound.
  std::uint64_t bound = 0;
};

// Appended to most request rows. After a good message it must be read as a message of its own,
// which shows that the first ended at the right byte; after a broken one it would turn up as an
// extra message if the reader went on.
const std::string kGet = "GET / HTTP/1.1\r\nHost: tc\r\n\r\n";
// The same for replies. A 204 has no body whatever its fields say, so it needs no length to end
// with its header.
const std::string kNoContent = "HTTP/1.1 204 No Content\r\n\r\n";

// The length is taken from the body, so this builds well-framed requests; rows with a wrong or odd
// length spell their header out. The header takes 52 bytes plus the digits of the length. With a
// body of kBufferSize - 90 bytes, the message thus ends 38 bytes less those digits short of the
// buffer's size, and the request after it runs across that point.
std::string Post(const std::string& body) {
  return "POST /zlqtc HTTP/1.1\r\nHost: tc\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}
// `chunks` goes in as it stands: the caller writes the size lines, the last chunk, any trailer and
// the closing empty line, and can therefore break or cut the framing at any byte. For example,
// "3\r\nabc\r\n0\r\n\r\n" is a whole body, and without its final "\r\n" the trailer has not ended.
std::string ChunkedPost(const std::string& chunks) {
  return "POST /zlqtc HTTP/1.1\r\nHost: tc\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks;
}
// Each line in `fields` brings its own line end, since only the empty line that closes the header
// is added here. With empty `fields` nothing gives the body's length, and the reply runs to the
// close of the connection.
std::string Reply(const std::string& fields, const std::string& body) {
  return "HTTP/1.1 200 OK\r\n" + fields + "\r\n" + body;
}

// What differs between a reading and the row's expectation; empty if nothing.
std::string Mismatch(const HttpReading& r, const Row& row, bool bodies = true) {
  // Comes first because the loop indexes `row.expect` by the reading's messages, which needs both
  // lists to have the same length.
  if (r.messages.size() != row.expect.size()) return "a different number of messages";
  for (std::size_t i = 0; i < r.messages.size(); ++i) {
    const zlqtest::HttpMessage& m = r.messages[i];
    const Expect& e = row.expect[i];
    const std::string which = "message " + std::to_string(i + 1) + ": ";
    // Outcome and status are compared before the body, so a message that failed is reported as
    // such and not as a body that differs.
    if (m.complete != e.complete || m.status != e.status) return which + "outcome";
    if (m.last != e.last) return which + "whether it ends the connection";
    // Check() turns this off when requests are finished with finish_content(), and the row's
    // bodies are then not compared.
    if (bodies && m.body != e.body) return which + "body";
  }
  // The input ends cleanly when it ends between messages: with no message at all, or after a
  // complete one that leaves the connection open. {} and {Ok()} are clean, while {Last("a")} and
  // {Ok(), Fails(400)} are not.
  const bool clean = row.expect.empty() || (row.expect.back().complete && !row.expect.back().last);
  return r.clean_end == clean ? "" : "whether the input ended cleanly";
}

// One way to carry the same input through the socket: how it is cut on the sending side and how
// much is asked for at a time on the reading side.
struct Split {
  std::string what;
  // Sizes of the writes in order; an empty list stands for the whole input in one write.
  std::vector<std::size_t> writes;
  std::size_t read_size;
};

// Puts the sizes into the trace of a failed check, {3, 1, 2} as "3 1 2", so the split that failed
// can be seen and repeated.
std::string Sizes(const std::vector<std::size_t>& writes) {
  std::string out;
  for (std::size_t w : writes) out += (out.empty() ? "" : " ") + std::to_string(w);
  return out;
}

// Gives four splits: one write, single bytes, and two random ones, the first of which also reads
// in small pieces. Line ends, size lines and field names are thereby cut at changing places.
std::vector<Split> Splits(const std::string& input, unsigned seed) {
  std::vector<Split> splits = {{"in one write", {}, 4096},
                               {"in 1-byte writes", std::vector<std::size_t>(input.size(), 1), 4096}};
  // mt19937 gives the same sequence for a seed on every platform, and the sizes are taken with %
  // and not with a library distribution, so a row meets the same splits on every run.
  std::mt19937 random(seed);
  // The largest random write is a quarter of the input. The lower limit of 1 matters for inputs
  // under 4 bytes: for "G" the quarter is 0, and the % below would divide by zero.
  const std::size_t most = std::max<std::size_t>(1, input.size() / 4);
  // The first random split asks for 1 to 7 bytes at a time, the second for 4096. Both read sizes
  // are settled before the first writes are drawn.
  for (std::size_t read_size : {std::size_t{1} + random() % 7, std::size_t{4096}}) {
    std::vector<std::size_t> writes;
    // The step adds the size just drawn, so the loop ends once the writes cover the input. The
    // last one may reach past its end: for 10 bytes `most` is 2, and the sizes 2 1 2 2 2 2 add up
    // to 11.
    for (std::size_t total = 0; total < input.size(); total += writes.back())
      writes.push_back(1 + random() % most);
    splits.push_back(
        {"in writes of " + Sizes(writes) + ", reads of " + std::to_string(read_size), writes, read_size});
  }
  return splits;
}

// The row through the reader in every split, and through the reference.
void Check(HttpKind kind, const Row& row, unsigned seed, bool finish_requests = false) {
  SCOPED_TRACE(row.what);
  // The reference is held to the row on its own first. If this fails, the row or the reference is
  // at fault, whatever the reader does below.
  EXPECT_EQ(Mismatch(zlqtest::ReadHttp(row.input, kind, row.bound), row), "") << "in the reference reading";
  for (const Split& split : Splits(row.input, seed)) {
    SCOPED_TRACE(split.what);
    // The same run goes to the reader and to ReferenceFor(), so both work under the same kind,
    // bound, split and finishing.
    const zlqtest::ReaderRun run{kind, row.bound, split.writes, split.read_size, finish_requests};
    const zlqtest::ReaderResult got = zlqtest::ReadThroughSocketPair(row.input, run);
    // An assertion and not an expectation: it leaves Check() at once, so the row's remaining
    // splits are skipped, and CheckAll() goes on with the next row.
    ASSERT_FALSE(got.stuck) << "read() gave 0 in the middle of a message";
    EXPECT_FALSE(got.read_after_end) << "read on after the connection's end";
    const HttpReading expected = zlqtest::ReferenceFor(row.input, run);
    // Compared as text, so that a failure prints both readings in full; the Mismatch() below names
    // only the first thing that differs from the row.
    EXPECT_EQ(Describe(got.reading), Describe(expected));
    EXPECT_EQ(Mismatch(got.reading, row, !finish_requests), "");
    // A byte at a time, the reader takes no byte it does not need.
    const auto& messages = expected.messages;
    // With as many writes as input bytes, all writes before the last must be of 1 byte, so the
    // condition picks out the byte-wise split. The last message must have failed or ended the
    // connection, because after a clean end the reader has gone through the whole input anyway and
    // the count would show nothing.
    if (split.writes.size() == row.input.size() && !finish_requests && !messages.empty() &&
        (!messages.back().complete || messages.back().last)) {
      // The status cannot tell where a message was refused: a field line of 20000 bytes gives 400
      // whether it is refused at its 8001st byte or at its end. The number of bytes taken can.
      EXPECT_EQ(got.received, zlqtest::BytesNeeded(expected)) << "bytes taken from the socket";
    }
  }
}

// The seed is the row's position counted from 1, so both tests over RequestRows() use the same
// splits for a row. A row put in the middle shifts the seeds, and with them the random splits, of
// all rows after it.
void CheckAll(HttpKind kind, const std::vector<Row>& rows, bool finish_requests = false) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    Check(kind, rows[i], static_cast<unsigned>(i + 1), finish_requests);
}

// Good messages are mostly followed by another, and refused ones by a GET that must stay unread.
// Sizes are hexadecimal: 0003, 00A and b in the row on leading zeros are 3, 10 and 11 bytes,
// together the 24 of its expected body. In the row on data holding line ends, size 7 covers
// "\r\n0\r\n\r\n", so what looks like a last chunk there is data.
std::vector<Row> RequestRows() {
  // The longest field line that is read. One more "a" makes 8001 bytes and fails with 400. The
  // limit holds for the request line too: "GET / HTTP/1.1" is 14 bytes, and 7987 more make 8001.
  const std::string big(7997, 'a');    // with "X: ", a field line of 8000 bytes
  // The longest target that is read. The row that adds one "t" has 513 bytes and expects 414,
  // where targets of a wrong form give 400.
  const std::string target(511, 't');  // with "/", a target of 512 bytes
  // 42 bytes, of which the body has 3 of the 10 announced, and the row's bound is the same 42. The
  // whole message would have taken 49, yet the row expects 400 and not 413: the bound counts bytes
  // that came, not those a length promises.
  const std::string cut_at_bound = "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc";
  return {
      // Good requests, each followed by another.
      {"a GET, a POST with a length and a chunked POST",
       kGet + Post("abc") + ChunkedPost("3\r\nabc\r\n0\r\n\r\n"),
       {Ok(), Ok("abc"), Ok("abc")}},
      {"empty lines, CRLF and LF, before start lines and after the last message",
       "\r\n\n" + kGet + "\r\n" + Post("x") + "\n\r\n",
       {Ok(), Ok("x")}},
      {"lines ended by a line feed alone",
       "POST / HTTP/1.1\nContent-Length: 2\n\nok" + kGet,
       {Ok("ok"), Ok()}},
      {"chunks with leading zeros, both cases of hex, white space, extensions and a trailer",
       ChunkedPost("0003 ;a=b;c=\"d;e\"\r\nabc\r\n00A\t;x\r\n0123456789\r\nb\r\nhello world\r\n000;last\r\n"
                   "X-Digest: 1\r\nX-Other:\r\n\r\n") +
           kGet,
       {Ok("abc0123456789hello world"), Ok()}},
      {"chunks and trailer ended by a line feed alone",
       ChunkedPost("3\nabc\n0\nX-Digest: 1\n\n") + kGet,
       {Ok("abc"), Ok()}},
      {"chunk data holding line ends and a last chunk",
       ChunkedPost("7\r\n\r\n0\r\n\r\n\r\n0\r\n\r\n") + kGet,
       {Ok("\r\n0\r\n\r\n"), Ok()}},
      {"a trailer line holding a carriage return",
       ChunkedPost("1\r\na\r\n0\r\nX: a\rb\r\n\r\n") + kGet,
       {Ok("a"), Ok()}},
      {"Content-Length repeated alike, in a list and in two fields, with leading zeros",
       "POST / HTTP/1.1\r\nContent-Length: 3 , 3\r\ncontent-length:\t00000000000000000000003\r\n\r\nabc" +
           kGet,
       {Ok("abc"), Ok()}},
      {"framing field names in any case",
       "POST / HTTP/1.1\r\nTRANSFER-ENCODING: Chunked\r\n\r\n1\r\na\r\n0\r\n\r\n" + kGet,
       {Ok("a"), Ok()}},
      {"a coding list with empty elements and parameters",
       "POST / HTTP/1.1\r\nTransfer-Encoding: ,\r\nTransfer-Encoding: , chunked ; p=1 "
       ",\r\n\r\n1\r\na\r\n0\r\n\r\n" +
           kGet,
       {Ok("a"), Ok()}},
      {"Transfer-Encoding and Content-Length: read chunked, and the connection ends",
       "POST / HTTP/1.1\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n" +
           kGet,
       {Last("a")}},
      {"Content_Length is no framing field",
       "GET / HTTP/1.1\r\nContent_Length: 5\r\n\r\n" + kGet,
       {Ok(), Ok()}},
      {"Transfer_Encoding is no framing field",
       "POST / HTTP/1.1\r\nTransfer_Encoding: chunked\r\nContent-Length: 3\r\n\r\n1\r\n" + kGet,
       {Ok("1\r\n"), Ok()}},
      {"methods are case-sensitive: a post without a length has no body",
       "post / HTTP/1.1\r\n\r\n" + kGet,
       {Ok(), Ok()}},
      {"HTTP/1.0 with a length", "POST / HTTP/1.0\r\nContent-Length: 1\r\n\r\nx" + kGet, {Ok("x"), Ok()}},
      {"a length of 0", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n" + kGet, {Ok(), Ok()}},
      {"a field line of 8000 bytes", "GET / HTTP/1.1\r\nX: " + big + "\r\n\r\n" + kGet, {Ok(), Ok()}},
      {"a target of 512 bytes", "GET /" + target + " HTTP/1.1\r\n\r\n" + kGet, {Ok(), Ok()}},
      {"targets in every form, each with a method it goes with",
       "GET http://tc/zlqtc?x=1 HTTP/1.1\r\n\r\nGET urn:tc HTTP/1.1\r\n\r\nOPTIONS * HTTP/1.1\r\n\r\n"
       "CONNECT tc.example:443 HTTP/1.1\r\n\r\nCONNECT [::1]:80 HTTP/1.1\r\n\r\nCONNECT 10.0.0.1: "
       "HTTP/1.1\r\n\r\n" +
           kGet,
       {Ok(), Ok(), Ok(), Ok(), Ok(), Ok(), Ok()}},
      {"only empty lines: a clean end", "\r\n\n\r\n", {}},
      {"messages across the end of the reader's buffer",
       Post(std::string(zlq_soap::MessageReader::kBufferSize - 90, 'x')) +
           ChunkedPost("10;" + std::string(40, 'e') + "\r\n0123456789abcdef\r\n0\r\nX: 1\r\n\r\n") + kGet,
       {Ok(std::string(zlq_soap::MessageReader::kBufferSize - 90, 'x')), Ok("0123456789abcdef"), Ok()}},

      // Start lines that are no request line: refused, nothing after read.
      {"the request line GARBAGE", "GARBAGE\r\nContent-Length: 0\r\n\r\n" + kGet, {Fails(400)}},
      {"the request line z", "z\r\nContent-Length: 0\r\n\r\n" + kGet, {Fails(400)}},
      {"a request line from the middle of a field",
       "xt/xml; charset=utf-8\r\nContent-Length: 0\r\n\r\n" + kGet,
       {Fails(400)}},
      {"two spaces after the method", "GET  / HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"a space after the version", "GET / HTTP/1.1 \r\n\r\n" + kGet, {Fails(400)}},
      {"a version without its dot", "GET / HTTP/11\r\n\r\n" + kGet, {Fails(400)}},
      {"a version in lower case", "GET / http/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"a byte above 0x7E in the target", "GET /\x80 HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"a method that is no token", "G(T / HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"a bare carriage return in the request line", "GET /\r HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"a status line where a request line belongs", "HTTP/1.1 200 OK\r\n\r\n" + kGet, {Fails(400)}},

      // A first byte that opens no method: refused at that byte.
      {"a method opening with a digit", "1POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n" + kGet, {Fails(400)}},
      {"a bare envelope", "<Envelope><Body/></Envelope>" + kGet, {Fails(400)}},
      {"a brace", "{\"a\": 1}\r\n" + kGet, {Fails(400)}},
      {"white space before the method", " GET / HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"a bare envelope after a good request", kGet + "<Envelope><Body/></Envelope>", {Ok(), Fails(400)}},

      // Targets that are none of the forms: refused at the line's end.
      {"a number for a target", "GET 200 HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"a signed number for a target",
       "POST +200 HTTP/1.1\r\nContent-Length: 0\r\n\r\n" + kGet,
       {Fails(400)}},
      {"a relative path", "GET zlqtc HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"a scheme opening with a digit", "GET 1http://tc/ HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"* for a POST", "POST * HTTP/1.1\r\nContent-Length: 0\r\n\r\n" + kGet, {Fails(400)}},
      {"a path for CONNECT", "CONNECT / HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"an authority without a port for CONNECT", "CONNECT tc HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"an authority with a path for CONNECT", "CONNECT tc:80/x HTTP/1.1\r\n\r\n" + kGet, {Fails(400)}},
      {"a target of 513 bytes: 414 at its last byte",
       "GET /" + target + "t HTTP/1.1\r\n\r\n" + kGet,
       {Fails(414)}},

      // Malformed headers: refused.
      {"a folded field line", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n" + kGet, {Fails(400)}},
      {"white space before a colon", "POST / HTTP/1.1\r\nContent-Length : 3\r\n\r\nabc" + kGet, {Fails(400)}},
      {"a field line without a colon", "GET / HTTP/1.1\r\nHost tc\r\n\r\n" + kGet, {Fails(400)}},
      {"a bare carriage return in a field", "GET / HTTP/1.1\r\nX: a\rb\r\n\r\n" + kGet, {Fails(400)}},
      {"a NUL in a field", std::string("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 26) + kGet, {Fails(400)}},
      {"a bare carriage return in an empty line before the start line",
       "\r\r\nGET / HTTP/1.1\r\n\r\n" + kGet,
       {Fails(400)}},
      {"a field line of 8001 bytes", "GET / HTTP/1.1\r\nX: a" + big + "\r\n\r\n" + kGet, {Fails(400)}},
      {"a field line of 20000 bytes: refused at its 8001st",
       "GET / HTTP/1.1\r\nX: " + std::string(19997, 'a') + "\r\n\r\n" + kGet,
       {Fails(400)}},
      {"a request line of 8001 bytes",
       "GET / HTTP/1.1" + std::string(7987, 'v') + "\r\n\r\n" + kGet,
       {Fails(400)}},
      {"a folded line right after the request line", "GET / HTTP/1.1\r\n X: a\r\n\r\n" + kGet, {Fails(400)}},
      {"white space before a colon of any field",
       "GET / HTTP/1.1\r\nX-Note\t: a\r\n\r\n" + kGet,
       {Fails(400)}},

      // Framing fields that cannot be read: refused.
      {"a POST without a length", "POST / HTTP/1.1\r\n\r\n" + kGet, {Fails(411)}},
      {"Content_Length is no length for a POST",
       "POST / HTTP/1.1\r\nContent_Length: 3\r\n\r\nabc" + kGet,
       {Fails(411)}},
      {"Transfer-Encoding in HTTP/1.0",
       "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n" + kGet,
       {Fails(400)}},
      {"chunked not the last coding",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\n" + kGet,
       {Fails(400)}},
      {"a coding without chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n" + kGet, {Fails(400)}},
      {"an empty Transfer-Encoding", "POST / HTTP/1.1\r\nTransfer-Encoding:\r\n\r\n" + kGet, {Fails(400)}},
      {"chunked followed by a word in its list element",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked x\r\nContent-Length: 3\r\n\r\n1\r\na\r\n0\r\n\r\n" +
           kGet,
       {Fails(400)}},
      {"gzip, chunked",
       "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + kGet,
       {Fails(501)}},
      {"x-unknown, chunked",
       "POST / HTTP/1.1\r\nTransfer-Encoding: x-unknown, chunked\r\n\r\n0\r\n\r\n" + kGet,
       {Fails(501)}},
      {"chunked twice",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n" + kGet,
       {Fails(400)}},
      {"chunked twice in two fields, around gzip",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" +
           kGet,
       {Fails(400)}},
      {"gzip and chunked in two fields",
       "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + kGet,
       {Fails(501)}},
      {"a length with a sign", "POST / HTTP/1.1\r\nContent-Length: +3\r\n\r\nabc" + kGet, {Fails(400)}},
      {"a length in quotes", "POST / HTTP/1.1\r\nContent-Length: \"3\"\r\n\r\nabc" + kGet, {Fails(400)}},
      {"an empty length", "POST / HTTP/1.1\r\nContent-Length: \r\n\r\n" + kGet, {Fails(400)}},
      {"a length with other characters",
       "POST / HTTP/1.1\r\nContent-Length: 3a\r\n\r\nabc" + kGet,
       {Fails(400)}},
      {"lengths that differ in a list",
       "POST / HTTP/1.1\r\nContent-Length: 3, 4\r\n\r\nabc" + kGet,
       {Fails(400)}},
      {"an empty element in a length list",
       "POST / HTTP/1.1\r\nContent-Length: 3,,3\r\n\r\nabc" + kGet,
       {Fails(400)}},
      {"lengths that differ in two fields",
       "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabc" + kGet,
       {Fails(400)}},
      {"a length beyond 64 bits",
       "POST / HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\nabc" + kGet,
       {Fails(400)}},

      // Broken chunked framing: the message fails where it breaks.
      {"a chunk followed by zz instead of the last chunk",
       ChunkedPost("1\r\na\r\nzz\r\n") + kGet,
       {Fails(400)}},
      {"a size beyond 64 bits", ChunkedPost("1\r\na\r\nFFFFFFFFFFFFFFFFF\r\n") + kGet, {Fails(400)}},
      {"an empty line instead of the last chunk", ChunkedPost("1\r\na\r\n\r\n") + kGet, {Fails(400)}},
      {"a chunk's data followed by z", ChunkedPost("1\r\naz\r\n0\r\n\r\n") + kGet, {Fails(400)}},
      {"data longer than its size", ChunkedPost("1\r\nab\r\n0\r\n\r\n") + kGet, {Fails(400)}},
      {"a bare carriage return after a size", ChunkedPost("1\ra\r\n0\r\n\r\n") + kGet, {Fails(400)}},
      {"a bare carriage return in an extension",
       ChunkedPost("1;a\rb\r\na\r\n0\r\n\r\n") + kGet,
       {Fails(400)}},
      {"white space inside a size", ChunkedPost("1 1\r\na\r\n0\r\n\r\n") + kGet, {Fails(400)}},
      {"a sign before a size", ChunkedPost("+1\r\na\r\n0\r\n\r\n") + kGet, {Fails(400)}},
      {"a trailer line opening with a bare carriage return",
       ChunkedPost("0\r\n\rX: 1\r\n\r\n") + kGet,
       {Fails(400)}},

      // Cut short by the end of the connection.
      {"cut short after a start byte", "G", {Fails(400)}},
      {"cut short in the header", "POST / HTTP/1.1\r\nContent-Len", {Fails(400)}},
      {"cut short in a length body", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", {Fails(400)}},
      {"cut short in a size line", ChunkedPost("1"), {Fails(400)}},
      {"cut short in a chunk's data", ChunkedPost("3\r\nab"), {Fails(400)}},
      {"cut short before the last chunk", ChunkedPost("1\r\na\r\n"), {Fails(400)}},
      {"cut short in the trailer", ChunkedPost("0\r\nX: 1\r\n"), {Fails(400)}},
      {"the largest chunk size, cut short", ChunkedPost("ffffffffffffffff\r\nabc"), {Fails(400)}},

      // The bound, where the framing's own bytes take a message over it.
      {"over the bound in one chunk extension",
       ChunkedPost("1;" + std::string(1000, 'e') + "\r\na\r\n0\r\n\r\n") + kGet,
       {Fails(413)},
       200},
      {"over the bound in the trailer",
       ChunkedPost("1\r\na\r\n0\r\nX-T: " + std::string(1000, 't') + "\r\n\r\n") + kGet,
       {Fails(413)},
       200},
      {"over the bound in the leading zeros of a size",
       ChunkedPost(std::string(1000, '0') + "1\r\na\r\n0\r\n\r\n") + kGet,
       {Fails(413)},
       200},
      {"over the bound in empty lines before the start line",
       std::string(300, '\n') + kGet,
       {Fails(413)},
       200},
      {"cut short at the bound: cut short, not over it", cut_at_bound, {Fails(400)}, cut_at_bound.size()},
  };
}

// Replies differ from requests in what they forgive. Without a length they run to the close
// instead of failing with 411, chunked together with a length leaves the connection open, and
// folded lines and white space before a colon are read past, except where they touch a framing
// field or, for a fold, the status line.
std::vector<Row> ReplyRows() {
  // Interim 1xx replies get no entry of their own in the expectations; one followed by nothing is
  // a reply cut short. The folded field is counted over all its lines without the line end between
  // them: 3 + 3997 bytes, then 1 + 3999, make the 8000 that pass, and one "b" more makes the 8001
  // that fail.
  return {
      {"a reply with a length, a 204 and a 304 with framing fields, and one with a length of 0",
       Reply("Content-Length: 2\r\n", "ok") + "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n" +
           "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n" +
           Reply("Content-Length: 0\r\n", ""),
       {Ok("ok"), Ok(), Ok(), Ok()}},
      {"interim replies before the reply",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" +
           Reply("Content-Length: 2\r\n", "ok") + kNoContent,
       {Ok("ok"), Ok()}},
      {"an interim reply's length is no body of its own",
       "HTTP/1.1 100 Continue\r\nContent-Length: 3\r\n\r\n" + Reply("Content-Length: 2\r\n", "ok"),
       {Ok("ok")}},
      {"a chunked reply with extensions and a trailer, then one with a length",
       Reply("Transfer-Encoding: chunked\r\n", "2;x=y\r\n<a\r\n2\r\n/>\r\n0\r\nX-Sum: 1\r\n\r\n") +
           Reply("Content-Length: 1\r\n", "b"),
       {Ok("<a/>"), Ok("b")}},
      {"a chunked reply with a length too: chunked, and the connection goes on",
       Reply("Content-Length: 10\r\nTransfer-Encoding: chunked\r\n", "1\r\na\r\n0\r\n\r\n") +
           Reply("Content-Length: 1\r\n", "b"),
       {Ok("a"), Ok("b")}},
      {"a reply read to the close",
       Reply("", "<a/>\r\n\r\n") + kNoContent,
       {Last("<a/>\r\n\r\n" + kNoContent)}},
      {"an HTTP/1.0 reply read to the close", "HTTP/1.0 200 OK\r\n\r\nx", {Last("x")}},
      {"an empty reply read to the close", Reply("", ""), {Last("")}},
      {"Content_Length in a reply: read to the close",
       Reply("Content_Length: 2\r\n", "ok") + kNoContent,
       {Last("ok" + kNoContent)}},
      {"a field folded onto the one before, and white space before a colon: read past",
       Reply("X-Note: a\r\n b\r\n\t c\r\nX-Other : d\r\nContent-Length: 2\r\n", "ok") + kNoContent,
       {Ok("ok"), Ok()}},
      {"a folded field of 8000 bytes with its folds",
       Reply("X: " + std::string(3997, 'a') + "\r\n " + std::string(3999, 'b') + "\r\nContent-Length: 0\r\n",
             "") +
           kNoContent,
       {Ok(), Ok()}},
      {"status lines without a reason and with an empty one",
       "HTTP/1.1 200\r\nContent-Length: 1\r\n\r\nx\r\nHTTP/1.1 200 \nContent-Length: 1\n\ny",
       {Ok("x"), Ok("y")}},

      {"a folded field of 8001 bytes with its folds",
       Reply("X: " + std::string(3997, 'a') + "\r\n " + std::string(4000, 'b') + "\r\nContent-Length: 0\r\n",
             "") +
           kNoContent,
       {Fails(400)}},
      {"a line folded onto Content-Length",
       Reply("Content-Length:\r\n 2\r\n", "ok") + kNoContent,
       {Fails(400)}},
      {"a line folded onto Transfer-Encoding",
       Reply("Transfer-Encoding: gzip,\r\n chunked\r\n", "1\r\na\r\n0\r\n\r\n") + kNoContent,
       {Fails(400)}},
      {"a line folded onto the status line",
       "HTTP/1.1 200 OK\r\n X: a\r\nContent-Length: 0\r\n\r\n" + kNoContent,
       {Fails(400)}},
      {"white space before the colon of Content-Length",
       Reply("Content-Length : 2\r\n", "ok") + kNoContent,
       {Fails(400)}},
      {"white space before the colon of Transfer-Encoding",
       Reply("Transfer-Encoding\t: chunked\r\nContent-Length: 2\r\n", "ok") + kNoContent,
       {Fails(400)}},
      {"a reply opening with anything but H", "<Envelope><Body/></Envelope>" + kNoContent, {Fails(400)}},
      {"a reply opening with h", "http/1.1 200 OK\r\nContent-Length: 0\r\n\r\n" + kNoContent, {Fails(400)}},
      {"chunked twice",
       Reply("Transfer-Encoding: chunked, chunked\r\n", "0\r\n\r\n") + kNoContent,
       {Fails(400)}},
      {"a status code of two digits",
       "HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n" + kNoContent,
       {Fails(400)}},
      {"a status code of four digits",
       "HTTP/1.1 2000\r\nContent-Length: 0\r\n\r\n" + kNoContent,
       {Fails(400)}},
      {"two spaces after the version",
       "HTTP/1.1  200 OK\r\nContent-Length: 0\r\n\r\n" + kNoContent,
       {Fails(400)}},
      {"a version misspelt", "HTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n" + kNoContent, {Fails(400)}},
      {"a request line where a status line belongs", kGet + kNoContent, {Fails(400)}},
      {"a bare carriage return in a field",
       Reply("X: \r\n\r\rContent-Length: 0\r\n", "") + kNoContent,
       {Fails(400)}},
      {"gzip, chunked",
       Reply("Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n") + kNoContent,
       {Fails(501)}},
      {"chunked followed by a word in its list element",
       Reply("Transfer-Encoding: chunked x\r\n", "1\r\na\r\n0\r\n\r\n") + kNoContent,
       {Fails(400)}},
      {"Transfer-Encoding in HTTP/1.0",
       "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + kNoContent,
       {Fails(400)}},
      {"a length with other characters", Reply("Content-Length: 2x\r\n", "ok") + kNoContent, {Fails(400)}},
      {"a chunk followed by z on a kept-open connection",
       Reply("Transfer-Encoding: chunked\r\n", "4\r\n<a/>z") + kNoContent,
       {Fails(400)}},
      {"a size beyond 64 bits",
       Reply("Transfer-Encoding: chunked\r\n", "FFFFFFFFFFFFFFFFF\r\n") + kNoContent,
       {Fails(400)}},
      {"an interim reply, then the end", "HTTP/1.1 100 Continue\r\n\r\n", {Fails(400)}},
      {"cut short after its envelope, with a length", Reply("Content-Length: 10\r\n", "<a/>"), {Fails(400)}},
      {"cut short after its envelope, chunked",
       Reply("Transfer-Encoding: chunked\r\n", "4\r\n<a/>\r\n"),
       {Fails(400)}},
      {"over the bound while read to the close", Reply("", std::string(300, 'x')), {Fails(413)}, 200},
  };
}

// Without finish_requests the bodies are compared and, in the byte-wise split, the number of bytes
// taken as well.
TEST(MessageReader, RequestsEndWhereTheReferenceSaysOrFail) { CheckAll(kRequest, RequestRows()); }

TEST(MessageReader, RepliesEndWhereTheReferenceSaysOrFail) { CheckAll(kReply, ReplyRows()); }

// As the server reads: the header, then finish_content() before answering.
TEST(MessageReader, RequestsFinishedBeforeTheAnswerEndAlike) { CheckAll(kRequest, RequestRows(), true); }

// A message exactly at the bound is read, then the next; one byte less of
// bound fails it with 413, whichever of its bytes is the one over.
TEST(MessageReader, TheBoundCountsEveryByteOfAMessage) {
  // A message in which one kind of framing byte takes much of the space, so that leaving that kind
  // out of the count would let the message through under the smaller bound.
  const struct Case {
    const char* what;
    HttpKind kind;
    // Its size becomes the bound, so it must hold exactly one message, including the empty lines
    // or interim replies that count towards it.
    std::string message;
    Expect read;
  } cases[] = {
      {"empty lines before the start line", kRequest, "\r\n\n\r\n" + kGet, Ok()},
      {"a header", kRequest, "GET / HTTP/1.1\r\nX-Long: " + std::string(100, 'h') + "\r\n\r\n", Ok()},
      {"a length body", kRequest, Post("hello"), Ok("hello")},
      {"size lines with leading zeros and an extension", kRequest,
       ChunkedPost("0000000000000001;" + std::string(60, 'e') + "\r\na\r\n00\r\n\r\n"), Ok("a")},
      {"a trailer", kRequest, ChunkedPost("1\r\na\r\n0\r\nX-Trailer: " + std::string(60, 't') + "\r\n\r\n"),
       Ok("a")},
      {"line ends alone", kRequest, "POST / HTTP/1.1\nTransfer-Encoding: chunked\n\n1\na\n0\n\n", Ok("a")},
      {"interim replies", kReply, "HTTP/1.1 100 Continue\r\n\r\n" + Reply("Content-Length: 1\r\n", "x"),
       Ok("x")},
      {"a chunked reply", kReply, Reply("Transfer-Encoding: chunked\r\n", "1\r\nx\r\n0\r\n\r\n"), Ok("x")},
  };
  unsigned seed = 100;
  for (const Case& c : cases) {
    // The next message is read under the same bound, so a case must not be shorter than it: kGet
    // has 28 bytes, kNoContent 27.
    const std::string next = c.kind == kRequest ? kGet : kNoContent;
    // The input as a whole is longer than the bound, which shows that the count starts again with
    // the next message. In the first case the bound is 5 + 28 = 33 bytes and the input has 61.
    Check(
        c.kind,
        {std::string(c.what) + ", exactly at the bound", c.message + next, {c.read, Ok()}, c.message.size()},
        ++seed);
    // The single expectation also says that nothing is read after the failure, although a good
    // message follows.
    Check(c.kind,
          {std::string(c.what) + ", one byte over the bound",
           c.message + next,
           {Fails(413)},
           c.message.size() - 1},
          ++seed);
  }
  // Kept out of the table because a message appended to it would become part of its body. It has
  // 22 bytes: 17 for the status line, 2 for the empty line and 3 for the body.
  const std::string to_close = Reply("", "abc");
  // At 22 bytes the bound is used up before the reader knows the reply is over. It must still look
  // for the end of the connection, and finding it must not count as a byte too many.
  Check(kReply, {"a reply read to the close, exactly at the bound", to_close, {Last("abc")}, to_close.size()},
        ++seed);
  Check(kReply,
        {"a reply read to the close, one byte over the bound", to_close, {Fails(413)}, to_close.size() - 1},
        ++seed);
}

// The reader's end of a socket pair, as the runtime receives.
class SocketSource final : public zlq_soap::ByteSource {
 public:
  // The descriptor is borrowed: the tests that open the pair close both ends themselves.
  explicit SocketSource(int fd) : fd_(fd) {}
  // Blocks until at least one byte has come or the peer has ended, and may give fewer bytes than
  // `len`.
  std::size_t receive(char* buf, std::size_t len) override {
    const ssize_t n = recv(fd_, buf, len, 0);
    // The end of the connection and a failed recv() both become 0. Without the test, the -1 of an
    // error would turn into a huge unsigned count.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

 private:
  int fd_;
};

// A request whose header has not ended, or not begun, is never taken for
// finished: the runtime may have read it as something other than HTTP.
TEST(MessageReader, FinishContentFailsUnlessTheHeaderHasEnded) {
  const struct Case {
    const char* what;
    std::string sent;
    std::size_t read;  // bytes asked of read() before finish_content()
  } cases[] = {
      {"nothing read", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 0},
      {"within the header", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The whole request is sent and the peer's end stays open, so the failure below cannot come
    // from a connection cut short. It comes from how far the reader has been asked to read.
    ASSERT_EQ(send(fds[1], c.sent.data(), c.sent.size(), 0), static_cast<ssize_t>(c.sent.size()));
    SocketSource source(fds[0]);
    zlq_soap::MessageReader reader(zlq_soap::MessageKind::request, 0);
    char buf[64];
    // In the first case read() is not called at all, so finish_content() meets a reader that has
    // not begun a message. In the second it has handed out "POST / HTT".
    if (c.read > 0) {
      EXPECT_EQ(reader.read(source, buf, c.read), c.read);
    }
    // The call does not read on to complete the header, even though the rest of it has been sent;
    // it fails the message with 400.
    EXPECT_FALSE(reader.finish_content(source));
    EXPECT_EQ(reader.state(), zlq_soap::MessageReader::State::failed);
    EXPECT_EQ(reader.failure().status, 400);
    close(fds[0]);
    close(fds[1]);
  }
}

// The server answers once a chunked request's last chunk has come; a
// trailer the client sends after the answer is taken before the next
// request, which reads as it came.
TEST(MessageReader, FinishContentTakesATrailerOnlyAsFarAsItHasCome) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Stops right after the last chunk's size line. The empty line that would end the trailer is
  // missing, so the message is not yet over on the wire.
  const std::string before = ChunkedPost("3\r\nabc\r\n0\r\n");
  // The rest of the first request's trailer and the whole second request in one write, so the
  // reader has to find the border between them itself.
  const std::string after = "X-Late: 1\r\n\r\n" + Post("next");
  std::promise<void> answered;
  // Set by the client thread and read here only after join(), which orders the two; it needs no
  // lock.
  bool waited_in_vain = false;
  // Plays a client that holds its trailer back until it has its answer. The time limit keeps the
  // test from hanging: if finish_content() waited for the trailer, the client would send it after
  // 10 seconds, and the flag would report the wait.
  std::thread client([&] {
    send(fds[1], before.data(), before.size(), MSG_NOSIGNAL);
    waited_in_vain = answered.get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    send(fds[1], after.data(), after.size(), MSG_NOSIGNAL);
    // Ends the input, so that the last read() below finds the end instead of blocking.
    shutdown(fds[1], SHUT_WR);
  });

  SocketSource source(fds[0]);
  zlq_soap::MessageReader reader(zlq_soap::MessageKind::request, 0);
  char buf[4096];
  std::string header;
  // Reads until the state leaves the header. A read of 0 bytes would never change it, hence the
  // assertion inside the loop.
  while (reader.state() == zlq_soap::MessageReader::State::idle ||
         reader.state() == zlq_soap::MessageReader::State::header) {
    const std::size_t n = reader.read(source, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    header.append(buf, n);
  }
  // Although the buffer has room for more, read() stops at the end of the header and hands out no
  // byte of the body with it. The first "3\r\n" in `before` is the chunk's size line.
  EXPECT_EQ(header, before.substr(0, before.find("3\r\n")));
  // Takes the chunk and the last chunk's size line, and succeeds without the trailer's end.
  EXPECT_TRUE(reader.finish_content(source));
  // Must come after finish_content() returns: it releases the client's second write, and set
  // earlier it would let the trailer arrive in time and hide a wait.
  answered.set_value();
  // Nothing reads the socket during the join, so what the client sends last has to fit into the
  // socket's buffer, as these few bytes do.
  client.join();
  EXPECT_FALSE(waited_in_vain) << "finish_content() waited for the trailer";

  // Skips what is left of the first request, "X-Late: 1" and the empty line, so that the next
  // read() starts at the second request's method.
  ASSERT_TRUE(reader.next(source));
  std::string next;
  // read() gives 0 at the end of the message, not just at the end of the connection. What it hands
  // out is the message as it came, header and body.
  for (std::size_t n; (n = reader.read(source, buf, sizeof buf)) > 0;) next.append(buf, n);
  EXPECT_EQ(next, Post("next"));
  EXPECT_EQ(reader.state(), zlq_soap::MessageReader::State::complete);
  // Succeeds although no further request comes. Only the read after it meets the end, and the
  // state then tells a clean end, idle, from a message cut short, failed.
  ASSERT_TRUE(reader.next(source));
  EXPECT_EQ(reader.read(source, buf, sizeof buf), 0u);
  EXPECT_EQ(reader.state(), zlq_soap::MessageReader::State::idle) << "the input ends between messages";
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
