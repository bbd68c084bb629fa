// A process-wide object that is never destroyed: threads of an application
// may still use it while the process exits. The first call constructs it
// from its arguments; later calls' arguments are not used.
#pragma once

#include <new>
#include <utility>

namespace mgkit {

template <typename T, typename... Args>
T& immortal(Args&&... args) {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* object = ::new (storage) T(std::forward<Args>(args)...);
  return *object;
}

}  // namespace mgkit
