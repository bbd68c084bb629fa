// File transfers between the host and a module, against a scripted module:
// chunking, progress, failures on either side, and the module dump.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_module.h"
#include "files/file_transfer.h"
#include "testsupport/log_capture.h"
#include "octvc1/octvc1_rc.h"
#include "zlqtc/zlqtc_file.h"

namespace {

using zlqtest::FakeModule;
using zlqtest::LogCapture;
using Bytes = std::vector<unsigned char>;

// Nonzero, so a command that carries it must have taken the handle from the scripted open answer;
// the fake's default answer is all zero and would give handle 0.
constexpr tOCT_UINT32 kHandle = 7;
constexpr tOCT_UINT32 kOpen = cOCTVC1_MAIN_MSG_FILE_OPEN_CID;
constexpr tOCT_UINT32 kRead = cOCTVC1_MAIN_MSG_FILE_READ_CID;
constexpr tOCT_UINT32 kWrite = cOCTVC1_MAIN_MSG_FILE_WRITE_CID;
constexpr tOCT_UINT32 kClose = cOCTVC1_MAIN_MSG_FILE_CLOSE_CID;
constexpr tOCT_UINT32 kDelete = cOCTVC1_MAIN_MSG_FILE_DELETE_CID;

// Repeats after 256 bytes, not 400, so neighbouring chunks differ: byte 0 is 3, while byte 400 is
// 2803 mod 256 = 243. A chunk that is repeated, dropped or swapped with its neighbour therefore
// shows up when contents are compared. A shorter pattern is a prefix of a longer one.
Bytes Pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<unsigned char>(i * 7 + 3);
  return b;
}

