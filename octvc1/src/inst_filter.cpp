// Keeps the raw socket of an instance from queueing other instances'
// frames: with several instances on one adapter, an idle one would fill its
// receive buffer with them and then lose its own answers.
#include <vector>

#include "cnct_internal.h"
#include "trans_eth_socket.h"

namespace octvc1 {

void PktApiInstFollowConnections(tPKTAPI_INST_INF* inst) {
  if (!inst->fEthSourceFilter || inst->hTransport == nullptr) return;
  std::vector<eth::MacBytes> sources;
  // A discovery hears from devices nobody knows yet.
  if (inst->DiscoverSess.hSession.load() == kSessFree) {
    for (uint32_t c = 0; c < inst->ulCnctCnt; ++c) {
      uint64_t key = inst->paCnctInf[c].RemoteMacKey.load();
      if (key == 0) continue;
      eth::MacBytes mac;
      MacFromKey(key, mac.data());
      sources.push_back(mac);
    }
  }
  // Should the narrow filter be refused, admitting everything loses nothing.
  if (eth::FilterSources(inst->hTransport, sources) != 0 && !sources.empty())
    eth::FilterSources(inst->hTransport, {});
}

}  // namespace octvc1
