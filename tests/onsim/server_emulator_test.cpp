// zlqtc_server end to end: the real program on a test network with two
// emulated modules, clients over SOAP inside the network's host namespace.
// Bring-up waits 20 s by design, so one server serves the suite; a second
// start covers a module that fails activation.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <set>
#include <thread>

#include "server_process.h"
#include "zlqtc/zlqtc_node.h"
#include "soap_client.h"
#include "testsupport/simnet.h"

namespace {

using namespace std::chrono_literals;
using zlqtest::PcmuPcma;
using zlqtest::ServerProcess;
using zlqtest::SoapClient;

// Runs the server program against emulated modules and checks it from three sides: SOAP replies,
// the server's log output, and the number of terminations open on the modules. The network,
// configuration file and server process live in one Suite shared by the tests, while each test
// enters the host namespace for its own duration. TearDown waits for the termination count to
// return to zero, so a test has to free its sessions or let their connections end, and undo the
// module limits it sets. The last two tests end the shared server and start another, so they have
// to stay last and in this order.
constexpr unsigned kModules = 2;
constexpr auto kBringUpDeadline = std::chrono::seconds(90);

// Two lower-case hex digits per byte, joined by dashes. The last test relies on this matching the
// server's text exactly, both in dump file names and in log lines.
std::string MacText(const zlqtest::Mac& mac) {
  char text[ZLQTC_MAC_STR_SZ];
  std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
  return text;
}

class ServerOnEmulator : public ::testing::Test {
 protected:
  struct Suite {
    std::unique_ptr<zlqtest::SimNet> sim;
    std::string config;
    std::unique_ptr<ServerProcess> server;
  };
  // A function-local static, so the static suite hooks and the tests reach the same handles, built
  // on first use.
  static Suite& S() {
    static Suite suite;
    return suite;
  }

  static void SetUpTestSuite() {
    // Leaving early keeps the handles null instead of failing here; SetUp then deals with the
    // missing rights or network test by test.
    if (!zlqtest::running_as_root()) return;
    zlqtest::SimNet::Options options;
    options.modules = kModules;
    std::string why;
    S().sim = zlqtest::SimNet::create(options, &why);
    if (!S().sim) return;
    // The process id in the name keeps two runs at the same time from overwriting each other's
    // configuration.
    S().config = "/tmp/zlqtc_server_e2e_" + std::to_string(getpid()) + ".xml";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the server is started to read it.
    std::ofstream(S().config) << "<?xml version=\"1.0\"?>\n<zlqtc><settings>"
                                 "<param name=\"bindaddr\" value=\"127.10.10.1\"/>"
                                 "<param name=\"bindport\" value=\"64055\"/></settings>"
                                 "<vocallos><vocallo name=\""
                              << S().sim->net().host_if() << "\"/></vocallos></zlqtc>\n";
    StartServer();
  }
  static void TearDownTestSuite() {
    // The server goes before the network because it runs inside that network's host namespace.
    S().server.reset();
    S().sim.reset();
    if (!S().config.empty()) std::remove(S().config.c_str());
  }
  static void StartServer() {
    std::string why;
    // Start() runs before the assignment replaces the old handle, so a server that is still
    // running has to be stopped by the caller first, or both would run at once. A failed start
    // leaves null, which SetUp asserts on.
    S().server = ServerProcess::Start(S().sim->host_ns(), ZLQTC_SERVER_PATH,
                                      {"-conf", S().config, "-loglevel", "1"}, &why);
  }

  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    ASSERT_TRUE(S().sim) << "no emulated module network";
    ASSERT_TRUE(S().server);
    ASSERT_TRUE(S().server->WaitFor("Zelqora Transcoding Server Ready\n", kBringUpDeadline))
        << S().server->Output();
    in_host_ = std::make_unique<zlqtest::NetnsGuard>(S().sim->host_ns());
    ASSERT_TRUE(in_host_->ok());
  }
  void TearDown() override {
    if (S().sim && S().server) {
      // Waits rather than checking once, because sessions of a closed connection are freed by the
      // server in its own time. The test's local clients are already destroyed when this runs.
      EXPECT_TRUE(Eventually([] { return Terms() == 0; })) << "module objects left behind";
    }
    in_host_.reset();
  }

  ServerProcess& Server() { return *S().server; }
  static zlqtest::SimNet& Sim() { return *S().sim; }

