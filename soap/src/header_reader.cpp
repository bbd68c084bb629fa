#include "zlq_soap/header_reader.h"

#include <strings.h>

#include <cstring>

#include "http_blank.h"

namespace zlq_soap {
namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// RFC 9110 tchar: what a method and a field name are made of.
bool token_char(char c) {
  if (letter(c) || digit(c)) return true;
  return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool named(const std::string& s, std::size_t length, const char* name) {
  return length == std::strlen(name) && strncasecmp(s.data(), name, length) == 0;
}

// "HTTP/" DIGIT "." DIGIT at s (8 characters); *http10 for versions below 1.1.
bool read_version(const std::string& s, std::size_t at, bool* http10) {
  if (s.compare(at, 5, "HTTP/") != 0 || s.size() < at + 8 || !digit(s[at + 5]) || s[at + 6] != '.' ||
      !digit(s[at + 7]))
    return false;
  *http10 = s[at + 5] < '1' || (s[at + 5] == '1' && s[at + 7] == '0');
  return true;
}

// absolute-URI (RFC 3986): scheme ":" and the rest.
bool absolute_form(const std::string& t) {
  if (t.empty() || !letter(t[0])) return false;
  std::size_t i = 1;
  while (i < t.size() && (letter(t[i]) || digit(t[i]) || t[i] == '+' || t[i] == '-' || t[i] == '.')) ++i;
  return i < t.size() && t[i] == ':';
}

// uri-host ":" port, the host a name, an IPv4 address or an IP literal.
bool authority_form(const std::string& t) {
  const std::size_t colon = t.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = colon + 1; i < t.size(); ++i)
    if (!digit(t[i])) return false;
  const bool literal = t[0] == '[';
  if (literal && t[colon - 1] != ']') return false;
  const std::size_t begin = literal ? 1 : 0, end = literal ? colon - 1 : colon;
  if (begin == end) return false;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = t[i];
    const bool name_char = letter(c) || digit(c) || std::strchr("-._~!$&'()*+,;=%", c) != nullptr;
    if (!name_char && !(literal && c == ':')) return false;
  }
  return true;
}

// The request-target forms of RFC 9112 3.2, each with the methods it goes with.
bool target_fits(const std::string& method, const std::string& target) {
  if (method == "CONNECT") return authority_form(target);
  if (target == "*") return method == "OPTIONS";
  return target[0] == '/' || absolute_form(target);
}

// method SP request-target SP HTTP-version
bool read_request_line(const std::string& s, StartLine* start) {
  std::size_t i = 0;
  while (i < s.size() && token_char(s[i])) ++i;
  if (i == 0 || i >= s.size() || s[i] != ' ') return false;
  const std::size_t method_end = i++;
  const std::size_t target = i;
  while (i < s.size() && s[i] > ' ' && s[i] != 0x7F) ++i;
  if (i == target || i >= s.size() || s[i] != ' ') return false;
  if (!read_version(s, i + 1, &start->http10) || s.size() != i + 9) return false;
  const std::string method = s.substr(0, method_end);
  start->post = method == "POST";
  return target_fits(method, s.substr(target, i - target));
}

// HTTP-version SP 3DIGIT [SP reason-phrase]
bool read_status_line(const std::string& s, StartLine* start) {
  if (!read_version(s, 0, &start->http10) || s.size() < 12 || s[8] != ' ' || !digit(s[9]) || !digit(s[10]) ||
      !digit(s[11]) || (s.size() > 12 && s[12] != ' '))
    return false;
  start->status = (s[9] - '0') * 100 + (s[10] - '0') * 10 + (s[11] - '0');
  return true;
}

}  // namespace

