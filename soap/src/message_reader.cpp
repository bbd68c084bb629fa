/*
 * Splits a connection's bytes into HTTP messages and hands on their header and content, with
 * chunked framing taken out. read() moves from idle through header to body, whose end was settled
 * by end_header(), and on to complete or failed. Input passes through buffer_, unread from begin_
 * to end_, and bytes past one message stay there for the next. What is used counts in consumed_
 * against bound_. next() is called between messages, reset() when the connection is given up.
 */
#include "zlq_soap/message_reader.h"

#include <algorithm>
#include <cstring>

namespace zlq_soap {

// Refills only an empty buffer, so unread bytes are not overwritten. Once the source has returned
// 0 it is not asked again until reset().
std::size_t MessageReader::available(ByteSource& source) {
  if (begin_ == end_ && !source_ended_) {
    begin_ = 0;
    end_ = source.receive(buffer_.data(), buffer_.size());
    source_ended_ = end_ == 0;
  }
  return end_ - begin_;
}

// A bound of 0 means none. The subtraction cannot wrap, because whatever is added to consumed_ was
// first cut down here.
std::size_t MessageReader::allowed(std::size_t n) const {
  if (bound_ == 0) return n;
  return static_cast<std::size_t>(std::min<std::uint64_t>(n, bound_ - consumed_));
}

void MessageReader::take(char* buf, std::size_t n) {
  if (buf != nullptr) std::memcpy(buf, buffer_.data() + begin_, n);
  begin_ += n;
  consumed_ += n;
}

// The first failure stands, so a later one cannot hide the cause.
void MessageReader::fail(int status, const char* why) {
  if (state_ == State::failed) return;
  state_ = State::failed;
  failure_ = Failure{status, why};
}

// Called when no byte may be used: an empty buffer means the source has ended, bytes still waiting
// mean the bound is used up.
void MessageReader::fail_for_input() {
  if (begin_ == end_) {
    fail(400, "Message cut short");
  } else {
    fail(413, "Message over its size bound");
  }
}

std::size_t MessageReader::read(ByteSource& source, char* buf, std::size_t len) {
  // Further down, a zero length would look like missing input and fail the message.
  if (len == 0) return 0;
  if (state_ == State::idle || state_ == State::header) return read_header(source, buf, len);
  return state_ == State::body ? read_body(source, buf, len) : 0;
}

std::size_t MessageReader::read_header(ByteSource& source, char* buf, std::size_t len) {
  std::size_t out = 0;
  // Goes round again when the scanned bytes were all skipped, since a return of 0 would read as
  // the end of input.
  while (out == 0 && (state_ == State::idle || state_ == State::header)) {
    const std::size_t n = allowed(available(source));
    if (n == 0) {
      // A connection that ends between messages ends cleanly.
      if (state_ == State::idle && begin_ == end_) return 0;
      fail_for_input();
      return 0;
    }
    std::size_t scanned = 0;
    bool over = false;  // the header ended or broke
    while (scanned < n && out < len && !over) {
      const char c = buffer_[begin_ + scanned++];
      const HeaderReader::Byte byte = header_.take(c);
      over = byte == HeaderReader::Byte::last || byte == HeaderReader::Byte::refused;
      // Neither an empty line before the start line nor the byte that
      // breaks the header is handed on.
      if (byte == HeaderReader::Byte::skipped || byte == HeaderReader::Byte::refused) continue;
      state_ = State::header;
      buf[out++] = c;
    }
    begin_ += scanned;
    consumed_ += scanned;
    if (over) end_header();
  }
  return out;
}

void MessageReader::end_header() {
  framing_ = header_.framing();
  const bool interim =
      kind_ == MessageKind::reply && framing_.end == BodyEnd::none && header_.start().status / 100 == 1;
  // Replaced only after the framing and the status were read from it. After an interim reply the
  // fresh reader takes the final header, still within the same message and bound.
  header_ = HeaderReader(kind_);
  if (framing_.end == BodyEnd::refused) {
    fail(framing_.refusal, framing_.why);
    return;
  }
  if (interim) return;  // the final reply's header follows
  state_ = State::body;
  switch (framing_.end) {
    case BodyEnd::none:
      state_ = State::complete;
      break;
    case BodyEnd::length:
      body_left_ = framing_.length;
      if (body_left_ == 0) state_ = State::complete;
      break;
    case BodyEnd::chunked:
      chunks_ = ChunkedBody{};
      break;
    case BodyEnd::close:
    case BodyEnd::refused:
      break;
  }
}

std::size_t MessageReader::read_body(ByteSource& source, char* buf, std::size_t len) {
  switch (framing_.end) {
    case BodyEnd::length:
      return read_length(source, buf, len);
    case BodyEnd::chunked:
      return read_chunked(source, buf, len, true);
    case BodyEnd::close:
      return read_to_close(source, buf, len);
    case BodyEnd::none:
    case BodyEnd::refused:
      break;
  }
  return 0;
}

std::size_t MessageReader::read_length(ByteSource& source, char* buf, std::size_t len) {
  const std::size_t n = allowed(std::min<std::uint64_t>({available(source), body_left_, len}));
  if (n == 0) {
    fail_for_input();
    return 0;
  }
  take(buf, n);
  body_left_ -= n;
  if (body_left_ == 0) state_ = State::complete;
  return n;
}

std::size_t MessageReader::read_chunked(ByteSource& source, char* buf, std::size_t len, bool await_trailer) {
  for (;;) {
    // finish_content() does not wait for a trailer: the state stays body, and next() reads the
    // rest before the following message.
    if (!await_trailer && chunks_.in_trailer() && begin_ == end_) return 0;
    if (chunks_.done()) {
      state_ = State::complete;
      return 0;
    }
    if (chunks_.failed()) {
      fail(400, "Broken chunked framing");
      return 0;
    }
    std::size_t n = allowed(available(source));
    if (n == 0) {
      fail_for_input();
      return 0;
    }
    if (chunks_.in_data()) {
      n = static_cast<std::size_t>(std::min<std::uint64_t>({n, chunks_.data_left(), len}));
      take(buf, n);
      chunks_.took(n);
      return n;
    }
    // Framing bytes are dropped, and the loop goes on to data, the end or a failure.
    take(nullptr, chunks_.scan(buffer_.data() + begin_, n));
  }
}

std::size_t MessageReader::read_to_close(ByteSource& source, char* buf, std::size_t len) {
  const std::size_t n = allowed(std::min(available(source), len));
  if (n == 0) {
    // Without a length, the end of input is the proper end of the body; only bytes held back by
    // the bound make it a failure.
    if (begin_ == end_) {
      state_ = State::complete;
    } else {
      fail_for_input();
    }
    return 0;
  }
  take(buf, n);
  return n;
}

bool MessageReader::finish_content(ByteSource& source) {
  // No message is finished before its header has ended.
  if (state_ == State::idle || state_ == State::header) fail(400, "Header not read to its end");
  if (framing_.end == BodyEnd::chunked) {
    // A trailer may come after the answer: only what has come is taken.
    while (state_ == State::body && !(chunks_.in_trailer() && begin_ == end_))
      read_chunked(source, nullptr, SIZE_MAX, false);
  } else {
    while (state_ == State::body) read_body(source, nullptr, SIZE_MAX);
  }
  return state_ != State::failed;
}

bool MessageReader::next(ByteSource& source) {
  while (state_ == State::body) read_body(source, nullptr, SIZE_MAX);
  if (state_ == State::header) fail(400, "Header not read to its end");
  // After a failure, the place where the next message starts is not known.
  if (state_ == State::failed || framing_.ends_connection) return false;
  failure_ = Failure{};
  begin_message();
  return true;
}

void MessageReader::reset() {
  begin_ = end_ = 0;
  source_ended_ = false;
  begin_message();
}

// Leaves the buffer alone, as it may hold the next message's first bytes, and failure_ too, so
// after reset() the reason is still there until next() clears it.
void MessageReader::begin_message() {
  state_ = State::idle;
  consumed_ = 0;
  header_ = HeaderReader(kind_);
  framing_ = Framing{};
  body_left_ = 0;
  chunks_ = ChunkedBody{};
}

}  // namespace zlq_soap
