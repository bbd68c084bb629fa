#include "zlq_soap/header_reader.h"

#include <strings.h>

#include <cstring>

#include "http_blank.h"

namespace zlq_soap {
namespace {

// RFC 9110 tchar: what a method and a field name are made of.
bool token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// "HTTP/" DIGIT "." DIGIT at s (8 characters); *http10 for versions below 1.1.
bool read_version(const std::string& s, std::size_t at, bool* http10) {
  if (s.compare(at, 5, "HTTP/") != 0 || s.size() < at + 8 || !digit(s[at + 5]) || s[at + 6] != '.' ||
      !digit(s[at + 7]))
    return false;
  *http10 = s[at + 5] < '1' || (s[at + 5] == '1' && s[at + 7] == '0');
  return true;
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
  start->post = s.compare(0, method_end, "POST") == 0;
  return true;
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
  if (c == '\n') {
    if (!in_line_ && !started_) {
      line_has_cr_ = false;
      return Byte::skipped;  // an empty line before the start line
    }
    const bool blank = !in_line_;
    end_of_line();
    return blank ? Byte::last : Byte::taken;
  }
  // A carriage return belongs to the line end when a line feed follows it.
  if (line_has_cr_ || c == '\0') fault("Control character in the header");
  if (c == '\r') {
    line_has_cr_ = true;
    return in_line_ || started_ ? Byte::taken : Byte::skipped;
  }
  in_line_ = true;
  if (line_.size() < kMaxLine) {
    line_ += c;
  } else {
    fault("Header line too long");
  }
  return Byte::taken;
}

void HeaderReader::end_of_line() {
  if (in_line_) {
    if (!started_) {
      read_start_line();
      started_ = true;
    } else {
      read_field_line();
    }
  }
  line_.clear();
  line_has_cr_ = false;
  in_line_ = false;
}

void HeaderReader::read_start_line() {
  start_.valid =
      kind_ == MessageKind::request ? read_request_line(line_, &start_) : read_status_line(line_, &start_);
}

// field-name ":" OWS field-value OWS; a line that opens with white space
// folds onto the one before it, which HTTP/1.1 no longer allows.
void HeaderReader::read_field_line() {
  std::size_t colon = 0;
  while (colon < line_.size() && token_char(line_[colon])) ++colon;
  if (colon == 0 || colon == line_.size() || line_[colon] != ':') {
    fault("Malformed header field");
    return;
  }
  std::size_t begin = colon + 1, end = line_.size();
  while (begin < end && http_blank(line_[begin])) ++begin;
  while (end > begin && http_blank(line_[end - 1])) --end;
  const std::string value = line_.substr(begin, end - begin);
  if (colon == 14 && strncasecmp(line_.data(), "Content-Length", 14) == 0) {
    fields_.add_content_length(value.c_str());
  } else if (colon == 17 && strncasecmp(line_.data(), "Transfer-Encoding", 17) == 0) {
    fields_.add_transfer_encoding(value.c_str());
  }
}

}  // namespace zlq_soap
