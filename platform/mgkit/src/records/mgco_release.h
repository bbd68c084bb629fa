// Releases the message buffers below an H.248 structure (its memory list is
// freed separately); touches nothing else.
#pragma once

#include "mgkit/ss_msg.h"
#include "records/mgco_walk.h"

class BufReleaseVisitor : public mgkit::MgcoReadingDescent {
 public:
  void str(TknStrOSXL&) {}
  void buf(TknBuf& t) {
    if (t.pres && t.val) SPutMsg(t.val);
    t.val = nullptr;
    t.pres = 0;
  }
};
