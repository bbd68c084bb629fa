// The SOAP listener thread.
#include "listener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "bringup.h"
#include "connection.h"
#include "log.h"
#include "settings.h"
#include "zlq_soap/wire.h"

namespace zlqsrv {

namespace {

constexpr int kBacklog = 100;
constexpr useconds_t kAcceptRetryUs = 100000;

// Running out of descriptors or memory for a moment, or a peer that gave up
// before its accept: the server and its sessions go on.
bool TransientAcceptError(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM || error == ECONNABORTED ||
         error == EPROTO;
}

// Workers may be anywhere: the process ends without running exit handlers
// under them.
[[noreturn]] void EndProcess(int status) {
  threads_running = 0;
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Exiting SOAP Thread err=%i\n", status);
  std::fflush(nullptr);
  std::_Exit(status & 0xFF);
}

void CompleteLibraryBlock() {
  g_init.operation_mode = ZLQTC_MODE_SOAP_SERVER;
  g_init.log = log_printf;
  g_init.create_rtp = nullptr;
  g_init.create_rtp_port = nullptr;
  g_init.destroy_rtp = nullptr;
  g_init.release_rtp_port = nullptr;
}

// Hands an accepted connection to a worker of its own; false when the
// context cannot be copied.
bool StartWorker(struct soap& listener) {
  struct soap* copy = soap_copy(&listener);
  if (copy == nullptr) return false;
  pthread_t worker;
  if (launch_thread(&worker, copy, process_request) != 0) {
    soap_free(copy);  // closes the connection: the client sees it end instead of hanging
  }
  return true;
}

// The accept loop; returns the status the process ends with.
int AcceptForever(struct soap& listener) {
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
    if (!StartWorker(listener)) return -1;
  }
}

}  // namespace

struct soap* NewServiceContext() {
  struct soap* soap = soap_new2(SOAP_IO_KEEPALIVE, SOAP_IO_KEEPALIVE);
  if (soap == nullptr) return nullptr;
  soap_set_namespaces(soap, zlq_soap_namespaces());
  soap->max_keep_alive = 0;  // no limit on requests per connection (gSOAP 2.8)
  soap->bind_flags = SO_REUSEADDR;
  soap->socket_flags = MSG_NOSIGNAL;
  // Without a socket gSOAP falls back to these; never to the standard streams.
  soap->recvfd = -1;
  soap->sendfd = -1;
  return soap;
}

void* zlqtc_soap_server(void*) {
  threads_running = 1;
  CompleteLibraryBlock();
  struct soap* context = NewServiceContext();
  if (context == nullptr) EndProcess(-1);
  struct soap& listener = *context;
  int status = -1;
  const SOAP_SOCKET master =
      soap_bind(&listener, zlqtc_server_ip_str, static_cast<int>(zlqtc_server_port), kBacklog);
  if (!soap_valid_socket(master)) {
    soap_print_fault(&listener, stderr);
  } else if (vocallo_init() == 0) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "Zelqora Transcoding Server Ready\n");
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "Socket connection successful: master socket = %d\n",
               static_cast<int>(master));
    status = AcceptForever(listener);
  }
  soap_destroy(&listener);
  soap_end(&listener);
  soap_free(&listener);
  EndProcess(status);
}

}  // namespace zlqsrv
