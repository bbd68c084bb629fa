// Address fields of OCTVC1 commands as the library fills them.
#pragma once

#include <cstdint>

#include "octvc1/oct_types.h"

// An IPv4 address in host order: version 4, the address in the first word,
// the other words 0. The command's conversion puts it on the wire.
inline void zlq_set_oct_ipv4_addr(tOCTDEV_IP_ADDRESS* field, std::uint32_t ip) {
  field->ulIpVersion = cOCTDEV_IP_VERSION_ENUM_4;
  field->aulIpAddress[0] = ip;
  field->aulIpAddress[1] = 0;
  field->aulIpAddress[2] = 0;
  field->aulIpAddress[3] = 0;
}