// A scripted module with a private scratch folder; no module file stays
// open at the end of a test.
class FileTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zlq-file-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Runs after the test body, when no command is in progress, which is what reading the fake's
    // record requires.
    EXPECT_EQ(OpenModuleFiles(), 0) << "a module file was left open";
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // Opens answered with kHandle, reads answered with the given chunks.
  void ScriptRead(const Bytes& content, std::size_t chunk = 400) {
    // Answers are queued per command id, so only the order among the reads matters here. With 1000
    // bytes the loop queues 400, 400 and 200; empty content queues no data chunk at all.
    OpenAnswer();
    for (std::size_t at = 0; at < content.size(); at += chunk) {
      const std::size_t n = std::min(chunk, content.size() - at);
      ReadAnswer(Bytes(content.begin() + at, content.begin() + at + n));
    }
    // The count of zero is what tells the reader that the file has ended.
    ReadAnswer({});
  }
  void OpenAnswer() {
    tOCTVC1_MAIN_MSG_FILE_OPEN_RSP open{};
    open.hFile = kHandle;
    module.ReplyTo(open);
    // Has to stay in step with the answer queued above, because OpenModuleFiles() pairs outcomes
    // with recorded opens by position.
    open_outcomes_.push_back(true);
  }
  // Leaving out claimed reports the real size of data; passing it lets the count disagree with the
  // payload. The copy is not bounded here, so data must fit in abyData: callers pass at most 400
  // bytes.
  void ReadAnswer(const Bytes& data, tOCT_UINT32 claimed = ~0u) {
    tOCTVC1_MAIN_MSG_FILE_READ_RSP rsp{};
    rsp.ulNumBytesRead = claimed != ~0u ? claimed : static_cast<tOCT_UINT32>(data.size());
    std::copy(data.begin(), data.end(), rsp.abyData);
    module.ReplyTo(rsp);
  }
  // Writes need a scripted count, since the fake's default all-zero answer would report that 0
  // bytes were written.
  void WrittenAnswer(tOCT_UINT32 count) {
    tOCTVC1_MAIN_MSG_FILE_WRITE_RSP rsp{};
    rsp.ulNumBytesWritten = count;
    module.ReplyTo(rsp);
  }

  void AcknowledgeWrites(const std::vector<tOCT_UINT32>& counts) {
    for (const tOCT_UINT32 n : counts) WrittenAnswer(n);
  }

  void FailOpen(tOCT_UINT32 rc) {
    module.FailTo(kOpen, rc);
    // A refused open hands out no handle, so no close is expected for it at teardown.
    open_outcomes_.push_back(false);
  }

  // 1 when the last open that got a handle was not followed by a close.
  // Opens are answered in the order they were scripted; unscripted ones
  // succeed.
  int OpenModuleFiles() const {
    std::size_t next = 0;
    int open = 0;
    for (const auto& c : module.sent()) {
      // The outcome index moves only on opens. For outcomes {true, false}, the first recorded open
      // sets the state to 1 and the second sets it to 0.
      if (c.id == kOpen) open = next < open_outcomes_.size() ? open_outcomes_[next++] : 1;
      // A close counts as soon as it is sent, even if the module answered it with a failure.
      if (c.id == kClose) open = 0;
    }
    return open;
  }

  // A file that can't be opened also reads as empty, so a test that must prove a file is absent
  // needs a check of its own.
  static Bytes ReadLocal(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Truncates a file that already exists but keeps its mode and its other links.
  static void WriteLocal(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  std::vector<tOCT_UINT32> WriteCounts() const {
    std::vector<tOCT_UINT32> counts;
    for (const auto& w : module.SentOf<tOCTVC1_MAIN_MSG_FILE_WRITE_CMD>())
      counts.push_back(w.ulNumBytesToWrite);
    return counts;
  }
  Bytes WrittenBytes() const {
    Bytes all;
    for (const auto& w : module.SentOf<tOCTVC1_MAIN_MSG_FILE_WRITE_CMD>()) {
      // The count comes from the recorded command, so it is capped at the 400 data bytes to keep a
      // wrong count from reading past abyData.
      all.insert(all.end(), w.abyData, w.abyData + std::min<tOCT_UINT32>(w.ulNumBytesToWrite, 400));
    }
    return all;
  }

  LogCapture log;
  // Installs itself as the command executor when constructed and uninstalls itself when destroyed.
  // Only one can be current at a time, so a test must not create a second.
  FakeModule module;
  zlqtest::TestModule target;
  std::string dir_;
  // One entry per scripted open, in script order: true when it was answered with a handle, false
  // when it was refused.
  std::vector<bool> open_outcomes_;
};

TEST_F(FileTransfer, ReadComesInChunksOf400UntilTheModuleSendsNone) {
  const Bytes content = Pattern(1000);
  ScriptRead(content);
  const std::string local = Path("copy.bin");
  ASSERT_EQ(zlqtc_read_file_from_vocallo(target.ctx.get(), local.c_str(), "log/trace.bin", 0), 0);

  // 1000 bytes arrive as 400, 400 and 200, followed by the empty answer, which makes four reads.
  // The short third chunk does not end the transfer.
  EXPECT_EQ(module.SentIds(), (std::vector<tOCT_UINT32>{kOpen, kRead, kRead, kRead, kRead, kClose}));
  const auto open = module.SentOf<tOCTVC1_MAIN_MSG_FILE_OPEN_CMD>()[0];
  EXPECT_STREQ(open.szFileName, "log/trace.bin");
  EXPECT_EQ(open.ulAccessMode, cOCTVC1_MAIN_FILE_ACCESS_MODE_READ);
  for (const auto& r : module.SentOf<tOCTVC1_MAIN_MSG_FILE_READ_CMD>()) {
    EXPECT_EQ(r.hFile, kHandle);
    EXPECT_EQ(r.ulMaxNumBytesToRead, 400u);
  }
  EXPECT_EQ(module.SentOf<tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD>()[0].hFile, kHandle);
  EXPECT_EQ(ReadLocal(local), content);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, "Reading log/trace.bin From Vocallo\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, "Read log/trace.bin From Vocallo completed\n"));
}

TEST_F(FileTransfer, ProgressCyclesBeforeEachDataCommand) {
  ScriptRead(Pattern(1600));  // four chunks and the empty one
  ::testing::internal::CaptureStdout();
  // The result is kept and checked only after the capture ends, because a failure message printed
  // to stdout in between would be swallowed by the capture.
  const int read_rc = zlqtc_read_file_from_vocallo(target.ctx.get(), Path("p.bin").c_str(), "p", 1);
  // Five reads show five marks: the cycle has four characters, so the fifth read is back at the
  // dash.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\tReading -\r\tReading \\\r\tReading |\r\tReading /\r\tReading -\r");
  EXPECT_EQ(read_rc, 0);

  OpenAnswer();
  // The 401 bytes need two commands, hence two progress marks below.
  AcknowledgeWrites({400, 1});
  const Bytes range = Pattern(401);
  ::testing::internal::CaptureStdout();
  const int write_rc = zlqtc_write_bin_file_to_vocallo(target.ctx.get(), "img", range.data(),
                                                       range.data() + range.size(), "p", 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\tWriting -\r\tWriting \\\r")
      << "each transfer starts over";
  EXPECT_EQ(write_rc, 0);
}

TEST_F(FileTransfer, MissingModuleFileFailsQuietlyAndCreatesNothing) {
  FailOpen(cOCTVC1_MAIN_RC_FILE_NOT_FOUND);
  const std::string local = Path("none.bin");
  EXPECT_EQ(zlqtc_read_file_from_vocallo(target.ctx.get(), local.c_str(), "sys/ssi.bin", 0), -1);
  EXPECT_EQ(module.SentIds(), std::vector<tOCT_UINT32>{kOpen});
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, "File read sys/ssi.bin faield ("));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, ") fd=-1\n"));
  EXPECT_FALSE(log.Contains(ZLQTC_LOGLEVEL_ERROR, ""));
  EXPECT_NE(access(local.c_str(), F_OK), 0);

  // Any refusal other than a missing file is logged as an error. The log is not cleared in
  // between, so this has to follow the check that no error was logged.
  FailOpen(cOCTVC1_MAIN_RC_FILE_INVALID_ACCESS_RIGHTS);
  EXPECT_EQ(zlqtc_read_file_from_vocallo(target.ctx.get(), local.c_str(), "sys/ssi.bin", 0), -1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: cOCTVC1_MAIN_MSG_FILE_OPEN_CID sys/ssi.bin failed, rc = 0x"));
}

