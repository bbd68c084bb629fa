// Damaged structures: counts and lengths beyond their storage, null pointers
// where data is announced. Each prints safely (run under ASan/UBSan).
#include <gtest/gtest.h>

#include <string>

#include "testsupport/mgco_builder.h"
#include "dump_capture.h"

using namespace mgtest;

namespace {

// Runs one damaged structure per row through capture and compares both the text and the return
// code. The rows come from kCases, whose helpers bind a printer to a structure or to a null
// pointer.
class Malformed : public testing::TestWithParam<PrintCase> {};

TEST_P(Malformed, PrintsSafely) {
  const PrintCase& c = GetParam();
  const Printed out = capture(c.print);
  EXPECT_EQ(out.text, c.expected);
  EXPECT_EQ(out.rc, c.rc);
}

// Keeps a copy of the structure in the callable, as the row outlives the expression that built it.
// The copy is shallow: whatever the structure points to must live until the test runs.
template <class T>
std::function<S16(FILE*)> on(S16 (*fn)(const T*, FILE*), T x) {
  return [fn, x](FILE* fp) { return fn(&x, fp); };
}

template <class T>
std::function<S16(FILE*)> null(S16 (*fn)(const T*, FILE*)) {
  return [fn](FILE* fp) { return fn(nullptr, fp); };
}

// Inline strings that claim more than they hold.
TknStr8 longStr8() {
  // All eight bytes are filled while the length claims 200. The expected text repeats the claimed
  // 200 but shows just the eight stored bytes, last one first.
  TknStr8 t = inlineStr<TknStr8>("abcdefgh");
  t.len = 200;
  return t;
}
TknStr4 longStr4() {
  TknStr4 t = inlineStr<TknStr4>("wxyz");
  t.len = 9;
  return t;
}

MgMgcoTermIdLst countWithoutArray() {
  MgMgcoTermIdLst l{};
  l.num = u16(5);
  return l;
}

MgMgcoTermIdLst nullElement() {
  // Static because the returned list keeps a pointer to this array and is printed long after the
  // function has returned.
  static MgMgcoTermId* elems[2] = {nullptr, nullptr};
  MgMgcoTermIdLst l{};
  l.num = u16(2);
  l.terms = elems;
  return l;
}

MgMgcoStatsPar statsWithoutValues() {
  MgMgcoStatsPar s{};
  // If the count were trusted, the printer would go to a null array for the first value. The
  // expected text ends after the package value heading instead.
  s.val.num.val = 3;  // count value without array, and without presence
  return s;
}

MgMgcoAmmReq addWithoutTerminations() {
  MgMgcoAmmReq r{};
  r.pres = pres();
  // A present request with a count of zero has no first termination to print, so the heading is
  // followed directly by the descriptor list.
  r.termIdLst.num = u16(0);
  return r;
}

// Every row leaves rc at 0: missing or short storage shortens the text but isn't an error, unlike
// an unknown choice. Lengths and counts are printed as claimed, and the data stops where the
// storage does.
const PrintCase kCases[] = {
    {"NullMessage", null(mgAccEvntPrntMgMgcoMsg), ""},
    {"NullStream",
     [](FILE*) {
       // The stream from capture goes unused and the printer gets null instead, so the captured
       // text must stay empty.
       MgMgcoMsg m{};
       return mgAccEvntPrntMgMgcoMsg(&m, nullptr);
     },
     ""},
    {"NullTermId", null(mgAccEvntPrntMgMgcoTermId), ""},
    {"NullToken", null(mgAccEvntPrntTknStrOSXL), ""},
    {"Str8LengthBeyondField", on(mgAccEvntPrntTknStr8, longStr8()),
     "\n Present:  1  Present: \n Length:  200 \n Value: \n Hex:  68  67  66  65  64  63  62  61 \n\n char: "
     " h  g  f  e  d  c  b  a "},
    {"Str4LengthBeyondField", on(mgAccEvntPrntTknStr4, longStr4()),
     "\n Present:  1  Present: \n Length:  9 \n Value: \n Hex:  7a  79  78  77 \n\n char:  z  y  x  w "},
    {"BMP4LengthBeyondField", on(mgAccEvntPrntTknStrBMP4, TknStrBMP4{1, 10, {1, 2, 3, 4}}),
     " 1 \n Length: 10 \n Value: 4  3  2  1 "},
    {"OSXLPresentWithoutBytes", on(mgAccEvntPrntTknStrOSXL, TknStrOSXL{1, 10, nullptr}),
     " Present \n Length:  10 \n Value: \n Hex: \n char: "},
    {"BSXLPresentWithoutBytes", on(mgAccEvntPrntTknStrBSXL, TknStrBSXL{1, 4, nullptr}),
     "\n Present:  1 \n Length:  4 \n Value: "},
    {"BMPXLPresentWithoutChars", on(mgAccEvntPrntTknStrBMPXL, TknStrBMPXL{1, 4, nullptr}),
     " 1 \n Length: 4 \n Value: "},
    {"ListCountWithoutArray", on(mgAccEvntPrntMgMgcoTermIdLst, countWithoutArray()),
     "\n Number of Termination IDs: \n Present \t Value:  5  Items "},
    {"ListNullElements", on(mgAccEvntPrntMgMgcoTermIdLst, nullElement()),
     "\n Number of Termination IDs: \n Present \t Value:  2  Items \n\n Termination ID: 1\n\n Termination "
     "ID: 2"},
    {"StatsCountWithoutValues", on(mgAccEvntPrntMgMgcoStatsPar, statsWithoutValues()),
     "\n Package:  NOT Present \n Package Name: \n\n Type: \n Package Value: \n"},
    {"RequestWithoutTermination", on(mgAccEvntPrntMgMgcoAmmReq, addWithoutTerminations()),
     "\n Termination ID: \n Amm Descriptor List:  0 Items "},
    {"CommandWithoutBody",
     on(mgAccEvntPrntMgMgcoCommand,
        [] {
          // The type announces a request while the body pointer stays null, so the text ends after
          // the type value.
          MgMgcoCommand c{};
          c.cmdType = u8(CH_CMD_TYPE_REQ);
          return c;
        }()),
     "\n Type\n([0]MGT_CXTID_NULL\n [1]MGT_CXTID_ALL\n [2]MGT_CXTID_CHOOSE\n [3]MGT_CXTID_OTHER\n): "
     "\tValue:  1 "},
};
INSTANTIATE_TEST_SUITE_P(Inputs, Malformed, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown choice deep inside a message ends the whole message there.
TEST(MalformedMessage, UnknownChoiceDeepInsideStopsEveryPrinter) {
  Msg m;
  m->pres = pres();
  m->body.type = u8(MGT_TXN);
  // fresh sets the count, makes the elements and returns the array, so each level of the message
  // is built and entered in one step.
  MgMgcoTxn* txn = m.fresh(m->body.u.tl.num, m->body.u.tl.txns, 2)[0];
  txn->type = u8(MGT_TXNREQ);
  txn->u.req.pres = pres();
  MgMgcoActionReq* act = m.fresh(txn->u.req.al.num, txn->u.req.al.actns, 1)[0];
  MgMgcoCommandReq* cmd = m.fresh(act->cl.num, act->cl.cmds, 1)[0];
  cmd->pres = pres();
  cmd->cmd.type = u8(42);
  // This second transaction is valid, so if the outer loop went on after the error it would show
  // up in the text.
  m->body.u.tl.txns[1]->type = u8(MGT_TXNPEND);

  const Printed out = capture(mgAccEvntPrntMgMgcoMsg, *m.get());
  EXPECT_EQ(out.rc, 1);
  // The dump has to end right after the bad value 42, so no enclosing printer may add anything on
  // the way out.
  const std::string tail = "[7]MGT_SVCCHG\n): \tValue:  42 ";
  // Guards the subtraction below, which would wrap round for a text shorter than the tail.
  ASSERT_GE(out.text.size(), tail.size());
  EXPECT_EQ(out.text.substr(out.text.size() - tail.size()), tail);
  EXPECT_EQ(out.text.find("Transaction 2"), std::string::npos);
}

}  // namespace
