// Records into H.248 text: the compact form the encoder writes, records an
// application builds, and the refusal of what has no form in text.
#include <gtest/gtest.h>

#include <functional>

#include "mgkit/mgco_values.h"
#include "testsupport/mgco_builder.h"
#include "text_codec.h"

using namespace textcodec;

namespace {

// Decodes and writes again. Either failure comes back as a text starting "decode error" or
// "error", which cannot equal an expected message, so a failed comparison shows the reason.
std::string reencode(std::string_view text) {
  CodecError err;
  MsgPtr m = decode(text, &err);
  if (!m) return "decode error " + err.text;
  return encode(*m);
}

// The long tokens come out short, and the parameters in the encoder's order rather than the
// sender's: Reason is given last but is written before AD and PF. The second message shows the
// line end put before a session description that had none.
TEST(TextEncode, WritesTheCompactForm) {
  EXPECT_EQ(reencode("MEGACO/1 [124.124.124.222]:55555\nTransaction = 9998 {\n Context = - {\n"
                     "  ServiceChange = ROOT {Services {Method=Restart, ServiceChangeAddress=55555,\n"
                     "    Profile=ResGW/1, Reason=\"901\"}}}}"),
            "!/1 [124.124.124.222]:55555\nT=9998{C=-{SC=ROOT{SV{MT=RS,RE=\"901\",AD=55555,PF=ResGW/1}}}}");
  EXPECT_EQ(
      reencode("MEGACO/2 <mgc.example>\nReply = 10 { Context = 2000 { Add = A4444, Add = A4445 {\n"
               "  Media { Stream = 1 { Local { v=0\r\nc=IN IP4 124.124.124.222\r\n} } } } } }"),
      "!/2 <mgc.example>\nP=10{C=2000{A=A4444,A=A4445{M{ST=1{L{\nv=0\r\nc=IN IP4 124.124.124.222\r\n}}}}}}");
}

// A string value goes bare only when it reads back as the same string.
TEST(TextEncode, ValuesBareOrQuoted) {
  // Quotes are kept when the bare form would read differently: "ABC" would be folded to abc, "12"
  // would turn into a number and "on" into a boolean. "0800" can go bare, since it does not have
  // the form of a number. A signed zero is written -0, because a plain 0 would read back unsigned.
  struct Case {
    const char* wire;
    const char* written;
  } cases[] = {
      {"\"abc\"", "abc"},     {"abc", "abc"},       {"ABC", "abc"},         {"\"ABC\"", "\"ABC\""},
      {"\"12\"", "\"12\""},   {"\"on\"", "\"on\""}, {"\"a b\"", "\"a b\""}, {"\"\"", "\"\""},
      {"\"0x1\"", "\"0x1\""}, {"0x1F", "0x1f"},     {"-0", "-0"},           {"-12", "-12"},
      {"007", "007"},         {"On", "on"},         {"\"x/y.z\"", "x/y.z"}, {"\"0800\"", "0800"},
      {"0X00FF", "0x00ff"},   {"\"-0\"", "\"-0\""}, {"-007", "-007"},
  };
  for (const Case& c : cases) {
    // Input and expected output differ just in the header form and the value, so a mismatch points
    // at how the value was written.
    std::string in = std::string("MEGACO/1 [1.2.3.4]\nT=1{C=1{MF=t1{M{O{a/b=") + c.wire + "}}}}}";
    std::string out = std::string("!/1 [1.2.3.4]\nT=1{C=1{MF=t1{M{O{a/b=") + c.written + "}}}}}";
    EXPECT_EQ(reencode(in), out) << c.wire;
  }
}

// Records as an application fills them, with the forms no decoder gives:
// a digit map without its body text, values by term id and signed hex.
TEST(TextEncode, RecordsBuiltByHand) {
  // Builds a Modify from the message down to its descriptors. fresh is handed a count, a list and
  // a length, and the returned entries are filled in place; the tokens not set here are left as it
  // made them.
  mgtest::Msg m;
  m->pres = mgtest::pres();
  m->ver = mgtest::u8(1);
  m->mid = m.osxl("[10.1.1.1]:2944");
  m->body.type = mgtest::u8(MGT_TXN);
  MgMgcoTxn** txns = m.fresh(m->body.u.tl.num, m->body.u.tl.txns, 1);
  txns[0]->type = mgtest::u8(MGT_TXNREQ);
  MgMgcoTxnReq& req = txns[0]->u.req;
  req.transId = mgtest::u32(3);
  MgMgcoActionReq* act = m.fresh(req.al.num, req.al.actns, 1)[0];
  act->cxtId = {mgtest::u8(MGT_CXTID_OTHER), mgtest::u32(8)};
  MgMgcoCommandReq* cmd = m.fresh(act->cl.num, act->cl.cmds, 1)[0];
  cmd->cmd.type = mgtest::u8(MGT_MODIFY);
  MgMgcoAmmReq& mod = cmd->cmd.u.mod;
  m.list(mod.termIdLst.num, mod.termIdLst.terms, {m.termId("line/1")});
  MgMgcoAmmDesc** descs = m.fresh(mod.dl.num, mod.dl.descs, 2);

  descs[0]->type = mgtest::u8(MGT_DIGMAPDESC);
  // dmIn is not set, so the encoder has to compose the body from the parsed strings. Timer 9 with
  // the two strings below gives "T:9,(9[0-5A].|x)".
  MgMgcoDigMapVal& val = descs[0]->u.dm.val;
  descs[0]->u.dm.pres = mgtest::pres();
  val.pres = mgtest::pres();
  val.t = mgtest::u8(9);
  MgMgcoDigStr** strings = m.fresh(val.dm.num, val.dm.ds, 2);
  MgMgcoDigStrElem** first = m.fresh(strings[0]->num, strings[0]->elems, 2);
  first[0]->type = mgtest::u8(1);
  first[0]->u.let = mgtest::u8('9');
  first[1]->type = mgtest::u8(0);
  first[1]->u.range.type = mgtest::u8(1);
  // The first entry has both ends and is written 0-5. The second has no upper end and is written
  // as the single letter A, without a dash.
  MgMgcoDigRng** rng = m.fresh(first[1]->u.range.u.let.num, first[1]->u.range.u.let.mapLets, 2);
  *rng[0] = {mgtest::pres(), mgtest::u8('0'), mgtest::u8('5')};
  *rng[1] = {mgtest::pres(), mgtest::u8('A'), {}};
  // The dot is set on the bracketed element, so it is written after the closing bracket.
  first[1]->dot = mgtest::pres();
  MgMgcoDigStrElem** second = m.fresh(strings[1]->num, strings[1]->elems, 1);
  second[0]->type = mgtest::u8(0);
  second[0]->u.range.type = mgtest::u8(0);

  descs[1]->type = mgtest::u8(MGT_MEDIADESC);
  MgMgcoMediaPar* par = m.fresh(descs[1]->u.media.num, descs[1]->u.media.parms, 1)[0];
  par->type = mgtest::u8(MGT_MEDIAPAR_LOCCTL);
  MgMgcoLocalParm** lp = m.fresh(par->u.locCtl.num, par->u.locCtl.parms, 2);
  // Both parameters are properties of package nt compared with "="; what differs, the name and the
  // value, is filled in after the loop.
  for (MgMgcoLocalParm* p : {lp[0], lp[1]}) {
    p->type = mgtest::u8(3);
    p->u.propParm.pkg = {mgtest::u8(MGT_PKG_UNKNOWN), 0, {}, m.osxl("nt")};
    p->u.propParm.name.type = mgtest::u8(0);
    p->u.propParm.val.type = mgtest::u8(MGT_PARMVAL_EQ);
  }
  lp[0]->u.propParm.name.u.name = m.osxl("jit");
  lp[0]->u.propParm.val.u.eq.type = mgtest::u8(MGT_VALUE_HEX_SINT32);
  // A signed hex value is written as its 32-bit pattern, so -1 comes out as 0xffffffff and not
  // with a minus sign.
  lp[0]->u.propParm.val.u.eq.u.hexSint = mgtest::s32(-1);
  lp[1]->u.propParm.name.u.name = m.osxl("peer");
  lp[1]->u.propParm.val.u.eq.type = mgtest::u8(MGT_VALUE_TERMID);
  lp[1]->u.propParm.val.u.eq.u.termId = *m.termId("rtp/2");

  EXPECT_EQ(
      encode(*m.get()),
      "!/1 "
      "[10.1.1.1]:2944\nT=3{C=8{MF=line/1{DM={T:9,(9[0-5A].|x)},M{O{nt/jit=0xffffffff,nt/peer=rtp/2}}}}}");
}

// What the encoder writes stays within what the decoder reads: a message
// that reads at the bound writes one byte more (the line end before its SDP).
TEST(TextEncode, RefusesTextOverTheBoundItReadsAt) {
  const std::string head = "!/1 [1.2.3.4]\nT=1{C=1{A=t{M{L{";
  const std::string tail = "}}}}}";
  // The filler is sized so that the whole text is exactly 65536 octets. The head and tail are
  // already in compact form, so the sole growth on writing is the line end after "L{", which makes
  // 65537.
  const std::string text = head + std::string(65536 - head.size() - tail.size(), 'v') + tail;
  ASSERT_EQ(text.size(), 65536u);
  MsgPtr m = decode(text);
  ASSERT_TRUE(m);
  CodecError err;
  std::string out;
  EXPECT_FALSE(mgkit::codec::encodeText(*m, &out, &err));
  // The same records were read without an error, so the refusal comes from the size of the output
  // alone. No partial text may be left in out.
  EXPECT_EQ(err.code, 510) << err.text;
  EXPECT_TRUE(out.empty());
}

// One row of the table: a message that encodes, a change that takes it out of what text can
// express, and the error code expected for it. what labels the row in failure messages.
struct Refusal {
  const char* what;
  const char* text;
  std::function<void(MgMgcoMsg&)> spoil;
  U16 code;
};

class TextEncodeRefuses : public ::testing::TestWithParam<Refusal> {};

// The order matters: decode, show that the records encode, spoil them, then expect the refusal.
// Without the second step a row whose text was never encodable would pass for the wrong reason.
// The spoilt records are still freed when m goes out of scope.
TEST_P(TextEncodeRefuses, WhatHasNoTextForm) {
  const Refusal& r = GetParam();
  MsgPtr m = decode(r.text);
  ASSERT_TRUE(m) << r.what;
  // rfind with position 0 gives 0 just when the string starts with "error", so this says the
  // encoding succeeded.
  ASSERT_NE(encode(*m).rfind("error", 0), 0u) << r.what << ": the unspoilt records encode";
  r.spoil(*m);
  CodecError err;
  // Starts non-empty so that the last check proves the encoder clears the output on failure,
  // rather than finding it untouched.
  std::string out = "stale";
  EXPECT_FALSE(mgkit::codec::encodeText(*m, &out, &err)) << r.what << ": " << out;
  EXPECT_EQ(err.code, r.code) << r.what << ": " << err.text;
  EXPECT_TRUE(out.empty()) << r.what;
}

// The accessors below depend on this layout: media is descriptor 0, with stream 1 holding one
// property and a Local, and events is descriptor 1. Reordering the text would make them read the
// wrong member.
const char* kAdd = "MEGACO/1 [1.2.3.4]\nT=1{C=1{A=t1{M{ST=1{O{a/b=\"x\"},L{v=0\n}}},E=1{al/of}}}}";
const char* kReply = "MEGACO/1 [1.2.3.4]\nP=1{C=1{AV=t1{M{TS{SI=IV}}}}}";
// Has both a method and a reason, so dropping the reason is the one change that row makes.
const char* kSvc = "MEGACO/1 [1.2.3.4]\nT=1{C=-{SC=ROOT{SV{MT=RS,RE=\"901\"}}}}";

// Reads the Add member of the command, so it fits kAdd alone; descriptor in text_codec.h goes
// through the Modify member instead.
MgMgcoAmmReq& add(MgMgcoMsg& m) { return command(m).cmd.u.add; }
MgMgcoStreamParm& stream(MgMgcoMsg& m) { return add(m).dl.descs[0]->u.media.parms[0]->u.stream.sl; }
MgMgcoPropParm& prop(MgMgcoMsg& m) { return stream(m).lcl.parms[0]->u.propParm; }
MgMgcoReqEvt& event(MgMgcoMsg& m) { return *add(m).dl.descs[1]->u.evts.el.revts[0]; }

// The rows expect 406 for the version, 400 for contents such as a space in a termination id or a
// missing Reason, and 501 for forms such as a package given by number. A lambda must match the
// text beside it, since the accessors do not check which command or descriptor they reach.
INSTANTIATE_TEST_SUITE_P(
    Records, TextEncodeRefuses,
    ::testing::Values(
        Refusal{"version 3", kAdd, [](MgMgcoMsg& m) { m.ver.val = 3; }, 406},
        Refusal{"a MID that is none", kAdd, [](MgMgcoMsg& m) { m.mid.len = 5; }, 400},
        Refusal{"a local transaction error", kAdd, [](MgMgcoMsg& m) { txn(m).type.val = MGT_TXNLOCAL_ERR; },
                400},
        Refusal{"a transaction without actions", kAdd, [](MgMgcoMsg& m) { txn(m).u.req.al.num.val = 0; },
                400},
        Refusal{"two terminations in a command", kAdd, [](MgMgcoMsg& m) { add(m).termIdLst.num.val = 2; },
                501},
        Refusal{"a termination id with a space", kAdd,
                [](MgMgcoMsg& m) { add(m).termIdLst.terms[0]->name.loc.val[1] = ' '; }, 400},
        Refusal{"a package given by number", kAdd,
                [](MgMgcoMsg& m) { event(m).pkg.pkgType.val = MGT_PKG_KNOWN; }, 501},
        Refusal{"an item given by number", kAdd, [](MgMgcoMsg& m) { event(m).name.type.val = 2; }, 501},
        Refusal{"a name that is none", kAdd, [](MgMgcoMsg& m) { event(m).pkg.name.val[0] = '1'; }, 400},
        Refusal{"a value kept in a message buffer", kAdd,
                [](MgMgcoMsg& m) {
                  prop(m).val.u.eq.type.val = MGT_VALUE_BUF;
                  prop(m).val.u.eq.u.buf = {1, nullptr};  // no buffer for the free to release
                },
                501},
        Refusal{"a quote in a quoted string", kAdd,
                [](MgMgcoMsg& m) { prop(m).val.u.eq.u.osxl.val[0] = '"'; }, 400},
        Refusal{"SDP starting with white space", kAdd, [](MgMgcoMsg& m) { stream(m).loc.sdp.val[0] = ' '; },
                400},
        Refusal{"SDP ending in a backslash", kAdd,
                [](MgMgcoMsg& m) { stream(m).loc.sdp.val[stream(m).loc.sdp.len - 1] = '\\'; }, 400},
        Refusal{"SDP only as property groups", kAdd,
                [](MgMgcoMsg& m) {
                  // The count is present but 0, so the mere presence of property groups without
                  // SDP text is enough for the refusal.
                  stream(m).loc.sdp.pres = 0;
                  stream(m).loc.addParms.num = {1, 0};
                },
                501},
        Refusal{"EmergencyOff in version 1", kAdd,
                [](MgMgcoMsg& m) { action(m).cxtProps.pres.pres = action(m).cxtProps.emergencyOff.pres = 1; },
                501},
        Refusal{"ServiceChangeIncomplete", kSvc,
                [](MgMgcoMsg& m) { command(m).cmd.u.svc.parm.svcChgInComp.pres = 1; }, 501},
        Refusal{"ServiceChange without Reason", kSvc,
                [](MgMgcoMsg& m) { command(m).cmd.u.svc.parm.reason.pres = 0; }, 400},
        Refusal{"an error code over four digits", kReply,
                [](MgMgcoMsg& m) {
                  // The type and the member change together, turning a reply with actions into one
                  // with an error. The code is 10000, one above the largest four-digit number, and
                  // the error text is absent.
                  txn(m).u.reply.type.val = MGT_TXNREPLY_ERR;
                  txn(m).u.reply.u.err = {{1}, {1, 10000}, {}};
                },
                400},
        Refusal{"an audit item as an audit return parameter", kReply,
                [](MgMgcoMsg& m) { commandReply(m).u.aval.u.other.audit.parms[0]->type.val = MGT_AUDITDESC; },
                501}));

}  // namespace
