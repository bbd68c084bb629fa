// The server's command line: option readers, the check of every option and
// the usage text. A bad command line prints its message and the usage text
// and ends the process with status 1.
#pragma once

#include <cstddef>

namespace zlqsrv {

// The value after the first argument equal to name (positions 1..argc-2),
// read as all decimal digits; default when the option is absent.
unsigned arg_u(int argc, char** argv, const char* name, unsigned default_value);
// Copies the value after name into destination (size bytes, terminator
// included); -1 when absent (destination unchanged), 0 when copied.
int arg_str(int argc, char** argv, const char* name, char* destination, std::size_t size);
// Every argument pair must name a known option.
void checkCommandLineOptions(int argc, char** argv);
// True when text is all decimal digits (an empty text passes).
bool numeric(const char* text);
[[noreturn]] void usage();

}  // namespace zlqsrv
