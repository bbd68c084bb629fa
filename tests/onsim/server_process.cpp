// A server child process for end-to-end tests.
#include "server_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zlqtest {

// Makes both pipes before the fork, so parent and child share them: fds brings the child's output
// and errors back, input feeds its standard input. Each early return closes the descriptors opened
// so far.
std::unique_ptr<ServerProcess> ServerProcess::Start(const std::string& ns, const std::string& program,
                                                    const std::vector<std::string>& args, std::string* why) {
  int fds[2], input[2];
  if (pipe(fds) != 0) {
    *why = "no pipe";
    return nullptr;
  }
  if (pipe(input) != 0) {
    close(fds[0]);
    close(fds[1]);
    *why = "no pipe";
    return nullptr;
  }
  std::vector<std::string> words{"ip", "netns", "exec", ns, program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change between here and execvp.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], 0);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    for (int fd : {fds[0], fds[1], input[0], input[1]}) close(fd);
    execvp("ip", argv.data());
    // _exit leaves the exit handlers and stream buffers copied from the parent alone.
    _exit(127);
  }
  // While the parent held this writing end, read in Collect would never see the end of the output.
  close(fds[1]);
  close(input[0]);
  if (pid < 0) {
    close(fds[0]);
    close(input[1]);
    *why = "fork failed";
    return nullptr;
  }
  std::unique_ptr<ServerProcess> server(new ServerProcess());
  server->pid_ = pid;
  server->input_ = input[1];
  server->reader_ = std::thread([s = server.get(), fd = fds[0]] { s->Collect(fd); });
  return server;
}

ServerProcess::~ServerProcess() {
  if (!ended_) Stop(SIGKILL);
  // The reader thread works on this object's members, so it must finish before they are destroyed.
  if (reader_.joinable()) reader_.join();
}

void ServerProcess::Collect(int fd) {
  char buffer[4096];
  // The read blocks without the lock, so WaitFor, Output and Count can go on meanwhile.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    std::lock_guard<std::mutex> guard(lock_);
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  std::lock_guard<std::mutex> guard(lock_);
  eof_ = true;
}

bool ServerProcess::WaitFor(const std::string& text, std::chrono::seconds deadline, std::size_t from) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      // The text is looked for before eof_ is tested, so words printed just before the end still
      // count.
      if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
      if (eof_) return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string ServerProcess::Output() {
  std::lock_guard<std::mutex> guard(lock_);
  return output_;
}

std::size_t ServerProcess::Count(const std::string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  std::size_t n = 0;
  // Stepping by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (std::size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) ++n;
  return n;
}

int ServerProcess::Stop(int signal) {
  if (!ended_) kill(pid_, signal);
  return Wait();
}

int ServerProcess::Wait() {
  // The child is reaped once; later calls return the stored status_, and Stop no longer signals a
  // pid the system may have reused.
  if (!ended_) {
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(input_);
    input_ = -1;
  }
  // After the join, output_ holds everything the reader received.
  if (reader_.joinable()) reader_.join();
  return status_;
}

}  // namespace zlqtest
