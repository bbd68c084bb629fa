// The server program's start-up, from the command line to the framework's
// run loop.
#pragma once

namespace zlqsrv {

// Zeroes the configuration block and points the library's log hook at the
// logger, installs the signal handling, reads the command line (printing the
// banner) and the configuration file, then runs the listener thread under
// the framework. Returns the process's exit status when start-up fails
// (nonzero, also when the listener thread cannot start) or the run loop
// returns (0); usage errors end the process with status 1.
int ServerMain(int argc, char** argv);

}  // namespace zlqsrv