TEST_F(FileTransfer, FailedReadClosesTheModuleFileAndKeepsWhatWasWritten) {
  OpenAnswer();
  ReadAnswer(Pattern(400));
  // Queued behind the good chunk for the same command id, so the first read succeeds and the
  // second times out.
  module.FailTo(kRead, cOCTVC1_PKT_API_RC_TIMEOUT);
  const std::string local = Path("part.bin");
  EXPECT_EQ(zlqtc_read_file_from_vocallo(target.ctx.get(), local.c_str(), "f", 0), -1);
  EXPECT_EQ(module.SentIds(), (std::vector<tOCT_UINT32>{kOpen, kRead, kRead, kClose}));
  EXPECT_EQ(ReadLocal(local).size(), 400u);
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: cOCTVC1_MAIN_MSG_FILE_READ_CID failed, rc = 0x0a0a0003"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, "Read error closing file f\n"));
}

TEST_F(FileTransfer, ByteCountIsNeverTrustedBeyondTheChunk) {
  OpenAnswer();
  ReadAnswer(Pattern(400));
  // The payload is 400 bytes but the count claims 401, one more than the command asked for.
  ReadAnswer(Pattern(400), 401);
  const std::string local = Path("over.bin");
  EXPECT_EQ(zlqtc_read_file_from_vocallo(target.ctx.get(), local.c_str(), "f", 0), -1);
  EXPECT_EQ(ReadLocal(local).size(), 400u) << "nothing of the bad chunk is written";
  EXPECT_EQ(module.SentIds().back(), kClose);
}

