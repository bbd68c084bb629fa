// The kit's console output, sent to the application's log.
#include "mgkit/ss_util.h"
#include "zlq_mg/zlq_mg.h"

namespace {
constexpr ErrCode kNullText = 22;
}

extern "C" {

S16 SDisplay(S16, Txt* buf) {
  if (buf == nullptr) {
    SLogError(ENTNC, 0xFF, 0, const_cast<Txt*>(__FILE_NAME__), __LINE__, ERRCLS_INT_PAR, kNullText, 0,
              const_cast<Txt*>("Null pointer"));
    return RFAILED;
  }
  ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "%s\n", buf);
  return ROK;
}

}  // extern "C"
