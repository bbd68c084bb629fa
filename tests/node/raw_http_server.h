// A loopback HTTP peer that answers each request with scripted bytes: for
// replies no real server would write (truncated, not XML, reset).
#ifndef ZLQ_TEST_RAW_HTTP_SERVER_H
#define ZLQ_TEST_RAW_HTTP_SERVER_H

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zlqtest {

class RawHttpServer {
 public:
  enum class After { keep, close, reset };
  struct Reply {
    std::string bytes;
    After after = After::keep;
    std::string later = "";  // sent 0.2 s after `bytes`, in a write of its own
  };

  RawHttpServer();
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Queued replies, one per request; without one the connection closes.
  void push(Reply reply);
  // Requests received so far (headers and body).
  std::vector<std::string> requests() const;
  // Ends the current connection from this side, as a server that gives up.
  void drop_connection();

  // An HTTP 200 response carrying `body` as the client expects it.
  static std::string http_ok(const std::string& body);
  // A SOAP envelope as the server writes it, around the inner XML of its
  // Body; and its start, up to and with the Body's start tag.
  static std::string soap_envelope(const std::string& body);
  static std::string envelope_start();

 private:
  void run();
  bool serve(int fd);

  int listen_fd_ = -1;
  std::atomic<int> conn_fd_{-1};
  int port_ = 0;
  mutable std::mutex mu_;
  std::deque<Reply> replies_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace zlqtest

#endif
