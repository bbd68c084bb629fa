// The control channel's socket: a UNIX stream socket on a path; each client
// sends request lines and reads the replies. Driven by the event loop.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dspsim {

class ControlServer {
 public:
  using Runner = std::function<std::string(const std::string& line)>;

  ControlServer() = default;
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Replaces a stale socket file at `path`. False with the reason.
  bool Listen(const std::string& path, std::string* why);
  // Every descriptor to wait on for reading.
  std::vector<int> Descriptors() const;
  // Serves whichever descriptor became readable.
  void OnReadable(int fd, const Runner& run);

 private:
  void Accept();
  void Drop(int fd);

  int listen_fd_ = -1;
  std::string path_;
  std::map<int, std::string> clients_;  // descriptor -> unfinished line
};

}  // namespace dspsim
