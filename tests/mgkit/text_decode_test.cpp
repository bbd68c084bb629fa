// H.248 text onto the records: each construct lands in the record fields
// that RECORDS.md names, whatever form and case it was written in.
#include <gtest/gtest.h>

#include "mgkit/mgco_values.h"
#include "text_codec.h"

using namespace textcodec;

namespace {

// Gives two lowercase hex digits per octet, high nibble first, so 0x0b becomes "0b". A null val
// gives an empty string. pres is not looked at, so the result does not tell an absent token from
// an empty one; check pres apart where that matters.
std::string hexOf(const TknStrOSXL& t) {
  static const char* kDigits = "0123456789abcdef";
  std::string s;
  for (U16 i = 0; t.val && i < t.len; ++i) {
    s += kDigits[t.val[i] >> 4];
    s += kDigits[t.val[i] & 15];
  }
  return s;
}

// Decodes or records a failure that shows the text, the codec's message and the position it
// stopped at. It uses EXPECT because an ASSERT cannot return from a function with a result, so a
// null pointer can come back and callers test it before using the records.
MsgPtr mustDecode(std::string_view text) {
  CodecError err;
  MsgPtr m = decode(text, &err);
  EXPECT_TRUE(m) << text << "\n" << err.text << " at " << err.where;
  return m;
}

// One command in a version 1 or 2 transaction.
std::string request(std::string_view command, int version = 1) {
  // Transaction 9 and context 5 are fixed here, and the expected strings that start "T=9{C=5{"
  // rely on them. A command "MF=t1{}" becomes "Transaction=9{Context=5{MF=t1{}}}" under the header
  // line.
  return "MEGACO/" + std::to_string(version) + " [10.0.0.1]:2944\nTransaction=9{Context=5{" +
         std::string(command) + "}}";
}

// Unlike request, this adds no context: the caller passes whole action replies, such as
// "C=1{AV=t1{SG,E}}", and gets them inside transaction 9.
std::string reply(std::string_view replies, int version = 1) {
  return "MEGACO/" + std::to_string(version) + " [10.0.0.1]:2944\nReply=9{" + std::string(replies) + "}";
}

// The MID is kept as one normalised string, so equal addresses compare equal: leading zeros go,
// IPv6 is lowercased with its zero run shortened, and MTP digits are uppercased. Domain and device
// names keep the case they came in.
TEST(TextDecode, HeaderMidIsCanonicalText) {
  struct Case {
    const char* wire;
    const char* mid;
  } cases[] = {
      {"[001.002.003.004]:02944", "[1.2.3.4]:2944"},
      {"[2001:DB8:0:0::1]:2944", "[2001:db8::1]:2944"},
      {"[::ffff:1.2.3.4]", "[::ffff:1.2.3.4]"},
      {"<Gw.Example-1.com>:55", "<Gw.Example-1.com>:55"},
      {"mtp { 0a1b2c }", "MTP{0A1B2C}"},
      {"gw1/Line@Dom.x", "gw1/Line@Dom.x"},
  };
  // mustDecode has already recorded the failure when it returns null, so the loop skips that row
  // and still tries the others.
  for (const Case& c : cases) {
    MsgPtr m = mustDecode(std::string("MEGACO/1 ") + c.wire + "\nPN=1{}");
    if (!m) continue;
    EXPECT_EQ(str(m->mid), c.mid) << c.wire;
  }
}

// The header is preceded by a comment and blanks, and the message uses the short "!/2" start, so
// this also covers what may stand ahead of the authentication header and the version.
TEST(TextDecode, VersionAndAuthenticationHeader) {
  MsgPtr m = mustDecode(
      "  ; leading comment\n Authentication = 0x0102030A:0x0000000b:0x000102030405060708090a0b0c\n"
      "!/2 [1.2.3.4]\nPN=1{}");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->ver.val, 2);
  EXPECT_TRUE(m->ah.pres.pres);
  // The index and the sequence number are hex in the text and plain numbers in the record:
  // 0x0000000b reads as 11.
  EXPECT_EQ(m->ah.spi.val, 0x0102030Au);
  EXPECT_EQ(m->ah.sn.val, 11u);
  // The authentication data stays as raw octets, not text: the 26 hex digits after the second
  // colon become 13 octets, which hexOf turns back into digits.
  EXPECT_EQ(hexOf(m->ah.ad), "000102030405060708090a0b0c");
}

