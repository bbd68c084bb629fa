// The control channel's line protocol. One request per line; the reply is
// zero or more data lines, then "ok" or "err <reason>" on a line of its own.
// `help` lists the requests.
#pragma once

#include <string>

#include "state.h"

namespace dspsim {

std::string RunControl(State& state, const std::string& line);

extern const char kControlHelp[];

}  // namespace dspsim
