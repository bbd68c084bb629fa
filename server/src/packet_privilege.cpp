// The packet-socket check before the bring-up.
#include "packet_privilege.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "log.h"

namespace zlqsrv {

// Tests the privilege by using it: opens a raw packet socket, closes it at once, and on failure
// logs whether permission or something else stood in the way.
bool PacketSocketsAllowed() {
  // With protocol 0 the socket receives no packets while it is open.
  const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  // Saved first, as later calls may change errno.
  const int error = errno;
  char text[128];
  const char* reason = strerror_r(error, text, sizeof text);
  if (error == EPERM || error == EACCES) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR,
               "Error: no privilege to open packet sockets (%s): the server needs CAP_NET_RAW, or root\n",
               reason);
  } else {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: packet sockets cannot be opened (%s): no module can be found\n",
               reason);
  }
  return false;
}

}  // namespace zlqsrv
