// Application hooks of the kit for its tests: tst() is counted and can be
// made to fail, console text is kept for inspection.
#pragma once

#include <string>
#include <vector>

namespace mgkit_test {

std::vector<std::string> consoleLines();
void clearConsole();
int tstCalls();
void setTstResult(short result);

}  // namespace mgkit_test
