/*
 * Feeds one byte stream to a MessageReader over a socket pair and collects the messages it reads,
 * in the shape the reference reading uses, so the two can be compared. A writer thread sends the
 * input in chosen pieces while the calling thread reads; a byte count under a mutex paces the two.
 * The reference and the byte total are adjusted to the same run, since a request whose content is
 * finished unread reports neither body nor size.
 */
#include "testsupport/message_reading.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "zlq_soap/message_reader.h"

namespace zlqtest {
namespace {

using zlq_soap::MessageReader;
using State = MessageReader::State;

// The reader's end of the pair; the writer sends each write once the reader
// has received everything before it, and stops when the reading is over.
class Pair final : public zlq_soap::ByteSource {
 public:
  Pair(const std::string& input, std::vector<std::size_t> writes) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) fds_[0] = fds_[1] = -1;
    // The thread holds the caller's input by reference, so that string must outlive this object;
    // the sizes are copied.
    writer_ = std::thread([this, &input, writes] { Write(input, writes); });
  }

  ~Pair() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      over_ = true;
    }
    changed_.notify_all();
    // Closing this end releases a writer blocked in send, while the flag and notify above release
    // one that is waiting. Its own end is closed only after the join, as it may still be in use.
    if (fds_[0] >= 0) close(fds_[0]);  // a write under way fails
    writer_.join();
    if (fds_[1] >= 0) close(fds_[1]);
  }

  std::size_t receive(char* buf, std::size_t len) override {
    // Counted before the outcome is known, so even a receive that yields nothing shows up as an
    // attempt to read.
    ++receives;
    ssize_t n;
    do n = recv(fds_[0], buf, len, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_ += static_cast<std::size_t>(n);
    }
    changed_.notify_all();
    return static_cast<std::size_t>(n);
  }

  std::size_t received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::size_t receives = 0;

 private:
  // With 10 bytes of input and writes of 3 and 4, it sends 3, 4 and then the remaining 3. The
  // sending side is shut down only after the last piece was received, so the end of input arrives
  // separately.
  void Write(const std::string& input, const std::vector<std::size_t>& writes) {
    std::size_t sent = 0;
    for (std::size_t i = 0; sent < input.size(); ++i) {
      const std::size_t size =
          i < writes.size() ? std::min(writes[i], input.size() - sent) : input.size() - sent;
      for (const std::size_t end = sent + size; sent < end;) {
        const ssize_t n = send(fds_[1], input.data() + sent, end - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
      }
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return over_ || received_ == sent; });
      if (over_) return;
    }
    shutdown(fds_[1], SHUT_WR);
  }

  int fds_[2];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t received_ = 0;
  bool over_ = false;
  std::thread writer_;
};

}  // namespace

ReaderResult ReadThroughSocketPair(const std::string& input, const ReaderRun& run) {
  const bool finish = run.finish_requests && run.kind == HttpKind::request;
  Pair pair(input, run.writes);
  MessageReader reader(
      run.kind == HttpKind::request ? zlq_soap::MessageKind::request : zlq_soap::MessageKind::reply,
      run.bound);
  std::vector<char> buf(run.read_size);
  ReaderResult result;
  for (;;) {
    HttpMessage m;
    for (;;) {
      const State before = reader.state();
      // Once the header is read, the content is left to finish_content, so the body stays empty.
      if (finish && (before == State::body || before == State::complete)) {
        reader.finish_content(pair);
        break;
      }
      const std::size_t n = reader.read(pair, buf.data(), buf.size());
      if (n == 0) break;
      (before == State::idle || before == State::header ? m.header : m.body).append(buf.data(), n);
    }
    const State state = reader.state();
    if (state == State::idle && m.header.empty()) {
      result.reading.clean_end = true;
      break;
    }
    if (state == State::failed) {
      result.reading.messages.push_back({false, reader.failure().status, "", "", reader.consumed(), false});
      break;
    }
    // Reading stopped with the message neither complete nor failed; the checks after the loop are
    // then skipped.
    if (state != State::complete && !(finish && state == State::body)) {
      result.stuck = true;
      return result;
    }
    m.complete = true;
    m.size = finish ? 0 : reader.consumed();
    if (reader.next(pair)) {
      result.reading.messages.push_back(m);
      continue;
    }
    // Moving on can still fail the message just read; it is then reported as the failure instead
    // of as complete.
    if (reader.state() == State::failed) {
      m = {false, reader.failure().status, "", "", reader.consumed(), false};
    } else {
      m.last = true;
    }
    result.reading.messages.push_back(m);
    break;
  }
  // Whatever a user asks of it now, the reader reads nothing more.
  const std::size_t receives = pair.receives;
  reader.read(pair, buf.data(), buf.size());
  reader.finish_content(pair);
  reader.next(pair);
  reader.read(pair, buf.data(), buf.size());
  result.read_after_end = pair.receives != receives;
  result.received = pair.received();
  return result;
}

HttpReading ReferenceFor(const std::string& input, const ReaderRun& run) {
  HttpReading r = ReadHttp(input, run.kind, run.bound);
  if (run.finish_requests && run.kind == HttpKind::request) {
    for (HttpMessage& m : r.messages) {
      if (!m.complete) continue;
      m.body.clear();
      m.size = 0;
    }
  }
  return r;
}

// A final 413 counts one byte more: sizes 100 and 50 give 151.
std::size_t BytesNeeded(const HttpReading& reading) {
  std::size_t needed = 0;
  for (const HttpMessage& m : reading.messages) needed += m.size;
  return needed + (!reading.messages.empty() && reading.messages.back().status == 413 ? 1 : 0);
}

}  // namespace zlqtest