// Five transactions of four kinds share one message, and the list keeps them in text order, so
// index 0 is T=1 and index 4 is P=5. A second message carries an error descriptor where the
// transaction list would be.
TEST(TextDecode, EveryKindOfTransaction) {
  MsgPtr m = mustDecode(
      "MEGACO/1 [1.2.3.4]\nT=1{C=-{N=ROOT{OE=2{a/b}}}} P=2{IA, ER=400{\"x\"}} PN=3{} K{4, 6-9} "
      "P=5{C=1{A=t1}}");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->body.type.val, MGT_TXN);
  // The txn accessor indexes the list without a bounds check, so a wrong count has to end the test
  // here.
  ASSERT_EQ(m->body.u.tl.num.val, 5);
  EXPECT_EQ(txn(*m, 0).type.val, MGT_TXNREQ);
  EXPECT_EQ(txn(*m, 0).u.req.transId.val, 1u);
  // P=2 holds both IA and an error. The acknowledgement request is a flag beside the result, so it
  // does not affect whether the reply's type is error or actions.
  MgMgcoTxnReply& r = txn(*m, 1).u.reply;
  EXPECT_EQ(txn(*m, 1).type.val, MGT_TXNREPLY);
  EXPECT_EQ(r.transId.val, 2u);
  EXPECT_TRUE(r.immAck.pres);
  EXPECT_EQ(r.type.val, MGT_TXNREPLY_ERR);
  EXPECT_EQ(r.u.err.code.val, 400);
  EXPECT_EQ(str(r.u.err.text), "x");
  EXPECT_EQ(txn(*m, 2).type.val, MGT_TXNPEND);
  EXPECT_EQ(txn(*m, 2).u.pend.transId.val, 3u);
  MgMgcoTxnRspAck& k = txn(*m, 3).u.rspAck;
  ASSERT_EQ(k.num.val, 2);
  // K{4, 6-9} gives two entries. The single number 4 fills first and leaves last absent, while 6-9
  // fills both ends; a lone number is not stored as the range 4-4.
  EXPECT_EQ(k.acks[0]->first.val, 4u);
  EXPECT_FALSE(k.acks[0]->last.pres);
  EXPECT_EQ(k.acks[1]->first.val, 6u);
  EXPECT_EQ(k.acks[1]->last.val, 9u);
  EXPECT_FALSE(txn(*m, 4).u.reply.immAck.pres);
  EXPECT_EQ(txn(*m, 4).u.reply.type.val, MGT_TXNREPLY_ACTIONS);

  MsgPtr e = mustDecode("MEGACO/1 [1.2.3.4]\nError=402{\"Unauthorized\"}");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->body.type.val, MGT_ERRDESC);
  EXPECT_EQ(e->body.u.err.code.val, 402);
}

// The three special contexts have numeric spellings too: 0 is null, 4294967294 (0xfffffffe) is
// choose and 4294967295 (0xffffffff) is all. They must decode to the same type as "-", "$" and
// "*", so that later code tests the type and not the number.
TEST(TextDecode, ContextIdsReadAsTheirMeaning) {
  struct Case {
    const char* wire;
    U8 type;
    U32 val;
  } cases[] = {
      {"-", MGT_CXTID_NULL, 0},
      {"*", MGT_CXTID_ALL, 0},
      {"$", MGT_CXTID_CHOOSE, 0},
      {"0", MGT_CXTID_NULL, 0},
      {"4294967294", MGT_CXTID_CHOOSE, 0},
      {"4294967295", MGT_CXTID_ALL, 0},
      {"7", MGT_CXTID_OTHER, 7},
  };
  for (const Case& c : cases) {
    MsgPtr m = mustDecode(std::string("MEGACO/1 [1.2.3.4]\nT=1{C=") + c.wire + "{A=t1}}");
    if (!m) continue;
    EXPECT_EQ(action(*m).cxtId.type.val, c.type) << c.wire;
    // The number is present just for an ordinary context such as 7. For the special ones it is
    // absent and also zero, as the next check requires.
    EXPECT_EQ(action(*m).cxtId.val.pres, c.type == MGT_CXTID_OTHER) << c.wire;
    EXPECT_EQ(action(*m).cxtId.val.val, c.val) << c.wire;
  }
}

TEST(TextDecode, TerminationIds) {
  struct Case {
    const char* wire;
    U8 type;
    const char* loc;
    const char* dom;
  } cases[] = {
      {"ROOT", MGT_TERMID_ROOT, "<absent>", "<absent>"},
      {"root", MGT_TERMID_ROOT, "<absent>", "<absent>"},
      {"*", MGT_TERMID_ALL, "<absent>", "<absent>"},
      {"$", MGT_TERMID_CHOOSE, "<absent>", "<absent>"},
      {"Trunk/*/$@Gw-1.x", MGT_TERMID_OTHER, "Trunk/*/$", "Gw-1.x"},
      {"*line1", MGT_TERMID_OTHER, "*line1", "<absent>"},
      {"123", MGT_TERMID_OTHER, "123", "<absent>"},
  };
  for (const Case& c : cases) {
    MsgPtr m = mustDecode(request(std::string("MF=") + c.wire));
    if (!m) continue;
    const MgMgcoTermIdLst& l = command(*m).cmd.u.mod.termIdLst;
    // Reading terms[0] needs at least one entry, so a wrong count leaves the whole test and not
    // merely this row.
    ASSERT_EQ(l.num.val, 1);
    EXPECT_EQ(l.terms[0]->type.val, c.type) << c.wire;
    EXPECT_EQ(str(l.terms[0]->name.loc), c.loc) << c.wire;
    EXPECT_EQ(str(l.terms[0]->name.dom), c.dom) << c.wire;
  }
}

