// The library's one lock: held for the whole of a create, a free or a URL
// call, the server exchange and the application's callbacks included.
#ifndef ZLQTC_NODE_LOCK_H
#define ZLQTC_NODE_LOCK_H

#include <mutex>

namespace zlqtc_node {
extern std::mutex g_lock;
}

#endif
