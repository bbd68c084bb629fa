// The user side of the H.248 layer's user interface, for the kit's tests:
// the MuLiMgt... up-calls record what reaches them (and free what they are
// handed, as a user must), and a receiving task unpacks the packed ones
// into the same up-calls.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "mgkit/mgt_mgco.h"

namespace mgkit_test {

struct UpCall {
  Event event = 0;
  SuId suId = 0;
  U16 status = 0;  // bind status, a record's status, a transaction's type, a transaction status's error code
  Reason reason = 0;  // a confirm's reason, a status's cause
  U32 transId = 0;  // of the structure, when it carries one
  std::string mid;  // of a transaction message
  std::string text;  // a transaction status's error text
  std::thread::id thread;
  // Made on the layer's thread while it served its sockets, nothing queued
  // or running: straight from what it read, not from a message posted to
  // its task.
  bool atOnce = false;
};

std::vector<UpCall> upCalls();
// Waits until n up-calls came (false when they did not within a long limit).
bool waitUpCalls(std::size_t n);
void clearUpCalls();
// While set, the up-calls refuse (RFAILED) what they are handed.
void setUserRefuses(bool refuse);
// While set, a transaction's up-call, once recorded, waits: a user busy
// with what it was handed.
void holdTxnUpCalls(bool hold);

// Activation of a task that receives as the user: unpacks into MuLiMgt....
S16 userActvTsk(Pst* pst, Buffer* mBuf);

}  // namespace mgkit_test
