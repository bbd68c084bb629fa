// A chunked body read as the framing reader does: framing bytes scanned,
// each chunk's data taken whole; what follows the body is never taken, and
// the result is the same whether the bytes come at once or one by one.
#include <gtest/gtest.h>

#include <string>

#include "zlq_soap/chunked_body.h"

namespace {

struct Read {
  std::string data;
  size_t taken = 0;  // bytes of the input taken
  bool done = false;
  bool failed = false;
};

// Reads `input` offered `step` bytes at a time (0: all at once).
Read ReadChunked(const std::string& input, size_t step) {
  zlq_soap::ChunkedBody body;
  Read r;
  // Stops when the input runs out or the body is done or failed. Input that ends in the middle of
  // a body leaves both done and failed false, so a cut-off body differs from a broken one.
  while (r.taken < input.size() && !body.done() && !body.failed()) {
    const size_t offered = step == 0 ? input.size() - r.taken : std::min(step, input.size() - r.taken);
    if (body.in_data()) {
      // The minimum is taken in 64 bits because a chunk may be larger than size_t on some
      // platforms; the result is at most `offered`, so the cast back loses nothing.
      const size_t n = static_cast<size_t>(std::min<std::uint64_t>(offered, body.data_left()));
      r.data.append(input, r.taken, n);
      // The body never sees the data itself, so it has to be told how much was taken; this is what
      // brings it back to scanning once the chunk is complete.
      body.took(n);
      r.taken += n;
    } else {
      // scan may take fewer bytes than offered, for instance when it reaches chunk data, so the
      // position moves by what it returns.
      r.taken += body.scan(input.data() + r.taken, offered);
    }
  }
  r.done = body.done();
  r.failed = body.failed();
  return r;
}

const std::string kNext = "POST / HTTP/1.1\r\n";  // the next message, never taken

TEST(ChunkedBody, ReadsToTheEndOfItsTrailerAndNoFurther) {
  const struct Case {
    const char* what;
    std::string body;
    std::string data;
  } cases[] = {
      {"two chunks", "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", "abcde"},
      {"no chunk but the last", "0\r\n\r\n", ""},
      {"upper and lower case hex, leading zeros", "00A\r\n0123456789\r\nf\r\n0123456789abcde\r\n000\r\n\r\n",
       "01234567890123456789abcde"},
      {"extensions and white space after a size", "3 ;a=b;c=\"d;e\"\r\nabc\r\n0\t;last\r\n\r\n", "abc"},
      {"a trailer section", "3\r\nabc\r\n0\r\nX-Digest: 1\r\nX-Other:\r\n\r\n", "abc"},
      {"lines ended by a line feed alone", "3\nabc\n0\nX-Digest: 1\n\n", "abc"},
      {"data holding line ends and a zero", "4\r\n\r\n0\n\r\n0\r\n\r\n", "\r\n0\n"},
  };
  for (const Case& c : cases) {
    for (size_t step : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (step == 0 ? ", at once" : ", byte by byte"));
      // kNext follows directly, so reading too far shows in `taken`: for the body "0\r\n\r\n" 22
      // bytes are on offer and exactly 5 may be taken.
      const Read r = ReadChunked(c.body + kNext, step);
      EXPECT_TRUE(r.done);
      EXPECT_EQ(r.data, c.data);
      EXPECT_EQ(r.taken, c.body.size()) << "took bytes of the next message";
    }
  }
}

TEST(ChunkedBody, BrokenFramingFails) {
  const struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"an empty size line", "\r\nabc\r\n0\r\n\r\n"},
      {"a size that is not hex", "x3\r\nabc\r\n0\r\n\r\n"},
      {"a sign before the size", "+3\r\nabc\r\n0\r\n\r\n"},
      {"white space inside the size", "1 2\r\nabc\r\n0\r\n\r\n"},
      {"a size beyond 64 bits", "10000000000000000\r\nabc\r\n0\r\n\r\n"},
      {"a carriage return alone after the size", "3\rabc\r\n0\r\n\r\n"},
      {"data longer than its size", "2\r\nabc\r\n0\r\n\r\n"},
      {"the last chunk straight after a chunk's data", "3\r\nabc0\r\n\r\n"},
      {"a blank line that is a carriage return alone", "0\r\n\rx"},
  };
  for (const Case& c : cases) {
    for (size_t step : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (step == 0 ? ", at once" : ", byte by byte"));
      // Nothing is appended here: the broken bytes have to be recognised from the body alone. The
      // size of 1 followed by 16 zeros is 2^64, one above the largest accepted below.
      const Read r = ReadChunked(c.body, step);
      EXPECT_TRUE(r.failed);
      EXPECT_FALSE(r.done);
    }
  }
}

TEST(ChunkedBody, TheLargestSizeIsAccepted) {
  zlq_soap::ChunkedBody body;
  const std::string line = "ffffffffffffffff\r\n";
  // All 18 bytes are framing, 16 digits and the line end, so scan takes the whole line and then
  // waits for data. Sixteen f digits make 2^64 - 1, which data_left has to hold without wrapping.
  EXPECT_EQ(body.scan(line.data(), line.size()), line.size());
  ASSERT_TRUE(body.in_data());
  EXPECT_EQ(body.data_left(), UINT64_MAX);
}

}  // namespace
