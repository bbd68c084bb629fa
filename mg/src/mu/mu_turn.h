// Sends on one SAP go down one at a time, but no lock of the user layer is
// held while they run below: a layer coupled by direct calls answers within
// the send, and the application's callback may then wait on another thread
// that sends on the same SAP.
#pragma once

#include "mgkit/deferral.h"
#include "mu/mu_layer.h"

namespace mu {

// Holds the SAP's send turn for the scope: waits while another thread has
// it, and is re-entered by the thread that has it. Takes the SAP's mutex
// only to change the turn. What is delivered up meanwhile waits until the
// thread's last turn (its outermost DeferScope) ends.
class SendTurn {
 public:
  explicit SendTurn(MuSapCb_t& sap);
  ~SendTurn();
  SendTurn(const SendTurn&) = delete;
  SendTurn& operator=(const SendTurn&) = delete;

 private:
  mgkit::DeferScope deliveries_;  // ends after the turn is given back
  MuSapCb_t& sap_;
};

// Runs an upward delivery to the application now, or, while this thread is
// in a DeferScope (handing a send down, or a layer's locks held), once the
// outermost one ends.
template <typename Call>
void deliverUp(Call call) {
  mgkit::defer(std::move(call));
}

}  // namespace mu
