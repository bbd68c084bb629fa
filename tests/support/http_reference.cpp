#include "testsupport/http_reference.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace zlqtest {
namespace {

using Pos = std::size_t;
constexpr std::size_t kMaxLine = 8192;

bool Tchar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c));
}
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool Blank(char c) { return c == ' ' || c == '\t'; }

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

// Header lines end in LF; a CR is no part of a line's text, and one that no
// LF follows makes the header malformed. So before a start line only line
// ends can come, and if nothing else comes the input ended between messages.
Pos SkipEmptyLines(const std::string& s, Pos p, bool* bare_cr) {
  for (; p < s.size() && (s[p] == '\r' || s[p] == '\n'); ++p)
    if (s[p] == '\r' && p + 1 < s.size() && s[p + 1] != '\n') *bare_cr = true;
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
  st.valid = Version(line.substr(sp2 + 1), &st.http10);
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
  bool cut = false;  // no blank line before the input ends
  Pos end = 0;       // after its blank line
  Start start;
  bool malformed = false;
  bool has_length = false, length_valid = true;
  std::uint64_t length = 0;
  std::vector<std::string> codings;  // Transfer-Encoding, all fields in turn
  bool has_coding = false;
};

Header ReadHeader(const std::string& s, Pos p, HttpKind kind, bool bare_cr) {
  Header h;
  h.malformed = bare_cr;
  std::vector<std::string> lines;
  for (Pos q = p;;) {
    const Pos lf = s.find('\n', q);
    if (lf == std::string::npos) {
      h.cut = true;
      return h;
    }
    const std::string raw = s.substr(q, lf - q);
    if (!raw.empty() && raw.find('\r') < raw.size() - 1) h.malformed = true;
    std::string line;
    std::copy_if(raw.begin(), raw.end(), std::back_inserter(line), [](char c) { return c != '\r'; });
    q = lf + 1;
    if (!lines.empty() && line.empty()) {
      h.end = q;
      break;
    }
    lines.push_back(line);
  }
  for (const std::string& line : lines)
    if (line.size() > kMaxLine || line.find('\0') != std::string::npos) h.malformed = true;
  h.start = kind == HttpKind::request ? RequestLine(lines[0]) : StatusLine(lines[0]);
  for (Pos i = 1; i < lines.size(); ++i) {
    const Pos colon = lines[i].find(':');
    const std::string name = lines[i].substr(0, colon);
    if (colon == std::string::npos || name.empty() || !std::all_of(name.begin(), name.end(), Tchar)) {
      h.malformed = true;
      continue;
    }
    const std::string value = Trim(lines[i].substr(colon + 1));
    if (Lower(name) == "content-length") {
      for (const std::string& part : Split(value, ',')) {
        std::uint64_t n = 0;
        if (!Number(Trim(part), &n) || (h.has_length && n != h.length)) h.length_valid = false;
        h.has_length = true;
        h.length = n;
      }
    } else if (Lower(name) == "transfer-encoding") {
      h.has_coding = true;
      for (const std::string& part : Split(value, ',')) {
        const std::string coding = Trim(part.substr(0, part.find(';')));
        if (!Trim(part).empty()) h.codings.push_back(Lower(coding));
      }
    }
  }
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
  for (;;) {
    const Line t = LineAt(s, p);
    if (t.whole && t.empty()) {
      o.what = Outcome::complete;
      o.reach = t.next;
      return o;
    }
    if (p + 1 < n && s[p] == '\r' && s[p + 1] != '\n') return Failed(400, p + 2);
    if (!t.whole) return Failed(400, n + 1);
    p = t.next;
  }
}

// One message from `start`, as if it had no bound.
Outcome ReadOne(const std::string& s, Pos start, HttpKind kind) {
  const Pos n = s.size();
  const bool request = kind == HttpKind::request;
  bool bare_cr = false;
  Pos p = SkipEmptyLines(s, start, &bare_cr);
  if (p == n) {
    Outcome o;
    o.what = Outcome::clean_end;
    o.reach = n + 1;
    return o;
  }
  std::string header_bytes;
  for (;;) {
    const Header h = ReadHeader(s, p, kind, bare_cr);
    if (h.cut) return Failed(400, n + 1);
    header_bytes.append(s, p, h.end - p);
    if (!h.start.valid || h.malformed) return Failed(400, h.end);
    Outcome o;
    o.what = Outcome::complete;
    o.header = header_bytes;
    o.reach = h.end;
    if (!request && h.start.status / 100 == 1) {  // interim: the reply follows
      bare_cr = false;
      p = SkipEmptyLines(s, h.end, &bare_cr);
      continue;
    }
    if (!request && (h.start.status == 204 || h.start.status == 304)) return o;
    if (h.has_coding) {
      if (h.start.http10) return Failed(400, h.end);
      if (h.codings.empty() || h.codings.back() != "chunked") return Failed(400, h.end);
      if (h.codings.size() > 1) return Failed(501, h.end);
      Outcome body = ReadChunked(s, h.end);
      if (body.what == Outcome::failed) return body;
      o.body = body.body;
      o.reach = body.reach;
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
    if (bound != 0 && o.reach > start + bound && input.size() > start + bound) o = Failed(413, start + bound);
    if (o.what == Outcome::clean_end) {
      r.clean_end = true;
      return r;
    }
    HttpMessage m;
    m.complete = o.what == Outcome::complete;
    m.size = std::min(o.reach, input.size()) - start;
    if (!m.complete) {
      m.status = o.status;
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
