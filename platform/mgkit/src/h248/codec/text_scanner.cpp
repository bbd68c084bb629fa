// The scanner's slower paths: comments, quoted strings and octet strings.
#include "h248/codec/text_scanner.h"

namespace mgkit::codec::text {

// COMMENT = ";" *(SafeChar / RestChar / WSP / %x22) EOL. A comment that the
// message ends in takes no line end: nothing follows that it could hide.
void Scanner::skipComment() {
  ++cur_;
  while (cur_ < end_ && !is(*cur_, kEol)) {
    if (!is(*cur_, kQuoted) && *cur_ != '"') failSyntax("character not allowed in a comment");
    ++cur_;
  }
}

std::string_view Scanner::quoted() {
  const U8* start = ++cur_;
  while (cur_ < end_ && *cur_ != '"') {
    if (!is(*cur_, kQuoted)) failSyntax("character not allowed in a quoted string");
    ++cur_;
  }
  if (cur_ == end_) failSyntax("unterminated quoted string");
  std::string_view s = view(start, cur_);
  ++cur_;
  return s;
}

// octetString = *(nonEscapeChar); nonEscapeChar = ( "\}" / %x01-7C / %x7E-FF )
std::string_view Scanner::octetString(size_t* unescaped) {
  const U8* start = cur_;
  size_t escapes = 0;
  for (;;) {
    if (cur_ == end_) failSyntax("unterminated octet string");
    U8 c = *cur_;
    if (c == '}') break;
    if (c == 0) failSyntax("NUL in an octet string");
    if (c == '\\' && cur_ + 1 < end_ && cur_[1] == '}') {
      ++escapes;
      cur_ += 2;
      continue;
    }
    ++cur_;
  }
  std::string_view s = view(start, cur_);
  ++cur_;
  *unescaped = s.size() - escapes;
  return s;
}

const char* Scanner::expected(char c) {
  switch (c) {
    case '=':
      return "expected =";
    case '{':
      return "expected {";
    case '}':
      return "expected }";
    case ',':
      return "expected ,";
    case ':':
      return "expected :";
    case ']':
      return "expected ]";
    case '>':
      return "expected >";
    case '/':
      return "expected /";
    default:
      return "unexpected character";
  }
}

}  // namespace mgkit::codec::text
