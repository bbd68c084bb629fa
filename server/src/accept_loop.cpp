// The accept loop of the listener.
#include "accept_loop.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "connection.h"
#include "log.h"
#include "zlq_soap/soap_records.h"

namespace zlqsrv {

namespace {

constexpr useconds_t kAcceptRetryUs = 100000;

// Hands the accepted connection to a worker of its own. A connection that
// gets none is closed, so its client sees it end instead of hanging, and the
// server goes on with the next.
void StartWorker(struct soap& listener, CopyContext copy_context) {
  struct soap* copy = copy_context(&listener);
  if (copy == nullptr) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: no memory for the connection on socket %d, closed\n",
               static_cast<int>(listener.socket));
    soap_force_closesock(&listener);
    usleep(kAcceptRetryUs);  // give memory a moment to come back before the next client
    return;
  }
  pthread_t worker;
  if (launch_thread(&worker, copy, process_request) != 0) soap_free(copy);
}

}  // namespace

bool TransientAcceptError(int error) {
  switch (error) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case ECONNABORTED:
    // Network errors that Linux reports on accept for the new connection.
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
      return true;
    default:
      return false;
  }
}

int AcceptConnections(struct soap& listener, CopyContext copy) {
  for (unsigned connections = 0;;) {
    const SOAP_SOCKET socket = soap_accept(&listener);
    if (!soap_valid_socket(socket)) {
      if (listener.errnum == 0) {
        ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "server timed out\n");
        return 0;
      }
      if (!TransientAcceptError(listener.errnum)) {
        soap_print_fault(&listener, stderr);
        return -1;
      }
      char text[128];
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "accept failed, retrying: %s\n",
                 strerror_r(listener.errnum, text, sizeof text));
      usleep(kAcceptRetryUs);
      continue;
    }
    const unsigned long ip = listener.ip;
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "Thread %d accepts socket %d connection from IP %d.%d.%d.%d\n",
               static_cast<int>(connections), static_cast<int>(socket), static_cast<int>((ip >> 24) & 0xFF),
               static_cast<int>((ip >> 16) & 0xFF), static_cast<int>((ip >> 8) & 0xFF),
               static_cast<int>(ip & 0xFF));
    ++connections;
    StartWorker(listener, copy);
  }
}

}  // namespace zlqsrv
