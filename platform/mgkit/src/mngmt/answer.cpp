// The confirm's way back before the layer has a manager post.
#include "mngmt/answer.h"

#include "mgkit/ss_task.h"

namespace mgkit {

Pst replyPost(const Pst& req, const Header& hdr) {
  Pst p = SReplyPst(&req);
  p.selector = hdr.response.selector;
  p.prior = hdr.response.prior;
  p.route = hdr.response.route;
  p.region = hdr.response.mem.region;
  p.pool = hdr.response.mem.pool;
  return p;
}

}  // namespace mgkit
