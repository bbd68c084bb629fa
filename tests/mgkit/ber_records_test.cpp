// Records built by hand, as RECORDS.md lays them out, against the bytes
// megaco's BER encoder wrote for the same messages (captured once with
// tests/mgkit/oracle/megaco_ber.escript from the text shown beside each).
// Our encoding of the hand-built records must be megaco's bytes, and our
// reading of megaco's bytes must encode to them again: a name, tag or SDP
// table that is wrong both ways would pass a round trip, not this.
#include <gtest/gtest.h>

#include <string>

#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco_values.h"
#include "hex_bytes.h"
#include "testsupport/mgco_builder.h"

namespace {

using mgtest::u16;
using mgtest::u32;
using mgtest::u8;

std::string unhex(const std::string& h) { return bertest::bytesOfHex(h); }
std::string hex(const std::string& s) { return bertest::hexOf(s); }

// ---- builders ----

struct B : mgtest::Msg {
  // Type 0 goes with the u.name arm. The record holds the name as text only, so it is the encoder
  // that must turn it into the numeric id seen in the bytes.
  MgMgcoName name(const char* s) {
    MgMgcoName n{};
    n.type = u8(0);
    n.u.name = osxl(s);
    return n;
  }
  // The package is marked unknown and given by name alone. The encoder still has to find its
  // number: al/of below must come out as 00 09 00 05, package 9 and event 5.
  MgMgcoPkg pkg(const char* s) {
    MgMgcoPkg p{};
    p.pkgType = u8(MGT_PKG_UNKNOWN);
    p.name = osxl(s);
    return p;
  }
  MgMgcoValue text(const char* s) {
    MgMgcoValue v{};
    v.type = u8(MGT_VALUE_OCTSTRXL);
    v.u.osxl = osxl(s);
    return v;
  }
  // Binary carries the number as its decimal digits: 40 must come out as 04 02 34 30, the octet
  // string "40".
  MgMgcoValue number(U32 n) {
    MgMgcoValue v{};
    v.type = u8(MGT_VALUE_UINT32);
    v.u.uint = u32(n);
    return v;
  }
  MgMgcoEvtOther param(const char* n, MgMgcoValue v) {
    MgMgcoEvtOther o{};
    o.name = name(n);
    o.val.type = u8(MGT_PARMVAL_EQ);
    o.val.u.eq = v;
    return o;
  }
  // For terminations that are a type and no name. ROOT is expected as eight FF octets, CHOOSE as
  // the wildcard octet 57 with an id of three zero octets.
  MgMgcoTermId* special(U8 type) {
    auto* t = make<MgMgcoTermId>();
    t->type = u8(type);
    return t;
  }
  // One transaction request of one action in context cxt; returns the command.
  MgMgcoCmd& command(U8 ver, const char* mid, U32 transId, MgMgcoContextId cxt, U8 type) {
    (*this)->pres.pres = PRSNT_NODEF;
    (*this)->ver = u8(ver);
    (*this)->mid = osxl(mid);
    (*this)->body.type = u8(MGT_TXN);
    auto* txn = make<MgMgcoTxn>();
    // list fills the count and the array together, here with a single element; the test that reads
    // SDP back relies on this shape when it takes index 0 at each level.
    list((*this)->body.u.tl.num, (*this)->body.u.tl.txns, {txn});
    txn->type = u8(MGT_TXNREQ);
    // A record starts out zeroed, which means absent, so each level that is to be written needs
    // its own presence mark.
    txn->u.req.pres.pres = PRSNT_NODEF;
    txn->u.req.transId = u32(transId);
    auto* act = make<MgMgcoActionReq>();
    list(txn->u.req.al.num, txn->u.req.al.actns, {act});
    act->pres.pres = PRSNT_NODEF;
    act->cxtId = cxt;
    auto* cmd = make<MgMgcoCommandReq>();
    list(act->cl.num, act->cl.cmds, {cmd});
    cmd->pres.pres = PRSNT_NODEF;
    cmd->cmd.type = u8(type);
    // This is a reference into the message tree, so what a caller writes through it lands in the
    // message. The caller must take the union arm that matches the type it passed, as u.svc goes
    // with MGT_SVCCHG.
    return cmd->cmd;
  }
};

MgMgcoContextId context(U8 type, U32 val = 0) {
  MgMgcoContextId c{};
  c.type = u8(type);
  // Only a numbered context has a value in the record. For the others the encoder supplies it from
  // the type: 0 for the null context, FF FF FF FE for CHOOSE.
  if (type == MGT_CXTID_OTHER) c.val = u32(val);
  return c;
}

// MEGACO/1 [124.124.124.222]:55555 Transaction = 9998 { Context = - {
// ServiceChange = ROOT { Services { Method = Restart, ServiceChangeAddress =
// 55555, Profile = ResGW/1, Reason = "901 Cold Boot" } } } }  (megaco writes
// the profile name in lower case)
void registration(B& b) {
  MgMgcoSvcChgReq& svc = b.command(1, "[124.124.124.222]:55555", 9998, context(MGT_CXTID_NULL), MGT_SVCCHG).u.svc;
  svc.pres.pres = PRSNT_NODEF;
  b.list(svc.termIdLst.num, svc.termIdLst.terms, {b.special(MGT_TERMID_ROOT)});
  MgMgcoSvcChgPar& p = svc.parm;
  p.pres.pres = PRSNT_NODEF;
  p.meth.pres.pres = PRSNT_NODEF;
  p.meth.type = u8(MGT_SVCCHGMETH_RESTART);
  p.addr.type = u8(MGT_MID_PORT);
  // 55555 is D903 in hex. Its top bit is set, so BER needs a leading zero to keep the integer
  // positive, and the expected bytes hold 80 03 00 D9 03.
  p.addr.u.port = u16(55555);
  p.prof.pres.pres = PRSNT_NODEF;
  // Name and version are separate fields here but one string in binary, "resgw/1". The comparison
  // is exact, so the name has to be in megaco's lower case.
  p.prof.name = b.name("resgw");
  p.prof.ver = u8(1);
  p.reason = b.osxl("901 Cold Boot");
}

// MEGACO/1 [123.123.123.4]:55555 Transaction = 10003 { Context = $ { Add = $
// { Media { Stream = 1 { LocalControl { Mode = ReceiveOnly, nt/jit = 40 },
// Local { v=0 / c=IN IP4 $ / m=audio $ RTP/AVP 4 } } }, Events = 2222 {
// al/of { strict = state }, dd/ce { DigitMap = dialplan00 } }, Signals {
// cg/rt } } } }
void addWithSdp(B& b) {
  MgMgcoAmmReq& add = b.command(1, "[123.123.123.4]:55555", 10003, context(MGT_CXTID_CHOOSE), MGT_ADD).u.add;
  add.pres.pres = PRSNT_NODEF;
  b.list(add.termIdLst.num, add.termIdLst.terms, {b.special(MGT_TERMID_CHOOSE)});
  // Descriptors are encoded in array order: media, events and signals appear as tags A0, A3 and A5
  // in the expected bytes.
  MgMgcoAmmDesc** d = b.fresh(add.dl.num, add.dl.descs, 3);

  d[0]->type = u8(MGT_MEDIADESC);
  MgMgcoMediaPar* mp = b.fresh(d[0]->u.media.num, d[0]->u.media.parms, 1)[0];
  mp->type = u8(MGT_MEDIAPAR_STRPAR);
  MgMgcoStreamDesc& s = mp->u.stream;
  s.pres.pres = s.sl.pres.pres = PRSNT_NODEF;
  s.streamId = u16(1);
  MgMgcoLocalParm** lp = b.fresh(s.sl.lcl.num, s.sl.lcl.parms, 2);
  lp[0]->type = u8(0);
  lp[0]->u.mode = u8(MGT_STREAMMODE_RECVONLY);
  // The type picks the union arm, so it must agree with the arm filled below: 0 goes with u.mode,
  // 3 with u.propParm.
  lp[1]->type = u8(3);
  lp[1]->u.propParm.pkg = b.pkg("nt");
  lp[1]->u.propParm.name = b.name("jit");
  lp[1]->u.propParm.val.type = u8(MGT_PARMVAL_EQ);
  lp[1]->u.propParm.val.u.eq = b.number(40);
  s.sl.loc.pres.pres = PRSNT_NODEF;
  s.sl.loc.sdp = b.osxl("v=0\nc=IN IP4 $\nm=audio $ RTP/AVP 4\n");

  d[1]->type = u8(MGT_REQEVTDESC);
  MgMgcoReqEvtDesc& ev = d[1]->u.evts;
  ev.pres.pres = PRSNT_NODEF;
  ev.reqId = MgMgcoRequestId{u8(MGT_REQID_OTHER), u32(2222)};
  MgMgcoReqEvt** re = b.fresh(ev.el.num, ev.el.revts, 2);
  re[0]->pkg = b.pkg("al");
  re[0]->name = b.name("of");
  MgMgcoEvtPar* strict = b.fresh(re[0]->pl.num, re[0]->pl.parms, 1)[0];
  strict->type = u8(0);
  strict->u.other = b.param("strict", b.text("state"));
  re[1]->pkg = b.pkg("dd");
  re[1]->name = b.name("ce");
  MgMgcoEvtPar* dm = b.fresh(re[1]->pl.num, re[1]->pl.parms, 1)[0];
  // Here the digit map has an arm of its own, u.dm, unlike the strict parameter above, which goes
  // through u.other as a name and a value.
  dm->type = u8(4);
  dm->u.dm.type = u8(0);
  // The name dialplan00 becomes the two octets 00 00 in binary.
  dm->u.dm.u.name = b.name("dialplan00");

  d[2]->type = u8(MGT_SIGNALSDESC);
  d[2]->u.sig.pres.pres = PRSNT_NODEF;
  MgMgcoSignalsParm* sp = b.fresh(d[2]->u.sig.num, d[2]->u.sig.parms, 1)[0];
  sp->type = u8(MGT_SIGSPAR_REQ);
  sp->u.req.pkg = b.pkg("cg");
  sp->u.req.name = b.name("rt");
}

// MEGACO/1 [124.124.124.222]:55555 Transaction = 10000 { Context = 5 {
// Notify = 00000001/00000010/00000011 { ObservedEvents = 2222 {
// 19990729T22000000:al/of { init = false }, dd/ce { ds = "916" } } } } }
void notify(B& b) {
  MgMgcoNtfyReq& n = b.command(1, "[124.124.124.222]:55555", 10000, context(MGT_CXTID_OTHER, 5), MGT_NTFY).u.ntfy;
  n.pres.pres = PRSNT_NODEF;
  // Each level of eight binary digits becomes one octet, so this name is written as 01 02 03.
  b.list(n.termIdLst.num, n.termIdLst.terms, {b.termId("00000001/00000010/00000011")});
  n.obs.pres.pres = PRSNT_NODEF;
  n.obs.reqId = MgMgcoRequestId{u8(MGT_REQID_OTHER), u32(2222)};
  MgMgcoObsEvt** oe = b.fresh(n.obs.el.num, n.obs.el.evts, 2);
  oe[0]->pres.pres = oe[1]->pres.pres = PRSNT_NODEF;
  // Only the first event has a time. The second leaves it absent, and its bytes then have no A3
  // element after the parameters.
  oe[0]->time.pres.pres = PRSNT_NODEF;
  oe[0]->time.date = mgtest::inlineStr<TknStr8>("19990729");
  oe[0]->time.time = mgtest::inlineStr<TknStr8>("22000000");
  oe[0]->pkg = b.pkg("al");
  oe[0]->name = b.name("of");
  MgMgcoEvtPar* init = b.fresh(oe[0]->pl.num, oe[0]->pl.parms, 1)[0];
  init->type = u8(0);
  init->u.other = b.param("init", b.text("false"));
  oe[1]->pkg = b.pkg("dd");
  oe[1]->name = b.name("ce");
  MgMgcoEvtPar* ds = b.fresh(oe[1]->pl.num, oe[1]->pl.parms, 1)[0];
  ds->type = u8(0);
  // The text above quotes "916", yet the record holds a number; it is expected as the digits 39 31
  // 36.
  ds->u.other = b.param("ds", b.number(916));
}

// MEGACO/2 [124.124.124.222]:55555 Transaction = 3 { Context = - {
// AuditValue = 00000001/00000010/00000011 { Audit { Media { Stream = 2 {
// LocalControl { Mode, nt/jit } } }, Packages { nt-1 } } } } }
void individualAudit(B& b) {
  // The version has to be 2, since both encoders refuse an individual audit in a version 1 message
  // with 501.
  MgMgcoSubAudReq& a = b.command(2, "[124.124.124.222]:55555", 3, context(MGT_CXTID_NULL), MGT_AUDITVAL).u.aval;
  a.pres.pres = a.audit.pres.pres = PRSNT_NODEF;
  b.list(a.termIdLst.num, a.termIdLst.terms, {b.termId("00000001/00000010/00000011")});
  MgMgcoAuditItem* item = b.fresh(a.audit.num, a.audit.al, 1)[0];
  item->type = u8(MGT_AUDITITEM_TERMAUDIT);
  MgMgcoIndAudAuditRetParm** p = b.fresh(item->termAudit.num, item->termAudit.parms, 2);
  p[0]->type = u8(MGT_MEDIADESC);
  MgMgcoIndAudMediaParm* mp = b.fresh(p[0]->u.media.num, p[0]->u.media.parms, 1)[0];
  mp->type = u8(3);
  MgMgcoIndAudStreamDesc& s = mp->u.stream;
  s.pres.pres = s.streamParm.pres.pres = PRSNT_NODEF;
  s.streamId = u16(2);
  MgMgcoIndAudLocalParm** lp = b.fresh(s.streamParm.localControl.num, s.streamParm.localControl.parms, 2);
  lp[0]->type = u8(0);
  // An audit asks for the mode without giving one, so presence is all there is to set; it is
  // written as the empty element 80 00.
  lp[0]->u.mode.pres.pres = PRSNT_NODEF;
  lp[1]->type = u8(3);
  // As with the mode, only the property is named. Its sequence ends after the id 00 0B 00 07, with
  // no value element.
  lp[1]->u.propParm.name.pkg = b.pkg("nt");
  lp[1]->u.propParm.name.name = b.name("jit");
  p[1]->type = u8(MGT_PKGSDESC);
  p[1]->u.pkgs.pres.pres = PRSNT_NODEF;
  p[1]->u.pkgs.name = b.name("nt");
  p[1]->u.pkgs.ver = u16(1);
}

// One row drives both directions: build fills an empty B for the encoder, and megaco is the
// expected output and also the decoder's input. The hex is compared as a string, so its letter
// case matters.
struct Known {
  const char* name;
  void (*build)(B&);
  const char* megaco;  // hex
};

// Row order matters: SdpNamesAndValuesReadAsText takes the row at index 1 and expects the Add with
// SDP there.
const Known kKnown[] = {
    {"registration", registration,
     "3065a163800101a10da00b80047c7c7cde810300d903a24fa14da04b8002270ea1453043800100a33e303ca03aa738a00e300ca0008108fff"
     "fffffffffffffa126800103a105800300d903a309800772657367772f31a40f040d39303120436f6c6420426f6f74"},
    {"add with SDP, events and signals", addWithSdp,
     "3081f1a181ee800101a10da00b80047b7b7b04810300d903a281d9a181d6a081d380022713a181cc3081c9800500fffffffea381bf3081bca"
     "081b9a081b6a00c300aa0030401578103000000a181a5a064a162a160305e800101a159a013800101a30e300c8004000b0007a10404023430"
     "a142a040303e300b80040000b001a103040130301280040000b008a10a0408494e204950342024301b80040000b00fa1130411617564696f"
     "2024205254502f4156502034a331800208aea12b3017800400090005a30f300d80020001a107040573746174653010800400060004a206a10"
     "480020000a300a50aa008800400070031a600"},
    {"notify", notify,
     "308187a18184800101a10da00b80047c7c7cde810300d903a270a16ea06c80022710a1663064800105a35f305da05ba659a0093007a000810"
     "3010203a14c800208aea146302d800400090005a20f300d80020002a107040566616c7365a31480083139393930373239810832323030303030"
     "303015800400060004a20d300b80020001a1050403393136"},
    {"version 2 individual audit", individualAudit,
     "305da15b800102a10da00b80047c7c7cde810300d903a247a145a043800103a13e303c800100a3373035a033a531a007a0008103010203a12"
     "6a124a019a117a1153013800102a10ea00c8000a30830068004000b0007a6078002000b810101"},
};

TEST(BerKnownRecords, HandBuiltRecordsEncodeToMegacosBytesAndMegacosBytesReadBack) {
  for (const Known& k : kKnown) {
    SCOPED_TRACE(k.name);
    // A new builder for each row, so no field set for one message can show up in the next.
    B b;
    k.build(b);
    mgkit::codec::CodecError err;
    std::string ours;
    ASSERT_TRUE(mgkit::codec::encodeBinary(*b.get(), &ours, &err)) << err.text;
    EXPECT_EQ(hex(ours), k.megaco);

    // The decoder gets megaco's bytes and not ours, so a fault in our encoder can't reach this
    // half of the test.
    const std::string theirs = unhex(k.megaco);
    MgMgcoMsg* msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(theirs.data()), theirs.size(), &err);
    ASSERT_NE(msg, nullptr) << err.text << " at " << err.where;
    std::string again;
    // EXPECT and not ASSERT, so that a failure here still reaches the call that frees the decoded
    // message.
    EXPECT_TRUE(mgkit::codec::encodeBinary(*msg, &again, &err)) << err.text;
    EXPECT_EQ(hex(again), k.megaco);
    mgUtlDelMgMgcoMsg(msg);
  }
}

