// The server's request handling against the reference reading.
#include "testsupport/served_requests.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "connection.h"
#include "listener.h"
#include "testsupport/fake_tc.h"
#include "testsupport/http_reference.h"
#include "zlq_soap/message_framing.h"
#include "zlq_soap/soap_records.h"

namespace zlqtest {
namespace {

constexpr std::uint64_t kTag = 0x5E4E;
constexpr std::uint32_t kFirstSession = 0x00010001;  // the scripted library's first identity
constexpr std::size_t kMostSplitWrites = 16;
constexpr auto kAnswerWait = std::chrono::seconds(5);
constexpr int kTakeWaitMs = 200;  // for the server to take one write

// What the server's thread sees of its context, below the server's own
// hooks: the framing has not forgotten the connection's last message yet.
struct ServerSide {
  std::mutex mutex;
  std::condition_variable took;
  std::size_t received = 0;  // under mutex
  int failure = 0;
  bool in_header = false;
  size_t (*recv)(struct soap*, char*, size_t) = nullptr;
  int (*shutdown)(struct soap*, SOAP_SOCKET, int) = nullptr;
  int (*close_socket)(struct soap*, SOAP_SOCKET) = nullptr;
};
thread_local ServerSide* t_side = nullptr;

size_t CountingRecv(struct soap* soap, char* buf, size_t len) {
  const size_t n = t_side->recv(soap, buf, len);
  {
    std::lock_guard<std::mutex> lock(t_side->mutex);
    t_side->received += n;
  }
  t_side->took.notify_all();
  return n;
}

int RecordState(struct soap* soap) {
  const int status = zlq_soap::message_failure(soap).status;
  if (status != 0) t_side->failure = status;
  if (zlq_soap::message_state(soap) == zlq_soap::MessageReader::State::header) t_side->in_header = true;
  return SOAP_OK;
}

int RecordAndShutDown(struct soap* soap, SOAP_SOCKET socket, int how) {
  RecordState(soap);
  return t_side->shutdown(soap, socket, how);
}

int RecordAndClose(struct soap* soap, SOAP_SOCKET socket) {
  RecordState(soap);
  return t_side->close_socket(soap, socket);
}

bool StartsWithNoCase(const std::string& s, std::size_t at, const char* prefix) {
  const std::size_t n = std::char_traits<char>::length(prefix);
  return s.size() >= at + n && strncasecmp(s.c_str() + at, prefix, n) == 0;
}

// The value of a header field, or null.
const char* FieldValue(const std::string& header, const char* name) {
  for (std::size_t line = header.find("\r\n"); line != std::string::npos;
       line = header.find("\r\n", line + 2)) {
    if (StartsWithNoCase(header, line + 2, name)) return header.c_str() + line + 2 + std::strlen(name);
  }
  return nullptr;
}

// The whole answers at the start of `out`, interim ones left out; *rest:
// what follows them.
std::vector<ServedAnswer> ParseAnswers(const std::string& out, std::string* rest) {
  std::vector<ServedAnswer> answers;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find("\r\n\r\n", at);
    if (end == std::string::npos ||
        !(StartsWithNoCase(out, at, "HTTP/1.1 ") || StartsWithNoCase(out, at, "HTTP/1.0 ")))
      break;
    const std::string header = out.substr(at, end + 2 - at);
    const int status = std::atoi(header.c_str() + 9);
    const char* length = FieldValue(header, "Content-Length:");
    const std::size_t body = end + 4;
    const bool bodiless = status / 100 == 1 || status == 204 || status == 304;
    const std::size_t size = length != nullptr ? std::strtoul(length, nullptr, 10)
                             : bodiless        ? 0
                                               : out.size() - body;
    if (status < 100 || out.size() - body < size) break;
    if (status / 100 != 1) {
      const char* connection = FieldValue(header, "Connection:");
      answers.push_back({status, connection != nullptr && StartsWithNoCase(connection, 1, "close"),
                         out.substr(body, size)});
    }
    at = body + size;
  }
  *rest = out.substr(at);
  return answers;
}

// How many answers a client that keeps sending may wait for: one for each
// message before one that only the end of the input can end.
std::size_t AnswersBeforeTheEnd(const std::string& input) {
  const HttpReading r = ReadHttp(input, HttpKind::request, zlqsrv::kMaxRequestBytes);
  std::size_t n = 0;
  while (n < r.messages.size() && !r.messages[n].ran_out) ++n;
  return n;
}

// Sends `input` in the run's writes, each once the server has taken the
// one before (or it stopped reading: it has ended the connection's sending
// side, or does not take it in time).
void Write(int fd, const std::string& input, const std::vector<std::size_t>& writes, ServerSide& side) {
  std::size_t sent = 0;
  for (std::size_t i = 0; sent < input.size(); ++i) {
    const bool split = i < writes.size() && i < kMostSplitWrites;
    const std::size_t size =
        split ? std::min(std::max<std::size_t>(writes[i], 1), input.size() - sent) : input.size() - sent;
    for (const std::size_t end = sent + size; sent < end;) {
      const ssize_t n = send(fd, input.data() + sent, end - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
    std::unique_lock<std::mutex> lock(side.mutex);
    for (int waited = 0; side.received < sent && waited < kTakeWaitMs; ++waited) {
      if (side.took.wait_for(lock, std::chrono::milliseconds(1), [&] { return side.received >= sent; }))
        break;
      struct pollfd p = {fd, POLLRDHUP, 0};
      if (poll(&p, 1, 0) == 1) return;
    }
  }
}

}  // namespace

Served ServeRequests(const std::string& input, const ServedRun& run) {
  fake_tc::Reset();
  Served served;
  int fds[2];
  struct soap* context = nullptr;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    served.garbled = "(no socket pair)";
    return served;
  }
  context = zlqsrv::NewServiceContext();
  if (context == nullptr) {
    close(fds[0]);
    close(fds[1]);
    served.garbled = "(no context)";
    return served;
  }
  context->socket = fds[0];
  ServerSide side;
  side.recv = context->frecv;
  side.shutdown = context->fshutdownsocket;
  side.close_socket = context->fclosesocket;
  context->frecv = CountingRecv;
  context->fshutdownsocket = RecordAndShutDown;
  context->fclosesocket = RecordAndClose;
  std::thread server([context, &side] {
    t_side = &side;
    zlqsrv::Connection connection;
    connection.tag = kTag;
    zlqsrv::ServeConnection(context, connection);  // closes the server's end
    t_side = nullptr;
  });
  std::atomic<bool> written{false};
  std::thread writer([&] {
    Write(fds[1], input, run.writes, side);
    if (!run.keep_open) shutdown(fds[1], SHUT_WR);
    written = true;
  });

  const std::size_t expected = run.keep_open ? AnswersBeforeTheEnd(input) : 0;
  const auto until = std::chrono::steady_clock::now() + kAnswerWait;
  bool sending = run.keep_open;
  std::string out, rest;
  for (;;) {
    if (sending && written && ParseAnswers(out, &rest).size() >= expected) {
      shutdown(fds[1], SHUT_WR);
      sending = false;
    }
    struct pollfd p = {fds[1], POLLIN, 0};
    if (poll(&p, 1, sending ? 5 : -1) == 0) {
      if (std::chrono::steady_clock::now() < until) continue;
      served.kept_waiting = true;
      shutdown(fds[1], SHUT_WR);
      sending = false;
      continue;
    }
    char buf[4096];
    const ssize_t n = recv(fds[1], buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  shutdown(fds[1], SHUT_RDWR);  // a write still under way fails, and the server's drain ends
  writer.join();
  server.join();
  close(fds[1]);

  served.answers = ParseAnswers(out, &served.garbled);
  served.failure = side.failure;
  served.left_header = side.in_header;
  fake_tc::Locked fake = fake_tc::Get();
  served.creates = fake.state.next_session - kFirstSession;
  for (const std::string& call : fake.state.calls) served.frees += call.compare(0, 5, "free ") == 0;
  return served;
}

std::string CheckServed(const std::string& input, const Served& served) {
  const HttpReading r = ReadHttp(input, HttpKind::request, zlqsrv::kMaxRequestBytes);
  const std::vector<HttpMessage>& messages = r.messages;
  const std::vector<ServedAnswer>& answers = served.answers;
  auto which = [](std::size_t i) { return "message " + std::to_string(i + 1) + ": "; };
  if (!served.garbled.empty()) return "the server wrote what is no answer: " + served.garbled.substr(0, 200);
  if (served.left_header) return "the connection ended inside a header the framing had not judged";
  if (served.kept_waiting) return "an answer due before the end of the input came only after it";
  if (answers.size() > messages.size()) return "more answers than messages";
  unsigned creates = 0, frees = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const ServedAnswer& a = answers[i];
    const HttpMessage& m = messages[i];
    const bool final = i + 1 == answers.size();
    if (a.closes && !final) return which(i) + "its answer ends the connection, yet another answer follows";
    // A request may fail after its last chunk, once it has been answered.
    const bool served_first = !m.complete && m.in_trailer && a.status == 200;
    if (!m.complete && served.failure == m.status) {
      if (a.status != m.status && !served_first)
        return which(i) + "fails with " + std::to_string(m.status) + ", answered " + std::to_string(a.status);
      if (a.status != 200 && !a.closes) return which(i) + "its failure's answer keeps the connection";
    } else if (a.status != 200 || (!m.complete && !served_first)) {
      // Refused by the runtime on its own, in a body the framing had not
      // failed (yet): never with a status only the framing gives.
      if (a.status < 400 || a.status == 411 || a.status == 413 || a.status == 414 || a.status == 501)
        return which(i) + (m.complete ? "complete" : "failing further on") + ", answered " +
               std::to_string(a.status);
      if (!a.closes) return which(i) + "refused, and its connection kept";
    } else if (m.last && !a.closes) {
      return which(i) + "its framing ends the connection, its answer keeps it";
    }
    if (a.status != 200) continue;
    // What was served. Of a request that failed in its trailer, after its
    // answer, the reference keeps neither header nor body.
    const bool post = !m.complete || m.header.compare(0, 5, "POST ") == 0;
    auto holds = [&m](const char* operation) {
      return !m.complete || m.body.find(operation) != std::string::npos;
    };
    if (a.body.find("zlqtc-codec-reply") != std::string::npos) {
      if (!post || !holds("zlqtc-create-transcoding-session"))
        return which(i) + "a create served for what is no create POST";
      creates += a.body.find("<result>0</result>") != std::string::npos;
    } else if (a.body.find("zlqtc-free-transcoding-sessionResponse") != std::string::npos) {
      if (!post || !holds("zlqtc-free-transcoding-session"))
        return which(i) + "a free served for what is no free POST";
      ++frees;
    } else if (m.complete && m.header.compare(0, 8, "OPTIONS ") != 0 &&
               m.header.compare(0, 5, "HEAD ") != 0) {
      return which(i) + "answered 200 with no response of the service";
    }
  }
  if (answers.size() < messages.size()) {
    if (answers.empty()) return "no answer";
    if (!answers.back().closes) return "the connection ended unannounced, with messages unanswered";
  }
  // The framing failed the very message the reference fails, if it read
  // that far: a connection may end before the failure.
  const bool reached = !messages.empty() && !messages.back().complete && answers.size() == messages.size();
  const int failure = reached ? messages.back().status : 0;
  if (served.failure != failure && served.failure != 0)
    return "the framing failed with " + std::to_string(served.failure) + ", the reference with " +
           std::to_string(failure);
  if (served.creates != creates)
    return std::to_string(served.creates) + " sessions made, " + std::to_string(creates) +
           " creates answered";
  if (served.frees > frees) return "more frees than free requests answered";
  return "";
}

}  // namespace zlqtest
