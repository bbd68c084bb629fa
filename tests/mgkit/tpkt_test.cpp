// TPKT framing: frames come out whole however the stream is cut, a frame
// longer than a message may be is read past and told, and a damaged header
// ends reading for good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convergence/transport/tpkt.h"

namespace {

using mgkit::tpt::kMaxMessageBytes;
using mgkit::tpt::TpktFault;
using mgkit::tpt::TpktReader;

std::string frame(const std::string& payload) {
  std::string out;
  EXPECT_TRUE(mgkit::tpt::appendTpktFrame(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(), &out));
  return out;
}

// Feeds stream in pieces of chunk bytes; the frames (one too long as
// "<N bytes>") and the fault.
std::pair<std::vector<std::string>, TpktFault> read(const std::string& stream, std::size_t chunk) {
  TpktReader reader;
  std::vector<std::string> frames;
  TpktFault fault = TpktFault::None;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    const std::size_t n = std::min(chunk, stream.size() - at);
    fault = reader.feed(
        reinterpret_cast<const std::uint8_t*>(stream.data() + at), n,
        [&](const std::uint8_t* d, std::size_t len) { frames.emplace_back(reinterpret_cast<const char*>(d), len); },
        [&](std::size_t len) { frames.push_back("<" + std::to_string(len) + " bytes>"); });
    EXPECT_LE(reader.buffered(), kMaxMessageBytes + 4) << "at most one message kept";
  }
  return {frames, fault};
}

TEST(Tpkt, FramesComeOutWholeHoweverTheStreamIsCut) {
  const std::vector<std::string> sent = {"x", std::string(300, 'a'), std::string(kMaxMessageBytes, 'b'), "end"};
  std::string stream;
  for (const auto& s : sent) stream += frame(s);
  EXPECT_EQ(stream.substr(0, 4), std::string("\x03\x00\x00\x05", 4)) << "the length counts the header";
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{4096},
                            stream.size()}) {
    auto [frames, fault] = read(stream, chunk);
    EXPECT_EQ(fault, TpktFault::None) << "chunk " << chunk;
    EXPECT_EQ(frames, sent) << "chunk " << chunk;
  }
}

// TPKT carries up to 65531 bytes: a frame over a message's bound is a
// frame all the same, not a fault of the stream.
TEST(Tpkt, AFrameLongerThanAMessageIsReadPastAndTheStreamGoesOn) {
  std::string tooLong = std::string("\x03\x00\xff\xff", 4) + std::string(65531, 'z');
  std::string oneOver = std::string("\x03\x00\xff\xe8", 4) + std::string(kMaxMessageBytes + 1, 'y');
  const std::string stream = frame("before") + tooLong + oneOver + frame("after");
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{16384}, stream.size()}) {
    auto [frames, fault] = read(stream, chunk);
    EXPECT_EQ(fault, TpktFault::None) << "chunk " << chunk;
    EXPECT_EQ(frames, (std::vector<std::string>{"before", "<65531 bytes>", "<65508 bytes>", "after"}))
        << "chunk " << chunk;
  }
}

TEST(Tpkt, ADamagedHeaderEndsReadingForGood) {
  struct Case {
    const char* what;
    std::string header;
    TpktFault fault;
  };
  const Case cases[] = {
      {"version 2", std::string("\x02\x00\x00\x08", 4), TpktFault::BadVersion},
      {"text", "GET / HTTP/1.0\r\n", TpktFault::BadVersion},
      {"empty frame", std::string("\x03\x00\x00\x04", 4), TpktFault::BadLength},
      {"shorter than its header", std::string("\x03\x00\x00\x02", 4), TpktFault::BadLength},
  };
  for (const Case& c : cases) {
    auto [frames, fault] = read(frame("before") + c.header + frame("after"), 1);
    EXPECT_EQ(fault, c.fault) << c.what;
    EXPECT_EQ(frames, std::vector<std::string>{"before"}) << c.what << ": nothing after the fault";
  }
}

TEST(Tpkt, OnlyMessagesThatFitAreFramed) {
  std::string out;
  const std::string big(kMaxMessageBytes + 1, 'x');
  EXPECT_FALSE(mgkit::tpt::appendTpktFrame(reinterpret_cast<const std::uint8_t*>(big.data()), big.size(), &out));
  EXPECT_FALSE(mgkit::tpt::appendTpktFrame(reinterpret_cast<const std::uint8_t*>(big.data()), 0, &out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