// The three events cover a named item, a wildcard item in a named package, and a wildcard for
// both. "al" and "Al" come back as written: decoding does not fold the case of package names.
TEST(TextDecode, PackageNames) {
  MsgPtr m = mustDecode(request("MF=t1{E=1{al/of,Al/*,*/*}}"));
  ASSERT_TRUE(m);
  MgMgcoEvtLst& el = descriptor(*m).u.evts.el;
  ASSERT_EQ(el.num.val, 3);
  EXPECT_EQ(el.revts[0]->pkg.pkgType.val, MGT_PKG_UNKNOWN);
  EXPECT_EQ(str(el.revts[0]->pkg.name), "al");
  // Item name type 0 means a name follows in u.name; type 1 is the wildcard, for which no name is
  // read.
  EXPECT_EQ(el.revts[0]->name.type.val, 0);
  EXPECT_EQ(str(el.revts[0]->name.u.name), "of");
  EXPECT_EQ(str(el.revts[1]->pkg.name), "Al");
  EXPECT_EQ(el.revts[1]->name.type.val, 1);
  EXPECT_EQ(el.revts[2]->pkg.pkgType.val, MGT_PKG_ALL);
  EXPECT_FALSE(el.revts[2]->pkg.name.pres);
  EXPECT_EQ(el.revts[2]->name.type.val, 1);
}

// The type is chosen from the written form. Quotes force a string, even around 12. Bare text
// becomes a number or a boolean when it has exactly that form and fits: 4294967295 is still a
// 32-bit number, while 4294967296 falls back to a string.
TEST(TextDecode, ValuesKeepTheirType) {
  struct Case {
    const char* wire;
    U8 type;
    const char* text;  // MGT_VALUE_OCTSTRXL
    int64_t number;    // the others
  } cases[] = {
      {"\"Quoted Text;{}\"", MGT_VALUE_OCTSTRXL, "Quoted Text;{}", 0},
      {"\"AbC\"", MGT_VALUE_OCTSTRXL, "AbC", 0},
      {"AbC", MGT_VALUE_OCTSTRXL, "abc", 0},  // a bare word is case-blind
      {"\"12\"", MGT_VALUE_OCTSTRXL, "12", 0},
      {"12", MGT_VALUE_UINT32, nullptr, 12},
      {"4294967295", MGT_VALUE_UINT32, nullptr, 4294967295},
      {"4294967296", MGT_VALUE_OCTSTRXL, "4294967296", 0},
      {"0x1F", MGT_VALUE_HEX_UINT32, nullptr, 31},
      {"-5", MGT_VALUE_SINT32, nullptr, -5},
      {"-0", MGT_VALUE_SINT32, nullptr, 0},
      // Not in the form a number is written in: the string as written.
      {"0800", MGT_VALUE_OCTSTRXL, "0800", 0},
      {"00", MGT_VALUE_OCTSTRXL, "00", 0},
      {"0X00FF", MGT_VALUE_OCTSTRXL, "0x00ff", 0},
      {"-007", MGT_VALUE_OCTSTRXL, "-007", 0},
      {"-2147483648", MGT_VALUE_SINT32, nullptr, INT32_MIN},
      {"ON", MGT_VALUE_BOOL, nullptr, 1},
      {"off", MGT_VALUE_BOOL, nullptr, 0},
  };
  for (const Case& c : cases) {
    MsgPtr m = mustDecode(request(std::string("MF=t1{M{O{a/b=") + c.wire + "}}}"));
    if (!m) continue;
    // O{} directly under M{} is a media parameter of its own, with no stream around it, so the
    // path goes from the first media parameter straight to the local control and its first
    // property.
    const MgMgcoValue& v = descriptor(*m).u.media.parms[0]->u.locCtl.parms[0]->u.propParm.val.u.eq;
    // The switch below picks the field of u by the expected type, so a mismatch must stop here
    // before the wrong field is read.
    ASSERT_EQ(v.type.val, c.type) << c.wire;
    switch (c.type) {
      case MGT_VALUE_OCTSTRXL:
        EXPECT_EQ(str(v.u.osxl), c.text) << c.wire;
        break;
      case MGT_VALUE_SINT32:
        EXPECT_EQ(v.u.sint.val, c.number) << c.wire;
        break;
      case MGT_VALUE_BOOL:
        EXPECT_EQ(v.u.boolean.val, c.number) << c.wire;
        break;
      default:  // the unsigned ones share their layout
        EXPECT_EQ(v.u.uint.val, c.number) << c.wire;
    }
  }
}

// The seven forms are, in order, equal, greater, less, unequal, a list in brackets (and), a list
// in braces (or) and a range with a colon.
TEST(TextDecode, ParameterValueForms) {
  MsgPtr m =
      mustDecode(request("MF=t1{M{O{a/b=1, a/c > 2, a/d<3, a/e#4, a/f=[5, 6], a/g={7,8}, a/h=[1:9]}}}"));
  ASSERT_TRUE(m);
  MgMgcoLclCtlDesc& l = descriptor(*m).u.media.parms[0]->u.locCtl;
  ASSERT_EQ(l.num.val, 7);
  // The position in the text doubles as the expected type value, 0 for "=" up to 6 for the range,
  // so a new form cannot be slipped in between without breaking this check.
  for (U8 i = 0; i < 7; ++i) EXPECT_EQ(l.parms[i]->u.propParm.val.type.val, i) << "parameter " << int(i);
  EXPECT_EQ(l.parms[1]->u.propParm.val.u.gt.u.uint.val, 2u);
  EXPECT_EQ(l.parms[4]->u.propParm.val.u.andLst.num.val, 2);
  EXPECT_EQ(l.parms[5]->u.propParm.val.u.orLst.vals[1]->u.uint.val, 8u);
  EXPECT_EQ(l.parms[6]->u.propParm.val.u.range.low.u.uint.val, 1u);
  EXPECT_EQ(l.parms[6]->u.propParm.val.u.range.up.u.uint.val, 9u);
}

