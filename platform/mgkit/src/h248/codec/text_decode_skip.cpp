// Where a transaction that did not read ends, so that the transactions
// after it in its message are read all the same (H.248.1 section 8.3).
// Its braces are counted, not its grammar followed: inside a quoted string,
// a comment or the octet string of a Local or Remote descriptor (where
// H.248 text lets SDP hold braces and quotes) a brace counts for nothing.
#include "h248/codec/text_decoder.h"

namespace mgkit::codec::text {

namespace {

// A word before LBRKT that opens an octet string: Local or Remote (L, R),
// after LBRKT or COMMA where a descriptor stands (a TerminationID, after
// EQUAL, may have either name).
bool opensOctetString(std::string_view word, char before) {
  if (before != '{' && before != ',') return false;
  const Tok t = keyword(word);
  return t == Tok::Local || t == Tok::Remote;
}

}  // namespace

bool Decoder::skipTransaction(size_t start) {
  Scanner s = s_;
  s.moveTo(start);
  int depth = 0;
  char before = 0;  // the last punctuation mark, or 'w' after a word
  while (!s.atEnd()) {
    const U8 c = static_cast<U8>(s.peek());
    if (c == '"') {
      s.advance();
      while (!s.atEnd() && s.peek() != '"') s.advance();
      if (s.atEnd()) break;
      s.advance();
      before = '"';
    } else if (c == ';') {
      while (!s.atEnd() && !is(static_cast<U8>(s.peek()), kEol)) s.advance();
    } else if (is(c, kSafe)) {
      const std::string_view word = s.safeRun();
      const Scanner afterWord = s;
      try {
        if (opensOctetString(word, before) && s.accept('{')) {
          size_t unescaped = 0;
          s.octetString(&unescaped);
          before = '}';
          continue;
        }
      } catch (const Failure&) {
        break;  // a comment or octet string the message ends in
      }
      s = afterWord;
      before = 'w';
    } else {
      s.advance();
      if (is(c, kLwsp)) continue;
      before = static_cast<char>(c);
      if (c == '{') ++depth;
      if (c != '}') continue;
      if (--depth < 0) break;
      if (depth > 0) continue;
      s.skipLwsp();
      s_ = s;
      return true;
    }
  }
  s_ = s;
  return false;
}

}  // namespace mgkit::codec::text
