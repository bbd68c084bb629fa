// One request over the emulator's control socket, for tests and scripts that
// talk to a running dspsim. Blocking; the reply is read up to its final "ok"
// or "err" line.
#pragma once

#include <string>

namespace dspsim {

// False with the reason in *why when the socket cannot be reached or closes
// early; otherwise true with the whole reply (which may be an "err" reply).
bool AskControl(const std::string& socket_path, const std::string& request, std::string* reply,
                std::string* why);

// True when a reply ends with its "ok" line.
bool ReplyIsOk(const std::string& reply);

}  // namespace dspsim
