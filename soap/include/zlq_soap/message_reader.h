// HTTP messages read off one connection, each no further than its own end
// (RFC 9112, 6.3). The reader takes the connection's bytes into a buffer
// of its own, hands out a message's header through its blank line and then
// its body as content (chunks decoded, the trailer section taken), and
// keeps whatever lies beyond for the next message: a message that arrives
// in one segment costs one receive. Every byte a message brings counts
// against its bound. A message either ends where its framing says or
// fails, and after a failure nothing more is read from the connection.
#ifndef ZLQ_SOAP_MESSAGE_READER_H
#define ZLQ_SOAP_MESSAGE_READER_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "zlq_soap/body_end.h"
#include "zlq_soap/chunked_body.h"
#include "zlq_soap/header_reader.h"

namespace zlq_soap {

// Where a reader's bytes come from: at most len of them into buf, 0 at the
// end of the connection or on an error.
class ByteSource {
 public:
  virtual std::size_t receive(char* buf, std::size_t len) = 0;

 protected:
  ~ByteSource() = default;
};

class MessageReader {
 public:
  static constexpr std::size_t kBufferSize = 16 * 1024;

  enum class State {
    idle,      // no byte of the message has come
    header,    // in its header
    body,      // its header handed out, its body not yet ended
    complete,  // ended where its framing says
    failed,    // cannot be read to its end: see failure()
  };

  struct Failure {
    int status = 0;        // the HTTP status that answers such a request
    const char* why = "";  // in a few words
  };

  // bound: the most bytes one message may bring; 0 for no bound.
  MessageReader(MessageKind kind, std::uint64_t bound) : kind_(kind), bound_(bound), header_(kind) {}

  // The next bytes of the current message, at most len: its header through
  // its blank line (a read never passes the header's end; interim replies'
  // headers come first), then its body's content. 0 once the message has
  // ended or failed, or when the connection ends before a message begins.
  std::size_t read(ByteSource& source, char* buf, std::size_t len);

  // Takes what is left of the body's content without handing it out. The
  // trailer section is taken as far as it has come, never waited for.
  // False when the message fails, or has not had its whole header.
  bool finish_content(ByteSource& source);

  // The next message begins: what the current one left unread is taken
  // first, as its own bytes. False when the connection cannot go on: the
  // message failed, then or before, or its framing ends the connection.
  bool next(ByteSource& source);

  // A new connection: nothing buffered, nothing read. failure() stays
  // until a message begins.
  void reset();

  // failure() no longer tells of the last message that failed.
  void forget_failure() { failure_ = Failure{}; }

  State state() const { return state_; }
  const Framing& framing() const { return framing_; }  // once the header has ended
  const Failure& failure() const { return failure_; }  // of the last message that failed
  std::size_t buffered() const { return end_ - begin_; }  // read from the source, not yet taken
  std::uint64_t consumed() const { return consumed_; }    // of the current message

 private:
  void begin_message();
  std::size_t read_header(ByteSource& source, char* buf, std::size_t len);
  void end_header();
  // Body content into buf, or dropped when buf is null.
  std::size_t read_body(ByteSource& source, char* buf, std::size_t len);
  std::size_t read_length(ByteSource& source, char* buf, std::size_t len);
  // Without await_trailer, returns 0 rather than wait for the trailer.
  std::size_t read_chunked(ByteSource& source, char* buf, std::size_t len, bool await_trailer);
  std::size_t read_to_close(ByteSource& source, char* buf, std::size_t len);

  // Bytes buffered, read from the source when none are; 0 at its end.
  std::size_t available(ByteSource& source);
  // How many of n more bytes the bound lets the message take.
  std::size_t allowed(std::size_t n) const;
  // Hands n buffered bytes to buf (when not null) and counts them.
  void take(char* buf, std::size_t n);
  // The message needs more bytes: why it cannot have them.
  void fail_for_input();
  void fail(int status, const char* why);

  // Constant after construction.
  MessageKind kind_;
  std::uint64_t bound_;

  // The connection's bytes not yet taken: buffer_[begin_..end_).
  std::array<char, kBufferSize> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool source_ended_ = false;

  // The current message.
  State state_ = State::idle;
  std::uint64_t consumed_ = 0;
  HeaderReader header_;
  Framing framing_;
  std::uint64_t body_left_ = 0;  // with BodyEnd::length
  ChunkedBody chunks_;           // with BodyEnd::chunked
  Failure failure_;
};

}  // namespace zlq_soap

#endif
