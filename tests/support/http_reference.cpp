#include "testsupport/http_reference.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace zlqtest {
namespace {

using Pos = std::size_t;
// No line length is given by RFC 9112; a recipient refuses what it will not
// process with a 4xx (RFC 9110, 5.4; 414 for a request target, RFC 9112,
// 3). This system's choices: a header line, with the lines folded onto
// it, of at most 8000 bytes (the request-line length RFC 9112, 3
// recommends to support), and a request target of at most 512.
constexpr std::size_t kMaxLine = 8000;
constexpr std::size_t kMaxTarget = 512;

bool Tchar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c));
}
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Trim(const std::string& s) {
  Pos b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == sep) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// A line of a chunked body at `at`: its content [begin, end) without the
// line end; `next` after its LF. Without an LF (whole false) the content
// runs to the input's end, a CR there aside, which may yet be a line end.
struct Line {
  Pos begin, end, next;
  bool whole;
  bool empty() const { return begin == end; }
};

Line LineAt(const std::string& s, Pos at) {
  const Pos lf = s.find('\n', at);
  const Pos stop = lf == std::string::npos ? s.size() : lf;
  const Pos end = stop > at && s[stop - 1] == '\r' ? stop - 1 : stop;
  return {at, end, lf == std::string::npos ? s.size() : lf + 1, lf != std::string::npos};
}

// Before a start line only line ends may come (RFC 9112, 2.2): LF or
// CRLF. A CR that no LF follows breaks the message at the byte after it;
// *broken is then one past that byte.
Pos SkipEmptyLines(const std::string& s, Pos p, Pos* broken) {
  for (; p < s.size() && (s[p] == '\r' || s[p] == '\n'); ++p) {
    if (s[p] == '\r' && p + 1 < s.size() && s[p + 1] != '\n') {
      *broken = p + 2;
      break;
    }
  }
  return p;
}

// How far a message got: `reach` is one past the last byte it needed, the
// input's size + 1 when it needed more than there is.
struct Outcome {
  enum What { complete, failed, clean_end } what = failed;
  int status = 400;
  Pos reach = 0;
  std::string header, body;
  bool last = false;
  Pos trailer = 0;  // where its trailer section begins, once its last chunk has come
};

Outcome Failed(int status, Pos reach) {
  Outcome o;
  o.status = status;
  o.reach = reach;
  return o;
}

bool Version(const std::string& v, bool* http10) {
  if (v.size() != 8 || v.compare(0, 5, "HTTP/") != 0 || !Digit(v[5]) || v[6] != '.' || !Digit(v[7]))
    return false;
  const int major = v[5] - '0', minor = v[7] - '0';
  *http10 = major < 1 || (major == 1 && minor == 0);
  return true;
}

struct Start {
  bool valid = false, http10 = false, post = false;
  int status = 0;
};

bool RegNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || (c != 0 && std::strchr("-._~!$&'()*+,;=%", c));
}

// authority-form: uri-host ":" port (RFC 9112, 3.2.3; RFC 3986, 3.2).
bool Authority(const std::string& t) {
  const Pos colon = t.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string host = t.substr(0, colon), port = t.substr(colon + 1);
  if (!std::all_of(port.begin(), port.end(), Digit)) return false;
  if (host[0] == '[') {
    return host.size() >= 3 && host.back() == ']' &&
           std::all_of(host.begin() + 1, host.end() - 1, [](char c) { return RegNameChar(c) || c == ':'; });
  }
  return std::all_of(host.begin(), host.end(), RegNameChar);
}

// RFC 9112, 3.2: origin-form ("/..."), absolute-form (scheme ":" ...),
// authority-form for CONNECT only, asterisk-form for OPTIONS only.
bool TargetForm(const std::string& method, const std::string& t) {
  if (method == "CONNECT") return Authority(t);
  if (t == "*") return method == "OPTIONS";
  const Pos colon = t.find(':');
  const bool absolute =
      colon != std::string::npos && colon > 0 && Alpha(t[0]) &&
      std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      });
  return t[0] == '/' || absolute;
}

