// An HTTP header read line by line as its bytes come: the start line and
// the fields that frame the body, each line checked as HTTP/1.1 writes it
// (RFC 9112, 2 to 5), so that no reader of the connection can take the
// header's framing for other than what this one takes it for. Lines end
// in "\r\n" or a bare "\n"; empty lines before the start line are no part
// of the header.
#ifndef ZLQ_SOAP_HEADER_READER_H
#define ZLQ_SOAP_HEADER_READER_H

#include <cstddef>
#include <string>

#include "zlq_soap/body_end.h"

namespace zlq_soap {

class HeaderReader {
 public:
  // Longest line kept: the runtime refuses longer header lines too.
  static constexpr std::size_t kMaxLine = 8192;

  enum class Byte {
    skipped,  // of an empty line before the start line
    taken,    // of the header
    last,     // of the header, and it ends the header
  };

  explicit HeaderReader(MessageKind kind) : kind_(kind) {}

  Byte take(char c);

  // Once the header has ended:
  const StartLine& start() const { return start_; }
  const BodyFields& fields() const { return fields_; }
  const char* malformed() const { return malformed_; }  // why, or null
  Framing framing() const { return decide_framing(kind_, start_, fields_, malformed_); }

 private:
  void end_of_line();
  void read_start_line();
  void read_field_line();
  void fault(const char* why) {
    if (malformed_ == nullptr) malformed_ = why;
  }

  MessageKind kind_;
  std::string line_;          // of the line being read, without its line end
  bool line_has_cr_ = false;  // the last byte was a carriage return
  bool in_line_ = false;      // a byte of the line, other than its line end, has come
  bool started_ = false;      // the start line has ended
  StartLine start_;
  BodyFields fields_;
  const char* malformed_ = nullptr;
};

}  // namespace zlq_soap

#endif
