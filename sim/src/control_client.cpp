// Client side of the control channel.
#include "dspsim/control_client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dspsim {

namespace {

// The reply is complete once its last line is "ok" or starts with "err ".
bool Complete(const std::string& reply) {
  if (reply.empty() || reply.back() != '\n') return false;
  // The search starts before the final newline to find where the last line begins. In "a\nok\n" it
  // starts at index 3, finds the newline at 1 and leaves "ok\n".
  size_t start = reply.rfind('\n', reply.size() - 2);
  std::string last = reply.substr(start == std::string::npos ? 0 : start + 1);
  return last == "ok\n" || last.rfind("err ", 0) == 0;
}

}  // namespace

bool ReplyIsOk(const std::string& reply) {
  // The size test keeps the subtraction from wrapping. The newline before "ok" makes it a whole
  // line, so data ending in "book" does not match.
  return reply == "ok\n" || (reply.size() > 3 && reply.compare(reply.size() - 4, 4, "\nok\n") == 0);
}

bool AskControl(const std::string& socket_path, const std::string& request, std::string* reply,
                std::string* why) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A path of exactly the buffer size is refused to leave room for the terminator. A newline
  // inside the request would make it two requests, and only the first reply would be waited for.
  if (socket_path.empty() || socket_path.size() >= sizeof addr.sun_path ||
      request.find('\n') != std::string::npos) {
    if (why) *why = "bad socket path or request";
    return false;
  }
  std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (why) *why = socket_path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  std::string line = request + "\n";
  bool ok = send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  // Unlike why, reply must not be null.
  reply->clear();
  char buf[4096];
  while (ok && !Complete(*reply)) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      reply->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  if (!ok && why) *why = "the emulator closed the control socket";
  // True means a complete reply arrived, even an "err" one; ReplyIsOk tells the two apart.
  return ok;
}

}  // namespace dspsim
