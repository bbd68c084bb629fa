// The scanner of H.248 text: a cursor over the received bytes that skips
// white space, line ends and comments where the grammar allows them, and
// reads the runs of characters the parser is made of. It never moves past
// the end it was given; every failure leaves with the offset where reading
// stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <vector>

#include "h248/codec/text_syntax.h"
#include "mgkit/gen.h"
#include "mgkit/mgco.h"
#include "mgkit/mgco_errors.h"

namespace mgkit::codec {
struct CodecError;
}

namespace mgkit::codec::text {

// Why reading or writing stopped: the H.248.1 error code, its text, and the
// byte offset. Thrown inside the codec, turned into a CodecError at its edge.
struct Failure {
  U16 code;
  const char* text;
  size_t where;
};

// Fills the codec's error from a failure: the code, its standard text with
// what failed after it, and the offset.
void fillError(CodecError* err, const Failure& f);

// A whole message from a reading per transaction: msg when nothing is
// broken, else null (msg freed) with the first fault in err.
MgMgcoMsg* wholeMessage(MgMgcoMsg* msg, const std::vector<CodecError>& broken, CodecError* err);

class Scanner {
 public:
  Scanner(const U8* data, size_t len) : begin_(data), cur_(data), end_(data + len) {}

  size_t offset() const { return static_cast<size_t>(cur_ - begin_); }
  bool atEnd() const { return cur_ == end_; }
  // The next byte, or -1 at the end.
  int peek() const { return cur_ < end_ ? *cur_ : -1; }
  int peekAt(size_t ahead) const { return ahead < static_cast<size_t>(end_ - cur_) ? cur_[ahead] : -1; }
  void advance(size_t n = 1) { cur_ += n; }
  // Back or on to an offset within the message.
  void moveTo(size_t offset) { cur_ = begin_ + offset; }
  // Whether the next n bytes are those of p, and more follow.
  bool startsWithBefore(const char* p, size_t n) const {
    return static_cast<size_t>(end_ - cur_) > n && std::memcmp(cur_, p, n) == 0;
  }
  // The byte at an offset already read.
  const U8* at(size_t offset) const { return begin_ + offset; }

  // LWSP: any run of WSP, EOL and comments. True when it skipped anything.
  bool skipLwsp() {
    if (cur_ == end_ || !is(*cur_, kLwsp)) return false;  // compact text has none
    const U8* start = cur_;
    while (cur_ < end_) {
      if (is(*cur_, kWsp | kEol))
        ++cur_;
      else if (*cur_ == ';')
        skipComment();
      else
        break;
    }
    return cur_ != start;
  }

  // A punctuation mark with LWSP on both sides (EQUAL, LBRKT, RBRKT,
  // COMMA, INEQUAL, LSBRKT, RSBRKT): consumed when it is next.
  bool accept(char c) {
    skipLwsp();
    if (cur_ < end_ && *cur_ == static_cast<U8>(c)) {
      ++cur_;
      skipLwsp();
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!accept(c)) failSyntax(expected(c));
  }
  // The next byte after LWSP, left in place.
  int peekAfterLwsp() {
    skipLwsp();
    return peek();
  }

  // 1*(SafeChar) at the cursor; empty when none.
  std::string_view safeRun() {
    const U8* start = cur_;
    while (cur_ < end_ && is(*cur_, kSafe)) ++cur_;
    return view(start, cur_);
  }
  // The same, with the classes all its bytes share in *common.
  std::string_view safeRun(uint16_t* common) {
    const U8* start = cur_;
    uint16_t all = 0xFFFF;
    for (; cur_ < end_; ++cur_) {
      const uint16_t c = kCharClass[*cur_];
      if (!(c & kSafe)) break;
      all &= c;
    }
    *common = all;
    return view(start, cur_);
  }
  // A run of the given classes at the cursor.
  std::string_view runOf(uint16_t classes) {
    const U8* start = cur_;
    while (cur_ < end_ && is(*cur_, classes)) ++cur_;
    return view(start, cur_);
  }
  // The bytes of a quotedString, the cursor on its opening quote.
  std::string_view quoted();

  // The octet string of a Local or Remote descriptor, the cursor after its
  // LBRKT: up to the closing brace (consumed), `\}` counted as one byte of
  // the string. unescaped tells the length once each `\}` is read as `}`.
  std::string_view octetString(size_t* unescaped);

  [[noreturn]] void fail(U16 code, const char* text) const { throw Failure{code, text, offset()}; }
  [[noreturn]] void failSyntax(const char* text) const { fail(kSyntaxErrorInMessage, text); }
  [[noreturn]] void failAt(size_t where, U16 code, const char* text) const {
    throw Failure{code, text, where};
  }

  static const char* expected(char c);

 private:
  void skipComment();
  static std::string_view view(const U8* from, const U8* to) {
    return {reinterpret_cast<const char*>(from), static_cast<size_t>(to - from)};
  }

  const U8* begin_;
  const U8* cur_;
  const U8* end_;
};

}  // namespace mgkit::codec::text