// The description is kept as octets, with its line ends as sent, either CRLF or LF. Blanks and a
// comment ahead of it are dropped, and the escape "\}" becomes a plain brace, so "a=x:\}y" is
// stored as "a=x:}y".
TEST(TextDecode, LocalAndRemoteKeepTheSessionDescription) {
  struct Case {
    const char* wire;
    const char* sdp;
  } cases[] = {
      {"L{ ;note\r\n  v=0\r\nc=IN IP4 $\r\nm=audio $ RTP/AVP 0\r\n}",
       "v=0\r\nc=IN IP4 $\r\nm=audio $ RTP/AVP 0\r\n"},
      {"R{\nv=0\nc=IN IP4 -\na=x:\\}y\n}", "v=0\nc=IN IP4 -\na=x:}y\n"},
      {"L{v=0}", "v=0"},
      {"L{}", ""},
  };
  for (const Case& c : cases) {
    MsgPtr m = mustDecode(request(std::string("MF=t1{M{ST=1{") + c.wire + "}}}"));
    if (!m) continue;
    MgMgcoStreamParm& sp = descriptor(*m).u.media.parms[0]->u.stream.sl;
    // A row writes either L or R, so the record whose presence is set is the one to read. If
    // neither is present this falls to the remote one, and the next line fails.
    const MgMgcoLocalDesc& d = sp.loc.pres.pres ? sp.loc : sp.rmt;
    EXPECT_TRUE(d.pres.pres);
    // The "L{}" row expects an empty string, not "<absent>", so the token must be present with a
    // non-null pointer and length 0.
    EXPECT_EQ(str(d.sdp), c.sdp) << c.wire;
  }
}

// The decoder fills the digit map twice: dmIn holds the body text without blanks and comments, and
// dm holds the same body as parsed strings. The timers are taken out of both and go to their own
// fields.
TEST(TextDecode, DigitMapBodyAndItsParts) {
  MsgPtr m = mustDecode(request("MF=t1{DM=Plan{T:1,S:2,L:30,( 0s | [ 1-7a ]x.\n ;c\n|E )}}", 1));
  ASSERT_TRUE(m);
  MgMgcoDigMapDesc& d = descriptor(*m).u.dm;
  EXPECT_EQ(str(d.name.u.name), "Plan");
  MgMgcoDigMapVal& v = d.val;
  EXPECT_EQ(v.t.val, 1);
  EXPECT_EQ(v.s.val, 2);
  EXPECT_EQ(v.l.val, 30);
  // No Z timer is written, so it must be absent rather than present with a zero.
  EXPECT_FALSE(v.z.pres);
  EXPECT_EQ(str(v.dmIn), "(0s|[1-7a]x.|E)");
  ASSERT_EQ(v.dm.num.val, 3);
  MgMgcoDigStr& first = *v.dm.ds[0];
  ASSERT_EQ(first.num.val, 2);
  // Element type 1 is a single letter held in u.let. Type 0 is a range, whose own type then tells
  // x (0) from a bracketed set (1).
  EXPECT_EQ(first.elems[0]->type.val, 1);
  EXPECT_EQ(first.elems[0]->u.let.val, '0');
  EXPECT_EQ(first.elems[1]->u.let.val, 's');
  MgMgcoDigStr& second = *v.dm.ds[1];
  ASSERT_EQ(second.num.val, 2);
  MgMgcoDigMapRng& range = second.elems[0]->u.range;
  EXPECT_EQ(second.elems[0]->type.val, 0);
  EXPECT_EQ(range.type.val, 1);
  // "[1-7a]" makes two entries: 1 to 7 with both ends, then "a" with its upper end absent.
  ASSERT_EQ(range.u.let.num.val, 2);
  EXPECT_EQ(range.u.let.mapLets[0]->low.val, '1');
  EXPECT_EQ(range.u.let.mapLets[0]->up.val, '7');
  EXPECT_EQ(range.u.let.mapLets[1]->low.val, 'a');
  EXPECT_FALSE(range.u.let.mapLets[1]->up.pres);
  // A dot belongs to the element it follows. In "[1-7a]x." the set has none and the x has it.
  EXPECT_FALSE(second.elems[0]->dot.pres);
  EXPECT_EQ(second.elems[1]->u.range.type.val, 0);  // x
  EXPECT_TRUE(second.elems[1]->dot.pres);
  EXPECT_EQ(v.dm.ds[2]->elems[0]->u.let.val, 'E');
}

// A digit map as its parsed strings: letters as themselves, x, [ranges],
// a dot after what it follows; elements apart, strings between |.
std::string parsed(const MgMgcoDigMap& dm) {
  // Indexes the lists by their counts without null checks, so it needs a fully decoded map. For
  // example "[2T]x" gives "[2T] x": the set is one element, its letters are not spaced, and the x
  // is the next element.
  std::string s;
  for (U16 i = 0; i < dm.num.val; ++i) {
    if (i) s += "|";
    for (U16 j = 0; j < dm.ds[i]->num.val; ++j) {
      const MgMgcoDigStrElem& e = *dm.ds[i]->elems[j];
      if (j) s += " ";
      if (e.type.val == 1) {
        s += static_cast<char>(e.u.let.val);
      } else if (e.u.range.type.val == 0) {
        s += "x";
      } else {
        s += "[";
        for (U16 k = 0; k < e.u.range.u.let.num.val; ++k) {
          const MgMgcoDigRng& g = *e.u.range.u.let.mapLets[k];
          s += static_cast<char>(g.low.val);
          if (g.up.pres) s += std::string("-") + static_cast<char>(g.up.val);
        }
        s += "]";
      }
      if (e.dot.pres) s += ".";
    }
  }
  return s;
}

