// The packet API on the raw-Ethernet transport: an instance in a private
// namespace executes a command that a module, played by a raw socket on the
// other side of a veth pair, answers.
#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "testsupport/module_frames.h"
#include "octvc1/octvc1_pkt_api.h"
#include "pkt_api_link_parms.h"
#include "testsupport/testnet.h"

namespace {

using namespace modulesim;

// Answers every OCTVC1 command it sees on `ifname` (bounded in time).
class RawModule {
 public:
  // Binds to one interface and one EtherType, so the socket sees only 0x5200 frames arriving
  // there. A failed socket() leaves fd_ negative, and an unknown interface name leaves the index
  // at 0; ok() reports both.
  explicit RawModule(const std::string& ifname) {
    fd_ = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(0x5200));
    link_.sll_family = AF_PACKET;
    link_.sll_protocol = htons(0x5200);
    link_.sll_ifindex = static_cast<int>(if_nametoindex(ifname.c_str()));
    if (fd_ >= 0) bind(fd_, reinterpret_cast<sockaddr*>(&link_), sizeof link_);
  }
  ~RawModule() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0 && link_.sll_ifindex > 0; }
  // Answers one command; the command frame as received.
  Bytes AnswerOne(uint32_t rc, uint32_t length) {
    pollfd p{fd_, POLLIN, 0};
    // The five-second limit keeps the thread joinable in bounded time when no command arrives. The
    // caller then gets an empty frame, as it does for one shorter than the headers plus a 24-byte
    // command.
    if (poll(&p, 1, 5000) <= 0) return {};
    Bytes cmd(2000);
    ssize_t n = recv(fd_, cmd.data(), cmd.size(), 0);
    if (n < static_cast<ssize_t>(kMsg + 24)) return {};
    // Trimmed to the received length, because the caller checks the exact frame size.
    cmd.resize(static_cast<size_t>(n));
    Bytes rsp = Response(cmd, rc, length);
    // The response already carries its own Ethernet header, as SOCK_RAW expects; the address only
    // picks the outgoing interface.
    sendto(fd_, rsp.data(), rsp.size(), 0, reinterpret_cast<const sockaddr*>(&link_), sizeof link_);
    return cmd;
  }

 private:
  int fd_ = -1;
  sockaddr_ll link_{};
};

TEST(PktApiEthernet, ExecuteOverAVethPair) {
  ZLQ_REQUIRE_ROOT();
  std::string why;
  auto net = zlqtest::TestNet::create(&why);
  ASSERT_TRUE(net) << why;

  tOCTVC1_PKT_API_INST_INIT_PARMS parms = octvc1::LinkInstParms(net->host_mac().data());
  tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms, 0};
  ASSERT_EQ(OctVc1PktApiInstGetSize(&size), 0u);
  // Allocated in max_align_t units to give the instance an aligned start. The extra unit covers
  // the remainder of the division: with 16-byte units, 100 bytes would take 100 / 16 + 1 = 7
  // units, or 112 bytes.
  std::vector<std::max_align_t> block(size.ulRequiredSize / sizeof(std::max_align_t) + 1);
  auto inst = reinterpret_cast<tPOCTVC1_PKT_API_INST>(block.data());
  {
    // Only initialisation and the adapter lookup need the host namespace. A socket stays in the
    // namespace it was created in, so the later calls can run outside this scope.
    zlqtest::NetnsGuard in_host(net->host_ns());
    ASSERT_TRUE(in_host.ok());
    ASSERT_EQ(OctVc1PktApiInstInit(inst, &parms), 0u);
    tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS mac{};
    ASSERT_EQ(OctVc1PktApiGetLocalMacAddr(&mac), 0u);
    EXPECT_TRUE(std::equal(mac.abyLocalMac, mac.abyLocalMac + 6, net->host_mac().begin()));
  }
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS cnct{};
  std::copy(net->peer_mac().begin(), net->peer_mac().end(), cnct.abyRemoteMac);
  ASSERT_EQ(OctVc1PktApiCnctOpen(inst, &cnct), 0u);
  tOCTVC1_PKT_API_SESS_OPEN_PARMS sess{};
  ASSERT_EQ(OctVc1PktApiSessOpen(cnct.pConnection, &sess), 0u);

  Bytes seen;
  // Holds the command back until the module's raw socket is open; a frame sent earlier would be
  // lost and the execution would go unanswered.
  std::promise<bool> listening;
  std::thread module([&] {
    zlqtest::NetnsGuard in_peer(net->peer_ns());
    RawModule raw(net->peer_if());
    listening.set_value(in_peer.ok() && raw.ok());
    if (raw.ok()) seen = raw.AnswerOne(0, 60);
  });
  if (!listening.get_future().get()) {
    // FAIL returns from the test, and destroying a thread that is still joinable would end the
    // process.
    module.join();
    FAIL() << "no raw socket in the peer namespace";
  }
  Bytes cmd = Command(24, 0x0011001D);
  Bytes rsp(128);
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS exec{0, cmd.data(), static_cast<tOCT_UINT32>(rsp.size()), 0, rsp.data(),
                                         0, 0};
  EXPECT_EQ(OctVc1PktApiSessCmdExecute(sess.pSession, &exec), 0u);
  // The thread writes seen, so it must have finished before the checks below read it.
  module.join();
  // The reported length is that of the 60-byte answer, not the 128-byte capacity passed in.
  EXPECT_EQ(exec.ulRcvRspLength, 60u);
  ASSERT_EQ(seen.size(), kMsg + 24);
  // Bytes 0 to 5 of the frame are the destination MAC and bytes 6 to 11 the source.
  EXPECT_TRUE(std::equal(seen.begin(), seen.begin() + 6, net->peer_mac().begin()));
  EXPECT_TRUE(std::equal(seen.begin() + 6, seen.begin() + 12, net->host_mac().begin()));

  // Forced, since the connection and session are still open.
  tOCTVC1_PKT_API_INST_TERM_PARMS term{1};
  EXPECT_EQ(OctVc1PktApiInstTerm(inst, &term), 0u);
}

}  // namespace
