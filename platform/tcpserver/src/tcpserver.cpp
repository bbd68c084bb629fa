// Run loop and threads of the framework stand-in.
#include <pthread.h>

#include <mutex>
#include <string>
#include <vector>

#include "tcpserver/tcpserver.h"

namespace {

// Collects groups of threads and then runs them together. thread_addThreads queues a group, and
// server_run takes the queue, starts the threads of each group and blocks until they end.
// server_init empties the queue, so it must come before the groups are added.
struct AddedThreads {
  thread_function_t function;
  int count;
  std::string name;
};

std::mutex g_lock;  // guards g_added and g_max_message
std::vector<AddedThreads> g_added;
int g_max_message = 0;

}  // namespace

extern "C" int message_setMaxSize(int size) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_max_message = size;
  return 0;
}

extern "C" int server_init(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_added.clear();
  return 0;
}

extern "C" int thread_addThreads(int count, thread_function_t function, const char* name) {
  if (function == nullptr || count < 1) return -1;
  std::lock_guard<std::mutex> guard(g_lock);
  g_added.push_back({function, count, name != nullptr ? name : ""});
  return 0;
}

extern "C" int server_run(void) {
  std::vector<AddedThreads> added;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // The swap leaves g_added empty, and the threads start and run with g_lock free.
    added.swap(g_added);
  }
  std::vector<pthread_t> started;
  int error = 0;
  for (const AddedThreads& group : added) {
    // The first failed pthread_create also stops the later groups; threads already started are
    // still joined before the error is returned.
    for (int i = 0; i < group.count && error == 0; ++i) {
      pthread_t thread;
      error = pthread_create(&thread, nullptr, group.function, nullptr);
      if (error == 0) started.push_back(thread);
    }
  }
  for (pthread_t thread : started) pthread_join(thread, nullptr);
  return error;
}
