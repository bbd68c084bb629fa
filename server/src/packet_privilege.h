// Whether the server may open the packet sockets that module discovery and
// every module link run on.
#pragma once

namespace zlqsrv {

// Opens and closes one packet socket. False, with one line at ERROR that
// names what is missing, when it cannot: without the privilege for it
// (CAP_NET_RAW) discovery would find no adapter at all and say nothing.
bool PacketSocketsAllowed();

}  // namespace zlqsrv