  // Terminations open on all emulated modules.
  static int Terms() {
    int total = 0;
    for (unsigned m = 0; m < kModules; ++m) {
      const std::string count = S().sim->control("count " + std::to_string(m));
      // The leading newline ties the match to the start of a line. The pattern is 7 characters
      // long, so at + 7 is where the number begins, and stoi stops at the first character after
      // it. A reply without such a line adds nothing.
      const std::size_t at = count.find("\nterms ");
      if (at != std::string::npos) total += std::stoi(count.substr(at + 7));
    }
    return total;
  }
  template <class Predicate>
  static bool Eventually(Predicate done, std::chrono::seconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The condition is tried before the clock is read, so one that already holds succeeds without
    // sleeping. The steady clock keeps the deadline independent of changes to the system time.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  static std::uint32_t CreateOk(SoapClient& client, std::uint32_t port) {
    zlqtc_codec_reply_t reply{};
    // The session uses port and port + 2, which is why callers creating several step by at least
    // 4. A failure is recorded but does not stop the test, and the index returned is then whatever
    // the reply holds.
    EXPECT_EQ(client.Create(PcmuPcma(port, port + 2), &reply), 0);
    EXPECT_EQ(reply.result, 0);
    return reply.codec_rtp_session_idx;
  }
  static void FreeOk(SoapClient& client, std::uint32_t id) {
    // Starts at -1 so that a call that never fills in the result cannot pass for a success.
    int result = -1;
    EXPECT_EQ(client.Free(id, &result), 0);
    EXPECT_EQ(result, 0) << "session " << id;
  }

  std::unique_ptr<zlqtest::NetnsGuard> in_host_;
};

TEST_F(ServerOnEmulator, CreateAndFreeRoundRobinOverBothModules) {
  SoapClient client;
  zlqtc_codec_reply_t first{}, second{};
  ASSERT_EQ(client.Create(PcmuPcma(40000, 40002), &first), 0);
  ASSERT_EQ(client.Create(PcmuPcma(40004, 40006), &second), 0);
  EXPECT_EQ(first.result, 0);
  EXPECT_NE(first.codec_module_session_idx, second.codec_module_session_idx);
  // The upper 16 bits of the session index carry the module index, the lower 16 tell sessions
  // apart within it.
  EXPECT_EQ(first.codec_rtp_session_idx >> 16, first.codec_module_session_idx);
  EXPECT_EQ(first.a.codec_ip & 0xFFFFFF00u, 0x0A4D0000u) << "a module address on the test network";
  EXPECT_EQ(first.a.host_udp_port, 40000u);
  EXPECT_EQ(first.a.iana_code, 0u);  // PCMU
  EXPECT_EQ(first.b.iana_code, 8u);  // PCMA
  // Each session holds two terminations, one per leg, so two sessions make 4. The other tests
  // count on the same factor.
  EXPECT_EQ(Terms(), 4);
  FreeOk(client, first.codec_rtp_session_idx);
  FreeOk(client, second.codec_rtp_session_idx);
  EXPECT_EQ(Terms(), 0);
}

// The application's side of the client library: ports from a counter, every
// endpoint counted until it is destroyed.
struct NodeApplication {
  static inline std::uint32_t next_port = 49000;
  static inline int endpoints = 0;
  static int CreatePort(void*, uint32_t, uint32_t* port, void**) {
    *port = next_port;
    next_port += 2;
    return 0;
  }
  static int CreateRtp(void*, zlqtc_codec_request_leg_t*, zlqtc_codec_reply_leg_t*, void** handle) {
    *handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(++endpoints));
    return 0;
  }
  static int DestroyRtp(void*, void*) {
    // The handle is ignored and only the balance is kept: endpoints returns to 0 when creates and
    // destroys have matched in number.
    --endpoints;
    return 0;
  }
};

