// Whether the library has been initialised with a usable configuration.
#ifndef ZLQTC_NODE_INIT_H
#define ZLQTC_NODE_INIT_H

namespace zlqtc_node {
// True between an initialisation whose configuration passed the check and
// the shutdown; sessions are refused otherwise.
bool ready_to_create();
}  // namespace zlqtc_node

#endif
