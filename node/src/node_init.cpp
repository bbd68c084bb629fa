// Start and end of the library: the configuration copy, the SOAP context,
// and the module calls that have nothing to do in client mode.
#include "node_init.h"

#include "app_callbacks_check.h"
#include "soap_link.h"
#include "zlqtc/zlqtc_node.h"

namespace {
int detected_modules = 0;
bool cfg_ok = false;
}  // namespace

namespace zlqtc_node {
bool ready_to_create() { return cfg_ok && link_is_open(); }
}  // namespace zlqtc_node

extern "C" {

zlqtc_init_cfg_t g_init;

int zlqtc_verify_init_cfg(const zlqtc_init_cfg_t* cfg) {
  if (cfg == nullptr) return -1;
  return zlqtc_check_app_callbacks(cfg, __func__);
}

int zlqtc_detect_init_modules(const zlqtc_init_cfg_t* cfg, int* detected) {
  if (cfg == nullptr) return -1;
  const bool linked = zlqtc_node::link_open();
  g_init = *cfg;
  __atomic_store_n(&zlqtc_log_func, g_init.log, __ATOMIC_RELEASE);
  if (detected != nullptr) *detected = 1;
  detected_modules = 1;
  cfg_ok = zlqtc_verify_init_cfg(&g_init) == 0;
  return cfg_ok && linked ? 0 : -1;
}

int zlqtc_activate_modules(const zlqtc_init_cfg_t* cfg, int* activated) {
  (void)cfg;
  if (activated != nullptr) *activated = 1;
  return 0;
}

int zlqtc_detected_vocallo_modules(void) { return detected_modules; }

// Not under the library lock: a callback may end the library, and every
// step of a create or free left after it copes with a closed link.
int zlqtc_deactivate_modules(void) {
  zlqtc_node::link_close();
  cfg_ok = false;
  return 0;
}

}  // extern "C"