Start RequestLine(const std::string& line) {
  Start st;
  const Pos sp1 = line.find(' ');
  if (sp1 == std::string::npos) return st;
  const Pos sp2 = line.find(' ', sp1 + 1);
  if (sp2 == std::string::npos) return st;
  const std::string method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  if (method.empty() || !std::all_of(method.begin(), method.end(), Tchar)) return st;
  if (target.empty() ||
      !std::all_of(target.begin(), target.end(), [](char c) { return c >= 0x21 && c <= 0x7E; }))
    return st;
  st.valid = Version(line.substr(sp2 + 1), &st.http10) && TargetForm(method, target);
  st.post = method == "POST";
  return st;
}

Start StatusLine(const std::string& line) {
  Start st;
  if (line.size() < 12 || line[8] != ' ' || !Digit(line[9]) || !Digit(line[10]) || !Digit(line[11]))
    return st;
  if (line.size() > 12 && line[12] != ' ') return st;
  st.valid = Version(line.substr(0, 8), &st.http10);
  st.status = std::stoi(line.substr(9, 3));
  return st;
}

// A decimal number within 64 bits.
bool Number(const std::string& s, std::uint64_t* n) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), Digit)) return false;
  *n = 0;
  for (char c : s) {
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (*n > (UINT64_MAX - d) / 10) return false;
    *n = *n * 10 + d;
  }
  return true;
}

// What a header says of its body.
struct Header {
  bool cut = false;  // the input ends before the header does, and nothing broke it before
  Pos broken = 0;    // not 0: one past the byte the header breaks at, with `status`
  int status = 400;
  Pos end = 0;  // after its blank line
  Start start;
  bool has_length = false, length_valid = true;
  std::uint64_t length = 0;
  std::vector<std::string> codings;  // Transfer-Encoding, all fields in turn
  bool has_coding = false;
};

Header Broken(Pos at, int status = 400) {
  Header h;
  h.broken = at;
  h.status = status;
  return h;
}

// A field line's name and value into h; false when it is no field line.
// A server refuses white space before the colon; this user agent reads a
// reply's field past it (RFC 9112, 5.1), but not one that frames the body.
bool Field(const std::string& line, HttpKind kind, Header* h, bool* framing) {
  const Pos colon = line.find(':');
  if (colon == std::string::npos) return false;
  std::string name = line.substr(0, colon);
  const bool spaced = !name.empty() && Blank(name.back());
  while (!name.empty() && Blank(name.back())) name.pop_back();
  if (name.empty() || !std::all_of(name.begin(), name.end(), Tchar)) return false;
  const std::string lower = Lower(name);
  *framing = lower == "content-length" || lower == "transfer-encoding";
  if (spaced && (kind == HttpKind::request || *framing)) return false;
  const std::string value = Trim(line.substr(colon + 1));
  if (lower == "content-length") {
    for (const std::string& part : Split(value, ',')) {
      std::uint64_t n = 0;
      if (!Number(Trim(part), &n) || (h->has_length && n != h->length)) h->length_valid = false;
      h->has_length = true;
      h->length = n;
    }
  } else if (lower == "transfer-encoding") {
    h->has_coding = true;
    for (const std::string& part : Split(value, ',')) {
      const std::string coding = Trim(part.substr(0, part.find(';')));
      if (!Trim(part).empty()) h->codings.push_back(Lower(coding));
    }
  }
  return true;
}

