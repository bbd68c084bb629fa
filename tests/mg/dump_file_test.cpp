// The dump file: holds the last message's dump alone, owner-only, never
// through a symbolic link or into something that is not a regular file,
// one dump at a time; whatever happens to its name between dumps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testsupport/golden_messages.h"
#include "temp_cwd.h"
#include "zlq_mg/zlq_mg_dump.h"

using namespace mgtest;

namespace {

// This relative name is looked up in the current directory on each use. The tests can therefore
// put a directory, a link or another file under the name, or change directory, and then see where
// the next dump goes.
constexpr const char* kFile = "eventprint.txt";

// Builds the wanted text from the heading and the same message printer, so these tests check how
// the file is handled and not the wording of a dump. The printer's result is ignored on purpose: a
// message that stops early still gives the partial text to compare with. The buffer and its length
// are read only after fclose, which brings them up to date.
std::string expectedDump(const MgMgcoMsg* msg) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&buf, &len);
  std::fputs("The megaco message is: ", fp);
  mgAccEvntPrntMgMgcoMsg(msg, fp);
  std::fclose(fp);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

class DumpFile : public TempCwd {};

// Returns 0 when stat fails, so a missing file can't pass for an owner-only one.
mode_t permissions(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The order matters: if the file were overwritten without being cut, the tail of a longer first
// dump would follow the second one and break the comparison.
TEST_F(DumpFile, SecondDumpReplacesFirst) {
  Msg big, small;
  golden::buildAddRequest(big);
  golden::buildErrorMessage(small);
  muPrntMgcoMsg(big.get());
  muPrntMgcoMsg(small.get());
  EXPECT_EQ(readFile(kFile), expectedDump(small.get()));
}

TEST_F(DumpFile, NullMessageWritesHeadingOnly) {
  EXPECT_EQ(mgAccEvntPrntMgtMgcoTxnReq(nullptr), 0);
  EXPECT_EQ(readFile(kFile), "The megaco message is: ");
}

// Type 7 is no known body choice, so the printer returns 1. That result has to come through the
// file-level call, and the partial text must already be in the file when the call returns.
TEST_F(DumpFile, UnknownChoiceReturnedAndFileClosed) {
  Msg m;
  m->body.type = u8(7);
  EXPECT_EQ(mgAccEvntPrntMgtMgcoTxnReq(m.get()), 1);
  EXPECT_EQ(readFile(kFile), expectedDump(m.get()));
}

TEST_F(DumpFile, CreatedOwnerOnly) {
  Msg m;
  golden::buildErrorMessage(m);
  muPrntMgcoMsg(m.get());
  EXPECT_EQ(permissions(kFile), 0600u);
}

TEST_F(DumpFile, ExistingReadableFileMadeOwnerOnly) {
  { std::ofstream(kFile) << "old"; }
  // The mode is set explicitly, so the starting point doesn't depend on the umask.
  ASSERT_EQ(chmod(kFile, 0644), 0);
  Msg m;
  golden::buildErrorMessage(m);
  muPrntMgcoMsg(m.get());
  EXPECT_EQ(permissions(kFile), 0600u);
  EXPECT_EQ(readFile(kFile), expectedDump(m.get()));
}

// The file is kept open from one dump to the next: what happens to its
// name in between must still be seen.
TEST_F(DumpFile, RemovedBetweenDumpsIsMadeAgain) {
  Msg m;
  golden::buildErrorMessage(m);
  muPrntMgcoMsg(m.get());
  ASSERT_EQ(unlink(kFile), 0);
  muPrntMgcoMsg(m.get());
  EXPECT_EQ(readFile(kFile), expectedDump(m.get()));
}

// The rename puts a different file under the same name. Writing on through a descriptor kept from
// the first dump would reach the old file, which no longer has a name.
TEST_F(DumpFile, ReplacedBetweenDumpsTheNewFileGetsTheDump) {
  Msg big, small;
  golden::buildAddRequest(big);
  golden::buildErrorMessage(small);
  muPrntMgcoMsg(big.get());
  { std::ofstream("other") << "someone else's"; }
  ASSERT_EQ(rename("other", kFile), 0);
  muPrntMgcoMsg(small.get());
  EXPECT_EQ(readFile(kFile), expectedDump(small.get()));
  EXPECT_EQ(permissions(kFile), 0600u);
}

TEST_F(DumpFile, MadeReadableBetweenDumpsIsMadeOwnerOnlyAgain) {
  Msg m;
  golden::buildErrorMessage(m);
  muPrntMgcoMsg(m.get());
  ASSERT_EQ(chmod(kFile, 0644), 0);
  muPrntMgcoMsg(m.get());
  EXPECT_EQ(permissions(kFile), 0600u);
}

// After chdir the same relative name means another file. The first dump is read back through the
// parent directory to show that the second neither cut nor extended it.
TEST_F(DumpFile, AfterAChangeOfDirectoryTheDumpGoesToTheNewOne) {
  Msg first, second;
  golden::buildAddRequest(first);
  golden::buildErrorMessage(second);
  muPrntMgcoMsg(first.get());
  ASSERT_EQ(mkdir("sub", 0700), 0);
  ASSERT_EQ(chdir("sub"), 0);
  muPrntMgcoMsg(second.get());
  EXPECT_EQ(readFile(kFile), expectedDump(second.get()));
  EXPECT_EQ(readFile(std::string("../") + kFile), expectedDump(first.get())) << "the old one untouched";
}

TEST_F(DumpFile, ALinkPutInPlaceOfTheFileBetweenDumpsIsNotFollowed) {
  Msg m;
  golden::buildErrorMessage(m);
  muPrntMgcoMsg(m.get());
  { std::ofstream("target") << "keep"; }
  ASSERT_EQ(unlink(kFile), 0);
  ASSERT_EQ(symlink("target", kFile), 0);
  // The result is 0 although nothing was dumped: being unable to open the file isn't reported to
  // the caller.
  EXPECT_EQ(mgAccEvntPrntMgtMgcoTxnReq(m.get()), 0);
  EXPECT_EQ(readFile("target"), "keep");
}

TEST_F(DumpFile, SymbolicLinkNotFollowed) {
  { std::ofstream("target") << "keep"; }
  ASSERT_EQ(symlink("target", kFile), 0);
  Msg m;
  golden::buildErrorMessage(m);
  EXPECT_EQ(mgAccEvntPrntMgtMgcoTxnReq(m.get()), 0);
  EXPECT_EQ(readFile("target"), "keep");
  struct stat st {};
  // lstat looks at the link itself, so this also fails if the link was replaced by a regular file.
  ASSERT_EQ(lstat(kFile, &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Opening with creation through a dangling link would make its target, so the target's absence is
// what counts here.
TEST_F(DumpFile, DanglingSymbolicLinkCreatesNothing) {
  ASSERT_EQ(symlink("elsewhere", kFile), 0);
  muPrntMgcoMsg(nullptr);
  EXPECT_FALSE(std::filesystem::exists("elsewhere"));
}

TEST_F(DumpFile, UnopenableNamesGiveNoDump) {
  Msg m;
  golden::buildErrorMessage(m);
  ASSERT_EQ(mkdir(kFile, 0700), 0);  // a directory of that name
  EXPECT_EQ(mgAccEvntPrntMgtMgcoTxnReq(m.get()), 0);
  // The name has to be free again before mkfifo can take it.
  ASSERT_EQ(rmdir(kFile), 0);
  ASSERT_EQ(mkfifo(kFile, 0600), 0);  // no reader: must not block
  EXPECT_EQ(mgAccEvntPrntMgtMgcoTxnReq(m.get()), 0);
}

// Long dumps started together: unserialised, one would truncate the file
// under the other and leave a mix of both.
TEST_F(DumpFile, ConcurrentDumpsNeverMix) {
  // The two texts differ in both letter and length, so a file holding parts of both equals neither
  // expected dump.
  Msg a, b;
  for (Msg* m : {&a, &b}) (*m)->body.type = u8(MGT_ERRDESC);
  a->body.u.err = golden::err(a, 1, std::string(60000, 'a').c_str());
  b->body.u.err = golden::err(b, 2, std::string(30000, 'b').c_str());
  const std::string da = expectedDump(a.get());
  const std::string db = expectedDump(b.get());
  for (int round = 0; round < 5; ++round) {
    std::atomic<int> ready{0};
    auto dump = [&](MgMgcoMsg* msg) {
      ready++;
      // Each thread spins until the other has arrived, so that the two dumps overlap as much as
      // possible.
      while (ready.load() < 2) {
      }
      muPrntMgcoMsg(msg);
    };
    std::thread ta(dump, a.get()), tb(dump, b.get());
    ta.join();
    tb.join();
    // Either thread may finish last, so either whole dump is accepted.
    const std::string last = readFile(kFile);
    ASSERT_TRUE(last == da || last == db) << "round " << round << ": file holds " << last.size() << " bytes";
  }
}

}  // namespace
