// Sends on one SAP go down one at a time, but no lock of the user layer is
// held while they run below: a layer coupled by direct calls answers within
// the send, and the application's callback may then wait on another thread
// that sends on the same SAP.
#pragma once

#include <functional>

#include "mu/mu_layer.h"

namespace mu {

// Holds the SAP's send turn for the scope: waits while another thread has
// it, and is re-entered by the thread that has it. Takes the SAP's mutex
// only to change the turn.
class SendTurn {
 public:
  SendTurn(MuSapCb_t& sap, const char* func);
  ~SendTurn();
  SendTurn(const SendTurn&) = delete;
  SendTurn& operator=(const SendTurn&) = delete;

 private:
  MuSapCb_t& sap_;
  const char* func_;
};

// Whether a delivery on this thread may run at once: no turn is held and
// nothing waits before it.
bool mayDeliverNow();
// Queues a delivery behind those waiting and runs what may run.
void deliverLater(std::function<void()> call);

// Runs an upward delivery to the application now, or, while this thread is
// handing a send down, once its last turn is given back.
template <typename Call>
void deliverUp(Call call) {
  if (mayDeliverNow()) return call();  // most deliveries: no queue, no copy
  deliverLater(std::move(call));
}

}  // namespace mu