TEST_F(ServerOnEmulator, CreateMirrorAndFreeThroughTheClientLibrary) {
  zlqtc_init_cfg_t cfg{};
  cfg.operation_mode = ZLQTC_MODE_SOAP_CLIENT;
  cfg.create_rtp_port = NodeApplication::CreatePort;
  cfg.create_rtp = NodeApplication::CreateRtp;
  cfg.destroy_rtp = NodeApplication::DestroyRtp;
  int detected = 0;
  ASSERT_EQ(zlqtc_detect_init_modules(&cfg, &detected), 0);
  int app = 1;
  // The ports are left at 0 in the request; the application's numbers come from the CreatePort
  // callback.
  zlqtc_codec_request_t request = PcmuPcma(0, 0);
  request.usr_priv = &app;
  zlqtc_codec_reply_t reply{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 0);
  EXPECT_EQ(reply.result, 0);
  EXPECT_EQ(reply.a.codec_ip & 0xFFFFFF00u, 0x0A4D0000u);
  EXPECT_EQ(Terms(), 2);

  zlqtc_codec_request_t mirror = request;
  // The same two legs in exchanged order. The reply is exchanged too, so the mirror's leg a has to
  // show the codec port of the original's leg b.
  std::swap(mirror.a, mirror.b);
  zlqtc_codec_reply_t mirrored{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&mirror, &mirrored, 0), 0);
  EXPECT_EQ(mirrored.codec_rtp_session_idx, reply.codec_rtp_session_idx) << "the mirror shares the session";
  EXPECT_EQ(mirrored.a.codec_udp_port, reply.b.codec_udp_port);
  EXPECT_EQ(Terms(), 2) << "no second session on the module";

  // The two users are released one at a time: the first free leaves the 2 terminations in place
  // and the second brings them to 0.
  EXPECT_EQ(zlqtc_free_transcoding_session(&mirrored), 0);
  EXPECT_EQ(Terms(), 2) << "the first user still holds it";
  EXPECT_EQ(zlqtc_free_transcoding_session(&reply), 0);
  EXPECT_EQ(Terms(), 0);
  EXPECT_EQ(NodeApplication::endpoints, 0);
  zlqtc_deactivate_modules();
}

TEST_F(ServerOnEmulator, MoreThanAHundredRequestsOnOneConnectionKeepTheFirstSessionAlive) {
  // The server's output grows over the whole suite, so the check compares with a count taken
  // before this client connects.
  const std::size_t accepted = Server().Count(" accepts socket ");
  SoapClient client;
  const std::uint32_t first = CreateOk(client, 41000);
  // 60 rounds of create and free make 120 requests; the first create and the last free bring the
  // total to 122.
  for (std::uint32_t i = 0; i < 60; ++i) FreeOk(client, CreateOk(client, 41004 + 4 * i));
  EXPECT_EQ(Terms(), 2) << "the first session is still there";
  FreeOk(client, first);
  EXPECT_EQ(Server().Count(" accepts socket "), accepted + 1) << "all 122 requests on one connection";
}

TEST_F(ServerOnEmulator, ClientsWhoseConnectionEndsWithTheirRequestLeaveNoModuleObject) {
  const struct Case {
    const char* what;
    zlqtest::HttpEnd end;
  } cases[] = {{"Connection: close", zlqtest::HttpEnd::kClose}, {"HTTP/1.0", zlqtest::HttpEnd::kHttp10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the client connects, so that the worker serving this connection is one that
    // pushes the count above it.
    const std::size_t ended = Server().Count("Thread Ended\n");
    SoapClient client(zlqtest::kServiceEndpoint, 30, c.end);
    // The session is deliberately not freed by the client; the end of the connection has to do it.
    CreateOk(client, 48000);
    EXPECT_TRUE(Eventually([] { return Terms() == 0; })) << "the session lasted its connection: " << Terms();
    EXPECT_TRUE(Eventually([&] { return Server().Count("Thread Ended\n") > ended; })) << "the worker ended";
  }
}

TEST_F(ServerOnEmulator, FreeOfAnotherConnectionsSessionIsRefused) {
  SoapClient owner, other;
  const std::uint32_t id = CreateOk(owner, 42000);
  // Starts at 0, the success value, so only a refusal written by the server passes. The call
  // itself still returns 0, as the refusal travels in the result.
  int result = 0;
  ASSERT_EQ(other.Free(id, &result), 0);
  EXPECT_NE(result, 0);
  EXPECT_EQ(Terms(), 2) << "the owner's session is untouched";
  FreeOk(owner, id);
}

TEST_F(ServerOnEmulator, KilledClientsSessionsAreFreedAndOthersUntouched) {
  SoapClient survivor;
  const std::uint32_t kept = CreateOk(survivor, 43000);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    SoapClient doomed;
    // Three sessions here and the survivor's one make 4, hence the 8 terminations the parent
    // expects. The byte on the pipe tells the parent that all the creates are done.
    for (std::uint32_t i = 0; i < 3; ++i) CreateOk(doomed, 43100 + 4 * i);
    (void)!write(ready[1], "k", 1);
    // The child stays here until it is killed, so it neither frees its sessions nor runs
    // destructors; the kernel closes its connection.
    pause();
    _exit(0);
  }
  // With the parent's write end closed, a child that dies early gives end of file and the read
  // below fails instead of blocking.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  EXPECT_EQ(Terms(), 8);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(Eventually([] { return Terms() == 2; })) << Terms();
  FreeOk(survivor, kept);
}

