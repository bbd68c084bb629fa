// Small public helpers: processor id, version, memory report, entity names
// and the initialisers of management headers and stack-manager posts.
#include <cstring>

#include "iface/startup.h"

namespace {

constexpr uint32_t kVersion[] = {1, 0, 0};

struct EntityName {
  Ent ent;
  const char* name;
};
constexpr EntityName kEntityNames[] = {
    {ENTSM, "Stack Manager"},
    {ENTHI, "TUCL Convergence"},
    {ENTMG, "H.248 "},
    {ENTMU, "H.248 User"},
};

// A zeroed post between two layers of this processor.
void ownProcessorPst(Pst* pst) {
  std::memset(pst, 0, sizeof *pst);
  pst->dstProcId = SFndProcId();
  pst->srcProcId = SFndProcId();
}

}  // namespace

extern "C" {

int32_t zlq_set_procId(uint16_t procId) {
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Setting Processor ID to %d\n", procId);
  SSetProcId(procId);
  return 0;
}

int32_t zlq_get_procId(void) { return SFndProcId(); }

int32_t zlq_mg_version(uint32_t* major, uint32_t* minor, uint32_t* build) {
  if (major != nullptr) *major = kVersion[0];
  if (minor != nullptr) *minor = kVersion[1];
  if (build != nullptr) *build = kVersion[2];
  return 0;
}

int32_t zlq_mg_reg_info_show(void) {
  U32 avail = 0;
  SRegInfoShow(0, &avail);
  return 0;
}

const char* zlq_decode_entity(Ent ent) {
  for (const auto& e : kEntityNames) {
    if (e.ent == ent) return e.name;
  }
  return "Unknown Entity";
}

void smHdrInit(Header* hdr) {
  if (hdr != nullptr) std::memset(hdr, 0, sizeof *hdr);
}

void smPstInit(Pst* pst) {
  if (pst == nullptr) return;
  ownProcessorPst(pst);
  pst->srcEnt = ENTSM;
}

void set_dest_sm_pst(Pst* pst) {
  if (pst == nullptr) return;
  ownProcessorPst(pst);
  pst->dstEnt = ENTSM;
}

}  // extern "C"