TEST_F(FileTransfer, ReadEndsAtTheSizeLimitWhenTheModuleNeverReportsTheEnd) {
  OpenAnswer();
  // Ten chunks are more than the limit lets through. With too few, the fake would fall back to an
  // all-zero answer, which reads as a normal end of file.
  for (int i = 0; i < 10; ++i) ReadAnswer(Pattern(400));
  const std::string local = Path("endless.bin");
  EXPECT_EQ(
      zlq_read_module_file(target.ctx.get(), local.c_str(), "f", false, LocalFileCreation::kOrdinary, 2000),
      -1);
  EXPECT_EQ(ReadLocal(local).size(), 2000u);
  // Five chunks fill the 2000 bytes exactly. The sixth read is what shows that the module has
  // more, and none of its data is written.
  EXPECT_EQ(module.SentOf<tOCTVC1_MAIN_MSG_FILE_READ_CMD>().size(), 6u);
  EXPECT_EQ(module.SentIds().back(), kClose);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: f is larger than 2000 bytes, read stopped\n"));
}

// Even though all data has arrived, a refused close makes the transfer return -1. An already
// closed file is not worth an error line, while a timeout is logged for both the normal close and
// the retry.
TEST_F(FileTransfer, FailingCloseAtTheEndIsAFailure) {
  struct Case {
    tOCT_UINT32 rc;
    bool logged;
  };
  for (const Case c :
       {Case{cOCTVC1_MAIN_RC_FILE_ALREADY_CLOSED, false}, Case{cOCTVC1_PKT_API_RC_TIMEOUT, true}}) {
    SCOPED_TRACE(c.rc);
    zlqtest::CapturedLog().clear();
    // Without this the second round would find four closes instead of two.
    module.ClearSent();
    ScriptRead(Pattern(10));
    module.FailTo(kClose, c.rc);
    module.FailTo(kClose, c.rc);  // the error path tries once more
    EXPECT_EQ(zlqtc_read_file_from_vocallo(target.ctx.get(), Path("c.bin").c_str(), "f", 0), -1);
    EXPECT_EQ(module.SentOf<tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD>().size(), 2u);
    EXPECT_EQ(
        log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: On Normal Close cOCTVC1_MAIN_MSG_FILE_CLOSE_CID failed"),
        c.logged);
    EXPECT_EQ(
        log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: On Error Handler cOCTVC1_MAIN_MSG_FILE_CLOSE_CID failed"),
        c.logged);
  }
}

TEST_F(FileTransfer, LocalFileThatCannotBeCreatedClosesTheModuleFile) {
  OpenAnswer();
  const std::string local = Path("no/such/dir.bin");
  EXPECT_EQ(zlqtc_read_file_from_vocallo(target.ctx.get(), local.c_str(), "f", 0), -1);
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR, "zlqtc_read_file_from_vocallo() Error: can't open " + local));
  // The module file is opened before the local one is created, so the handle must be given back
  // although nothing was read.
  EXPECT_EQ(module.SentIds(), (std::vector<tOCT_UINT32>{kOpen, kClose}));
}

TEST_F(FileTransfer, LongModuleNameIsCutTo126Characters) {
  const std::string name(130, 'n');
  // The refusal ends the read after its open command, which is all this test needs from it.
  FailOpen(cOCTVC1_MAIN_RC_FILE_NOT_FOUND);
  zlqtc_read_file_from_vocallo(target.ctx.get(), Path("x").c_str(), name.c_str(), 0);
  zlqtc_delete_file_from_vocallo(target.ctx.get(), name.c_str());
  const auto open = module.SentOf<tOCTVC1_MAIN_MSG_FILE_OPEN_CMD>()[0];
  const auto del = module.SentOf<tOCTVC1_MAIN_MSG_FILE_DELETE_CMD>()[0];
  EXPECT_EQ(std::string(open.szFileName), name.substr(0, 126));
  EXPECT_EQ(std::string(del.szFileName), name.substr(0, 126));
  // Looks at the byte at index 127 directly, because the string comparisons stop at the first zero
  // and would not notice leftovers behind it.
  EXPECT_EQ(open.szFileName[127], 0);
}

