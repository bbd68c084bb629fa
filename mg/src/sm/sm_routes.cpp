// The stack manager's routes of the layers' confirms, alarms and traces.
#include "sm/sm_routes.h"

#include "mgkit/lhi.h"
#include "mgkit/lmg.h"
#include "sm/sm_task.h"
#include "mu/lmu_pack.h"

namespace zlq {

namespace {

// Binds each event to a lambda that calls the event's unpacker with the handler for the result.
// The lambdas capture nothing, so they convert to the plain function pointers of SmRoute and the
// tables can be constexpr. A layer's task function gets a view of its table and calls the first
// row whose event equals the post's.
constexpr SmRoute kHiRoutes[] = {
    {EVTLHICFGCFM, [](Pst* p, Buffer* m) { return cmUnpkLhiCfgCfm(SmMiLhiCfgCfm, p, m); }},
    {EVTLHISTSCFM, [](Pst* p, Buffer* m) { return cmUnpkLhiStsCfm(SmMiLhiStsCfm, p, m); }},
    {EVTLHICNTRLCFM, [](Pst* p, Buffer* m) { return cmUnpkLhiCntrlCfm(SmMiLhiCntrlCfm, p, m); }},
    {EVTLHISTACFM, [](Pst* p, Buffer* m) { return cmUnpkLhiStaCfm(SmMiLhiStaCfm, p, m); }},
    {EVTLHISTAIND, [](Pst* p, Buffer* m) { return cmUnpkLhiStaInd(SmMiLhiStaInd, p, m); }},
};

// An event without a row here is released by smMgActvTsk without an error, so a forgotten row goes
// unnoticed at run time.
constexpr SmRoute kMgRoutes[] = {
    {EVTLMGCFGCFM, [](Pst* p, Buffer* m) { return cmUnpkLmgCfgCfm(SmMiLmgCfgCfm, p, m); }},
    {EVTLMGSTACFM, [](Pst* p, Buffer* m) { return cmUnpkLmgStaCfm(SmMiLmgStaCfm, p, m); }},
    {EVTLMGSTAIND, [](Pst* p, Buffer* m) { return cmUnpkLmgStaInd(SmMiLmgStaInd, p, m); }},
    {EVTLMGSTSCFM, [](Pst* p, Buffer* m) { return cmUnpkLmgStsCfm(SmMiLmgStsCfm, p, m); }},
    {EVTLMGTRCIND, [](Pst* p, Buffer* m) { return cmUnpkLmgTrcInd(SmMiLmgTrcInd, p, m); }},
    {EVTLMGCNTRLCFM, [](Pst* p, Buffer* m) { return cmUnpkLmgCntrlCfm(SmMiLmgCntrlCfm, p, m); }},
};

// Here a missing row does show: smMuActvTsk logs the event and returns RFAILED.
constexpr SmRoute kMuRoutes[] = {
    {EVTLMUSTACFM, [](Pst* p, Buffer* m) { return cmUnpkLmuStaCfm(SmMiLmuStaCfm, p, m); }},
    {EVTLMUSTAIND, [](Pst* p, Buffer* m) { return cmUnpkLmuStaInd(SmMiLmuStaInd, p, m); }},
    {EVTLMUSTSCFM, [](Pst* p, Buffer* m) { return cmUnpkLmuStsCfm(SmMiLmuStsCfm, p, m); }},
    {EVTLMUTRCIND, [](Pst* p, Buffer* m) { return cmUnpkLmuTrcInd(SmMiLmuTrcInd, p, m); }},
    {EVTLMUCFGCFM, [](Pst* p, Buffer* m) { return cmUnpkLmuCfgCfm(SmMiLmuCfgCfm, p, m); }},
    {EVTLMUCNTRLCFM, [](Pst* p, Buffer* m) { return cmUnpkLmuCntrlCfm(SmMiLmuCntrlCfm, p, m); }},
};

}  // namespace

// The array converts to a view whose length is deduced, so a new row needs no count. The view
// stays valid because the tables have static storage.
SmRoutes hiRoutes() { return kHiRoutes; }
SmRoutes mgRoutes() { return kMgRoutes; }
SmRoutes muRoutes() { return kMuRoutes; }

}  // namespace zlq
