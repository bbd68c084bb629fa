// The confirm's way back before the layer has a manager post.
#include "mngmt/answer.h"

namespace mgkit {

Pst replyPost(const Pst& req, const Header& hdr) {
  Pst p{};
  p.dstProcId = req.srcProcId;
  p.srcProcId = req.dstProcId;
  p.dstEnt = req.srcEnt;
  p.dstInst = req.srcInst;
  p.srcEnt = req.dstEnt;
  p.srcInst = req.dstInst;
  p.selector = hdr.response.selector;
  p.prior = hdr.response.prior;
  p.route = hdr.response.route;
  p.region = hdr.response.mem.region;
  p.pool = hdr.response.mem.pool;
  return p;
}

}  // namespace mgkit