TEST_F(ServerOnEmulator, FiftyConcurrentClientProcessesGetDistinctSessionsAndLeaveNothing) {
  constexpr int kClients = 50;
  // The pipe ids brings one record from each child to the parent; go carries no data and releases
  // the children when its last write end closes.
  int ids[2], go[2];
  ASSERT_EQ(pipe(ids), 0);
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int c = 0; c < kClients; ++c) {
    const pid_t child = fork();
    if (child == 0) {
      close(ids[0]);
      // A child keeping this write end would hold back the end of file that it and the others wait
      // for.
      close(go[1]);
      SoapClient client;
      zlqtc_codec_reply_t reply{};
      const std::uint32_t port = 44000 + 8 * static_cast<std::uint32_t>(c);
      const int status = client.Create(PcmuPcma(port, port + 2), &reply);
      const bool created = status == 0 && reply.result == 0;
      if (!created) std::fprintf(stderr, "client %d: create status %d result %d\n", c, status, reply.result);
      // One record per client, then this end closes: the parent never waits
      // on a client that failed.
      const std::uint32_t id = created ? reply.codec_rtp_session_idx : 0;
      (void)!write(ids[1], &id, sizeof id);
      close(ids[1]);
      if (!created) _exit(2);
      char byte;
      (void)!read(go[0], &byte, 1);  // end of file: every client is alive, free now
      int result = -1;
      // Exit codes tell the failures apart: 2 for a create that failed, 4 for a free that failed.
      _exit(client.Free(reply.codec_rtp_session_idx, &result) == 0 && result == 0 ? 0 : 4);
    }
    children.push_back(child);
  }
  close(ids[1]);
  close(go[0]);
  std::set<std::uint32_t> seen;
  int records = 0;
  // Pipe writes this small are atomic, so records from different children do not mix. The loop
  // ends after 50 records or at end of file; an id of 0 marks a failed create and is left out of
  // the set, which then comes up short.
  for (std::uint32_t id = 0; records < kClients && read(ids[0], &id, sizeof id) == sizeof id; ++records) {
    if (id != 0) seen.insert(id);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kClients)) << "distinct identities while all are alive";
  EXPECT_EQ(Terms(), 2 * kClients);
  close(go[1]);  // every child reads end-of-file: free and leave
  for (pid_t child : children) {
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client status " << status;
  }
  close(ids[0]);
  EXPECT_EQ(Terms(), 0);
}

TEST_F(ServerOnEmulator, ModuleCapacityReachedGivesResult3AndRecovers) {
  ASSERT_EQ(Sim().control("set * max-terms 4"), "ok\n");  // two sessions per module
  SoapClient client;
  std::vector<std::uint32_t> held;
  int result = 0;
  // Two modules with room for two sessions each accept 4, and the fifth create reports busy. The
  // bound of 10 ends the loop should the limit never take effect.
  for (std::uint32_t i = 0; i < 10 && result != ZLTC_ERROR_ALL_CHANNELS_BUSY; ++i) {
    zlqtc_codec_reply_t reply{};
    ASSERT_EQ(client.Create(PcmuPcma(45000 + 4 * i, 45002 + 4 * i), &reply), 0);
    result = reply.result;
    if (result == 0) held.push_back(reply.codec_rtp_session_idx);
  }
  EXPECT_EQ(result, ZLTC_ERROR_ALL_CHANNELS_BUSY);
  EXPECT_EQ(held.size(), 4u);
  // The limit is raised again because later tests use the same modules.
  ASSERT_EQ(Sim().control("set * max-terms 1024"), "ok\n");
  for (std::uint32_t id : held) FreeOk(client, id);
  FreeOk(client, CreateOk(client, 45100));
}

// The descriptor the server's next accept would get.
int LowestFreeDescriptor(pid_t pid) {
  std::set<int> used;
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (dir == nullptr) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') used.insert(std::atoi(entry->d_name));
  }
  closedir(dir);
  // Takes the first gap, as the kernel does for a new descriptor: with 0, 1, 2 and 4 in use the
  // answer is 3.
  int fd = 0;
  while (used.count(fd) != 0) ++fd;
  return fd;
}

