// Runs an escript of ours (an independent implementation driven as a black
// box) and reads its verdict lines: "<verdict> <name> [detail]". Also a
// temporary directory and whole-file helpers for the files it reads and
// writes. Header-only; used by tests and benchmarks.
#ifndef TESTSUPPORT_ESCRIPT_ORACLE_H
#define TESTSUPPORT_ESCRIPT_ORACLE_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mgtest {

struct OracleLine {
  std::string verdict, name, detail;
};

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `escript script args...`; false when it could not run or exited
// with a failure (its standard error goes to ours).
inline bool runEscript(const std::string& script, const std::vector<std::string>& args, std::vector<std::string>* out) {
  std::string cmd = "escript " + shellQuote(script);
  for (const std::string& a : args) cmd += " " + shellQuote(a);
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = pclose(p);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out->push_back(line);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::vector<OracleLine> verdicts(const std::vector<std::string>& lines) {
  std::vector<OracleLine> v;
  for (const std::string& l : lines) {
    OracleLine o;
    std::istringstream s(l);
    s >> o.verdict >> o.name >> std::ws;
    std::getline(s, o.detail);
    v.push_back(o);
  }
  return v;
}

// True when escript runs and the script's "check" answers "<what> ok".
inline bool oracleAvailable(const std::string& script, const std::string& what) {
  if (system("command -v escript >/dev/null 2>&1") != 0) return false;
  std::vector<std::string> out;
  return runEscript(script, {"check"}, &out) && !out.empty() && out[0] == what + " ok";
}

inline std::string readWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeWhole(const std::filesystem::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// The files of a folder with this extension (none: ""), sorted; hidden
// files left out.
inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir, const std::string& ext) {
  std::vector<std::filesystem::path> v;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ext && e.path().filename().string()[0] != '.') v.push_back(e.path());
  std::sort(v.begin(), v.end());
  return v;
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zlq_oracle_XXXXXX";
    if (mkdtemp(tmpl)) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace mgtest

#endif  // TESTSUPPORT_ESCRIPT_ORACLE_H
