// A transcoding server for tests, on loopback: the generated skeleton with
// scripted operation handlers, serving one connection at a time and
// recording every byte it reads and writes.
#ifndef ZLQ_TEST_SOAP_TEST_SERVER_H
#define ZLQ_TEST_SOAP_TEST_SERVER_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zlqtc/zlqtc.h"

struct soap;

namespace zlqtest {

class SoapTestServer {
 public:
  // The reply of a create; by default identity 0x10001 + n for the n-th.
  std::function<void(const zlqtc_codec_request_t&, zlqtc_codec_reply_t*)> on_create;
  // The result of a free; by default 0.
  std::function<int(const zlqtc_codec_reply_t&)> on_free;

  SoapTestServer();
  ~SoapTestServer();
  SoapTestServer(const SoapTestServer&) = delete;
  SoapTestServer& operator=(const SoapTestServer&) = delete;

  std::string url() const;
  int port() const { return port_; }

  int creates() const { return creates_; }
  int frees() const { return frees_; }
  int connections() const { return connections_; }
  // Identities freed so far, in order.
  std::vector<uint32_t> freed() const;

  // Bytes read from and written to clients since the last clear.
  std::string received() const;
  std::string sent() const;
  void clear_bytes();

  // Closes the connection being served, as a server does when it ends a
  // client's sessions.
  void drop_connection();

  // Handler entry points for the skeleton (called on the server thread).
  int handle_create(const zlqtc_codec_request_t& req, zlqtc_codec_reply_t* reply);
  int handle_free(const zlqtc_codec_reply_t& reply);
  void record(bool in, const char* data, size_t n);

 private:
  void run();

  struct soap* soap_ = nullptr;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> creates_{0}, frees_{0}, connections_{0};
  std::atomic<int> serving_fd_{-1};
  mutable std::mutex mu_;
  std::string in_, out_;
  std::vector<uint32_t> freed_;
  std::thread thread_;
};

}  // namespace zlqtest

#endif
