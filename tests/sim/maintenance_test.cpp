// Maintenance commands against module settings: versions, registers, the
// feature table walk, files and the module log.
#include "testsupport/sim_fixture.h"

namespace simtest {
namespace {

using octvc1::DefaultImage;

// Adds file opening to the in-memory modules. The tests use Ok where a command has to succeed and
// its response is wanted, and Rc where the return code itself is under test.
class Maintenance : public ModulesInMemory {
 protected:
  uint32_t OpenFile(const std::string& name, uint32_t mode) {
    auto cmd = DefaultImage<tOCTVC1_MAIN_MSG_FILE_OPEN_CMD>();
    std::snprintf(cmd.szFileName, sizeof cmd.szFileName, "%s", name.c_str());
    cmd.ulAccessMode = mode;
    std::optional<Reply> r = Exec(cmd);
    // Three outcomes stay apart: 0 for an opened file, the module's own code for a refusal, and
    // 0xDEADBEEF when no reply came at all. The handle returned is meaningful only when last_rc_
    // is 0; otherwise it is 0xFFFFFFFF.
    last_rc_ = r ? r->view.msg.ulReturnCode : 0xDEADBEEFu;
    return last_rc_ == 0 ? r->As<tOCTVC1_MAIN_MSG_FILE_OPEN_RSP>().hFile : 0xFFFFFFFFu;
  }
  uint32_t last_rc_ = 0;
};

TEST_F(Maintenance, VersionAndRegistersFollowTheSettings) {
  auto version = Ok(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>());
  EXPECT_STREQ(version.szFirmwareVersion, "01.04.08-B7-PR");
  EXPECT_NE(Ok(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>()).ulTdmTimestampReg, 0u);

  // The star addresses all modules, which is why module 1 is looked at in state_ at the end, while
  // the next setting names module 0 alone.
  ASSERT_EQ(Control("set * firmware 01.03.00-B2 old build"), "ok\n");
  ASSERT_EQ(Control("set 0 tdm-timestamp 0"), "ok\n");
  version = Ok(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>());
  EXPECT_STREQ(version.szFirmwareVersion, "01.03.00-B2 old build");
  EXPECT_EQ(Ok(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>()).ulTdmTimestampReg, 0u);
  EXPECT_EQ(state_.modules[1].firmware, "01.03.00-B2 old build");
}

TEST_F(Maintenance, TheFeatureTableIsWalkedToItsEnd) {
  ASSERT_EQ(Control("set 0 licence 3"), "ok\n");
  auto cmd = DefaultImage<tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD>();
  std::vector<std::string> names;
  for (int step = 0; step < 10; ++step) {
    auto rsp = Ok(cmd);
    // The name is stored before the cursor is tested, because the response marked ENUM_DONE still
    // carries the last entry. With licence 3 the third response brings FEATURE_2 and ends the
    // walk.
    names.push_back(rsp.ObjectGet.szFeatureName);
    if (rsp.ObjectGet.ulGetMode == cOCTVC1_OBJECT_CURSOR_ENUM_DONE) break;
    // The cursor of each response goes back in the next command; without this the walk would not
    // move on.
    cmd.ObjectGet = rsp.ObjectGet;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"FEATURE_0", "FEATURE_1", "FEATURE_2"}));

  ASSERT_EQ(Control("set 0 licence endless"), "ok\n");
  cmd = DefaultImage<tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD>();
  // 120 steps without ENUM_DONE show that this setting gives a caller no end to rely on, so a walk
  // needs a limit of its own.
  for (int step = 0; step < 120; ++step) {
    auto rsp = Ok(cmd);
    ASSERT_NE(rsp.ObjectGet.ulGetMode, cOCTVC1_OBJECT_CURSOR_ENUM_DONE);
    cmd.ObjectGet = rsp.ObjectGet;
  }
}

TEST_F(Maintenance, TheDefaultFeatureTableCarriesTheCapacityInItsEighthEntry) {
  auto cmd = DefaultImage<tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD>();
  std::vector<uint32_t> values;
  for (;;) {
    auto rsp = Ok(cmd);
    values.push_back(rsp.ulLicenseValue);
    // The size limit ends a walk that never reports its end: it stops at 21 values, and the count
    // check below then fails instead of the test hanging.
    if (rsp.ObjectGet.ulGetMode == cOCTVC1_OBJECT_CURSOR_ENUM_DONE || values.size() > 20) break;
    cmd.ObjectGet = rsp.ObjectGet;
  }
  ASSERT_EQ(values.size(), 8u);
  // The eighth entry holds twice the capacity, so a value of 960 stands for 480.
  EXPECT_EQ(values[7] / 2, 480u);
}

