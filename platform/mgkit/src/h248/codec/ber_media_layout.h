// The layout a media descriptor and its individual-audit twin share:
// MediaDescriptor { termStateDescr [0], streams [1] CHOICE { oneStream [0]
// StreamParms, multiStream [1] SEQUENCE OF StreamDescriptor { streamID [0],
// streamParms [1] } } }. The records hold the termination state first, then
// the parts of a single stream (local control, local, remote) each as an
// element of its own, or one element per stream descriptor; the element
// types are the same in both (MGT_MEDIAPAR_*). Text writes no
// media descriptor or stream of nothing: such a one is not carried (501).
//
// L names the records and the readers and writers of the parts:
//   Desc, Parm, StreamParm (with its three parts), StreamDesc
//   readState(r, t, &termState), writeState(e, id, termState)
//   readStream(r, t, StreamParm*)
//   writeStream(e, id, const lcl*, const loc*, const rmt*), null for a
//     part not there
//   parts(StreamParm&) and parts(const StreamParm&): std::tie of the three
//   has(lcl), has(loc): whether a part is there
//   parms(StreamDesc&): its StreamParm
#pragma once

#include <tuple>

#include "h248/codec/ber_constructs.h"

namespace mgkit::codec::ber {

template <class L>
bool readMediaLayout(Reader& r, const Tlv& t, typename L::Desc* out) {
  using Parm = typename L::Parm;
  Fields f(r, t);
  Tlv ts, sw, streams;
  const bool hasTs = f.opt(0, &ts);
  const bool hasStreams = f.opt(1, &sw);
  if (!f.done() || (hasStreams && !r.inner(sw, &streams))) return false;
  if (hasStreams && (streams.cls != kContext || streams.tag > 1))
    return r.notCarried(streams, "streams the records do not carry");
  // Count the elements first: a single stream's parts, or the descriptors.
  typename L::StreamParm one{};
  bool part[3] = {};
  size_t n = hasTs;
  if (hasStreams && streams.tag == 0) {
    if (!L::readStream(r, streams, &one)) return false;
    const auto [lcl, loc, rmt] = L::parts(one);
    part[0] = L::has(lcl);
    part[1] = L::has(loc);
    part[2] = L::has(rmt);
    if (!part[0] && !part[1] && !part[2]) return r.notCarried(streams, "stream without parameters");
    n += part[0] + part[1] + part[2];
  } else if (hasStreams) {
    size_t k = 0;
    if (!r.count(streams, &k)) return false;
    n += k;
  }
  // Text has no media descriptor of nothing.
  if (n == 0) return r.notCarried(t, "media descriptor without parameters");
  present(out->num, static_cast<U16>(n));
  if (!(out->parms = r.arena().template elements<Parm>(n))) return r.noMemory(t.at);
  size_t i = 0;
  auto next = [&](U8 type) {
    present(out->parms[i]->type, type);
    return out->parms[i++];
  };
  if (hasTs && !L::readState(r, ts, &next(MGT_MEDIAPAR_TERMST)->u.termState)) return false;
  const auto [lcl, loc, rmt] = L::parts(one);
  if (part[0]) next(MGT_MEDIAPAR_LOCCTL)->u.locCtl = lcl;
  if (part[1]) next(MGT_MEDIAPAR_LOCAL)->u.local = loc;
  if (part[2]) next(MGT_MEDIAPAR_REMOTE)->u.remote = rmt;
  if (!hasStreams || streams.tag == 0) return true;
  Items items(r, streams);
  Tlv sd;
  while (i < n) {
    auto& d = next(MGT_MEDIAPAR_STRPAR)->u.stream;
    if (!items.next(&sd) || !expect(r, sd, kTagSequence, true)) return false;
    Fields sf(r, sd);
    Tlv sid, sp;
    if (!sf.req(0, &sid) || !readStreamId(r, sid, &d.streamId) || !sf.req(1, &sp) ||
        !L::readStream(r, sp, &L::parms(d)) || !sf.done())
      return false;
    const auto [slcl, sloc, srmt] = L::parts(L::parms(d));
    if (!L::has(slcl) && !L::has(sloc) && !L::has(srmt)) return r.notCarried(sp, "stream without parameters");
    present(d.pres);
  }
  return true;
}

template <class L>
bool writeMediaLayout(Encoder& e, U8 id, const typename L::Desc& m) {
  const typename L::Parm* single[MGT_MEDIAPAR_TERMST + 1] = {};
  size_t streams = 0;
  for (U32 i = 0; m.num.pres && i < m.num.val; ++i) {
    const typename L::Parm* p = m.parms ? m.parms[i] : nullptr;
    if (!p || !p->type.pres || p->type.val > MGT_MEDIAPAR_TERMST)
      return e.refuse("media parameter with no binary form");
    if (p->type.val == MGT_MEDIAPAR_STRPAR) {
      ++streams;
      continue;
    }
    if (single[p->type.val]) return e.refuse("media parameter given twice");
    single[p->type.val] = p;
  }
  const bool oneStream =
      single[MGT_MEDIAPAR_LOCCTL] || single[MGT_MEDIAPAR_LOCAL] || single[MGT_MEDIAPAR_REMOTE];
  if (oneStream && streams) return e.refuse("stream parameters beside stream descriptors");
  Scope s(e.w, id);
  if (single[MGT_MEDIAPAR_TERMST] && !L::writeState(e, ctxCons(0), single[MGT_MEDIAPAR_TERMST]->u.termState))
    return false;
  if (!oneStream && !streams) return true;
  Scope sw(e.w, ctxCons(1));
  if (oneStream)
    return L::writeStream(e, ctxCons(0),
                          single[MGT_MEDIAPAR_LOCCTL] ? &single[MGT_MEDIAPAR_LOCCTL]->u.locCtl : nullptr,
                          single[MGT_MEDIAPAR_LOCAL] ? &single[MGT_MEDIAPAR_LOCAL]->u.local : nullptr,
                          single[MGT_MEDIAPAR_REMOTE] ? &single[MGT_MEDIAPAR_REMOTE]->u.remote : nullptr);
  Scope multi(e.w, ctxCons(1));
  for (U32 i = 0; i < m.num.val; ++i) {
    if (m.parms[i]->type.val != MGT_MEDIAPAR_STRPAR) continue;
    const auto& d = m.parms[i]->u.stream;
    if (!d.streamId.pres) return e.refuse("stream descriptor without a stream id");
    const auto [lcl, loc, rmt] = L::parts(L::parms(d));
    Scope sd(e.w, kSequenceId);
    e.w.uint(ctx(0), d.streamId.val);
    if (!L::writeStream(e, ctxCons(1), L::has(lcl) ? &lcl : nullptr, L::has(loc) ? &loc : nullptr,
                             L::has(rmt) ? &rmt : nullptr))
      return false;
  }
  return true;
}

}  // namespace mgkit::codec::ber
