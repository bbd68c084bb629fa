// Scoped hold of a library mutex with the reporting lock operations.
#pragma once

#include "iface/zlq_internal.h"

namespace zlq {

class VrakLock {
 public:
  VrakLock(pthread_mutex_t& mu, const char* func, int line) : mu_(mu), func_(func), line_(line) {
    zlq_vrak_get_lock(&mu_, func_, line_);
  }
  ~VrakLock() { zlq_vrak_put_lock(&mu_, func_, line_); }
  VrakLock(const VrakLock&) = delete;
  VrakLock& operator=(const VrakLock&) = delete;

 private:
  pthread_mutex_t& mu_;
  const char* func_;
  int line_;
};

}  // namespace zlq

#define ZLQ_SCOPED_LOCK(name, mu) zlq::VrakLock name(mu, __func__, __LINE__)