// What the records hold where the binary form has no text of its own.
TEST(BerKnownRecords, SdpNamesAndValuesReadAsText) {
  const std::string bytes = unhex(kKnown[1].megaco);
  mgkit::codec::CodecError err;
  MgMgcoMsg* msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(bytes.data()), bytes.size(), &err);
  ASSERT_NE(msg, nullptr);
  // The string is taken by its length, so nothing here depends on a terminating zero.
  auto str = [](const TknStrOSXL& s) { return std::string(reinterpret_cast<const char*>(s.val), s.len); };
  const MgMgcoAmmReq& add = msg->body.u.tl.txns[0]->u.req.al.actns[0]->cl.cmds[0]->cmd.u.add;
  EXPECT_EQ(str(msg->mid), "[123.123.123.4]:55555");
  const MgMgcoStreamParm& sl = add.dl.descs[0]->u.media.parms[0]->u.stream.sl;
  // The record was built with bare \n, but binary keeps no line ends, so the decoder puts its own
  // \r\n after each line.
  EXPECT_EQ(str(sl.loc.sdp), "v=0\r\nc=IN IP4 $\r\nm=audio $ RTP/AVP 4\r\n");
  // The SDP comes back whole as text in loc.sdp, with no property left over in addParms.
  EXPECT_FALSE(sl.loc.addParms.num.pres);
  const MgMgcoPropParm& jit = sl.lcl.parms[1]->u.propParm;
  EXPECT_EQ(str(jit.pkg.name) + "/" + str(jit.name.u.name), "nt/jit");
  // The octets 34 30 are read back as the number 40 and not as the text "40", so the value returns
  // in the type it was built with.
  EXPECT_EQ(jit.val.u.eq.type.val, MGT_VALUE_UINT32);
  EXPECT_EQ(jit.val.u.eq.u.uint.val, 40u);
  const MgMgcoReqEvt& of = *add.dl.descs[1]->u.evts.el.revts[0];
  EXPECT_EQ(str(of.pkg.name) + "/" + str(of.name.u.name), "al/of");
  EXPECT_EQ(str(of.pl.parms[0]->u.other.name.u.name), "strict");
  EXPECT_EQ(str(of.pl.parms[0]->u.other.val.u.eq.u.osxl), "state");
  mgUtlDelMgMgcoMsg(msg);
}