// Tells three states apart: no descriptor, a descriptor with a count, which may be 0, and a
// descriptor whose count is absent. The last two would look alike if just num.val were read.
std::string signalsRead(const MgMgcoSignalsDesc& s) {
  if (!s.pres.pres) return "no Signals";
  return s.num.pres ? "Signals of " + std::to_string(s.num.val) : "Signals without a count";
}

// What a Modify's descriptor reads as, in short.
std::string readAs(const MgMgcoAmmDesc& d) {
  // Shortens a descriptor to a line that the table rows can compare. Reading by type matters
  // because the members of u overlay one another.
  switch (d.type.val) {
    case MGT_SIGNALSDESC:
      return signalsRead(d.u.sig);
    case MGT_DIGMAPDESC:
      return (d.u.dm.val.t.pres ? "T:" + std::to_string(d.u.dm.val.t.val) + " " : "") + parsed(d.u.dm.val.dm);
    case MGT_REQEVTDESC: {
      // Reads the first parameter of the first event and nothing further, so a row that goes
      // through here needs an embedded descriptor as that parameter. Any type other than 2 is read
      // as an embed without signals.
      const MgMgcoEvtPar& p = *d.u.evts.el.revts[0]->pl.parms[0];
      if (p.type.val == 2)
        return "embedded " + signalsRead(p.u.embWithSig.sig) +
               (p.u.embWithSig.emb.pres.pres ? ", Events of " + std::to_string(p.u.embWithSig.emb.sl.num.val)
                                             : "");
      // Goes one level deeper: the embedded event's own first parameter must be its embedded
      // signals, as in "EM{E=6{al/on{EM{SG}}}}".
      const MgMgcoEvtParSec& q = *p.u.embNoSig.sl.evts[0]->pl.parms[0];
      return "embedded Events, their event's embedded " + signalsRead(q.u.embSig);
    }
  }
  return "another descriptor";
}

// An empty Signals descriptor, with braces or without (a controller stops
// all signals with a bare Signals), and the start timer T among a digit
// map's letters, in either version: what each reads as and is written as.
TEST(TextDecode, EmptySignalsAndTheStartTimerLetter) {
  // The columns are the text sent, its summary from readAs, and the text written back. The
  // spellings of an empty Signals all come back as a bare SG. In "T:3,T" the T before the colon is
  // the timer and the second one a letter; in "t:3, (t|[2t]x.)" the timer is written as T, while
  // the letter keeps its lower case.
  const struct {
    const char* wire;
    const char* read;
    const char* written;
  } rows[] = {
      {"SG", "Signals of 0", "SG"},
      {"Signals", "Signals of 0", "SG"},
      {"SG{}", "Signals of 0", "SG"},
      {"signals { ;none\n }", "Signals of 0", "SG"},
      {"E=5{al/of{EM{SG,E=6{al/on}}}}", "embedded Signals of 0, Events of 1",
       "E=5{al/of{EM{SG,E=6{al/on}}}}"},
      {"E=5{al/of{EM{SG}}}", "embedded Signals of 0", "E=5{al/of{EM{SG}}}"},
      {"E=5{al/of{EM{E=6{al/on{EM{SG}}}}}}", "embedded Events, their event's embedded Signals of 0",
       "E=5{al/of{EM{E=6{al/on{EM{SG}}}}}}"},
      {"DM=dialplan00{(0T|00T|[1-7]xxx|8xxxxxxx|Fxxxxxxx|Exx|91xxxxxxxxxx|9011x.T)}",
       "0 T|0 0 T|[1-7] x x x|8 x x x x x x x|F x x x x x x x|E x x|9 1 x x x x x x x x x x|9 0 1 1 x. T",
       "DM=dialplan00{(0T|00T|[1-7]xxx|8xxxxxxx|Fxxxxxxx|Exx|91xxxxxxxxxx|9011x.T)}"},
      {"DM={x.T}", "x. T", "DM={x.T}"},
      {"DM={(1|T)}", "1|T", "DM={(1|T)}"},
      {"DM={[2T]x}", "[2T] x", "DM={[2T]x}"},
      {"DM={T:3,T}", "T:3 T", "DM={T:3,T}"},
      {"DM={ t:3, (t|[2t]x.) }", "T:3 t|[2t] x.", "DM={T:3,(t|[2t]x.)}"},
  };
  // The expected descriptor text is the same for both versions; just the number in the header
  // changes.
  for (int version : {1, 2}) {
    for (const auto& row : rows) {
      // The rows share the checks below, so the trace names the row and the version in whichever
      // one fails.
      SCOPED_TRACE(std::string(row.wire) + " in version " + std::to_string(version));
      MsgPtr m = mustDecode(request(std::string("MF=t1{") + row.wire + "}", version));
      ASSERT_TRUE(m);
      EXPECT_EQ(readAs(descriptor(*m)), row.read);
      // Compares whole messages, including the short header and the "T=9{C=5{" that the wrapper
      // from request turns into.
      EXPECT_EQ(encode(*m),
                "!/" + std::to_string(version) + " [10.0.0.1]:2944\nT=9{C=5{MF=t1{" + row.written + "}}}");
    }
  }
  // In an audit's answer a bare Signals is the empty descriptor, as a bare
  // Events is; in an audit request it names what to audit, and with braces
  // it is version 2's individual audit of the signals.
  MsgPtr answer = mustDecode(reply("C=1{AV=t1{SG,E}}"));
  ASSERT_TRUE(answer);
  const MgMgcoTermAuditRes& audit = commandReply(*answer).u.aval.u.other.audit;
  ASSERT_EQ(audit.num.val, 2);
  // The count must be present and 0 here, as in a command, so an empty signals answer differs from
  // a descriptor that was left out.
  EXPECT_EQ(signalsRead(audit.parms[0]->u.sig), "Signals of 0");
  EXPECT_EQ(encode(*answer), "!/1 [10.0.0.1]:2944\nP=9{C=1{AV=t1{SG,E}}}");
  MsgPtr asked = mustDecode(request("AV=t1{AT{SG,SG{}}}", 2));
  ASSERT_TRUE(asked);
  const MgMgcoAuditDesc& items = command(*asked).cmd.u.aval.audit;
  // The two spellings become two different items: the bare SG is item 0, and SG{} sits inside the
  // individual audit that is item 1. Writing them back has to keep the braces.
  ASSERT_EQ(items.num.val, 2);
  EXPECT_EQ(items.al[0]->type.val, MGT_SIGNALSDESC);
  EXPECT_EQ(items.al[1]->termAudit.parms[0]->type.val, MGT_SIGNALSDESC);
  EXPECT_EQ(encode(*asked), "!/2 [10.0.0.1]:2944\nT=9{C=5{AV=t1{AT{SG,SG{}}}}}");
}

