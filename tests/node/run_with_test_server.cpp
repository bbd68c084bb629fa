// Runs a client program against an in-process test server:
//   run_with_test_server <program> [args...]
// The program finds the server in ZLQTC_SERVER_URL. Succeeds when the
// program does and every session it made on the server was freed there.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "soap_test_server.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <program> [args...]\n", argv[0]);
    return 2;
  }
  zlqtest::SoapTestServer server;
  server.on_create = [](const zlqtc_codec_request_t& req, zlqtc_codec_reply_t* r) {
    r->codec_module_session_idx = 1;
    r->codec_rtp_session_idx = 0x10001;
    r->a = {0xc0a80a0bu, 0xffffff00u, 40000, req.a.host_ip, req.a.host_netmask, req.a.host_udp_port, 0};
    r->b = {0xc0a80a0bu, 0xffffff00u, 40002, req.b.host_ip, req.b.host_netmask, req.b.host_udp_port, 18};
    r->tx_iana = 0;
    r->rx_iana = 18;
  };
  const pid_t child = fork();
  if (child == 0) {
    setenv("ZLQTC_SERVER_URL", server.url().c_str(), 1);
    execv(argv[1], argv + 1);
    std::perror("execv");
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::printf("test server: %d creates, %d frees, %d connections\n", server.creates(), server.frees(),
              server.connections());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  return server.creates() > 0 && server.creates() == server.frees() ? 0 : 1;
}
