// An HTTP header read byte by byte as its bytes come: the start line and
// the fields that frame the body, each line checked as HTTP/1.1 writes it
// (RFC 9112, 2 to 5), so that no reader of the connection can take the
// header's framing for other than what this one takes it for. A header
// fails at the first byte that shows it broken, before that byte is handed
// on: a first byte that opens no start line, a control character, a line
// over its limit, the end of a line that is no start line or no field.
// Lines end in "\r\n" or a bare "\n"; empty lines before the start line
// are no part of the header.
#ifndef ZLQ_SOAP_HEADER_READER_H
#define ZLQ_SOAP_HEADER_READER_H

#include <cstddef>
#include <string>

#include "zlq_soap/body_end.h"

namespace zlq_soap {

class HeaderReader {
 public:
  // Longest header line, without its line end; a field counts with the
  // lines folded onto it. The runtime refuses lines from 8191 bytes on (a
  // folded field as one), so a longer line fails here before it has them.
  static constexpr std::size_t kMaxLine = 8000;
  // Longest request target: the runtime makes an endpoint of the Host
  // field and the target in 1 KiB, and serves no request whose endpoint
  // does not fit.
  static constexpr std::size_t kMaxTarget = 512;

  enum class Byte {
    skipped,  // of an empty line before the start line
    taken,    // of the header
    last,     // of the header, and it ends the header
    refused,  // the header breaks at it: framing() says why
  };

  explicit HeaderReader(MessageKind kind) : kind_(kind) {}

  // No byte may follow a last or a refused one.
  Byte take(char c);

  // Once the header has ended or broken:
  const StartLine& start() const { return start_; }
  Framing framing() const;

 private:
  // What the line before the current one was, for a line folded onto it.
  enum class Previous { start_line, framing_field, other_field };

  Byte first_of_line(char c);
  Byte end_of_line();
  void count_target_byte(char c);
  const char* read_field_line();
  Byte refuse(int status, const char* why);

  MessageKind kind_;
  std::string line_;         // the line being read, without its line end; not of a folded line
  std::size_t length_ = 0;   // of the line being read, with the lines it folds onto
  std::size_t spaces_ = 0;   // in the start line so far
  std::size_t target_ = 0;   // bytes of a request target so far
  bool cr_pending_ = false;  // the last byte was a carriage return
  bool in_line_ = false;     // a byte of the line, other than its line end, has come
  bool folded_ = false;      // the line being read folds onto the one before
  bool started_ = false;     // the start line has ended
  Previous previous_ = Previous::start_line;
  StartLine start_;
  BodyFields fields_;
  int refusal_ = 0;            // the status of a header that broke
  const char* why_ = nullptr;  // and why
};

}  // namespace zlq_soap

#endif