// The text mixes the two sorts as SA{x/y}, M, E=5{a/b}, PG. The records list the plain tokens M
// and PG first, then one last item that gathers both individual audits, still in their text order.
// Code that walks the items must not expect the order of the text.
TEST(TextDecode, AuditTokensComeFirstThenOneIndividualAudit) {
  MsgPtr m = mustDecode(request("AV=t1{AT{SA{x/y},M,E=5{a/b},PG}}", 2));
  ASSERT_TRUE(m);
  MgMgcoAuditDesc& a = command(*m).cmd.u.aval.audit;
  ASSERT_EQ(a.num.val, 3);
  EXPECT_EQ(a.al[0]->type.val, MGT_MEDIADESC);
  EXPECT_EQ(a.al[1]->type.val, MGT_PKGSDESC);
  // An ASSERT, since the lines below read termAudit, which belongs to this item type.
  ASSERT_EQ(a.al[2]->type.val, MGT_AUDITITEM_TERMAUDIT);
  MgMgcoIndAudTermAudit& ta = a.al[2]->termAudit;
  ASSERT_EQ(ta.num.val, 2);
  EXPECT_EQ(ta.parms[0]->type.val, MGT_STATSDESC);
  EXPECT_EQ(str(ta.parms[0]->u.stats.name.u.name), "y");
  EXPECT_EQ(ta.parms[1]->type.val, MGT_REQEVTDESC);
  EXPECT_EQ(ta.parms[1]->u.evts.reqId.id.val, 5u);

  MsgPtr empty = mustDecode(request("AV=t1{AT{}}"));
  ASSERT_TRUE(empty);
  // "AT{}" is a descriptor that asks for nothing: present, with a count that is present and 0.
  EXPECT_TRUE(command(*empty).cmd.u.aval.audit.pres.pres);
  EXPECT_TRUE(command(*empty).cmd.u.aval.audit.num.pres);
  EXPECT_EQ(command(*empty).cmd.u.aval.audit.num.val, 0);
}