HeaderReader::Byte HeaderReader::take(char c) {
  if (c == '\n') return end_of_line();
  // A carriage return belongs to the line end only when a line feed follows.
  if (cr_pending_ || c == '\0') return refuse(400, "Control character in the header");
  if (c == '\r') {
    cr_pending_ = true;
    return in_line_ || started_ ? Byte::taken : Byte::skipped;
  }
  if (!in_line_ && first_of_line(c) == Byte::refused) return Byte::refused;
  in_line_ = true;
  if (++length_ > kMaxLine) return refuse(400, "Header line too long");
  if (!started_ && kind_ == MessageKind::request) count_target_byte(c);
  if (refusal_ != 0) return Byte::refused;
  if (!folded_) line_ += c;
  return Byte::taken;
}

// The runtime takes a message for HTTP only when it opens with a letter,
// and reads a line that opens with white space as part of the line before.
HeaderReader::Byte HeaderReader::first_of_line(char c) {
  if (!started_) {
    if (kind_ == MessageKind::request ? letter(c) : c == 'H') return Byte::taken;
    return refuse(400, kind_ == MessageKind::request ? "Malformed request line" : "Malformed status line");
  }
  if (!http_blank(c)) {
    length_ = 0;
    return Byte::taken;
  }
  // A reply's field may be folded, as servers of old did (RFC 9112, 5.2);
  // never onto a field that frames the body.
  if (kind_ == MessageKind::request || previous_ == Previous::start_line)
    return refuse(400, "Folded header line");
  if (previous_ == Previous::framing_field) return refuse(400, "Folded Content-Length or Transfer-Encoding");
  folded_ = true;
  return Byte::taken;
}

void HeaderReader::count_target_byte(char c) {
  if (c == ' ') {
    ++spaces_;
  } else if (spaces_ == 1 && ++target_ > kMaxTarget) {
    refuse(414, "Request target too long");
  }
}

HeaderReader::Byte HeaderReader::end_of_line() {
  cr_pending_ = false;
  if (!in_line_) return started_ ? Byte::last : Byte::skipped;
  in_line_ = false;
  const char* why = nullptr;
  if (!started_) {
    started_ = true;
    const bool valid =
        kind_ == MessageKind::request ? read_request_line(line_, &start_) : read_status_line(line_, &start_);
    if (!valid) why = kind_ == MessageKind::request ? "Malformed request line" : "Malformed status line";
  } else if (!folded_) {
    why = read_field_line();
  }
  folded_ = false;
  line_.clear();
  return why != nullptr ? refuse(400, why) : Byte::taken;
}

// field-name ":" OWS field-value OWS. A server must refuse white space
// before the colon (RFC 9112, 5.1); a reply's field is read past it,
// unless it frames the body.
const char* HeaderReader::read_field_line() {
  std::size_t name = 0;
  while (name < line_.size() && token_char(line_[name])) ++name;
  std::size_t colon = name;
  while (colon < line_.size() && http_blank(line_[colon])) ++colon;
  if (name == 0 || colon == line_.size() || line_[colon] != ':') return "Malformed header field";
  const bool length = named(line_, name, "Content-Length");
  const bool coding = named(line_, name, "Transfer-Encoding");
  previous_ = length || coding ? Previous::framing_field : Previous::other_field;
  if (colon != name) {
    if (kind_ == MessageKind::request) return "White space before a field's colon";
    if (length || coding) return "White space before the colon of Content-Length or Transfer-Encoding";
  }
  std::size_t begin = colon + 1, end = line_.size();
  while (begin < end && http_blank(line_[begin])) ++begin;
  while (end > begin && http_blank(line_[end - 1])) --end;
  const std::string value = line_.substr(begin, end - begin);
  if (length) fields_.add_content_length(value.c_str());
  if (coding) fields_.add_transfer_encoding(value.c_str());
  return nullptr;
}

HeaderReader::Byte HeaderReader::refuse(int status, const char* why) {
  if (refusal_ == 0) {
    refusal_ = status;
    why_ = why;
  }
  return Byte::refused;
}

Framing HeaderReader::framing() const {
  return refusal_ == 0 ? decide_framing(kind_, start_, fields_) : refused_framing(refusal_, why_);
}

}  // namespace zlq_soap
