// A digit map body in two passes: the symbols without white space and
// comments (which is dmIn), then alternatives and positions parsed from
// them with every count bounded.
#include "codec/digit_map.h"

#include <vector>

namespace mgkit::codec {

namespace {

// The letter x is left out because digitString handles it by itself; inside brackets it is
// therefore a syntax fault.
bool isLetter(U8 c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'K') || (c >= 'a' && c <= 'k') || c == 'L' || c == 'l' ||
         c == 'S' || c == 's' || c == 'Z' || c == 'z';
}

bool isDigit(U8 c) { return c >= '0' && c <= '9'; }

// Recursive descent over the stripped symbols with one shared cursor, i_. Each method leaves it
// after what it consumed, or at the symbol where it gave up, which is what fault reports.
class Parser {
 public:
  Parser(const U8* s, const size_t* at, size_t n, EventArena& arena) : s_(s), at_(at), n_(n), arena_(arena) {}

  // Alternatives are gathered in a vector first, since their number is known only at the end, then
  // copied to an arena array. Running out of memory returns without touching *where.
  DigitMapFault run(MgMgcoDigMap* dm, size_t* where) {
    std::vector<MgMgcoDigStr*> strings;
    const bool paren = n_ && s_[0] == '(';
    if (paren) ++i_;
    for (;;) {
      MgMgcoDigStr* ds = arena_.make<MgMgcoDigStr>();
      if (!ds) return DigitMapFault::NoMemory;
      if (const DigitMapFault f = digitString(ds); f != DigitMapFault::None) return fault(f, where);
      if (strings.size() == kMaxDigitStrings) return fault(DigitMapFault::TooLong, where);
      strings.push_back(ds);
      // Only a parenthesised map may have alternatives: (1|2x) yields two strings, whereas 1|2x
      // stops at the bar and fails the check for leftover symbols below.
      if (!paren || i_ == n_ || s_[i_] != '|') break;
      ++i_;
    }
    if (paren && (i_ == n_ || s_[i_++] != ')')) return fault(DigitMapFault::Syntax, where);
    if (i_ != n_) return fault(DigitMapFault::Syntax, where);
    dm->num.pres = PRSNT_NODEF;
    dm->num.val = static_cast<U16>(strings.size());
    dm->ds = static_cast<MgMgcoDigStr**>(arena_.alloc(sizeof(MgMgcoDigStr*) * strings.size()));
    if (!dm->ds) return DigitMapFault::NoMemory;
    for (size_t k = 0; k < strings.size(); ++k) dm->ds[k] = strings[k];
    return DigitMapFault::None;
  }

 private:
  // Turns the cursor into an offset in the original body. At the end of the symbols it gives the
  // place just after the last one, or 0 when there are none.
  DigitMapFault fault(DigitMapFault f, size_t* where) {
    *where = i_ < n_ ? at_[i_] : (n_ ? at_[n_ - 1] + 1 : 0);
    return f;
  }

  // Reads positions up to a bar, a closing parenthesis or the end, and leaves that symbol for run
  // to judge.
  DigitMapFault digitString(MgMgcoDigStr* ds) {
    std::vector<MgMgcoDigStrElem*> elems;
    while (i_ < n_ && s_[i_] != '|' && s_[i_] != ')') {
      if (elems.size() == kMaxDigitPositions) return DigitMapFault::TooLong;
      MgMgcoDigStrElem* e = arena_.make<MgMgcoDigStrElem>();
      if (!e) return DigitMapFault::NoMemory;
      const U8 c = s_[i_];
      if (c == 'x' || c == 'X') {
        // Element type 0 is a range and 1 a single letter. Within a range, type 0 stands for x and
        // 1 for a bracketed list.
        e->type = {PRSNT_NODEF, 0};
        e->u.range.type = {PRSNT_NODEF, 0};
        ++i_;
      } else if (c == '[') {
        ++i_;
        e->type = {PRSNT_NODEF, 0};
        e->u.range.type = {PRSNT_NODEF, 1};
        if (const DigitMapFault f = range(&e->u.range.u.let); f != DigitMapFault::None) return f;
      } else if (isLetter(c)) {
        e->type = {PRSNT_NODEF, 1};
        e->u.let = {PRSNT_NODEF, c};
        ++i_;
      } else {
        return DigitMapFault::Syntax;
      }
      // The dot belongs to the position just read. A leading or doubled dot reaches the branches
      // above as a symbol of its own and is a syntax fault.
      if (i_ < n_ && s_[i_] == '.') {
        e->dot.pres = PRSNT_NODEF;
        ++i_;
      }
      elems.push_back(e);
    }
    // Refuses empty alternatives, as in (1||2) or (), so the array below has at least one entry.
    if (elems.empty()) return DigitMapFault::Syntax;
    ds->num = {PRSNT_NODEF, static_cast<U16>(elems.size())};
    ds->elems = static_cast<MgMgcoDigStrElem**>(arena_.alloc(sizeof(MgMgcoDigStrElem*) * elems.size()));
    if (!ds->elems) return DigitMapFault::NoMemory;
    for (size_t k = 0; k < elems.size(); ++k) ds->elems[k] = elems[k];
    return DigitMapFault::None;
  }

