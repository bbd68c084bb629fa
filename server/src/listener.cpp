// The SOAP listener thread.
#include "listener.h"

#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>

#include "accept_loop.h"
#include "bringup.h"
#include "log.h"
#include "settings.h"
#include "zlq_soap/soap_records.h"

namespace zlqsrv {

namespace {

constexpr int kBacklog = 100;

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
    status = AcceptConnections(listener, soap_copy);
  }
  soap_destroy(&listener);
  soap_end(&listener);
  soap_free(&listener);
  EndProcess(status);
}

}  // namespace zlqsrv