// The start timer T among a digit map's letters, as megaco writes it.
TEST(BerKnownRecords, MegacosDigitMapWithTheStartTimerReadsAndWritesBack) {
  // The map is the last string, tag 83 with length 3C: 60 characters from "(0T|" to "9011x.T)". T
  // is octet 54 there, a letter of the map like the others.
  const std::string megaco =
      "307ea17c800101a10ca00a80040102030481020b80a269a167a065800101a160305e800101a3593057a055a253a0093007a000"
      "8103010203a146a64480020000a13e833c2830547c3030547c5b312d375d7878787c38787878787878787c4678787878787878"
      "7c4578787c3931787878787878787878787c39303131782e5429";
  const std::string bytes = unhex(megaco);
  mgkit::codec::CodecError err;
  MgMgcoMsg* msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(bytes.data()), bytes.size(), &err);
  ASSERT_NE(msg, nullptr) << err.text << " at " << err.where;
  std::string text, again;
  ASSERT_TRUE(mgkit::codec::encodeText(*msg, &text, &err)) << err.text;
  // T must stay in place among the digits, and the octets 00 00 must read as the name dialplan00.
  EXPECT_EQ(text,
            "!/1 [1.2.3.4]:2944\nT=1{C=1{MF=00000001/00000010/00000011{DM=dialplan00{"
            "(0T|00T|[1-7]xxx|8xxxxxxx|Fxxxxxxx|Exx|91xxxxxxxxxx|9011x.T)}}}}");
  EXPECT_TRUE(mgkit::codec::encodeBinary(*msg, &again, &err)) << err.text;
  EXPECT_EQ(hex(again), megaco);
  mgUtlDelMgMgcoMsg(msg);
}

