// Lingering close of a connection.
#include "lingering_close.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>

#include "connection.h"

namespace zlqsrv {
namespace {

constexpr std::chrono::milliseconds kLingerTime{1000};
constexpr std::size_t kLingerBytes = 2 * kMaxRequestBytes;

// Reads and drops what the peer sends until it closes, the time is up or
// the bytes are spent.
void DrainUntilThePeerCloses(int fd) {
  const auto until = std::chrono::steady_clock::now() + kLingerTime;
  char scratch[4096];
  for (std::size_t dropped = 0; dropped < kLingerBytes;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    struct pollfd p = {fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) return;
    const ssize_t n = recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n <= 0) return;
    dropped += static_cast<std::size_t>(n);
  }
}

int ShutDownLingering(struct soap* soap, SOAP_SOCKET socket, int how) {
  Connection& connection = *ConnectionOf(soap);
  EndSessions(connection);
  if (how == SOAP_SHUT_RDWR && shutdown(socket, SHUT_WR) == 0) DrainUntilThePeerCloses(socket);
  return connection.lingering.shutdown(soap, socket, how);
}

}  // namespace

void LingerOnClose(struct soap* soap, LingeringClose& lingering) {
  lingering.shutdown = soap->fshutdownsocket;
  soap->fshutdownsocket = ShutDownLingering;
}

}  // namespace zlqsrv
