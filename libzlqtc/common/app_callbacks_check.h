// The application callbacks that both transcoding libraries require outside
// server mode, checked in one place so that both report them alike.
#pragma once

#include "zlqtc/zlqtc.h"

// 0 when create_rtp, create_rtp_port and destroy_rtp are set; else logs the
// first missing one under the caller's name `func` and returns -1.
inline int zlqtc_check_app_callbacks(const zlqtc_init_cfg_t* cfg, const char* func) {
  if (cfg->create_rtp == nullptr) {
    ZLQTC_ERROR("%s:%d: ZLQTC: Error invalid create_rtp func pointer NULL\n", func, __LINE__);
    return -1;
  }
  if (cfg->create_rtp_port == nullptr) {
    ZLQTC_ERROR("%s:%d: ZLQTC: Error invalid create_rtp_port func pointer NULL\n", func, __LINE__);
    return -1;
  }
  if (cfg->destroy_rtp == nullptr) {
    ZLQTC_ERROR("%s:%d: ZLQTC: Error invalid destroy_rtp func pointer NULL\n", func, __LINE__);
    return -1;
  }
  return 0;
}
