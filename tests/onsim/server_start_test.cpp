// zlqtc_server's start on a test network: as a user that is not root with
// only the two capabilities it needs (as its service unit runs it), without
// the one for packet sockets, and with no module behind the configured
// interface. The server runs from an install of its component and of
// libzlq-tc's in a temporary prefix, which any user can read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "server_process.h"
#include "soap_client.h"
#include "testsupport/in_order.h"
#include "testsupport/simnet.h"

namespace {

using zlqtest::InOrder;
using zlqtest::ServerProcess;

constexpr auto kBringUpDeadline = std::chrono::seconds(90);
constexpr auto kEndDeadline = std::chrono::seconds(30);
constexpr const char* kUnprivileged = "65534";  // nobody, on every Debian system
constexpr const char* kNoModule = "Error: no module found behind the configured interfaces (";

// The server installed once per test program, with libzlq-tc beside it;
// removed at the end. An empty path when the install failed.
class InstalledServer {
 public:
  static const std::string& Path() {
    static const InstalledServer tree;
    return tree.server_;
  }

 private:
  InstalledServer() {
    char dir[] = "/tmp/zlqtc_start_XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    prefix_ = dir;
    if (chmod(dir, 0755) != 0) return;
    for (const char* component : {"zlq-tc", "zlqtc_server"}) {
      const std::string command = "cmake --install " ZLQ_BUILD_DIR " --prefix " + prefix_ + " --component " +
                                  component + " >/dev/null";
      if (std::system(command.c_str()) != 0) return;
    }
    server_ = prefix_ + "/sbin/zlqtc_server";
  }
  ~InstalledServer() {
    if (!prefix_.empty()) std::system(("rm -rf " + prefix_).c_str());
  }
  std::string prefix_, server_;
};

// A configuration naming one interface, readable by any user; removed with it.
class ConfigFile {
 public:
  explicit ConfigFile(const std::string& interface)
      : path_("/tmp/zlqtc_start_" + std::to_string(getpid()) + "_" + interface + ".xml") {
    std::ofstream(path_) << "<?xml version=\"1.0\"?>\n<zlqtc><settings>"
                            "<param name=\"bindaddr\" value=\"127.10.10.1\"/>"
                            "<param name=\"bindport\" value=\"64055\"/></settings>"
                            "<vocallos><vocallo name=\""
                         << interface << "\"/></vocallos></zlqtc>\n";
    chmod(path_.c_str(), 0644);
  }
  ~ConfigFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The server as the unprivileged user, holding exactly `caps` (setpriv's
// names) as ambient, inheritable and bounding set.
std::unique_ptr<ServerProcess> StartUnprivileged(const std::string& ns, const std::string& conf,
                                                 const std::vector<std::string>& caps) {
  std::string set = "-all";
  for (const std::string& cap : caps) set += ",+" + cap;
  std::string why;
  return ServerProcess::Start(
      ns, "setpriv",
      {std::string("--reuid=") + kUnprivileged, std::string("--regid=") + kUnprivileged, "--clear-groups",
       "--nnp", "--inh-caps=" + set, "--ambient-caps=" + set, "--bounding-set=" + set,
       InstalledServer::Path(), "-conf", conf},
      &why);
}

// The value of one line of /proc/<pid>/status ("Uid:", "CapEff:").
std::string Status(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
  }
  return {};
}

class ServerStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    ASSERT_FALSE(InstalledServer::Path().empty()) << "cmake --install of zlq-tc and zlqtc_server failed";
  }
};

