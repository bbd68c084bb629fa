// The layer manager's receivers that the kit calls, for the kit's tests:
// every confirm, alarm and trace is recorded with the way it came.
#pragma once

#include <string>
#include <vector>

#include "mgkit/lhi.h"
#include "mgkit/lmg.h"

namespace mgkit_test {

struct ManagerCall {
  std::string what;  // "HiCfgCfm", "MgStaInd", ...
  Pst pst;
  U32 transId;
  CmStatus cfm;
  HiMngmt hi;  // the block, when it came from the TUCL layer
  MgMngmt mg;  // the block, when it came from the H.248 layer
  std::vector<Data> traced;
};

std::vector<ManagerCall> managerCalls();
void clearManagerCalls();

}  // namespace mgkit_test
