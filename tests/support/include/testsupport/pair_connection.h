// A service context whose connection is one end of a local socket pair; a
// client thread on the other end sends the given messages one after another,
// each once the one before it has been answered (as a client waits for its
// responses), closes its sending side after the last, and collects what the
// server wrote until the server closes. For driving
// the server's request handling without a network (tests, fuzz targets).
#pragma once

#include <string>
#include <thread>
#include <vector>

struct soap;

namespace zlqtest {

class PairConnection {
 public:
  explicit PairConnection(std::vector<std::string> messages);
  ~PairConnection();
  PairConnection(const PairConnection&) = delete;
  PairConnection& operator=(const PairConnection&) = delete;

  // A heap context set up as the listener's copies are, on the server's end;
  // hand it to the server, which frees it and closes that end. Null when the
  // pair could not be made.
  struct soap* context();
  // Everything the server wrote, once the client has seen the end.
  const std::string& output();
  // Whether every message went out whole, once the client has seen the end.
  bool all_sent();

 private:
  void Client(std::vector<std::string> messages);

  int server_fd_ = -1;
  int client_fd_ = -1;
  bool context_taken_ = false;  // the server closes its end
  std::thread client_;
  std::string output_;
  bool all_sent_ = false;
};

// How a POST is framed: HTTP version, the Connection header's value (none
// when empty) and whether a Content-Length header gives the body's size.
struct HttpForm {
  std::string version = "1.1";
  std::string connection = "keep-alive";
  bool content_length = true;
};

// One HTTP POST of a SOAP body (inner XML of SOAP-ENV:Body), by default as a
// client sends it on a kept-alive connection.
std::string SoapPost(const std::string& body_xml, const HttpForm& form = {});

}  // namespace zlqtest
