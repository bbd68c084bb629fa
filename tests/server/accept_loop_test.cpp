// The listener's accept loop: which accept errors it waits out, and a
// connection whose context cannot be copied, on a loopback listener.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "accept_loop.h"
#include "listener.h"
#include "server_log.h"
#include "testsupport/fake_tc.h"
#include "testsupport/pair_connection.h"
#include "zlq_soap/soap_records.h"

namespace {

TEST(AcceptErrors, OnlyThoseOfOneConnectionAreWaitedOut) {
  const struct Case {
    int error;
    bool transient;
  } cases[] = {
      {EMFILE, true},       {ENFILE, true},     {ENOBUFS, true},     {ENOMEM, true},    {ECONNABORTED, true},
      {EPROTO, true},       {ENETDOWN, true},   {ENOPROTOOPT, true}, {EHOSTDOWN, true}, {ENONET, true},
      {EHOSTUNREACH, true}, {EOPNOTSUPP, true}, {ENETUNREACH, true}, {EBADF, false},    {EINVAL, false},
      {ENOTSOCK, false},    {EFAULT, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zlqsrv::TransientAcceptError(c.error), c.transient) << strerrorname_np(c.error);
  }
}

// A client connection to the loopback listener, with what it read to the end.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { close(fd_); }
  bool connected() const { return connected_; }
  void Send(const std::string& data) {
    ASSERT_EQ(send(fd_, data.data(), data.size(), MSG_NOSIGNAL), static_cast<ssize_t>(data.size()));
  }
  // Whether the server has closed it by now, without waiting for it.
  bool Closed() {
    char byte;
    return recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
  }
  std::string ReadToEnd() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Waits a while for a worker's last log line; the worker logs from its own thread.
bool WorkerEnded(const zlqtest::ServerLog& log) {
  for (int i = 0; i < 1000; ++i) {
    {
      std::lock_guard<std::mutex> hold(zlqtest::CapturedLogMutex());
      if (log.Has("Thread Ended\n")) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

int g_copies = 0;

struct soap* FailFirstCopy(const struct soap* listener) {
  return g_copies++ == 0 ? nullptr : soap_copy(listener);
}

TEST(AcceptLoop, AConnectionWhoseContextCannotBeCopiedIsClosedAndTheNextServed) {
  fake_tc::Reset();
  zlqtest::ServerLog log;
  struct soap* listener = zlqsrv::NewServiceContext();
  ASSERT_NE(listener, nullptr);
  ASSERT_TRUE(soap_valid_socket(soap_bind(listener, "127.0.0.1", 0, 10)));
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ASSERT_EQ(getsockname(listener->master, reinterpret_cast<sockaddr*>(&bound), &length), 0);
  listener->accept_timeout = -200000;  // ends the loop once both clients are through

  Client unlucky(ntohs(bound.sin_port)), next(ntohs(bound.sin_port));
  ASSERT_TRUE(unlucky.connected());
  ASSERT_TRUE(next.connected());
  zlqtest::HttpForm close_after;
  close_after.connection = "close";
  next.Send(
      zlqtest::SoapPost("<ns1:zlqtc-free-transcoding-session><codec-reply><codec-rtp-session-idx>7"
                        "</codec-rtp-session-idx></codec-reply></ns1:zlqtc-free-transcoding-session>",
                        close_after));
  g_copies = 0;
  const int status = zlqsrv::AcceptConnections(*listener, FailFirstCopy);
  EXPECT_TRUE(unlucky.Closed()) << "the connection without a context was closed at once";
  soap_destroy(listener);
  soap_end(listener);
  soap_free(listener);

  EXPECT_EQ(status, 0) << "the loop went on to its time-out";
  EXPECT_NE(next.ReadToEnd().find(" 200 OK"), std::string::npos) << "the next connection was served";
  // Its worker logs on after the close: read the log once it has ended.
  EXPECT_TRUE(WorkerEnded(log)) << "the next connection's worker ended";
  std::lock_guard<std::mutex> hold(zlqtest::CapturedLogMutex());
  EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_ERROR, "Error: no memory for the connection on socket "));
}

}  // namespace
