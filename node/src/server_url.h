// The server's endpoint URL, changed and read under the library lock.
#ifndef ZLQTC_NODE_SERVER_URL_H
#define ZLQTC_NODE_SERVER_URL_H

namespace zlqtc_node {
// The URL the next exchange goes to; the caller holds the library lock.
const char* server_url_now();
}  // namespace zlqtc_node

#endif
