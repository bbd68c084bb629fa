// The event poll, the CPU thresholds and the module file transfers of the
// transcoding library against an emulated module, in memory: commands go
// through the library's execute seam to the emulator, and the events the
// emulator sends come back through the library's event-receive seam.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>

#include "testsupport/log_capture.h"
#include "cmds/cmd_execute_seam.h"
#include "context/event_recv_seam.h"
#include "files/file_transfer.h"
#include "cmds/host_setup.h"
#include "cmds/module_maint.h"
#include "testsupport/host_nic_cfg.h"
#include "testsupport/sim_fixture.h"
#include "zlqtc/zlqtc_file.h"
#include "zlqtc/zlqtc_poll.h"

namespace simtest {
namespace {

// Exercises the library's poll, threshold and file-transfer calls in one process, with a fixture
// standing between library and emulator. Execute passes each command on and records its id; Recv
// turns the frames the emulator has sent into event payloads, one per call. Both are static
// callbacks, so they reach the running fixture through Current(), which therefore has to be set
// whenever a seam is installed. Tests provoke events and faults with Control() text commands, then
// judge the result by context flags, recorded ids, log lines and the emulator's own file counts.
constexpr std::uint16_t kModuleId = 1;

// One emulated module, on the library's module list as module 1 and set up
// as activation leaves it.
class ModuleOnEmulator : public ModulesInMemory {
 protected:
  ModuleOnEmulator() : ModulesInMemory(1) {
    // Set before the seams are installed, because Execute and Recv dereference Current() without a
    // null check.
    Current() = this;
    zlq_set_sess_cmd_execute_for_test(&Execute);
    zlq_set_inst_recv_for_test(&Recv);
    zlqtc_host_nic_vocallo_cfg_t& host = zlqtest::OneHostNic(cfg_, 0x0A4E0001, 0xFFFFFF00, 0x0A4E00FE);
    EXPECT_EQ(zlq_alloc_and_queue_app_ctx(&ctx_), 0);
    zlq_init_app_ctx(ctx_, &cfg_, &host, kModuleId, 0);
    std::snprintf(ctx_->MacAddrStr, sizeof ctx_->MacAddrStr, "02-5a-51-4d-00-00");
    std::memcpy(ctx_->abyProcessorCtrlMacAddr, kHostMac.data(), 6);
    std::memcpy(ctx_->abyVocalloCtrlMacAddr, ModMac(0).data(), 6);
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // string literal.
    char dir[] = "/tmp/zlq-poll-files-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  ~ModuleOnEmulator() override {
    // The context goes first, while both seams still lead to this object; Current() is cleared
    // only after the seams are removed.
    zlq_free_and_dequeue_app_ctx(ctx_);
    EXPECT_EQ(app_ctx_available.load(), 0);
    zlq_set_inst_recv_for_test(nullptr);
    zlq_set_sess_cmd_execute_for_test(nullptr);
    Current() = nullptr;
    std::string rm = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
  }

  static ModuleOnEmulator*& Current() {
    static ModuleOnEmulator* current = nullptr;
    return current;
  }
  int FatalLines() const {
    int n = 0;
    for (const auto& l : log_.lines())
      n += l.text.find("Module has crashed (Fatal)") != std::string::npos ? 1 : 0;
    return n;
  }

  // Commands go to the module, their ids recorded.
  static tOCT_UINT32 Execute(tPOCTVC1_PKT_API_SESS, tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* p) {
    ModuleOnEmulator& self = *Current();
    // The id is the big-endian word at byte 8 of the command. It is recorded before the emulator
    // runs the command, so commands answered with an injected fault are counted too.
    self.cmd_ids_.push_back(octvc1::LoadBe32(static_cast<const uint8_t*>(p->pCmd) + 8) & cOCTVC1_MSG_ID_MASK);
    return self.ExecuteOnModule(p);
  }

