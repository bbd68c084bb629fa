// Runs a test in a fresh temporary working directory (the dump file lives
// in the working directory) and reads files back.
#ifndef TESTS_MG_TEMP_CWD_H
#define TESTS_MG_TEMP_CWD_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mgtest {

class TempCwd : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zlq_mg_dump_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
  std::filesystem::path old_;
};

}  // namespace mgtest

#endif