// One command carries the parameters together, and the table after it takes the address forms one
// by one. The version in PF=ResGW/2 belongs to the profile and is a separate field from V=2, even
// though both are 2 here.
TEST(TextDecode, ServiceChangeParameters) {
  MsgPtr m = mustDecode(
      request("SC=ROOT{SV{MT=X-Foo,RE=\"901 Cold Boot\",DL=5,AD=55555,PF=ResGW/2,V=2,20010203T04050607,"
              "X+ab=\"z\"}}"));
  ASSERT_TRUE(m);
  MgMgcoSvcChgPar& p = command(*m).cmd.u.svc.parm;
  // "X-Foo" is an extension method: the "X-" is taken off and becomes the optional kind, leaving
  // "Foo". "X+ab" further down is the mandatory kind.
  EXPECT_EQ(p.meth.type.val, MGT_SVCCHGMETH_EXTN);
  EXPECT_EQ(p.meth.extn.type.val, MGT_EXTN_OPTIONAL);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p.meth.extn.u.extnOpt.val), p.meth.extn.u.extnOpt.len),
            "Foo");
  EXPECT_EQ(str(p.reason), "901 Cold Boot");
  EXPECT_EQ(p.delay.val, 5u);
  // A bare number as the address is a port alone, with a MID type of its own and no host.
  EXPECT_EQ(p.addr.type.val, MGT_MID_PORT);
  EXPECT_EQ(p.addr.u.port.val, 55555);
  EXPECT_EQ(str(p.prof.name.u.name), "ResGW");
  EXPECT_EQ(p.prof.ver.val, 2);
  EXPECT_EQ(p.ver.val, 2);
  // The time stamp is split at its T into eight date digits and eight time digits. The length is
  // passed explicitly, so the string does not depend on a closing zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p.time.date.val), 8), "20010203");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p.time.time.val), 8), "04050607");
  EXPECT_EQ(p.extn.id.type.val, MGT_EXTN_MANDATORY);
  EXPECT_EQ(str(p.extn.val.u.eq.u.osxl), "z");

  // The parts column is a flat rendering made by the loop: the address family and octets in hex,
  // then the port, or "-" when no port was written.
  struct Address {
    const char* wire;
    U8 type;
    std::string parts;
  } addresses[] = {
      {"AD=[1.2.3.4]:5", MGT_MID_ADDR, "v4 01020304 5"},
      {"AD=[::1]", MGT_MID_ADDR, "v6 00000000000000000000000000000001 -"},
      {"MG=<mgc.Example>:7", MGT_MID_DOMAIN, "mgc.Example 7"},
      {"MG=gw3@Dom", MGT_MID_DEVICE, "gw3 Dom"},
      {"MG=MTP{0102}", MGT_MID_MTP, "0102"},
  };
  for (const Address& a : addresses) {
    MsgPtr s = mustDecode(request(std::string("SC=ROOT{SV{MT=RS,RE=901,") + a.wire + "}}"));
    if (!s) continue;
    MgMgcoSvcChgPar& q = command(*s).cmd.u.svc.parm;
    // AD fills addr and MG fills mgcId. A row has one of them, so the one whose type is present is
    // taken.
    const MgMgcoMid& mid = q.addr.type.pres ? q.addr : q.mgcId;
    ASSERT_EQ(mid.type.val, a.type) << a.wire;
    std::string parts;
    if (a.type == MGT_MID_ADDR) {
      const MgMgcoDomAddrPort& d = mid.u.dAddrPort;
      parts = (d.type.val == 0 ? "v4 " + hexOf(d.u.ipv4) : "v6 " + hexOf(d.u.ipv6)) + " " +
              (d.port.pres ? std::to_string(d.port.val) : "-");
    } else if (a.type == MGT_MID_DOMAIN) {
      parts = str(mid.u.dNamePort.name) + " " + std::to_string(mid.u.dNamePort.port.val);
    } else if (a.type == MGT_MID_DEVICE) {
      parts = str(mid.u.dName.loc) + " " + str(mid.u.dName.dom);
    } else {
      // hexOf takes a TknStrOSXL, so the MTP octets are lent to it through a temporary token. The
      // cast removes const just to fit the field; hexOf reads and does not write or free.
      parts = hexOf(TknStrOSXL{1, mid.u.mtpAddr.len, const_cast<U8*>(mid.u.mtpAddr.val)});
    }
    EXPECT_EQ(parts, a.parts) << a.wire;
  }
}

// Two descriptors follow the termination: events at index 0 and an empty Signals at index 1. The
// event has four parameters in text order: the embed, the stream, the digit map and mx.
TEST(TextDecode, EventsWithEmbeddedSignalsAndEvents) {
  MsgPtr m = mustDecode(
      request("MF=t1{E=2{al/of{EM{SG{cg/rt{SY=BR,DR=20,NC={TO,IBE,IBS,OR}},SL=3{x/y}},E=3{dd/d{ST=1,KA}}},"
              "ST=4,DM=d1,mx=on}},SG{}}"));
  ASSERT_TRUE(m);
  MgMgcoReqEvtDesc& e = descriptor(*m, 0).u.evts;
  EXPECT_EQ(e.reqId.id.val, 2u);
  MgMgcoEvtParLst& pl = e.el.revts[0]->pl;
  ASSERT_EQ(pl.num.val, 4);
  // Type 2 is an embed that starts with signals. The events after them sit beside the signals in
  // the same record, not under a further parameter.
  ASSERT_EQ(pl.parms[0]->type.val, 2);
  MgMgcoEmbWithSig& emb = pl.parms[0]->u.embWithSig;
  ASSERT_EQ(emb.sig.num.val, 2);
  MgMgcoSigParLst& sp = emb.sig.parms[0]->u.req.pl;
  EXPECT_EQ(sp.parms[0]->u.type.val, MGT_SIGTYPE_BRIEF);
  EXPECT_EQ(sp.parms[1]->u.dura.val, 20);
  ASSERT_EQ(sp.parms[2]->u.nc.num.val, 4);
  // The reasons keep their text order {TO,IBE,IBS,OR}, so index 2 is IBS.
  EXPECT_EQ(sp.parms[2]->u.nc.reasons[2]->val, MGT_NTFYCMPL_INTBYNEWSIG);
  // SL=3{x/y} is a signal list and counts as one entry next to the single signal cg/rt, which
  // makes the two counted above.
  EXPECT_EQ(emb.sig.parms[1]->type.val, MGT_SIGSPAR_LST);
  EXPECT_EQ(emb.sig.parms[1]->u.lst.id.val, 3);
  EXPECT_EQ(emb.emb.reqId.id.val, 3u);
  // The embedded event has ST=1 first and KA second, so parameter 1 is KA.
  EXPECT_EQ(emb.emb.sl.evts[0]->pl.parms[1]->type.val, 5);
  EXPECT_EQ(pl.parms[1]->u.streamId.val, 4);
  // DM=d1 refers to a map by name and gives no body, which is type 0.
  EXPECT_EQ(pl.parms[2]->u.dm.type.val, 0);
  EXPECT_EQ(str(pl.parms[3]->u.other.name.u.name), "mx");
  MgMgcoSignalsDesc& sg = descriptor(*m, 1).u.sig;
  EXPECT_TRUE(sg.pres.pres);
  EXPECT_TRUE(sg.num.pres);
  EXPECT_EQ(sg.num.val, 0);
}

