// Internals of the event poll that tests look at.
#pragma once

#include <cstdint>

// CPU-usage reports dropped because fewer bytes arrived than the report has,
// since the process started.
std::uint64_t zlq_poll_short_event_count();
