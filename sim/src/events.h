// CPU-usage reports a module sends to the host: one on request, or one every
// period. They go through the module's forwarder when its event set-up names
// one, else to the host that last sent it a command.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"

namespace dspsim {

// False with the reason when the module knows no host to report to.
bool SendCpuReport(State& state, Module& module, uint32_t percent, std::string* why);
void ScheduleCpuReports(State& state, unsigned module, uint32_t percent, uint32_t period_ms);
void StopCpuReports(State& state, unsigned module);

}  // namespace dspsim
