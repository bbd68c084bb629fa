// Character classes and word checks of H.248 text (Annex B ABNF).
#include "h248/codec/text_syntax.h"

namespace mgkit::codec::text {

namespace {

// Checks whether a word fits one of the H.248 text forms, mostly by looking its bytes up in the
// shared class table, and sorts bare values into numbers, booleans and plain words. Most checks
// look at length and first character before the rest, and the path checks build on each other.
// Value reading goes through the canonical decimal test down to the plain decimal parser. The
// functions keep no state and report failure by their result, without throwing.
template <class Pred>
bool all(std::string_view s, Pred pred) {
  for (char c : s)
    if (!pred(static_cast<uint8_t>(c))) return false;
  return true;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Only A-Z is folded, so pairs that differ just in bit 0x20, such as "@" and "`", stay distinct.
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerChar(a[i]) != lowerChar(b[i])) return false;
  return true;
}

bool hasUpperCase(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

bool isName(std::string_view s) {
  return !s.empty() && s.size() <= kMaxNameLength && is(static_cast<uint8_t>(s[0]), kAlpha) &&
         allOf(s, kNameChar);
}

bool isExtensionName(std::string_view s) {
  // Tested byte by byte because allOf needs one class shared by the whole word: "a1" shares
  // neither kAlpha nor kDigit.
  return !s.empty() && s.size() <= 6 && all(s, [](uint8_t c) { return is(c, kAlpha | kDigit); });
}

bool isPathLocal(std::string_view s) {
  // One leading "*" is dropped, so "*" alone and "**a" fail, while "a*" passes through kPathChar.
  if (!s.empty() && s[0] == '*') s.remove_prefix(1);
  return !s.empty() && is(static_cast<uint8_t>(s[0]), kAlpha | kDigit) && allOf(s, kPathChar);
}

bool isPathDomain(std::string_view s) {
  return !s.empty() && s.size() <= kMaxNameLength &&
         (is(static_cast<uint8_t>(s[0]), kAlpha | kDigit) || s[0] == '*') && allOf(s, kDomainChar);
}

bool isPathName(std::string_view s) {
  if (s.empty() || s.size() > kMaxNameLength) return false;
  size_t at = findChar(s, '@');
  if (at == std::string_view::npos) return isPathLocal(s);
  // The split is at the first "@"; a second one lands in the domain part, whose class lacks it.
  return isPathLocal(s.substr(0, at)) && isPathDomain(s.substr(at + 1));
}

bool isDomainName(std::string_view s) {
  return !s.empty() && s.size() <= kMaxNameLength && is(static_cast<uint8_t>(s[0]), kAlpha | kDigit) &&
         all(s, [](uint8_t c) { return is(c, kAlpha | kDigit) || c == '-' || c == '.'; });
}

bool isSafeRun(std::string_view s) { return !s.empty() && allOf(s, kSafe); }

bool isQuotable(std::string_view s) { return allOf(s, kQuoted); }

bool parseDecimal(std::string_view s, size_t maxDigits, uint32_t max, uint32_t* out) {
  // Callers' maxDigits must keep v within 64 bits; ten digits do. Leading zeros pass here, and
  // *out is written only on success.
  if (s.empty() || s.size() > maxDigits) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > max) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// digitMap = (digitString / "(" digitStringList ")"); digitString = 1*(digitPosition [DOT]);
// digitPosition = digitMapLetter / "x" / "[" *((DIGIT "-" DIGIT) / digitMapLetter) "]"
bool isDigitMapBody(std::string_view s) {
  size_t pos = 0;
  auto digit = [&](size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
  auto digitString = [&] {
    size_t positions = 0;
    while (pos < s.size()) {
      char c = s[pos];
      if (isDigitMapLetter(c) || c == 'x' || c == 'X') {
        ++pos;
      } else if (c == '[') {
        for (++pos; pos < s.size() && s[pos] != ']';) {
          if (!isDigitMapLetter(s[pos])) return false;
          if (pos + 1 < s.size() && s[pos + 1] == '-') {
            // A range needs a digit on both sides: "[1-5]" moves pos by 3 onto the "]", while
            // "[a-c]" is refused.
            if (!digit(pos) || !digit(pos + 2)) return false;
            pos += 3;
          } else {
            ++pos;
          }
        }
        if (pos == s.size()) return false;
        ++pos;
      } else {
        break;
      }
      ++positions;
      if (pos < s.size() && s[pos] == '.') ++pos;
    }
    return positions > 0;
  };
  // Without parentheses there is just one string, so "1|2" stops at the "|" and fails.
  if (s.empty() || s[0] != '(') return digitString() && pos == s.size();
  pos = 1;
  do {
    if (!digitString()) return false;
  } while (pos < s.size() && s[pos] == '|' && ++pos);
  // The length test comes first, so s[pos] is not read when the ")" is absent.
  return pos + 1 == s.size() && s[pos] == ')';
}

namespace {

// Decimal digits in their canonical form: no leading zero but in "0".
bool canonicalDecimal(std::string_view s, uint32_t max, uint32_t* out) {
  return (s.size() == 1 || (!s.empty() && s[0] != '0')) && parseDecimal(s, 10, max, out);
}

}  // namespace

BareValue classifyBare(std::string_view s) {
  BareValue v;
  if (s.empty()) return v;
  if (canonicalDecimal(s, UINT32_MAX, &v.u)) {
    v.kind = BareValue::Uint;
    return v;
  }
  // 0x and one to eight hex digits, without leading zeros but in "0x0".
  const std::string_view hexDigits = s.size() > 2 ? s.substr(2) : std::string_view();
  if (!hexDigits.empty() && hexDigits.size() <= 8 && s[0] == '0' && lowerChar(s[1]) == 'x' &&
      (hexDigits.size() == 1 || hexDigits[0] != '0')) {
    uint32_t h = 0;
    bool hex = true;
    for (char c : hexDigits) {
      if (!is(static_cast<uint8_t>(c), kHex)) {
        hex = false;
        break;
      }
      // "0x1F" gives 1, then 1 * 16 + 15 = 31.
      h = h * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : lowerChar(c) - 'a' + 10);
    }
    if (hex) {
      v.kind = BareValue::Hex;
      v.u = h;
      return v;
    }
  }
  uint32_t magnitude = 0;
  if (s[0] == '-' && canonicalDecimal(s.substr(1), 2147483648u, &magnitude)) {
    v.kind = BareValue::Sint;
    // Negated in 64 bits because 2147483648 has no positive int32_t; "-2147483648" fits,
    // "-2147483649" stays a Word.
    v.s = static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    return v;
  }
  if (equalsIgnoringCase(s, "on") || equalsIgnoringCase(s, "off")) {
    v.kind = BareValue::Bool;
    v.u = s.size() == 2 ? 1 : 0;
  }
  return v;
}

}  // namespace mgkit::codec::text