  // The packet API's event delivery: the event from its header on.
  static tOCT_UINT32 Recv(tPOCTVC1_PKT_API_INST, tOCTVC1_PKT_API_INST_RECV_PARMS* p) {
    ModuleOnEmulator& self = *Current();
    ++self.receives_;
    // New frames join the queue behind events left from earlier calls, and each call takes at most
    // one from the front.
    for (const Bytes& f : self.sent_) self.events_.push_back(Parse(f));
    self.sent_.clear();
    if (self.events_.empty()) return cOCTVC1_PKT_API_RC_TIMEOUT;
    const Reply r = self.events_.front();
    self.events_.pop_front();
    // A frame that is not an event has already been popped here, so it is dropped and the caller
    // sees a timeout for this look.
    if (!r.IsEvent()) return cOCTVC1_PKT_API_RC_TIMEOUT;
    // The length the event declares is capped by the bytes the frame really holds, and the copy
    // below is capped again by the caller's buffer.
    const size_t len = std::min<size_t>(r.view.BytesFrom(r.view.event_offset), r.view.event.ulLength);
    std::memcpy(p->pPayload, r.frame.data() + r.view.event_offset,
                std::min<size_t>(len, p->ulMaxPayloadLength));
    p->RcvPktType = cOCTVC1_PKT_API_RCV_PKT_TYPE_EVENT;
    p->ulRcvPayloadLength = static_cast<tOCT_UINT32>(len);
    p->Info.Evt.ulEvtId = r.view.event.ulEventId;
    return 0;
  }

  // Links and IP host, as activation leaves a module; then ready.
  void Activate() {
    // A failing ASSERT returns from this helper only, so host_ready then stays unset while the
    // calling test carries on.
    ASSERT_EQ(zlqtc_open_eth_links(ctx_), 0);
    ASSERT_EQ(Create_Host_A(ctx_), 0);
    ctx_->host_ready = 1;
  }

  // Holds one entry for each time the id was sent, so the size of the result is the number of such
  // commands.
  std::vector<uint32_t> IdsSent(uint32_t id) const {
    std::vector<uint32_t> out;
    for (uint32_t i : cmd_ids_) {
      if (i == id) out.push_back(i);
    }
    return out;
  }

  std::string Path(const char* name) const { return dir_ + "/" + name; }
  static Bytes ReadLocal(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The emulator's file content: byte i is i mod 251.
  static Bytes ModulePattern(size_t size) {
    // The period of 251 does not divide a 400-byte chunk, so a repeated or misplaced chunk shows:
    // byte 400 is 149, where a second copy of the first chunk would put 0.
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i % 251);
    return b;
  }
  std::string OpenFiles() {
    const std::string count = Control("count 0");
    const size_t at = count.find("open-files ");
    return count.substr(at, count.find('\n', at) - at);
  }