// The header from its first byte at p, line by line. A line ends in LF;
// a CR is no part of its text, and one that no LF follows breaks the
// header at the byte after it; so does a NUL (RFC 9112, 2.2). The header
// breaks at the first byte that shows it broken, else at the LF of the
// first line that is no start line or no field line.
Header ReadHeader(const std::string& s, Pos p, HttpKind kind) {
  const Pos n = s.size();
  const bool request = kind == HttpKind::request;
  Header h;
  enum { start_line, framing_field, other_field } previous = start_line;
  std::size_t length = 0;  // of the line, with the lines it is folded onto
  for (Pos q = p; q < n;) {
    const bool first = q == p;
    const Pos lf = s.find('\n', q);
    if (!first && (q == lf || (s[q] == '\r' && q + 1 == lf))) {
      h.end = lf + 1;
      return h;
    }
    const Pos stop = lf == std::string::npos ? n : lf;
    bool folded = false;
    std::size_t spaces = 0, target = 0;
    std::string line;
    for (Pos i = q; i < stop; ++i) {
      const char c = s[i];
      if (c == '\r') {
        if (i + 1 < n && s[i + 1] != '\n') return Broken(i + 2);
        continue;
      }
      if (c == '\0') return Broken(i + 1);
      if (i == q && first) {
        // The runtime reads a message as HTTP only when it opens with a
        // letter; a method is a token, a status line opens "HTTP/".
        if (request ? !Alpha(c) : c != 'H') return Broken(i + 1);
      } else if (i == q && Blank(c)) {
        // obs-fold: a server may refuse it, a user agent reads it as white
        // space in the field (RFC 9112, 5.2). Whitespace before the first
        // field may be refused (2.2). A fold of a framing field: refused.
        if (request || previous != other_field) return Broken(i + 1);
        folded = true;
      } else if (i == q) {
        length = 0;
      }
      if (++length > kMaxLine) return Broken(i + 1);
      if (first && request) {
        if (c == ' ') {
          ++spaces;
        } else if (spaces == 1 && ++target > kMaxTarget) {
          return Broken(i + 1, 414);
        }
      }
      line += c;
    }
    if (lf == std::string::npos) {
      h.cut = true;
      return h;
    }
    if (first) {
      h.start = request ? RequestLine(line) : StatusLine(line);
      if (!h.start.valid) return Broken(lf + 1);
    } else if (!folded) {
      bool framing = false;
      if (!Field(line, kind, &h, &framing)) return Broken(lf + 1);
      previous = framing ? framing_field : other_field;
    }
    q = lf + 1;
  }
  h.cut = true;
  return h;
}

// A chunked body from p: its content and where it ends, or the byte that
// breaks it.
Outcome ReadChunked(const std::string& s, Pos p) {
  const Pos n = s.size();
  Outcome o;
  for (;;) {
    // chunk-size [ws] [";" extension] line end
    const Line l = LineAt(s, p);
    if (l.begin == n) return Failed(400, n + 1);
    Pos i = l.begin;
    while (i < l.end && Hex(s[i])) ++i;
    if (i == l.begin) return Failed(400, l.begin + 1);
    Pos first = l.begin;
    while (first + 1 < i && s[first] == '0') ++first;
    if (i - first > 16) return Failed(400, first + 17);  // past 64 bits
    const std::uint64_t size = std::stoull(s.substr(first, i - first), nullptr, 16);
    while (i < l.end && Blank(s[i])) ++i;
    if (i < l.end && s[i] == ';') i = std::min(s.find('\r', i), l.end);
    if (i < l.end) {
      if (s[i] != '\r') return Failed(400, i + 1);
      return Failed(400, i + 2);  // a CR and then not an LF
    }
    if (!l.whole) return Failed(400, n + 1);
    const Pos data = l.next;
    if (size == 0) {
      p = data;
      break;
    }
    if (size > n - data) return Failed(400, n + 1);
    o.body.append(s, data, size);
    // then CRLF or LF, and nothing else
    const Pos e = data + size;
    if (e < n && s[e] == '\n') {
      p = e + 1;
    } else if (e < n && s[e] == '\r') {
      if (e + 1 == n) return Failed(400, n + 1);
      if (s[e + 1] != '\n') return Failed(400, e + 2);
      p = e + 2;
    } else {
      return Failed(400, e < n ? e + 1 : n + 1);
    }
  }
  // trailer lines, any bytes, up to an empty one; a CR opens only that one
  const Pos trailer = p;
  auto in_trailer = [trailer](Outcome f) {
    f.trailer = trailer;
    return f;
  };
  for (;;) {
    const Line t = LineAt(s, p);
    if (t.whole && t.empty()) {
      o.what = Outcome::complete;
      o.reach = t.next;
      return in_trailer(o);
    }
    if (p + 1 < n && s[p] == '\r' && s[p + 1] != '\n') return in_trailer(Failed(400, p + 2));
    if (!t.whole) return in_trailer(Failed(400, n + 1));
    p = t.next;
  }
}