// A transfer size and the byte counts its write commands must carry, in order. The counts serve
// both as the module's acknowledgements and as the expected result.
struct WriteCase {
  std::size_t size;
  std::vector<tOCT_UINT32> counts;
};

class FileWrite : public FileTransfer, public ::testing::WithParamInterface<WriteCase> {};

// Sends the same content twice, first from a local file and then from a memory range, and expects
// the same split from both.
TEST_P(FileWrite, LocalFileAndRangeGoOutIn400ByteCommands) {
  const WriteCase c = GetParam();
  const Bytes content = Pattern(c.size);
  const std::string local = Path("src.bin");
  WriteLocal(local, content);

  OpenAnswer();
  AcknowledgeWrites(c.counts);
  ASSERT_EQ(zlqtc_write_file_to_vocallo(target.ctx.get(), local.c_str(), "fw/app.bin", 0), 0);
  EXPECT_EQ(WriteCounts(), c.counts);
  EXPECT_EQ(WrittenBytes(), content);
  EXPECT_EQ(module.SentOf<tOCTVC1_MAIN_MSG_FILE_OPEN_CMD>()[0].ulAccessMode,
            cOCTVC1_MAIN_FILE_ACCESS_MODE_WRITE);
  for (const auto& s : module.sent()) {
    if (s.id == kWrite) {
      EXPECT_EQ(s.timeout_ms, 2000000u);
    }
  }
  for (const auto& w : module.SentOf<tOCTVC1_MAIN_MSG_FILE_WRITE_CMD>()) EXPECT_EQ(w.hFile, kHandle);
  EXPECT_EQ(module.SentIds().back(), kClose);

  // Drops the first transfer's commands, so that the counts and bytes below belong to the range
  // transfer alone.
  module.ClearSent();
  OpenAnswer();
  AcknowledgeWrites(c.counts);
  // For size 0 both pointers are equal. That is a valid empty range, which succeeds with no write
  // command.
  ASSERT_EQ(zlqtc_write_bin_file_to_vocallo(target.ctx.get(), "img", content.data(),
                                            content.data() + content.size(), "fw/app.bin", 0),
            0);
  EXPECT_EQ(WriteCounts(), c.counts);
  EXPECT_EQ(WrittenBytes(), content);
  EXPECT_EQ(module.SentIds().back(), kClose);
}

// The sizes cover an exact multiple of 400, which must not add an empty write, a short last chunk,
// a single byte and an empty file.
INSTANTIATE_TEST_SUITE_P(Sizes, FileWrite,
                         ::testing::Values(WriteCase{800, {400, 400}}, WriteCase{1000, {400, 400, 200}},
                                           WriteCase{1, {1}}, WriteCase{0, {}}));

TEST_F(FileTransfer, ShortWriteStopsAndClosesTheModuleFile) {
  const std::string local = Path("src.bin");
  WriteLocal(local, Pattern(1000));
  OpenAnswer();
  WrittenAnswer(400);
  // One byte short of the 400 sent. The remaining 200 bytes of the file must not follow, so the
  // record shows only two writes.
  WrittenAnswer(399);
  EXPECT_EQ(zlqtc_write_file_to_vocallo(target.ctx.get(), local.c_str(), "f", 0), -1);
  EXPECT_EQ(module.SentIds(), (std::vector<tOCT_UINT32>{kOpen, kWrite, kWrite, kClose}));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "\n\nError: failed to write to the remote file\n"));

  module.ClearSent();
  OpenAnswer();
  // Here the write command itself is refused, rather than accepted with a low count; the file
  // still has to be closed.
  module.FailTo(kWrite, cOCTVC1_MAIN_RC_FILE_INVALID_ACCESS_RIGHTS);
  const Bytes range = Pattern(10);
  EXPECT_EQ(zlqtc_write_bin_file_to_vocallo(target.ctx.get(), "r", range.data(), range.data() + 10, "f", 0),
            -1);
  EXPECT_EQ(module.SentIds(), (std::vector<tOCT_UINT32>{kOpen, kWrite, kClose}));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: tOCTVC1_MAIN_MSG_FILE_WRITE_CMD failed, rc = 0x"));
}