  zlqtest::LogCapture log_;
  zlqtc_init_cfg_t cfg_{};
  tOCTVOCSAMPLES_APP_CTX* ctx_ = nullptr;
  std::vector<uint32_t> cmd_ids_;
  std::deque<Reply> events_;
  int receives_ = 0;
  std::string dir_;
};

TEST_F(ModuleOnEmulator, CpuReportsAtAboveAndBelowTheThresholdMoveTheBusyFlag) {
  Activate();
  ASSERT_EQ(zlqtc_module_set_cpu_threshold(kModuleId, 90, 80), 0);
  struct Step {
    int load;
    uint8_t busy;
  };
  // The loads 89 and 81 lie between the two thresholds and still clear the flag, so it follows the
  // high value of 90 alone. Each step sends one report and expects a single poll to take it in.
  for (const Step s : {Step{90, 1}, Step{89, 0}, Step{100, 1}, Step{81, 0}}) {
    SCOPED_TRACE(s.load);
    ASSERT_EQ(Control("event 0 cpu " + std::to_string(s.load)), "ok\n");
    EXPECT_EQ(zlqtc_poll(), 0);
    EXPECT_EQ(ctx_->cpu_limit.load(), s.busy);
  }
  receives_ = 0;
  EXPECT_EQ(zlqtc_poll(), 0);
  EXPECT_EQ(receives_, 1) << "one look, nothing pending";
}

TEST_F(ModuleOnEmulator, RefusedThresholdsNeverReachTheModule) {
  Activate();
  // Drops the commands Activate() sent, so that anything recorded afterwards comes from the
  // refused calls.
  cmd_ids_.clear();
  EXPECT_EQ(zlqtc_module_set_cpu_threshold(kModuleId, 96, 80), -1);
  EXPECT_EQ(zlqtc_module_set_cpu_threshold(kModuleId, 80, 80), -1);
  EXPECT_TRUE(cmd_ids_.empty());
  EXPECT_EQ(Control("event 0 cpu 50"), "ok\n");
  zlqtc_poll();
  EXPECT_EQ(ctx_->cpu_limit.load(), 1) << "no threshold set: every report is at or above 0";
}

TEST_F(ModuleOnEmulator, FatalModuleIsLoggedOnceAndNotReadAgain) {
  Activate();
  // Two fatal answers are queued, one for each cleanup call below.
  ASSERT_EQ(Control("fault 0 * rc cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_SEQUENCE_FATAL_ERROR times 2"), "ok\n");
  EXPECT_EQ(zlqtc_cleanup_resources(ctx_), -1);
  ASSERT_EQ(ctx_->fatal.load(), 1);
  ASSERT_EQ(Control("event 0 cpu 99"), "ok\n");
  zlqtc_poll();
  EXPECT_EQ(zlqtc_cleanup_resources(ctx_), -1);  // the module answers fatal once more
  zlqtc_poll();
  zlqtc_poll();
  EXPECT_EQ(FatalLines(), 1);
  // The report of 99 stays unread: with no threshold set it would have raised cpu_limit, so the 0
  // below confirms that the polls skipped the fatal module.
  EXPECT_EQ(receives_, 0);
  EXPECT_EQ(ctx_->cpu_limit.load(), 0);
}

TEST_F(ModuleOnEmulator, DumpIsReadInChunksKeptPrivateAndDeletedOnTheModule) {
  ASSERT_EQ(Control("file-put 0 sys/ssi.bin 1000"), "ok\n");
  const std::string local = Path("zlqtc-02-5a-51-4d-00-00-ssi.bin");
  ASSERT_EQ(zlqtc_module_read_sid(kModuleId, local.c_str()), 0);
  EXPECT_EQ(ReadLocal(local), ModulePattern(1000));
  struct stat st {};
  ASSERT_EQ(stat(local.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The read that returns 0 bytes is what marks the end of the file, hence one command more than
  // there are chunks with data.
  EXPECT_EQ(IdsSent(cOCTVC1_MAIN_MSG_FILE_READ_CID).size(), 4u) << "400, 400, 200, then 0";
  EXPECT_EQ(Control("file-size 0 sys/ssi.bin"), "err no file sys/ssi.bin\n");
  EXPECT_EQ(OpenFiles(), "open-files 0");

  // Forgets the first, successful delete; the failing second read must not send another.
  cmd_ids_.clear();
  EXPECT_EQ(zlqtc_module_read_sid(kModuleId, local.c_str()), -1) << "no dump any more";
  EXPECT_TRUE(IdsSent(cOCTVC1_MAIN_MSG_FILE_DELETE_CID).empty());
}

TEST_F(ModuleOnEmulator, WrittenFilesArriveWholeAndFailuresLeaveNoFileOpen) {
  const Bytes image = ModulePattern(1000);
  ASSERT_EQ(zlqtc_module_write_bin_file(kModuleId, "image", image.data(), image.data() + image.size(),
                                        "app/img.bin", 0),
            0);
  EXPECT_EQ(Control("file-size 0 app/img.bin"), "size 1000\nok\n");
  // Three writes carry the 1000 bytes; unlike reading, writing knows the length and needs no extra
  // call to find the end.
  EXPECT_EQ(IdsSent(cOCTVC1_MAIN_MSG_FILE_WRITE_CID).size(), 3u);

  const std::string local = Path("copy.bin");
  // The emulator's file-size answer covers only the length, so the content is checked by reading
  // the file back and comparing bytes.
  ASSERT_EQ(zlqtc_read_file_from_vocallo(ctx_, local.c_str(), "app/img.bin", 0), 0);
  EXPECT_EQ(ReadLocal(local), image);
  ASSERT_EQ(zlqtc_module_write_file(kModuleId, local.c_str(), "app/copy.bin", 0), 0);
  EXPECT_EQ(Control("file-size 0 app/copy.bin"), "size 1000\nok\n");

  // The fault hits the first write, when the file on the module is already open; the count below
  // shows that the error path closed it.
  ASSERT_EQ(Control("fault 0 MAIN_MSG_FILE_WRITE rc cOCTVC1_MAIN_RC_FILE_INVALID_ACCESS_RIGHTS times 1"),
            "ok\n");
  EXPECT_EQ(zlqtc_module_write_file(kModuleId, local.c_str(), "app/broken.bin", 0), -1);
  EXPECT_EQ(OpenFiles(), "open-files 0");

  EXPECT_EQ(zlqtc_delete_file_from_vocallo(ctx_, "app/copy.bin"), 0);
  EXPECT_EQ(Control("file-size 0 app/copy.bin"), "err no file app/copy.bin\n");
}

}  // namespace
}  // namespace simtest