// One message from `start`, as if it had no bound.
Outcome ReadOne(const std::string& s, Pos start, HttpKind kind) {
  const Pos n = s.size();
  const bool request = kind == HttpKind::request;
  Pos broken = 0;
  Pos p = SkipEmptyLines(s, start, &broken);
  if (broken != 0) return Failed(400, broken);
  if (p == n) {
    Outcome o;
    o.what = Outcome::clean_end;
    o.reach = n + 1;
    return o;
  }
  std::string header_bytes;
  for (;;) {
    const Header h = ReadHeader(s, p, kind);
    if (h.broken != 0) return Failed(h.status, h.broken);
    if (h.cut) return Failed(400, n + 1);
    header_bytes.append(s, p, h.end - p);
    Outcome o;
    o.what = Outcome::complete;
    o.header = header_bytes;
    o.reach = h.end;
    if (!request && h.start.status / 100 == 1) {  // interim: the reply follows
      p = SkipEmptyLines(s, h.end, &broken);
      if (broken != 0) return Failed(400, broken);
      if (p == n) return Failed(400, n + 1);
      continue;
    }
    if (!request && (h.start.status == 204 || h.start.status == 304)) return o;
    if (h.has_coding) {
      if (h.start.http10) return Failed(400, h.end);
      if (h.codings.empty() || h.codings.back() != "chunked") return Failed(400, h.end);
      // chunked more than once is no list a sender may send (6.1)
      if (std::count(h.codings.begin(), h.codings.end(), "chunked") > 1) return Failed(400, h.end);
      if (h.codings.size() > 1) return Failed(501, h.end);
      Outcome body = ReadChunked(s, h.end);
      if (body.what == Outcome::failed) return body;
      o.body = body.body;
      o.reach = body.reach;
      o.trailer = body.trailer;
      o.last = request && h.has_length;
      return o;
    }
    if (!h.length_valid) return Failed(400, h.end);
    if (h.has_length) {
      if (h.length > n - h.end) return Failed(400, n + 1);
      o.body = s.substr(h.end, h.length);
      o.reach = h.end + h.length;
      return o;
    }
    if (!request) {
      o.body = s.substr(h.end);
      o.reach = n + 1;
      o.last = true;
      return o;
    }
    if (h.start.post) return Failed(411, h.end);
    return o;
  }
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

HttpReading ReadHttp(const std::string& input, HttpKind kind, std::uint64_t bound) {
  HttpReading r;
  for (Pos start = 0;;) {
    Outcome o = ReadOne(input, start, kind);
    // The byte past the bound is one the message needed, and it came.
    if (bound != 0 && o.reach > start + bound && input.size() > start + bound) {
      const Pos trailer = o.trailer;
      o = Failed(413, start + bound);
      if (trailer <= start + bound) o.trailer = trailer;
    }
    if (o.what == Outcome::clean_end) {
      r.clean_end = true;
      return r;
    }
    HttpMessage m;
    m.complete = o.what == Outcome::complete;
    m.size = std::min(o.reach, input.size()) - start;
    if (!m.complete) {
      m.status = o.status;
      m.ran_out = o.reach > input.size();
      m.in_trailer = o.trailer != 0;
      r.messages.push_back(m);
      return r;
    }
    m.header = o.header;
    m.body = o.body;
    m.last = o.last;
    r.messages.push_back(m);
    if (m.last) return r;
    start = o.reach;
  }
}

bool operator==(const HttpMessage& a, const HttpMessage& b) {
  return a.complete == b.complete && a.status == b.status && a.header == b.header && a.body == b.body &&
         a.size == b.size && a.last == b.last;
}

bool operator==(const HttpReading& a, const HttpReading& b) {
  return a.messages == b.messages && a.clean_end == b.clean_end;
}

std::string Describe(const HttpReading& r) {
  std::string out;
  for (const HttpMessage& m : r.messages) {
    char size[32];
    std::snprintf(size, sizeof size, "%llu", static_cast<unsigned long long>(m.size));
    if (m.complete) {
      out += std::string("complete, ") + size + " bytes" + (m.last ? ", last" : "") + ": header \"" +
             Escaped(m.header) + "\" body \"" + Escaped(m.body) + "\"\n";
    } else {
      out += "failed " + std::to_string(m.status) + " after " + size + " bytes\n";
    }
  }
  return out + (r.clean_end ? "clean end\n" : "");
}

}  // namespace zlqtest
