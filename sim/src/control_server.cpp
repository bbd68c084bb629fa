// UNIX-domain socket of the control channel.
#include "control_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dspsim {

namespace {

// Accepts clients on a UNIX socket, cuts their bytes into lines and writes back what the runner
// returns for each line. Listen must succeed first; the event loop then waits on Descriptors and
// hands each readable one to OnReadable, which either accepts a client or reads from one. The text
// of an unfinished line waits in clients_ until its newline arrives, and this constant limits how
// long it may grow.
constexpr size_t kMaxLine = 4096;

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  // A stream socket may take only part of the text, so sending resumes after the bytes already
  // accepted.
  while (done < text.size()) {
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ControlServer::~ControlServer() {
  for (auto& [fd, pending] : clients_) close(fd);
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    unlink(path_.c_str());
  }
}

bool ControlServer::Listen(const std::string& path, std::string* why) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    if (why) *why = "control socket path is empty or too long";
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) {
    if (why) *why = std::string("control socket: ") + std::strerror(errno);
    return false;
  }
  // bind fails if the path exists, even when no process listens on it any more.
  unlink(path.c_str());
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_fd_, 16) != 0) {
    if (why) *why = "control socket " + path + ": " + std::strerror(errno);
    close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  // Set only on success, so the destructor unlinks a path only after this object has bound it.
  path_ = path;
  return true;
}

std::vector<int> ControlServer::Descriptors() const {
  std::vector<int> fds;
  if (listen_fd_ >= 0) fds.push_back(listen_fd_);
  for (const auto& [fd, pending] : clients_) fds.push_back(fd);
  return fds;
}

void ControlServer::Accept() {
  int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) clients_[fd] = "";
}

void ControlServer::Drop(int fd) {
  close(fd);
  clients_.erase(fd);
}

void ControlServer::OnReadable(int fd, const Runner& run) {
  if (fd == listen_fd_) {
    Accept();
    return;
  }
  auto it = clients_.find(fd);
  // Covers a descriptor that was dropped after the caller collected its list.
  if (it == clients_.end()) return;
  char buf[1024];
  ssize_t n = recv(fd, buf, sizeof buf, 0);
  if (n < 0 && errno == EINTR) return;
  if (n <= 0) {
    Drop(fd);
    return;
  }
  std::string& pending = it->second;
  pending.append(buf, static_cast<size_t>(n));
  size_t eol;
  // One read can carry several requests or part of one: "a\nb\nhel" runs "a" and "b" and keeps
  // "hel" for the next read.
  while ((eol = pending.find('\n')) != std::string::npos) {
    std::string line = pending.substr(0, eol);
    pending.erase(0, eol + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!WriteAll(fd, run(line))) {
      // Drop erases the map entry that pending refers to, so the loop must not go on after it.
      Drop(fd);
      return;
    }
  }
  // Checked after the complete lines are removed, so only the unfinished rest counts: 4096 bytes
  // may wait, 4097 end the connection.
  if (pending.size() > kMaxLine) {
    WriteAll(fd, "err line too long\n");
    Drop(fd);
  }
}

}  // namespace dspsim
