// What the application sends and the stack cannot carry out comes back to
// it: a transaction message on a user SAP that is not bound, or with no
// peer or no open server to take it, is refused with one status that names
// the transaction (numbered when it had no id) and says why, and one log
// line; never a success that sends nothing.
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "mgkit/wire_status.h"
#include "stack_setup.h"
#include "testsupport/mgt_builders.h"

namespace {

using namespace mgtest;

struct Status {
  SuId suId;
  U32 transId;
  U16 code;
  std::string text;
};

std::mutex statusMu;
std::condition_variable statusCv;
std::vector<Status> statuses;  // guarded by statusMu

void onTxnSta(Pst*, SuId suId, MgMgcoInd* ind) {
  {
    std::lock_guard<std::mutex> lock(statusMu);
    statuses.push_back({suId, ind->transId.val, ind->err.code.val,
                        std::string(reinterpret_cast<const char*>(ind->err.text.val), ind->err.text.len)});
  }
  statusCv.notify_all();
  cmFreeMem(ind);
}

std::vector<Status> statusesOnceThere() {
  std::unique_lock<std::mutex> lock(statusMu);
  statusCv.wait_for(lock, std::chrono::seconds(10), [] { return !statuses.empty(); });
  return statuses;
}

struct Case {
  const char* name;
  StackSetup setup;
  U32 carries;  // the request's own id; 0: none, the stack numbers it
  S16 sent;     // what the send returns
  U32 named;    // the id the refusal names
  std::string why;
  std::string logged;
};

StackSetup without(bool peer, bool bindTsap, bool bindUserSap, Selector sel) {
  StackSetup s;
  s.peer = peer;
  s.bindTsap = bindTsap;
  s.bindUserSap = bindUserSap;
  s.userSel = sel;
  return s;
}

const std::string kUnbound =
    "zlq_mgco_send_msg: user SAP 0 is not bound (zlq_cntrl_mu, ABND_ENA): request refused\n";
const std::string kNoPeer = "MG: transaction 1 on SAP 0 not sent: no peer on its SAP\n";
const std::string kNoServer = "MG: transaction 1 on SAP 0 not sent: no open server reaches its peer\n";

TEST(RefusedSend, ComesBackOnceWithTheRequestsIdAndWhy) {
  const Case cases[] = {
      {"a user SAP not bound, by message", without(true, true, false, 0), 12, RFAILED, 12,
       "its user SAP is not bound", kUnbound},
      {"a user SAP not bound, by direct call", without(true, true, false, 1), 12, RFAILED, 12,
       "its user SAP is not bound", kUnbound},
      {"no peer, by message: handed to the layer's queue", without(false, true, true, 0), 0, ROK, 1,
       "no peer on its SAP", kNoPeer},
      {"no peer, by direct call", without(false, true, true, 1), 0, RFAILED, 1, "no peer on its SAP",
       kNoPeer},
      {"the transport SAP not bound: no open server", without(true, false, true, 1), 0, RFAILED, 1,
       "no open server reaches its peer", kNoServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> lock(statusMu);
      statuses.clear();
    }
    zlq_mg_event_interface_t t = table();
    t.mg.zlq_mgco_txn_sta_ind = onTxnSta;
    startStack(t, c.setup);
    takeLog();
    MgMgcoMsg* msg = newSubtractRootMsg(c.carries);
    const S16 sent = zlq_mgco_send_msg(kUserSap, msg);
    EXPECT_EQ(sent, c.sent);
    if (sent != ROK) mgUtlDelMgMgcoMsg(msg);  // still ours
    auto got = statusesOnceThere();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].suId, kUserSap);
    EXPECT_EQ(got[0].code, MGT_IND_TXN_REFUSED);
    EXPECT_EQ(got[0].transId, c.named);
    EXPECT_EQ(got[0].text, c.why);
    int lines = 0;
    for (const auto& [level, text] : takeLog())
      lines += level == ZLQ_LOGLEVEL_ERROR && text == c.logged ? 1 : 0;
    EXPECT_EQ(lines, 1) << c.logged;
    stopStack();
    std::lock_guard<std::mutex> lock(statusMu);
    EXPECT_EQ(statuses.size(), 1u) << "one refusal";
  }
}

}  // namespace