TEST_F(FileTransfer, WriteRefusalsSendNothingOrOnlyTheOpen) {
  EXPECT_EQ(zlqtc_write_file_to_vocallo(target.ctx.get(), Path("absent").c_str(), "f", 0), -1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: can't open " + Path("absent")));
  const Bytes range = Pattern(10);
  EXPECT_EQ(zlqtc_write_bin_file_to_vocallo(target.ctx.get(), "r", range.data() + 10, range.data(), "f", 0),
            -1)
      << "a range that ends before it starts";
  // Both refusals above are decided on the host, before the module file is opened. This must be
  // checked before the next part, which does send an open.
  EXPECT_TRUE(module.sent().empty());

  FailOpen(cOCTVC1_MAIN_RC_FILE_ALREADY_OPENED);
  EXPECT_EQ(zlqtc_write_bin_file_to_vocallo(target.ctx.get(), "r", range.data(), range.data() + 10, "f", 0),
            -1);
  // No handle was given out, so no close may follow.
  EXPECT_EQ(module.SentIds(), std::vector<tOCT_UINT32>{kOpen});
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: cOCTVC1_MAIN_MSG_FILE_OPEN_CID failed, rc = 0x0a010216"));
}

TEST_F(FileTransfer, DeleteSendsTheNameAndReportsARefusal) {
  // Nothing is scripted for this delete, so the fake's default success answers it.
  EXPECT_EQ(zlqtc_delete_file_from_vocallo(target.ctx.get(), "sys/ssi.bin"), 0);
  EXPECT_STREQ(module.SentOf<tOCTVC1_MAIN_MSG_FILE_DELETE_CMD>()[0].szFileName, "sys/ssi.bin");
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_INFO, "Deleting sys/ssi.bin from Vocallo\n"));
  module.FailTo(kDelete, cOCTVC1_MAIN_RC_FILE_NOT_FOUND);
  EXPECT_EQ(zlqtc_delete_file_from_vocallo(target.ctx.get(), "sys/ssi.bin"), -1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: mOCTVC1_MAIN_MSG_FILE_DELETE_CMD_DEF failed, rc = 0x0a01020c"));
}

// The module dump through the per-module entry: the module is on the list.
class ModuleDump : public FileTransfer {
 protected:
  // The entry points under test take a module number rather than a context, so the context has to
  // be on the library's list. It gets number 3, which leaves 4 as an unknown module.
  void SetUp() override {
    FileTransfer::SetUp();
    ASSERT_EQ(zlq_alloc_and_queue_app_ctx(&listed_), 0);
    listed_->idx = 3;
    std::snprintf(listed_->MacAddrStr, sizeof listed_->MacAddrStr, "00-1a-2b-3c-4d-03");
  }
  void TearDown() override {
    // The list outlives the test, so the context is taken off it here; the count of 0 confirms
    // that none is left for the next test.
    zlq_free_and_dequeue_app_ctx(listed_);
    EXPECT_EQ(app_ctx_available.load(), 0);
    FileTransfer::TearDown();
  }
  // Uses lstat, so a symbolic link would report its own mode and not its target's. The mask drops
  // the file type and keeps the permission, set-id and sticky bits.
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  tOCTVOCSAMPLES_APP_CTX* listed_ = nullptr;
};

