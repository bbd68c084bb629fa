// What the binary decoder reads, the text encoder can write. Every message
// of the binary corpus (our encoding of tests/mgkit/ber_corpus) is read
// again with one element emptied or taken out, one at a time: what still
// decodes must encode as text, unless it holds what text has no form for
// (501: a name by number, SDP as property groups, several terminations in
// a command); a failure to write records that were read never says 400.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "h248/codec/mgco_codec.h"
#include "hex_bytes.h"
#include "mgkit/mgco_utl.h"
#include "testsupport/escript_oracle.h"

namespace {

using mgkit::codec::CodecError;

// One BER element: where its header starts, where its content starts and
// ends, and the elements inside it when it is constructed.
struct Node {
  size_t at = 0, pos = 0, end = 0;
  bool constructed = false;
  std::vector<Node> inner;
};

// The elements of b[from, to), each with its own; false when they are not
// well formed (the messages here are ours, so they always are).
bool parse(const std::string& b, size_t from, size_t to, std::vector<Node>* out) {
  while (from < to) {
    Node n;
    n.at = from;
    const auto octet = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    n.constructed = (octet(from) & 0x20) != 0;
    size_t p = from + 1;
    if (p >= to) return false;
    size_t len = octet(p++);
    if (len & 0x80) {
      const size_t octets = len & 0x7F;
      len = 0;
      for (size_t i = 0; i < octets; ++i) len = len << 8 | octet(p++);
    }
    n.pos = p;
    n.end = p + len;
    if (n.end > to || (n.constructed && !parse(b, n.pos, n.end, &n.inner))) return false;
    out->push_back(n);
    from = n.end;
  }
  return true;
}

enum class Change { Empty, Drop };

// The element written again, with `target` emptied or dropped; `target`
// counts down the elements in the order they start.
std::string rewrite(const std::string& b, const Node& n, size_t& target, Change change) {
  const unsigned id = static_cast<unsigned char>(b[n.at]);
  if (target-- == 0) return change == Change::Drop ? "" : bertest::element(id, "");
  std::string content;
  if (!n.constructed) {
    content = b.substr(n.pos, n.end - n.pos);
  } else {
    for (const Node& c : n.inner) content += rewrite(b, c, target, change);
  }
  return bertest::element(id, content);
}

size_t countNodes(const std::vector<Node>& nodes) {
  size_t n = 0;
  for (const Node& c : nodes) n += 1 + countNodes(c.inner);
  return n;
}

std::vector<std::string> binaryCorpus() {
  std::vector<std::string> out;
  for (const auto& path : mgtest::filesIn(MGKIT_BER_CORPUS, ".txt")) {
    const std::string text = mgtest::readWhole(path);
    CodecError err;
    MgMgcoMsg* msg = mgkit::codec::decodeText(reinterpret_cast<const U8*>(text.data()), text.size(), &err);
    EXPECT_NE(msg, nullptr) << path << ": " << err.text;
    std::string ber;
    if (msg && mgkit::codec::encodeBinary(*msg, &ber, &err)) out.push_back(ber);
    mgUtlDelMgMgcoMsg(msg);
  }
  return out;
}

TEST(BerTextForm, WhatStillDecodesWithAnElementEmptiedOrDroppedHasATextForm) {
  const std::vector<std::string> corpus = binaryCorpus();
  ASSERT_GT(corpus.size(), 30u);
  size_t tried = 0, decoded = 0;
  for (const std::string& ber : corpus) {
    std::vector<Node> top;
    ASSERT_TRUE(parse(ber, 0, ber.size(), &top));
    ASSERT_EQ(top.size(), 1u);
    const size_t nodes = countNodes(top);
    for (Change change : {Change::Empty, Change::Drop}) {
      for (size_t i = 1; i < nodes; ++i) {
        size_t target = i;
        const std::string changed = rewrite(ber, top[0], target, change);
        CodecError err;
        MgMgcoMsg* msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(changed.data()), changed.size(), &err);
        ++tried;
        if (!msg) continue;
        ++decoded;
        std::string text;
        if (!mgkit::codec::encodeText(*msg, &text, &err)) {
          EXPECT_EQ(err.code, 501) << (change == Change::Empty ? "emptied" : "dropped") << " element " << i
                                   << " of " << bertest::hexOf(ber) << ": " << err.text;
        }
        mgUtlDelMgMgcoMsg(msg);
      }
    }
  }
  EXPECT_GT(decoded, tried / 10) << "of " << tried << " changes, enough still decode for the test to mean something";
}

}  // namespace