TEST_F(Maintenance, AFileIsReadInChunksOfFourHundredBytes) {
  ASSERT_EQ(Control("file-put 0 sys/ssi.bin 1000"), "ok\n");
  uint32_t h = OpenFile("sys/ssi.bin", cOCTVC1_MAIN_FILE_ACCESS_MODE_READ);
  ASSERT_EQ(last_rc_, 0u);
  // The second open is refused and its result dropped; h from the first open stays valid and is
  // used for the reads.
  OpenFile("sys/ssi.bin", cOCTVC1_MAIN_FILE_ACCESS_MODE_READ);
  EXPECT_EQ(last_rc_, cOCTVC1_MAIN_RC_FILE_ALREADY_OPENED);

  auto read = DefaultImage<tOCTVC1_MAIN_MSG_FILE_READ_CMD>();
  read.hFile = h;
  std::vector<uint32_t> chunks;
  std::vector<uint8_t> data;
  for (;;) {
    auto rsp = Ok(read);
    chunks.push_back(rsp.ulNumBytesRead);
    data.insert(data.end(), rsp.abyData, rsp.abyData + rsp.ulNumBytesRead);
    // A read of 0 bytes marks the end of the file, so 1000 bytes take four reads: 400, 400, 200
    // and 0. The limit on chunks stops the loop should the 0 never come.
    if (rsp.ulNumBytesRead == 0 || chunks.size() > 5) break;
  }
  EXPECT_EQ(chunks, (std::vector<uint32_t>{400, 400, 200, 0}));
  ASSERT_EQ(data.size(), 1000u);
  // The last byte is compared with its offset modulo 251, here 999 - 3 * 251 = 246, which would
  // differ if bytes were lost or repeated between chunks.
  EXPECT_EQ(data[999], 999 % 251);
  auto close = DefaultImage<tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD>();
  close.hFile = h;
  Ok(close);
  // After the close, the same handle gives a different code for each command: already closed for a
  // second close, not open for a read.
  EXPECT_EQ(Rc(close), cOCTVC1_MAIN_RC_FILE_ALREADY_CLOSED);
  EXPECT_EQ(Rc(read), cOCTVC1_MAIN_RC_FILE_NOT_OPEN);
}

TEST_F(Maintenance, AWrittenFileCanBeDeletedOnce) {
  OpenFile("missing.bin", cOCTVC1_MAIN_FILE_ACCESS_MODE_READ);
  EXPECT_EQ(last_rc_, cOCTVC1_MAIN_RC_FILE_NOT_FOUND);
  uint32_t h = OpenFile("app/new.bin", cOCTVC1_MAIN_FILE_ACCESS_MODE_WRITE);
  auto write = DefaultImage<tOCTVC1_MAIN_MSG_FILE_WRITE_CMD>();
  write.hFile = h;
  write.ulNumBytesToWrite = 400;
  EXPECT_EQ(Ok(write).ulNumBytesWritten, 400u);
  // One byte over the 400 a single write may carry. The write is refused as a whole, so the file
  // size read further down is still 400.
  write.ulNumBytesToWrite = 401;
  EXPECT_EQ(Rc(write), cOCTVC1_GENERIC_RC_ENTRY_INVALID);
  auto del = DefaultImage<tOCTVC1_MAIN_MSG_FILE_DELETE_CMD>();
  std::snprintf(del.szFileName, sizeof del.szFileName, "app/new.bin");
  // An open file cannot be deleted; the same command succeeds once the handle is closed, and a
  // repeat then finds no file.
  EXPECT_EQ(Rc(del), cOCTVC1_MAIN_RC_FILE_ALREADY_OPENED);
  auto close = DefaultImage<tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD>();
  close.hFile = h;
  Ok(close);
  EXPECT_EQ(Control("file-size 0 app/new.bin"), "size 400\nok\n");
  EXPECT_STREQ(Ok(del).szFileName, "app/new.bin");
  EXPECT_EQ(Rc(del), cOCTVC1_MAIN_RC_FILE_NOT_FOUND);
}

TEST_F(Maintenance, TheLogIsReadFiveEntriesAtATimeNewestFirst) {
  for (int i = 1; i <= 7; ++i) ASSERT_EQ(Control("log-entry 0 event number " + std::to_string(i)), "ok\n");
  auto cmd = DefaultImage<tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CMD>();
  cmd.ulGetNewestFlag = 1;
  auto first = Ok(cmd);
  ASSERT_EQ(first.ulNumLogEntry, 5u);
  EXPECT_STREQ(first.aLogEntry[0].achLogMsg, "event number 7");
  // With seven entries, newest first, the first answer holds 7, 6, 5, 4 and 3, so index 4 has
  // sequence number 3.
  EXPECT_EQ(first.aLogEntry[4].ulLogSeqNumber, 3u);
  // With the flag cleared the read continues where the last one stopped: entries 2 and 1 follow,
  // then an empty answer.
  cmd.ulGetNewestFlag = 0;
  auto second = Ok(cmd);
  ASSERT_EQ(second.ulNumLogEntry, 2u);
  EXPECT_STREQ(second.aLogEntry[1].achLogMsg, "event number 1");
  EXPECT_EQ(Ok(cmd).ulNumLogEntry, 0u);
  Ok(DefaultImage<tOCTVC1_MAIN_MSG_LOG_ERASE_CMD>());
  // Asking for the newest again restarts the read, so the empty answer comes from the erased log
  // and not from a read position already at its end.
  cmd.ulGetNewestFlag = 1;
  EXPECT_EQ(Ok(cmd).ulNumLogEntry, 0u);
}

}  // namespace
}  // namespace simtest
