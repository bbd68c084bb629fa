// The module-link record: the packet-API instance, connection and session
// through which every command to one module goes.
#pragma once

#include "octvc1/octvc1_pkt_api_link.h"
