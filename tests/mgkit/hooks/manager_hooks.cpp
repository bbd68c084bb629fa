// Recording receivers of the layer manager.
#include "manager_hooks.h"

#include <mutex>

namespace {

std::mutex mu;
std::vector<mgkit_test::ManagerCall> calls;  // guarded by mu

// Takes mBuf over: bytes come off its front, in order, until SRemPreMsg returns something other
// than ROK, then the buffer is freed, so the caller must not use it again. Null gives an empty
// vector.
std::vector<Data> drain(Buffer* mBuf) {
  std::vector<Data> bytes;
  if (mBuf == nullptr) return bytes;
  Data d = 0;
  while (SRemPreMsg(&d, mBuf) == ROK) bytes.push_back(d);
  SPutMsg(mBuf);
  return bytes;
}

S16 record(const char* what, Pst* pst, const HiMngmt* hi, const MgMngmt* mg, Buffer* mBuf) {
  // Filled by position, so a change to the member order of ManagerCall must be matched here. pst
  // is dereferenced unchecked and must not be null, unlike hi and mg.
  mgkit_test::ManagerCall c{what, *pst, 0, {}, {}, {}, drain(mBuf)};
  // The receivers below pass either hi or mg and null for the other; transId and cfm come from the
  // one given.
  if (hi != nullptr) {
    c.hi = *hi;
    c.transId = hi->hdr.transId;
    c.cfm = hi->cfm;
  }
  if (mg != nullptr) {
    c.mg = *mg;
    c.transId = mg->hdr.transId;
    c.cfm = mg->cfm;
  }
  // Locked only for the append; the draining and copying above touch nothing shared.
  std::lock_guard<std::mutex> lock(mu);
  calls.push_back(std::move(c));
  return ROK;
}

}  // namespace

namespace mgkit_test {

std::vector<ManagerCall> managerCalls() {
  std::lock_guard<std::mutex> lock(mu);
  return calls;
}

void clearManagerCalls() {
  std::lock_guard<std::mutex> lock(mu);
  calls.clear();
}

}  // namespace mgkit_test

extern "C" {

S16 SmMiLhiCfgCfm(Pst* p, HiMngmt* b) { return record("HiCfgCfm", p, b, nullptr, nullptr); }
S16 SmMiLhiStsCfm(Pst* p, HiMngmt* b) { return record("HiStsCfm", p, b, nullptr, nullptr); }
S16 SmMiLhiCntrlCfm(Pst* p, HiMngmt* b) { return record("HiCntrlCfm", p, b, nullptr, nullptr); }
S16 SmMiLhiStaCfm(Pst* p, HiMngmt* b) { return record("HiStaCfm", p, b, nullptr, nullptr); }
S16 SmMiLhiStaInd(Pst* p, HiMngmt* b) { return record("HiStaInd", p, b, nullptr, nullptr); }
// Of these receivers, only the two trace indications hand over a buffer; the others pass null and
// so record no bytes.
S16 SmMiLhiTrcInd(Pst* p, HiMngmt* b, Buffer* m) { return record("HiTrcInd", p, b, nullptr, m); }
S16 SmMiLmgCfgCfm(Pst* p, MgMngmt* b) { return record("MgCfgCfm", p, nullptr, b, nullptr); }
S16 SmMiLmgStaCfm(Pst* p, MgMngmt* b) { return record("MgStaCfm", p, nullptr, b, nullptr); }
S16 SmMiLmgStaInd(Pst* p, MgMngmt* b) { return record("MgStaInd", p, nullptr, b, nullptr); }
S16 SmMiLmgStsCfm(Pst* p, MgMngmt* b) { return record("MgStsCfm", p, nullptr, b, nullptr); }
S16 SmMiLmgTrcInd(Pst* p, MgMngmt* b, Buffer* m) { return record("MgTrcInd", p, nullptr, b, m); }
S16 SmMiLmgCntrlCfm(Pst* p, MgMngmt* b) { return record("MgCntrlCfm", p, nullptr, b, nullptr); }

}  // extern "C"
