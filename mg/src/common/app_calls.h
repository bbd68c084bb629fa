// The application's callbacks are called through here. While one runs, its
// thread is marked: a blocking call made from it is refused at once, since
// the confirm it would wait for may have to come through the very thread it
// holds (the stack manager's, or the layer's that handed the callback up).
#pragma once

#include <utility>

namespace zlq {

// Marks the calling thread for its scope; nested marks are counted.
class InAppCall {
 public:
  InAppCall();
  ~InAppCall();
  InAppCall(const InAppCall&) = delete;
  InAppCall& operator=(const InAppCall&) = delete;
};

// Whether the calling thread is running one of the application's callbacks.
bool inAppCall();

// Calls the application's callback fn with args, the thread marked meanwhile.
template <typename... Params, typename... Args>
void callApp(void (*fn)(Params...), Args&&... args) {
  InAppCall mark;
  fn(std::forward<Args>(args)...);
}

}  // namespace zlq
