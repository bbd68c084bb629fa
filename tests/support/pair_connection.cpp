// A server connection over a local socket pair.
#include "testsupport/pair_connection.h"

#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "listener.h"
#include "zlq_soap/soap_records.h"

namespace zlqtest {

namespace {

// End of connection and error both give false, leaving the string as it was.
bool ReadSome(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Reads one HTTP response (header and Content-Length body) onto `output`;
// false at the end of the connection.
bool ReadResponse(int fd, std::string& output) {
  // Earlier answers stay in the string, so the search starts where this one begins.
  const std::size_t start = output.size();
  std::size_t header_end;
  while ((header_end = output.find("\r\n\r\n", start)) == std::string::npos) {
    if (!ReadSome(fd, output)) return false;
  }
  std::size_t length = 0;
  // Each pass stands on the line break before a field: the name starts 2 further on, the value
  // after its 15 characters, at 17. The break at header_end stops the loop.
  for (std::size_t line = output.find("\r\n", start); line < header_end;
       line = output.find("\r\n", line + 2)) {
    if (strncasecmp(output.c_str() + line + 2, "Content-Length:", 15) == 0) {
      length = std::strtoul(output.c_str() + line + 17, nullptr, 10);
    }
  }
  // With the header ending at 40 and a length of 10, it reads until 54 bytes are held. Without a
  // length, the header alone completes the answer.
  while (output.size() < header_end + 4 + length) {
    if (!ReadSome(fd, output)) return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& data) {
  for (std::size_t sent = 0; sent < data.size();) {
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PairConnection::PairConnection(std::vector<std::string> messages) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
  server_fd_ = fds[0];
  client_fd_ = fds[1];
  client_ = std::thread(&PairConnection::Client, this, std::move(messages));
}

PairConnection::~PairConnection() {
  output();
  if (server_fd_ >= 0 && context_taken_ == false) close(server_fd_);
}

void PairConnection::Client(std::vector<std::string> messages) {
  // After the last message the client closes its sending side at once, so
  // a request cut short ends in the server's end of file, not a wait.
  std::size_t sent = 0;
  // Each message but the last must be answered before the next goes out. If the second of three
  // gets no full answer, the count stays at 1, the last is not sent and all_sent_ is false.
  for (; sent + 1 < messages.size(); ++sent) {
    if (!WriteAll(client_fd_, messages[sent]) || !ReadResponse(client_fd_, output_)) break;
  }
  if (sent + 1 == messages.size() && WriteAll(client_fd_, messages.back())) ++sent;
  all_sent_ = sent == messages.size();
  shutdown(client_fd_, SHUT_WR);
  // Collects the last answer and whatever follows, until the server's end closes.
  while (ReadSome(client_fd_, output_)) {
  }
  close(client_fd_);
}

struct soap* PairConnection::context() {
  if (server_fd_ < 0) return nullptr;
  struct soap* soap = zlqsrv::NewServiceContext();
  if (soap == nullptr) return nullptr;
  soap->socket = server_fd_;
  // From here closing the socket is the context's business, and the destructor leaves it alone.
  context_taken_ = true;
  return soap;
}

// The client thread fills output_ without a lock, so it may be read only after this join. The join
// waits until the server's end is closed.
const std::string& PairConnection::output() {
  if (client_.joinable()) client_.join();
  return output_;
}

bool PairConnection::all_sent() {
  // Joins the client first, since its thread sets the flag.
  output();
  return all_sent_;
}

std::string SoapPost(const std::string& body_xml, const HttpForm& form) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns1=\"http://tempuri.org/ns1.xsd\"><SOAP-ENV:Body>" +
      body_xml + "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
  std::string header = "POST / HTTP/" + form.version +
                       "\r\nHost: 127.10.10.1:64055\r\nContent-Type: text/xml; charset=utf-8\r\n";
  // The length counts the envelope alone, in bytes, not the header.
  if (form.content_length) header += "Content-Length: " + std::to_string(xml.size()) + "\r\n";
  if (!form.connection.empty()) header += "Connection: " + form.connection + "\r\n";
  return header + "SOAPAction: \"\"\r\n\r\n" + xml;
}

}  // namespace zlqtest
