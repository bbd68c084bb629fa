// A test application of libzlq_mg: a complete callback table whose log
// callback keeps every line (and can echo it to stderr for death tests).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "zlq_mg/zlq_mg.h"

namespace mgtest {

using LogLine = std::pair<int, std::string>;  // level, text

struct LogSink {
  std::mutex mu;
  std::vector<LogLine> lines;  // guarded by mu
  bool echo = false;           // also write to stderr
};

inline LogSink& sink() {
  static LogSink s;
  return s;
}

inline void captureLog(uint8_t level, char* fmt, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  std::lock_guard<std::mutex> lock(sink().mu);
  sink().lines.emplace_back(level, text);
  if (sink().echo) std::fputs(text, stderr);
}

inline std::vector<LogLine> takeLog() {
  std::lock_guard<std::mutex> lock(sink().mu);
  return std::exchange(sink().lines, {});
}

inline void tuclAlarm(Pst*, HiMngmt*) {}
inline void mgAlarm(Pst*, MgMngmt*) {}
// What the application is handed it frees, as an application must.
inline void txnInd(Pst*, SuId, MgMgcoMsg* msg) { cmFreeMem(msg); }
inline void cmdInd(Pst*, SuId, MgMgcoCommand*) {}
inline void txnStaInd(Pst*, SuId, MgMgcoInd* ind) { cmFreeMem(ind); }
inline void staInd(Pst*, SuId, MgMgtSta*) {}
inline void cntrlCfm(Pst*, SuId, MgMgtCntrl*, Reason) {}
inline void auditCfm(Pst*, SuId, MgMgtAudit*, Reason) {}

inline zlq_mg_event_interface_t table() {
  zlq_mg_event_interface_t t{};
  t.sm = {captureLog, tuclAlarm, mgAlarm};
  t.mg = {txnInd, cmdInd, txnStaInd, staInd, cntrlCfm, auditCfm};
  return t;
}

}  // namespace mgtest