// Nine command replies are followed by an error in the same action. The error goes to its own
// field beside the list and is not counted as a tenth reply.
TEST(TextDecode, RepliesOfEveryCommand) {
  MsgPtr m =
      mustDecode(reply("C=1{A=t1{M{TS{SI=IV}}},MV=t2,MF=t3,S=t4{SA{nt/"
                       "os=1234}},AV=C{t5,t6},AC=Context{ER=411{}},AV=t7{OE=1{a/b},PG{g-1}},"
                       "N=t8{ER=500{}},SC=ROOT{SV{V=2,MG=[1.2.3.4]}},ER=501{\"last\"}}"));
  ASSERT_TRUE(m);
  MgMgcoErrCmdRepSet& set = actionReply(*m).repErrSet;
  EXPECT_EQ(set.err.code.val, 501);
  ASSERT_EQ(set.reply.cl.num.val, 9);
  // In text order. MGT_AUDITVAL stands twice because AV=C{t5,t6} answers for a context and
  // AV=t7{...} for a termination; the type inside the reply tells them apart.
  const U8 types[] = {MGT_ADD,      MGT_MOVE,     MGT_MODIFY, MGT_SUB,   MGT_AUDITVAL,
                      MGT_AUDITCAP, MGT_AUDITVAL, MGT_NTFY,   MGT_SVCCHG};
  for (U16 i = 0; i < 9; ++i) EXPECT_EQ(commandReply(*m, i).type.val, types[i]) << i;
  EXPECT_EQ(commandReply(*m, 0).u.add.audit.parms[0]->type.val, MGT_MEDIADESC);
  // "MV=t2" has no braces, so its audit count is absent. That differs from a count of 0, which
  // stands for empty braces.
  EXPECT_FALSE(commandReply(*m, 1).u.move.audit.num.pres);
  EXPECT_EQ(commandReply(*m, 3).u.sub.audit.parms[0]->type.val, MGT_STATSDESC);
  EXPECT_EQ(commandReply(*m, 4).u.aval.type.val, MGT_CXTAUDIT);
  EXPECT_EQ(commandReply(*m, 4).u.aval.u.cxt.num.val, 2);
  EXPECT_EQ(commandReply(*m, 5).u.acap.type.val, MGT_ERRDESC);
  EXPECT_EQ(commandReply(*m, 5).u.acap.u.err.code.val, 411);
  EXPECT_EQ(commandReply(*m, 6).u.aval.type.val, MGT_TERMAUDIT);
  EXPECT_EQ(commandReply(*m, 6).u.aval.u.other.audit.num.val, 2);
  EXPECT_EQ(commandReply(*m, 7).u.ntfy.err.code.val, 500);
  EXPECT_EQ(commandReply(*m, 8).u.svc.res.type.val, MGT_SVCCHGRES_PARM);
  EXPECT_EQ(commandReply(*m, 8).u.svc.res.u.parm.mgcId.type.val, MGT_MID_ADDR);
}

// White space, line ends and comments wherever the grammar has LWSP, and the
// long tokens in any case, read the same as the compact form.
TEST(TextDecode, PrettyFormReadsAsTheCompactOne) {
  // Blanks, tabs, both kinds of line end, comments and mixed-case long tokens are spread over the
  // places where a reader might miss them, such as between a name and its brace and after a
  // closing brace.
  const char* pretty =
      "  MEGACO/1   [10.0.0.1]:2944 ; the MG\r\n"
      "TRANSACTION = 7 { ; first\r\n"
      "\tcontext = $ {\n"
      "    o-w-ADD = $ { media { stream = 1 { localcontrol { mode = SENDRECEIVE, al/x > 5 },\n"
      "        local { v=0\n} } },\n"
      "      events = 2 { al/of { embed { signals { cg/rt { signaltype = brief } } } } },\n"
      "      DigitMap = { T:4, ( 1 | 2 ) } },\n"
      "    Subtract = t1 { audit { } } ,\n"
      "    serviceCHANGE = root { services { method = restart , reason = \"901\" } }\n"
      "  }\n"
      "}\n";
  // This has to be the encoder's exact output, not merely equivalent text, because the last check
  // compares against it. That includes the line end written after "L{" ahead of the description.
  const char* compact =
      "!/1 "
      "[10.0.0.1]:2944\nT=7{C=${O-W-A=${M{ST=1{O{MO=SR,al/x>5},L{\nv=0\n}}},E=2{al/of{EM{SG{cg/rt{SY=BR}}}}},"
      "DM={T:4,(1|2)}},S=t1{AT{}},SC=ROOT{SV{MT=RS,RE=\"901\"}}}}";
  MsgPtr a = mustDecode(pretty), b = mustDecode(compact);
  ASSERT_TRUE(a && b);
  // Equal encodings stand in for comparing the records field by field. The next line then pins the
  // text itself, so both forms going wrong in the same way would still show.
  EXPECT_EQ(encode(*a), encode(*b));
  EXPECT_EQ(encode(*b), compact);
}

}  // namespace
