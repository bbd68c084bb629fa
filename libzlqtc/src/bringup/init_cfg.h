// Checks of the configuration block before the library touches a module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zlqtc/zlqtc.h"

// 0 when the block may be used, -1 (after logging why) when not.
int zlqtc_verify_init_cfg(const zlqtc_init_cfg_t* cfg);

// Writes ip as "%d.%d.%d.%d", top octet first, into buf (always terminated
// within size). Returns 0, or -1 when buf is null or size is 0.
int zlqtc_codec_ipv4_hex_to_str(uint32_t ip_addr, char* buf, std::size_t size);