TEST_F(ModuleDump, CopiedOwnerOnlyThenDeletedOnTheModule) {
  const Bytes dump = Pattern(900);
  ScriptRead(dump);
  const std::string local = Path("zlqtc-00-1a-2b-3c-4d-03-ssi.bin");
  // With the mask cleared, the 0600 checked below can only come from the library; a mask such as
  // 077 would hide a file created too openly. It is restored before the ASSERT, which may leave
  // the test early.
  const mode_t old_mask = umask(0);
  const int rc = zlqtc_module_read_sid(3, local.c_str());
  umask(old_mask);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(ReadLocal(local), dump);
  EXPECT_EQ(ModeOf(local), 0600u);
  // 900 bytes take reads of 400, 400, 100 and 0. The delete comes last, once the copy is complete
  // and the module file is closed.
  EXPECT_EQ(module.SentIds(), (std::vector<tOCT_UINT32>{kOpen, kRead, kRead, kRead, kRead, kClose, kDelete}));
  EXPECT_STREQ(module.SentOf<tOCTVC1_MAIN_MSG_FILE_OPEN_CMD>()[0].szFileName, "sys/ssi.bin");
  EXPECT_STREQ(module.SentOf<tOCTVC1_MAIN_MSG_FILE_DELETE_CMD>()[0].szFileName, "sys/ssi.bin");
}

TEST_F(ModuleDump, MissingDumpIsReportedAtDebugOnlyAndNothingIsDeleted) {
  FailOpen(cOCTVC1_MAIN_RC_FILE_NOT_FOUND);
  EXPECT_EQ(zlqtc_module_read_sid(3, Path("d.bin").c_str()), -1);
  // The record ends at the refused open, so a failed copy does not lead to a delete.
  EXPECT_EQ(module.SentIds(), std::vector<tOCT_UINT32>{kOpen});
  for (const auto& l : log.lines()) EXPECT_EQ(l.level, ZLQTC_LOGLEVEL_DEBUG) << l.text;
}

TEST_F(ModuleDump, UnknownModuleSendsNothing) {
  EXPECT_EQ(zlqtc_module_read_sid(4, Path("d.bin").c_str()), -1);
  const Bytes range = Pattern(4);
  EXPECT_EQ(zlqtc_module_write_bin_file(4, "r", range.data(), range.data() + 4, "f", 0), -1);
  EXPECT_EQ(zlqtc_module_write_file(4, Path("d.bin").c_str(), "f", 0), -1);
  // One check covers all three calls: an unknown module number is refused before any command goes
  // out.
  EXPECT_TRUE(module.sent().empty());
}

TEST_F(ModuleDump, SymbolicLinkIsNotFollowed) {
  const std::string target_file = Path("victim");
  WriteLocal(target_file, Pattern(5));
  const std::string local = Path("dump.bin");
  ASSERT_EQ(symlink(target_file.c_str(), local.c_str()), 0);
  ScriptRead(Pattern(100));
  EXPECT_EQ(zlqtc_module_read_sid(3, local.c_str()), -1);
  // The link's target keeps its five bytes, so it was neither truncated nor written through the
  // link.
  EXPECT_EQ(ReadLocal(target_file), Pattern(5));
  EXPECT_EQ(module.SentIds().back(), kClose) << "closed, and the dump is not deleted";
}

TEST_F(ModuleDump, ExistingFileIsReusedOnlyWhenPrivateToThisUser) {
  const std::string local = Path("dump.bin");
  // Much longer than the 10 bytes that replace it, so leftovers would show if the file were not
  // truncated. The 0644 mode set next must be tightened to 0600 on reuse.
  WriteLocal(local, Pattern(2000));
  ASSERT_EQ(chmod(local.c_str(), 0644), 0);
  ScriptRead(Pattern(10));
  ASSERT_EQ(zlqtc_module_read_sid(3, local.c_str()), 0);
  EXPECT_EQ(ReadLocal(local), Pattern(10)) << "truncated first";
  EXPECT_EQ(ModeOf(local), 0600u);

  // A second name for the file could be anywhere: the file is left alone.
  const std::string other = Path("other-name");
  ASSERT_EQ(link(local.c_str(), other.c_str()), 0);
  module.ClearSent();
  ScriptRead(Pattern(20));
  EXPECT_EQ(zlqtc_module_read_sid(3, local.c_str()), -1);
  // Pattern(10) is how Pattern(20) begins, so it is the length that tells them apart: 20 bytes
  // would mean the file was overwritten, 0 that it was truncated before the refusal.
  EXPECT_EQ(ReadLocal(other), Pattern(10));
}

}  // namespace
