// A stack task for tests that keeps every message posted to it, so the
// test can unpack it on its own thread. One per process at a time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "mgkit/ss_task.h"
#include "zlq_mg/zlq_mg.h"

namespace mgtest {

struct Caught {
  Pst pst{};
  Buffer* mBuf = nullptr;  // the test owns it
};

class CatchTask {
 public:
  // Registers ent on a system task of its own; the kit must run.
  explicit CatchTask(Ent ent) : ent_(ent) {
    current() = this;
    ok_ = SRegTTsk(ent, 0, TTNORM, PRIOR0, nullptr, activate) == ROK && SCreateSTsk(0, &sys_) == ROK &&
          SAttachTTsk(ent, 0, sys_) == ROK;
  }
  ~CatchTask() {
    SDeregTTsk(ent_, 0);
    SDestroySTsk(sys_);
    for (auto& c : caught_) SPutMsg(c.mBuf);
    current() = nullptr;
  }
  CatchTask(const CatchTask&) = delete;
  CatchTask& operator=(const CatchTask&) = delete;

  bool ok() const { return ok_; }

  // The next message; mBuf null when none came within a generous limit.
  Caught next() {
    std::unique_lock<std::mutex> lock(mu_);
    if (!cv_.wait_for(lock, std::chrono::seconds(10), [this] { return !caught_.empty(); })) return {};
    Caught c = caught_.front();
    caught_.pop_front();
    return c;
  }

  std::size_t pending() {
    std::lock_guard<std::mutex> lock(mu_);
    return caught_.size();
  }

 private:
  static CatchTask*& current() {
    static CatchTask* task = nullptr;
    return task;
  }
  static S16 activate(Pst* pst, Buffer* mBuf) {
    CatchTask* self = current();
    {
      std::lock_guard<std::mutex> lock(self->mu_);
      self->caught_.push_back({*pst, mBuf});
    }
    self->cv_.notify_all();
    return SExitTsk();
  }

  Ent ent_;
  SSTskId sys_ = 0;
  bool ok_ = false;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Caught> caught_;  // guarded by mu_
};

}  // namespace mgtest