TEST_F(ServerOnEmulator, RunningOutOfDescriptorsDelaysAcceptsWithoutEndingTheServer) {
  SoapClient first;
  const std::uint32_t id = CreateOk(first, 46000);
  const pid_t pid = Server().pid();
  rlimit saved{};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &saved), 0);
  rlimit tight = saved;
  // The limit is one above the highest number allowed, so setting it to the lowest free descriptor
  // refuses just the next one: if 9 is free, only 0 to 8 remain allowed. Descriptors already open
  // keep working, so the first client is still served.
  tight.rlim_cur = static_cast<rlim_t>(LowestFreeDescriptor(pid));
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0);
  // Marks the current end of the output, so the wait below cannot match an older line.
  const std::size_t log_at = Server().Output().size();

  int late_result = -1, late_status = -1;
  // Runs in its own thread because Create() waits for a reply that cannot come until the server
  // has accepted the connection, and that needs the main thread to close the first one.
  std::thread late([&] {
    zlqtest::NetnsGuard in_host(Sim().host_ns());
    SoapClient client;
    zlqtc_codec_reply_t reply{};
    late_status = client.Create(PcmuPcma(46100, 46102), &reply);
    if (late_status == 0) client.Free(reply.codec_rtp_session_idx, &late_result);
  });
  EXPECT_TRUE(Server().WaitFor("accept failed, retrying: Too many open files", 10s, log_at));
  FreeOk(first, id);
  first.Close();  // its descriptor is the one the waiting accept needs
  late.join();
  // The old limit is put back before the results are checked, so a failed check still leaves the
  // server usable for later tests.
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &saved, nullptr), 0);
  EXPECT_EQ(late_status, 0);
  EXPECT_EQ(late_result, 0);
  SoapClient after;
  FreeOk(after, CreateOk(after, 46200));
}

TEST_F(ServerOnEmulator, ZeepClientReadsTheGeneratedWsdlAndCreatesAndFrees) {
  if (system("/usr/bin/python3 -c 'import zeep' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-zeep is not installed";
  const std::string command =
      "ip netns exec " + Sim().host_ns() + " /usr/bin/python3 " ZEEP_CLIENT " " ZLQ_SOAP_WSDL;
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
  // Reading up to end of file comes first; pclose then waits for the client and returns its exit
  // status.
  EXPECT_EQ(pclose(out), 0) << text;
  EXPECT_NE(text.find("created 0x"), std::string::npos) << text;
  EXPECT_NE(text.find("freed 0"), std::string::npos) << text;
}

TEST_F(ServerOnEmulator, TerminatingSignalEndsTheServerWithStatus0) {
  // The process ends here but its handle stays in the Suite, as SetUp of the next test asserts
  // that it is not null.
  EXPECT_EQ(Server().Stop(SIGTERM), 0);
  EXPECT_NE(Server().Output().find("Caught SIG 15, Exiting Server!\n"), std::string::npos);
}

TEST_F(ServerOnEmulator, ModuleFailingActivationIsDumpedAndTheOtherServes) {
  // Set up after the previous test ended the first server.
  Server().Stop(SIGKILL);
  // Set before the new server starts, so that module 1 already has it during activation.
  ASSERT_EQ(Sim().control("set 1 tdm-timestamp 0"), "ok\n");
  std::vector<std::string> dumps;
  for (unsigned m = 0; m < kModules; ++m) {
    // Both modules get a dump file, because the server is expected to fetch one from the working
    // module as well as from the failed one.
    ASSERT_EQ(Sim().control("file-put " + std::to_string(m) + " sys/ssi.bin 3000"), "ok\n");
    dumps.push_back("/tmp/zlqtc-" + MacText(Sim().module_mac(m)) + "-ssi.bin");
  }
  StartServer();
  ASSERT_TRUE(Server().WaitFor("Zelqora Transcoding Server Ready\n", kBringUpDeadline)) << Server().Output();
  const std::string log = Server().Output();
  EXPECT_NE(log.find("Error: Detected 2 modules but Activated 1\n"), std::string::npos) << log;
  for (const std::string& dump : dumps) {
    EXPECT_NE(log.find("Zelqora Trancode retreived dump file: " + dump), std::string::npos) << dump;
    EXPECT_EQ(access(dump.c_str(), R_OK), 0);
    std::remove(dump.c_str());
  }
  EXPECT_NE(log.find(MacText(Sim().module_mac(1)) + ": Error: Zelqora Transcoding Module is Faulty!\n"),
            std::string::npos);
  SoapClient client;
  zlqtc_codec_reply_t first{}, second{};
  ASSERT_EQ(client.Create(PcmuPcma(47000, 47002), &first), 0);
  ASSERT_EQ(client.Create(PcmuPcma(47004, 47006), &second), 0);
  EXPECT_EQ(first.result, 0);
  EXPECT_EQ(second.result, 0);
  // The first test sees consecutive creates land on different modules; with one module left both
  // have to carry the same index.
  EXPECT_EQ(first.codec_module_session_idx, second.codec_module_session_idx)
      << "only the working module serves";
  FreeOk(client, first.codec_rtp_session_idx);
  FreeOk(client, second.codec_rtp_session_idx);
  Sim().control("set 1 tdm-timestamp 12648430");
}

}  // namespace
