// zlqtc_server started as a child process inside a test network's host
// namespace, its standard output and error collected for the test, its
// standard input held open with nothing to read (as a terminal nobody types
// on).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zlqtest {

class ServerProcess {
 public:
  // Runs "ip netns exec <ns> <program> <args...>"; null with *why on failure.
  static std::unique_ptr<ServerProcess> Start(const std::string& ns, const std::string& program,
                                              const std::vector<std::string>& args, std::string* why);
  ~ServerProcess();  // SIGKILL if still running

  pid_t pid() const { return pid_; }
  // True once the output holds text (after `from`), false when the deadline
  // passes or the process ends first.
  bool WaitFor(const std::string& text, std::chrono::seconds deadline, std::size_t from = 0);
  std::string Output();
  std::size_t Count(const std::string& text);
  // Sends a signal and waits for the end; the exit status, or -1 when it did
  // not exit by itself.
  int Stop(int signal);
  // Waits for the end; as Stop.
  int Wait();

 private:
  ServerProcess() = default;
  void Collect(int fd);

  pid_t pid_ = -1;
  int input_ = -1;  // the writing end of the server's standard input
  int status_ = -1;
  bool ended_ = false;
  std::thread reader_;
  std::mutex lock_;  // guards output_ and eof_
  std::string output_;
  bool eof_ = false;
};

}  // namespace zlqtest