TEST_F(ServerStart, UnprivilegedWithTheTwoCapabilitiesBringsModulesUpAndServes) {
  zlqtest::SimNet::Options options;
  ZLQ_REQUIRE_SIMNET(sim, options);
  const ConfigFile conf(sim->net().host_if());
  auto server = StartUnprivileged(sim->host_ns(), conf.path(), {"net_raw", "net_admin"});
  ASSERT_TRUE(server);
  ASSERT_TRUE(server->WaitFor("Zelqora Transcoding Server Ready\n", kBringUpDeadline)) << server->Output();
  EXPECT_EQ(Status(server->pid(), "Uid:"), std::string("\t") + kUnprivileged + "\t" + kUnprivileged + "\t" +
                                               kUnprivileged + "\t" + kUnprivileged);
  EXPECT_EQ(Status(server->pid(), "CapEff:"), "\t0000000000003000") << "CAP_NET_ADMIN and CAP_NET_RAW only";
  EXPECT_EQ(Status(server->pid(), "CapBnd:"), "\t0000000000003000");

  zlqtest::NetnsGuard in_host(sim->host_ns());
  ASSERT_TRUE(in_host.ok());
  zlqtest::SoapClient client;
  zlqtc_codec_reply_t reply{};
  ASSERT_EQ(client.Create(zlqtest::PcmuPcma(40000, 40002), &reply), 0);
  EXPECT_EQ(reply.result, 0);
  int result = -1;
  ASSERT_EQ(client.Free(reply.codec_rtp_session_idx, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_NE(sim->control("count 0").find("\nterms 0"), std::string::npos) << "the session's objects are gone";
}

TEST_F(ServerStart, WithoutThePacketSocketCapabilityEndsAtOnceNamingIt) {
  zlqtest::SimNet::Options options;
  ZLQ_REQUIRE_SIMNET(sim, options);
  const ConfigFile conf(sim->net().host_if());
  auto server = StartUnprivileged(sim->host_ns(), conf.path(), {"net_admin"});
  ASSERT_TRUE(server);
  ASSERT_TRUE(server->WaitFor("Exiting SOAP Thread err=-1\n", kEndDeadline)) << server->Output();
  EXPECT_EQ(server->Wait(), 255);
  const std::string out = server->Output();
  EXPECT_TRUE(
      InOrder(out, {"* TS2 Libray Version: 1.0.2\n", "Found SOAP bindport = 64055\n", "[ZLQTC_ERROR] * ",
                    ": Error: no privilege to open packet sockets (Operation not permitted): the server "
                    "needs CAP_NET_RAW, or root\n",
                    "[ZLQTC_ERROR] * ", ": Exiting SOAP Thread err=-1\n"}));
  EXPECT_EQ(out.find(kNoModule), std::string::npos) << "it did not look for modules";
  EXPECT_EQ(server->Count("Error"), 1u) << "the one line says why: " << out;
}

// Discovery runs on every interface of the host; detection keeps the
// modules behind the configured one. When that leaves none, the server says
// where modules were seen and why it ends, before the listener's last line.
TEST_F(ServerStart, NoModuleBehindTheConfiguredInterfaceIsNamedAsTheReasonToEnd) {
  struct Case {
    const char* what;
    bool emulator;
    bool configure_other;  // an interface with an address and nothing behind it
    std::vector<std::string> lines;
  } cases[] = {
      {"no module anywhere", false, false, {std::string(kNoModule) + "zh0): the server ends\n"}},
      {"modules behind another interface",
       true,
       true,
       {"Error: No Vocallos Found\n",
        "Error: modules found behind zh0 (1 module), which the configuration "
        "does not name\n",
        std::string(kNoModule) + "zd0): the server ends\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    std::unique_ptr<zlqtest::SimNet> sim;
    std::unique_ptr<zlqtest::TestNet> bare;
    if (c.emulator) {
      sim = zlqtest::SimNet::create(zlqtest::SimNet::Options{}, &why);
    } else {
      zlqtest::TestNet::Options options;
      options.host_ipv4_cidr = "10.77.0.1/24";
      bare = zlqtest::TestNet::create(options, &why);
    }
    zlqtest::TestNet* net = sim ? &sim->net() : bare.get();
    ASSERT_NE(net, nullptr) << why;
    if (c.configure_other) {
      const std::string in_host = "ip -n " + net->host_ns() + " ";
      ASSERT_TRUE(zlqtest::sh(in_host + "link add zd0 type veth peer name zd1 netns " + net->peer_ns()) &&
                  zlqtest::sh(in_host + "addr add 10.78.0.1/24 dev zd0") &&
                  zlqtest::sh(in_host + "link set zd0 up"));
    }
    const ConfigFile conf(c.configure_other ? "zd0" : net->host_if());
    auto server = ServerProcess::Start(net->host_ns(), InstalledServer::Path(), {"-conf", conf.path()}, &why);
    ASSERT_TRUE(server) << why;
    ASSERT_TRUE(server->WaitFor("Exiting SOAP Thread err=-1\n", kEndDeadline)) << server->Output();
    EXPECT_EQ(server->Wait(), 255);
    std::vector<std::string> texts = c.lines;
    texts.push_back("Exiting SOAP Thread err=-1\n");
    EXPECT_TRUE(InOrder(server->Output(), texts));
  }
}

}  // namespace
