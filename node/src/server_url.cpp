// Where the server is: a fixed buffer, cut to fit, read and written under
// the library lock.
#include "server_url.h"

#include <cstring>

#include "node_lock.h"
#include "zlqtc/zlqtc_node.h"

namespace {
char zlqtc_server_url[ZLQTC_SERVER_URL_SZ] = "http://127.10.10.1:64055";
}

namespace zlqtc_node {
std::mutex g_lock;

const char* server_url_now() { return zlqtc_server_url; }
}  // namespace zlqtc_node

extern "C" {

int zlqtc_set_soap_server_url(const char* url) {
  if (url == nullptr) return -1;
  std::lock_guard<std::mutex> hold(zlqtc_node::g_lock);
  const size_t len = strnlen(url, ZLQTC_SERVER_URL_SZ - 1);
  std::memcpy(zlqtc_server_url, url, len);
  zlqtc_server_url[len] = '\0';
  return 0;
}

int zlqtc_get_soap_server_url(char* url, size_t len) {
  if (url == nullptr || len == 0) return 0;
  std::lock_guard<std::mutex> hold(zlqtc_node::g_lock);
  const size_t n = strnlen(zlqtc_server_url, len - 1);
  std::memcpy(url, zlqtc_server_url, n);
  url[n] = '\0';
  return 0;
}

}  // extern "C"