  // After '[': letters and digit-digit ranges up to ']'. A letter is a
  // range of one (low only).
  DigitMapFault range(MgMgcoDigMapLet* let) {
    MgMgcoDigRng* items[kMaxRangeItems];
    size_t k = 0;
    while (i_ < n_ && s_[i_] != ']') {
      // Tested before each item is read, which keeps k within the fixed array.
      if (k == kMaxRangeItems) return DigitMapFault::TooLong;
      MgMgcoDigRng* rng = arena_.make<MgMgcoDigRng>();
      if (!rng) return DigitMapFault::NoMemory;
      const U8 c = s_[i_];
      if (!isLetter(c)) return DigitMapFault::Syntax;
      rng->pres.pres = PRSNT_NODEF;
      rng->low = {PRSNT_NODEF, c};
      ++i_;
      if (i_ < n_ && s_[i_] == '-') {
        // Both ends must be digits: 1-5 gives low 1 and up 5, but a-c is refused. The bound is
        // tested before the symbol after the dash is read.
        if (!isDigit(c) || i_ + 1 >= n_ || !isDigit(s_[i_ + 1])) return DigitMapFault::Syntax;
        rng->up = {PRSNT_NODEF, s_[i_ + 1]};
        i_ += 2;
      }
      items[k++] = rng;
    }
    if (i_ == n_) return DigitMapFault::Syntax;
    ++i_;  // ']'
    let->num = {PRSNT_NODEF, static_cast<U16>(k)};
    // Empty brackets are accepted and give a count of 0 without an array.
    if (k == 0) return DigitMapFault::None;
    let->mapLets = static_cast<MgMgcoDigRng**>(arena_.alloc(sizeof(MgMgcoDigRng*) * k));
    if (!let->mapLets) return DigitMapFault::NoMemory;
    for (size_t j = 0; j < k; ++j) let->mapLets[j] = items[j];
    return DigitMapFault::None;
  }

  const U8* s_;
  const size_t* at_;  // offset in the body of each symbol
  size_t n_;
  size_t i_ = 0;
  EventArena& arena_;
};

}  // namespace

DigitMapFault parseDigitMap(const U8* body, size_t len, EventArena& arena, MgMgcoDigMapVal* out, size_t* where) {
  *where = 0;
  // The extra byte keeps the request above zero for an empty body.
  U8* symbols = static_cast<U8*>(arena.alloc(len + 1));
  std::vector<size_t> at;
  if (!symbols) return DigitMapFault::NoMemory;
  at.reserve(len);
  size_t n = 0;
  for (size_t i = 0; i < len; ++i) {
    const U8 c = body[i];
    if (c == ';') {
      while (i < len && body[i] != '\n' && body[i] != '\r') ++i;
      // The inner loop stops on the line end, and the step of the for loop then passes it.
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    // symbols and at grow together: the body "1 2" gives the symbols 1 and 2 with offsets 0 and 2.
    symbols[n++] = c;
    at.push_back(i);
  }
  // Set before parsing, so dmIn is filled even when the parser reports a fault. It shares the
  // arena bytes the parser reads.
  out->dmIn = {PRSNT_NODEF, static_cast<U16>(n), symbols};
  Parser p(symbols, at.data(), n, arena);
  return p.run(&out->dm, where);
}

}  // namespace mgkit::codec
