// A process-wide object that is never destroyed: threads of an application
// may still use it while the process exits.
#pragma once

#include <new>

namespace mgkit {

template <typename T>
T& immortal() {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* object = ::new (storage) T;
  return *object;
}

}  // namespace mgkit