// Records whose binary form is longer than a message may be (the 65535
// bytes the decoder reads) are refused with 510, as text refuses its own:
// 48 KB of SDP lines in text take 130 KB as property groups.
TEST(BerKnownRecords, AnEncodingLongerThanAMessageIsRefused) {
  std::string sdp;
  // 12000 lines of 4 characters make 48000 bytes, which keeps the text under the 65535 limit.
  // Decoding therefore succeeds, and only the binary encoding can run over.
  for (int i = 0; i < 12000; ++i) sdp += "a=1\n";
  const std::string text = "MEGACO/1 [124.124.124.222]:55555\nT=1{C=1{MF=00000001/00000010/00000011{M{L{" + sdp + "}}}}}";
  mgkit::codec::CodecError err;
  MgMgcoMsg* msg = mgkit::codec::decodeText(reinterpret_cast<const U8*>(text.data()), text.size(), &err);
  ASSERT_NE(msg, nullptr) << err.text;
  // Starting from a non-empty string shows that a refused encoding clears the output, leaving
  // neither the old content nor a partial message.
  std::string out = "stale";
  EXPECT_FALSE(mgkit::codec::encodeBinary(*msg, &out, &err));
  EXPECT_EQ(err.code, 510);
  EXPECT_EQ(err.text, "Insufficient resources: message over 65535 bytes");
  EXPECT_TRUE(out.empty()) << out.size() << " bytes left";
  mgUtlDelMgMgcoMsg(msg);
}

}  // namespace
