// Programs a benchmark runs beside itself (the emulator, the server, client
// processes): started in the calling thread's network namespace, their
// output read line by line, stopped (SIGTERM) and reaped when the object
// goes. Also the resident size of a process.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace zlqbench {

// VmRSS of a process (0: this one) in kB; -1 when it cannot be read.
inline long ResidentKb(pid_t pid = 0) {
  const std::string path = pid == 0 ? "/proc/self/status" : "/proc/" + std::to_string(pid) + "/status";
  FILE* status = std::fopen(path.c_str(), "r");
  if (status == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  std::fclose(status);
  return kb;
}

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    CloseInput();
    if (output_ != nullptr) std::fclose(output_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // args[0] is the program's path. Its stdout is ours to read; with
  // `input`, so is its stdin to write (closing it is the child's cue).
  bool Start(std::vector<std::string> args, bool input = false) {
    int out[2], in[2] = {-1, -1};
    if (pipe(out) != 0) return false;
    if (input && pipe(in) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (input) {
      posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
      posix_spawn_file_actions_addclose(&actions, in[1]);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (input) close(in[0]);
    output_ = fdopen(out[0], "r");
    input_ = in[1];
    if (spawned != 0) pid_ = -1;
    return spawned == 0;
  }

  // The next line of its output (without the newline); false at its end.
  bool ReadLine(std::string* line) {
    char buf[512];
    if (output_ == nullptr || std::fgets(buf, sizeof buf, output_) == nullptr) return false;
    *line = buf;
    if (!line->empty() && line->back() == '\n') line->pop_back();
    return true;
  }
  // Reads lines until one starts with `prefix`; false when none does.
  bool ReadUntil(const std::string& prefix, std::string* line) {
    while (ReadLine(line))
      if (line->compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  // Waits for it to end; its exit status, or -1.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid() const { return pid_; }
  void Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  int input_ = -1;
};

}  // namespace zlqbench
