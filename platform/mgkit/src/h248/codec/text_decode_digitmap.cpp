// Decoding digit maps of H.248 text: the DigitMap descriptor, its timers,
// and the digit map itself, kept both as its body text (dmIn, without white
// space, line ends and comments) and parsed (dm).
#include "h248/codec/text_decoder.h"
#include "h248/codec/version_rules.h"

namespace mgkit::codec::text {

namespace {

bool timerLetter(int c, int* which) {
  switch (c | 0x20) {
    case 't':
      *which = 0;
      return true;
    case 's':
      *which = 1;
      return true;
    case 'l':
      *which = 2;
      return true;
    case 'z':
      *which = 3;
      return true;
  }
  return false;
}

}  // namespace

// digitMapDescriptor = DigitMapToken EQUAL ((LBRKT digitMapValue RBRKT) /
//                      (digitMapName [LBRKT digitMapValue RBRKT]))
void Decoder::digitMapDescriptor(MgMgcoDigMapDesc& d) {
  d.pres.pres = PRSNT_NODEF;
  s_.expect('=');
  if (s_.peek() != '{') {
    name(d.name, word());
    if (s_.peekAfterLwsp() != '{') return;
  }
  open();
  digitMapValue(d.val);
  close();
}

// digitMapValue = ["T" COLON Timer COMMA] ["S" COLON Timer COMMA] ["L" COLON Timer COMMA]
//                 ["Z" COLON Timer COMMA] digitMap   (Z from version 2); Timer = 1*2DIGIT
void Decoder::digitMapValue(MgMgcoDigMapVal& v) {
  v.pres.pres = PRSNT_NODEF;
  TknU8* timers[] = {&v.t, &v.s, &v.l, &v.z};
  int which = 0;
  while (s_.peekAt(1) == ':' && timerLetter(s_.peek(), &which)) {
    if (which == 3) needVersion2(v2only::kZTimer);
    if (timers[which]->pres) s_.failSyntax("digit map timer appears twice");
    s_.advance(2);
    std::string_view digits = s_.runOf(kDigit);
    uint32_t t = 0;
    if (!parseDecimal(digits, 2, 99, &t)) s_.failSyntax("bad digit map timer");
    *timers[which] = {PRSNT_NODEF, static_cast<U8>(t)};
    s_.expect(',');
  }
  digitMap(v.dm, v.dmIn);
}

void Decoder::digitMapOnly(MgMgcoDigMapVal& v) {
  digitMap(v.dm, v.dmIn);
  if (!s_.atEnd()) s_.failSyntax("expected the end of the digit map");
}

// digitMap = (digitString / LWSP "(" LWSP digitStringList LWSP ")" LWSP)
// digitStringList = digitString *( LWSP "|" LWSP digitString )
void Decoder::digitMap(MgMgcoDigMap& dm, TknStrOSXL& body) {
  s_.skipLwsp();
  size_t start = s_.offset();
  ListFill<MgMgcoDigStr> strings(*this, dm.num, dm.ds);
  if (s_.peek() == '(') {
    s_.advance();
    do {
      s_.skipLwsp();
      digitString(*strings.add());
    } while (s_.accept('|'));
    if (s_.peek() != ')') s_.failSyntax("expected | or )");
    s_.advance();
  } else {
    digitString(*strings.add());
  }
  // The body as read, without its LWSP: digit maps hold no ";", so every
  // ";" starts a comment that runs to its line end.
  size_t end = s_.offset();
  s_.skipLwsp();
  Scanner span(s_.at(start), end - start);
  auto* text = static_cast<U8*>(allocate(end - start + 1));
  U16 len = 0;
  while (!span.atEnd()) {
    if (span.skipLwsp()) continue;
    text[len++] = static_cast<U8>(span.peek());
    span.advance();
  }
  body = {PRSNT_NODEF, len, text};
}

// digitString = 1*(digitStringElement); digitStringElement = digitPosition [DOT]
// digitPosition = digitMapLetter / digitMapRange
// digitMapRange = ("x" / (LWSP "[" LWSP digitLetter LWSP "]" LWSP))
void Decoder::digitString(MgMgcoDigStr& ds) {
  ListFill<MgMgcoDigStrElem> elems(*this, ds.num, ds.elems);
  for (;;) {
    Scanner mark = s_;
    s_.skipLwsp();
    int c = s_.peek();
    if (c == '[') {
      MgMgcoDigStrElem& e = *elems.add();
      e.type = {PRSNT_NODEF, MGT_DIGSTR_RNG};
      digitRange(e.u.range);
    } else {
      s_ = mark;
      c = s_.peek();
      bool range = c == 'x' || c == 'X';
      if (!range && !isDigitMapLetter(c)) break;
      s_.advance();
      MgMgcoDigStrElem& e = *elems.add();
      if (range) {
        e.type = {PRSNT_NODEF, MGT_DIGSTR_RNG};
        e.u.range.type = {PRSNT_NODEF, MGT_DIGMAPRNG_ANY};
      } else {
        e.type = {PRSNT_NODEF, MGT_DIGSTR_LET};
        e.u.let = {PRSNT_NODEF, static_cast<U8>(c)};
      }
    }
    if (s_.peek() == '.') {
      s_.advance();
      ds.elems[ds.num.val - 1]->dot.pres = PRSNT_NODEF;
    }
  }
  if (elems.size() == 0) s_.failSyntax("expected a digit string");
}

// "[" LWSP digitLetter LWSP "]" LWSP; digitLetter = *((DIGIT "-" DIGIT) / digitMapLetter)
void Decoder::digitRange(MgMgcoDigMapRng& r) {
  s_.advance();
  s_.skipLwsp();
  r.type = {PRSNT_NODEF, MGT_DIGMAPRNG_LET};
  ListFill<MgMgcoDigRng> letters(*this, r.u.let.num, r.u.let.mapLets);
  for (int c = s_.peek(); isDigitMapLetter(c); c = s_.peek()) {
    s_.advance();
    MgMgcoDigRng& g = *letters.add();
    g.pres.pres = PRSNT_NODEF;
    g.low = {PRSNT_NODEF, static_cast<U8>(c)};
    if (s_.peek() == '-') {
      int up = s_.peekAt(1);
      if (c < '0' || c > '9' || up < '0' || up > '9') s_.failSyntax("a range in a digit map is digit-digit");
      s_.advance(2);
      g.up = {PRSNT_NODEF, static_cast<U8>(up)};
    }
  }
  s_.skipLwsp();
  if (s_.peek() != ']') s_.failSyntax(Scanner::expected(']'));
  s_.advance();
  s_.skipLwsp();
}

}  // namespace mgkit::codec::text
