// Management transaction ids and the synchronous wait for their confirms.
//
// Each slot remembers the tagged id (generation and id) it waits for; a
// confirm is stored only while the slot waits for that very tag, so a
// confirm that comes after its caller gave up cannot answer a later
// request that got the same id.
#include <array>
#include <cstring>

#include "common/zlq_internal.h"
#include "zlq_locks/mutex.h"

namespace {

constexpr S16 kFirstId = 1;
constexpr S16 kLastId = MAX_TRANSID - 1;
constexpr U32 kClosed = 0;  // no tag is 0: generations start at 1
constexpr int kStaSleepUs = 50;
constexpr int kDelayWarnMs = 100;
constexpr int kDelayDebugMs = 10;

struct SlotGuard {
  zlq::Mutex mu;
  U32 generation GUARDED_BY(mu) = 0;     // hand-outs of this id so far
  U32 awaited GUARDED_BY(mu) = kClosed;  // tag a confirm must carry
};

std::array<SlotGuard, MAX_TRANSID> guards;

bool validId(S16 id) { return id >= kFirstId && id <= kLastId; }

S16 readRet(S16 id) { return __atomic_load_n(&zlq_state[id].ret, __ATOMIC_ACQUIRE); }
void writeRet(S16 id, S16 ret) { __atomic_store_n(&zlq_state[id].ret, ret, __ATOMIC_RELEASE); }

void arm(S16 id) {
  SlotGuard& g = guards[static_cast<std::size_t>(id)];
  zlq::MutexLock lock(g.mu);
  g.generation = (g.generation + 1) & 0xFFFFFFu;
  if (g.generation == 0) g.generation = 1;
  g.awaited = g.generation << 8 | static_cast<U32>(id);
  zlq_state[id].obj = nullptr;
  writeRet(id, ZLQ_INVALID_TRANSID);
}

void reportDelay(int ms, S16 id, const char* func, int line) {
  if (ms > kDelayWarnMs) {  // beyond 500 ms too
    ZLQ_LOG(ZLQ_LOGLEVEL_WARN, "%s():%d SS7 Command delayed %i ms transid=%i\n", func, line, ms, id);
  } else if (ms > kDelayDebugMs) {
    ZLQ_LOG(ZLQ_LOGLEVEL_DEBUG, "%s():%d SS7 Command delayed %i ms transid=%i\n", func, line, ms, id);
  }
}

}  // namespace

extern "C" {

S16 zlq_get_transId(void) {
  S16 id;
  {
    ZLQ_SCOPED_LOCK(hold, zlq_transId.lock);
    zlq_transId.transId =
        zlq_transId.transId >= static_cast<U32>(kLastId) ? kFirstId : zlq_transId.transId + 1;
    id = static_cast<S16>(zlq_transId.transId);
  }
  arm(id);
  return id;
}

U32 zlq_transId_tag(S16 id) {
  if (!validId(id)) return static_cast<U32>(id);
  SlotGuard& g = guards[static_cast<std::size_t>(id)];
  zlq::MutexLock lock(g.mu);
  return g.awaited;
}

void zlq_store_result(U32 transId, S16 status, const void* cfm, size_t len) {
  auto id = static_cast<S16>(transId & 0xFFu);
  if (!validId(id)) return;
  SlotGuard& g = guards[static_cast<std::size_t>(id)];
  zlq::MutexLock lock(g.mu);
  if (g.awaited == kClosed || g.awaited != transId) return;
  if (status == LCM_PRIM_OK && zlq_state[id].obj != nullptr && cfm != nullptr)
    std::memcpy(zlq_state[id].obj, cfm, len);
  writeRet(id, status);
}

void zlq_end_transId(S16 id, S16 ret) {
  if (!validId(id)) return;
  SlotGuard& g = guards[static_cast<std::size_t>(id)];
  zlq::MutexLock lock(g.mu);
  g.awaited = kClosed;
  zlq_state[id].obj = nullptr;
  writeRet(id, ret);
}

void zlq_set_result_buffer(S16 id, void* obj) {
  if (!validId(id)) return;
  SlotGuard& g = guards[static_cast<std::size_t>(id)];
  zlq::MutexLock lock(g.mu);
  if (g.awaited != kClosed) zlq_state[id].obj = obj;
}

int32_t zlq_wait_cmd_result(S16 id, const char* func, int line) {
  if (!validId(id)) return -1;
  int count = 0;
  while (readRet(id) == ZLQ_INVALID_TRANSID) {
    zlq_msleep(LIBZLQ_MG_WAIT_SLEEP);
    if (++count > LIBZLQ_MG_TIMEOUT) {
      ZLQ_LOG(ZLQ_LOGLEVEL_CRIT, "%s():%d SS7 Command timed out for transid=%i\n", func, line, id);
      zlq_end_transId(id, -1);
      zlq_vrak_recover(func, line);
      return -1;
    }
  }
  if (count < LIBZLQ_MG_TIMEOUT) reportDelay(count * LIBZLQ_MG_WAIT_SLEEP, id, func, line);
  S16 ret = readRet(id);
  zlq_end_transId(id, ret);
  return ret;
}

int32_t zlq_wait_sta_result(S16 id) {
  if (!validId(id)) return -1;
  int count = 0;
  while (readRet(id) == ZLQ_INVALID_TRANSID) {
    usleep(kStaSleepUs);
    if (++count > LIBZLQ_MG_TIMEOUT) {
      zlq_end_transId(id, -1);
      return -1;
    }
  }
  S16 ret = readRet(id);
  zlq_end_transId(id, ret);
  return ret;
}

}  // extern "C"
