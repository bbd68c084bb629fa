// A SOAP client of the service on one kept-alive connection, built on the
// generated call stubs, for end-to-end tests of the server.
#pragma once

#include <cstdint>
#include <string>

#include "zlqtc/zlqtc.h"

struct soap;

namespace zlqtest {

constexpr const char* kServiceEndpoint = "http://127.10.10.1:64055";

// How the client's requests treat their connection.
enum class HttpEnd {
  kKeepAlive,  // HTTP/1.1 kept alive: one connection for all calls
  kClose,      // HTTP/1.1 with "Connection: close": the server ends it after its answer
  kHttp10,     // HTTP/1.0 without a Connection header: likewise
};

class SoapClient {
 public:
  explicit SoapClient(std::string endpoint = kServiceEndpoint, int timeout_seconds = 30,
                      HttpEnd end = HttpEnd::kKeepAlive);
  ~SoapClient();
  SoapClient(const SoapClient&) = delete;
  SoapClient& operator=(const SoapClient&) = delete;

  // The gSOAP status of the call (0 when a response arrived); *reply holds
  // the response, with the library's reason in result.
  int Create(const zlqtc_codec_request_t& request, zlqtc_codec_reply_t* reply);
  int Free(std::uint32_t session_id, int* result);
  // Closes the connection; the next call opens a new one.
  void Close();

 private:
  std::string endpoint_;
  struct soap* soap_;
};

// PCMU on leg a, PCMA on leg b, 20 ms, the application's RTP ports given.
zlqtc_codec_request_t PcmuPcma(std::uint32_t port_a, std::uint32_t port_b);

}  // namespace zlqtest
