// The control channel's line protocol, in memory and over its socket.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "control_server.h"
#include "testsupport/sim_fixture.h"

namespace simtest {
namespace {

// Puts the simulator's text protocol to the test by two routes: request lines handed straight to
// the fixture, and lines sent through a Unix stream socket to a ControlServer. Test and server
// share one thread, so nothing is accepted, answered or dropped until the test calls OnReadable.
// Over the socket the order is therefore fixed: connect, one OnReadable to accept, then write,
// OnReadable and read for each request.
class Control : public ModulesInMemory {};

TEST_F(Control, EveryReplyEndsWithOkOrErr) {
  struct Case {
    const char* request;
    const char* reply;
  };
  const Case cases[] = {
      {"", "err empty request\n"},
      {"frobnicate", "err unknown request frobnicate\n"},
      {"count", "err missing argument\n"},
      {"count 2", "err no module 2\n"},
      {"count x", "err bad module: x\n"},
      {"set 0 cable 2 up", "err port is 0 or 1\n"},
      {"set 0 colour blue", "err unknown setting colour\n"},
      {"schedule 0 cpu 101 10", "err percent above 100\n"},
      {"file-size 0 nothing", "err no file nothing\n"},
      {"modules",
       "module 0 02:5a:51:4d:01:00 02:5a:51:4d:01:01 cabled 1 1\n"
       "module 1 02:5a:51:4d:02:00 02:5a:51:4d:02:01 cabled 1 1\nok\n"},
  };
  // The qualified name is needed because this fixture is itself called Control, and inside it the
  // bare name would mean the class instead of the inherited method.
  for (const Case& c : cases) EXPECT_EQ(ModulesInMemory::Control(c.request), c.reply) << c.request;
  std::string help = ModulesInMemory::Control("help");
  EXPECT_NE(help.find("fault <m|*>"), std::string::npos);
  EXPECT_EQ(help.substr(help.size() - 3), "ok\n");
}

TEST_F(Control, TheCommandLogNamesEachCommandAndWhatBecameOfIt) {
  Ok(octvc1::DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>());
  Ok(octvc1::DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>());
  std::string log = ModulesInMemory::Control("log 1");
  EXPECT_EQ(log,
            "2 module=0 port=0 cmd=0x0011001b name=MAIN_MSG_MODULE_GET_VERSION session=0x00010000 tid=1 r=0 "
            "answered "
            "rc=0x00000000\nok\n");
  EXPECT_EQ(ModulesInMemory::Control("log-clear"), "ok\n");
  EXPECT_EQ(ModulesInMemory::Control("log"), "ok\n");
  // Clearing the log leaves the statistics alone, so both commands sent above are still counted.
  EXPECT_NE(ModulesInMemory::Control("stats").find("commands 2\n"), std::string::npos);
}

// A client of the socket that reads whole replies.
std::string Ask(int fd, const std::string& line, dspsim::ControlServer& server, dspsim::State& state) {
  std::string request = line + "\n";
  EXPECT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  // With a single client, the first descriptor is the listener and the last is the connection.
  // This call must come before the read below, which would otherwise block with no one left to
  // answer.
  server.OnReadable(server.Descriptors().back(),
                    [&](const std::string& l) { return dspsim::RunControl(state, l); });
  std::string reply;
  char buf[4096];
  while (reply.find("ok\n") == std::string::npos && reply.find("err ") == std::string::npos) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    reply.append(buf, static_cast<size_t>(n));
  }
  return reply;
}

TEST_F(Control, TheSocketServesLinesFromItsClients) {
  // The process id keeps test runs going on at the same time from using the same path.
  std::string path = "/tmp/dspsim-control-test-" + std::to_string(getpid());
  dspsim::ControlServer server;
  std::string why;
  ASSERT_TRUE(server.Listen(path, &why)) << why;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  server.OnReadable(server.Descriptors().front(), nullptr);  // accept
  ASSERT_EQ(server.Descriptors().size(), 2u);

  EXPECT_EQ(Ask(fd, "set 1 licence 2", server, state_), "ok\n");
  EXPECT_EQ(state_.modules[1].licence_entries, 2u);
  EXPECT_EQ(Ask(fd, "count 9", server, state_), "err no module 9\n");
  close(fd);
  // The closed peer makes the connection readable with no line to run, so no handler is needed;
  // only the listener remains.
  server.OnReadable(server.Descriptors().back(), nullptr);  // sees the end
  EXPECT_EQ(server.Descriptors().size(), 1u);
}

}  // namespace
}  // namespace simtest
