// The kit's locks: the annotated mutex every part shares (zlq_locks), by
// its names in the kit's namespace.
#pragma once

#include "zlq_locks/mutex.h"

namespace mgkit {

using zlq::Mutex;
using zlq::MutexLock;
using zlq::UniqueLock;

}  // namespace mgkit
