/*
 * Plays a scripted HTTP peer on one background thread, which takes one connection at a time, reads
 * a whole request, records it and sends the next queued reply. Tests queue replies and read
 * requests from their own thread, so mu_ guards both containers, while the connection's descriptor
 * is atomic. An empty queue ends the connection instead of answering.
 */
#include "raw_http_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace zlqtest {

RawHttpServer::RawHttpServer() {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in addr = {};
  // The port stays 0, so the system picks a free one, which getsockname reads back below.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(listen_fd_, reinterpret_cast<struct sockaddr*>(&addr), len) != 0 || listen(listen_fd_, 8) != 0)
    std::abort();
  getsockname(listen_fd_, reinterpret_cast<struct sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, since run() needs the listening socket.
  thread_ = std::thread([this] { run(); });
}

RawHttpServer::~RawHttpServer() {
  // Wakes the thread out of accept4. The descriptor is closed only after the join, so its number
  // cannot be reused while the thread still uses it.
  shutdown(listen_fd_, SHUT_RDWR);
  drop_connection();  // a client may still hold it open
  thread_.join();
  close(listen_fd_);
}

void RawHttpServer::push(Reply reply) {
  std::lock_guard<std::mutex> hold(mu_);
  replies_.push_back(std::move(reply));
}

std::vector<std::string> RawHttpServer::requests() const {
  std::lock_guard<std::mutex> hold(mu_);
  return requests_;
}

void RawHttpServer::drop_connection() {
  int fd = conn_fd_;
  // Only shuts the socket down, which ends a blocked recv; run() remains the one to close it.
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

std::string RawHttpServer::http_ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
}

std::string RawHttpServer::envelope_start() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:ns1=\"http://tempuri.org/ns1.xsd\">"
         "<SOAP-ENV:Body>";
}

std::string RawHttpServer::soap_envelope(const std::string& body) {
  return envelope_start() + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

void RawHttpServer::run() {
  for (;;) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;  // listening socket shut down
    conn_fd_ = fd;
    while (serve(fd)) {
    }
    conn_fd_ = -1;
    close(fd);
  }
}

// Reads one request and answers it; false when the connection is to end.
bool RawHttpServer::serve(int fd) {
  std::string req;
  size_t want = std::string::npos;
  char buf[4096];
  while (want == std::string::npos || req.size() < want) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    req.append(buf, static_cast<size_t>(n));
    size_t end = req.find("\r\n\r\n");
    if (want == std::string::npos && end != std::string::npos) {
      size_t at = req.find("Content-Length: ");
      size_t body = at == std::string::npos ? 0 : std::strtoul(req.c_str() + at + 16, nullptr, 10);
      // With the blank line found at 196 and a length of 50, the request is complete at 196 + 4 +
      // 50 = 250 bytes. Without a length field it ends with its header.
      want = end + 4 + body;
    }
  }
  Reply reply;
  {
    std::lock_guard<std::mutex> hold(mu_);
    // Recorded before the queue is looked at, so a request that gets no answer is counted as well.
    requests_.push_back(req);
    if (replies_.empty()) return false;
    reply = replies_.front();
    replies_.pop_front();
  }
  if (reply.after == After::reset) {
    struct linger hard = {1, 0};  // close with a reset
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would end
  // the test process.
  send(fd, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
  if (!reply.later.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    send(fd, reply.later.data(), reply.later.size(), MSG_NOSIGNAL);
  }
  return reply.after == After::keep;
}

}  // namespace zlqtest
