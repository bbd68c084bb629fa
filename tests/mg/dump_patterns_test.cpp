// Structure patterns of the printers: one table per pattern, exact text.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/mgco_builder.h"
#include "dump_capture.h"

using namespace mgtest;

namespace {

// Runs each row's printer on a memory stream and compares text and return code. The rows sit in
// one table per pattern, and built makes the structure for each of them only when the row is
// printed. The macros hold text that several rows share, so a change to a printer's heading may
// need changing in one macro as well as in single rows.
class Patterns : public testing::TestWithParam<PrintCase> {};

TEST_P(Patterns, WriteExactText) {
  const PrintCase& c = GetParam();
  const Printed out = capture(c.print);
  EXPECT_EQ(out.text, c.expected);
  EXPECT_EQ(out.rc, c.rc);
}

// Shared by all the tables. GoogleTest takes only letters, digits and underscores in these names
// and wants them unique within one table.
std::string caseName(const testing::TestParamInfo<PrintCase>& info) { return info.param.name; }

// Builds a structure with an arena alive for the print.
template <class T, class Build>
std::function<S16(FILE*)> built(S16 (*fn)(const T*, FILE*), Build build) {
  // The arena is made inside the callable, so the memory exists only while the row runs and is
  // still there when the printer reads it. The structure starts out zeroed, so a field that build
  // doesn't set counts as absent. That is why many rows have an empty build function.
  return [fn, build](FILE* fp) {
    Arena a;
    T x{};
    build(a, x);
    return fn(&x, fp);
  };
}

// The argument is turned into text as written and joined to its neighbours by the compiler, so it
// has to be a plain number. U16TXT(7) gives a line with "Present" and then "Value:  7". A
// constant's name would appear as the name.
#define U16TXT(n) "\n Present \t Value:  " #n " "
// One-byte tokens print only their value, without the "Present" line of the two-byte ones. An
// absent token of either size prints nothing, so its heading then stands alone.
#define U8TXT(n) "\tValue:  " #n " "
// The command printer writes this same legend ahead of its command type, so the command rows use
// it too.
#define CXT_HEADING \
  "\n Type\n([0]MGT_CXTID_NULL\n [1]MGT_CXTID_ALL\n [2]MGT_CXTID_CHOOSE\n [3]MGT_CXTID_OTHER\n): "
#define TERMID_HEADING \
  "\n Type \n([0]MGT_TERMID_ROOT\n [1]MGT_TERMID_ALL\n [2]MGT_TERMID_CHOOSE\n [3]MGT_TERMID_OTHER\n): "
// Starts at the legend and leaves out the heading, because one printer puts "Type" in front of it
// and another "Parameter Type".
#define DESC_TYPES                                                                                      \
  "([0]MGT_ERRDESC\n [1]MGT_MEDIADESC\n [2]MGT_MODEMDESC\n [3]MGT_MUXDESC\n [4]MGT_REQEVTDESC\n "       \
  "[5]MGT_EVBUFDESC\n [6]MGT_SIGNALSDESC\n [7]MGT_DIGMAPDESC\n [8]MGT_OBSEVTDESC\n [9]MGT_STATSDESC\n " \
  "[10]MGT_PKGSDESC\n [11]MGT_AUDITDESC\n): "

// Absent structures are treated in three ways, and the rows hold one or more of each. Most write
// "NOT Present" and stop, requests for a command write nothing at all, and an action request
// writes "NOT Present" but still goes on to its fields.
const PrintCase kPresence[] = {
    {"PathNameAbsent", built(mgAccEvntPrntMgMgcoPathName, [](Arena&, MgMgcoPathName&) {}), "\tNOT Present "},
    {"PathNamePresent",
     built(mgAccEvntPrntMgMgcoPathName,
           [](Arena& a, MgMgcoPathName& x) {
             // The domain is left unset to show that a present structure still names its absent
             // parts.
             x.pres = pres();
             x.loc = a.osxl("a");
           }),
     "\tPresent \n Local:  Present \n Length:  1 \n Value: \n Hex:  61 \n char:  a\n Domain:  NOT Present "},
    {"DigRng",
     built(mgAccEvntPrntMgMgcoDigRng,
           [](Arena&, MgMgcoDigRng& x) {
             x.pres = pres();
             x.low = u8(1);
             x.up = u8(9);
           }),
     "\tPresent \n Low: " U8TXT(1) "\n Up: " U8TXT(9)},
    {"AmmReqAbsentPrintsNothing",
     built(mgAccEvntPrntMgMgcoAmmReq,
           [](Arena& a, MgMgcoAmmReq& x) { a.list(x.termIdLst.num, x.termIdLst.terms, {a.termId("t1")}); }),
     ""},
    {"CommandReqAbsentPrintsNothing",
     built(mgAccEvntPrntMgMgcoCommandReq, [](Arena&, MgMgcoCommandReq& x) { x.opt = pres(); }), ""},
    {"ActionReqAbsentGoesOn", built(mgAccEvntPrntMgMgcoActionReq, [](Arena&, MgMgcoActionReq&) {}),
     "\tNOT Present \n Context ID: " CXT_HEADING "\n Command Request List:  0 Items "},
    {"ErrDescAbsentNewline", built(mgAccEvntPrntMgMgcoErrDesc, [](Arena&, MgMgcoErrDesc&) {}),
     "\tNOT Present \n"},
    {"ErrDescPresent",
     built(mgAccEvntPrntMgMgcoErrDesc,
           [](Arena& a, MgMgcoErrDesc& x) {
             // The error descriptor ends with a newline whether it is present or not, which sets
             // it apart from the other rows here.
             x.pres = pres();
             x.code = u16(400);
             x.text = a.osxl("x");
           }),
     "\tPresent \n Error Code " U16TXT(
         400) "\n Error description:  Present \n Length:  1 \n Value: \n Hex:  78 \n char:  x\n"},
};
// The prefix keeps the tables apart, so a row name may be used again in another table, as
// CountAbsent is.
INSTANTIATE_TEST_SUITE_P(PresenceBlock, Patterns, testing::ValuesIn(kPresence), caseName);

// Without a type, a printer writes its heading and returns 0. With a known type it writes the
// value and then the chosen part. With a type it has no branch for, it writes the value, stops and
// returns 1. A type named in the legend can still have no branch: descriptor type 8 is listed, yet
// it stops the printer.
const PrintCase kChoice[] = {
    {"NameWithoutType", built(mgAccEvntPrntMgMgcoName, [](Arena&, MgMgcoName&) {}), "\n Type: "},
    {"NameAll", built(mgAccEvntPrntMgMgcoName, [](Arena&, MgMgcoName& x) { x.type = u8(1); }),
     "\n Type: " U8TXT(1) " All "},
    {"NameKnown",
     built(mgAccEvntPrntMgMgcoName,
           [](Arena&, MgMgcoName& x) {
             x.type = u8(2);
             x.u.id = u16(7);
           }),
     "\n Type: " U8TXT(2) " Known " U16TXT(7)},
    {"NameUnknownChoiceStops", built(mgAccEvntPrntMgMgcoName, [](Arena&, MgMgcoName& x) { x.type = u8(5); }),
     "\n Type: " U8TXT(5), 1},
    {"NoHeading",
     built(mgAccEvntPrntMgMgcoIndAudSigPar,
           [](Arena&, MgMgcoIndAudSigPar& x) {
             // This printer has no heading of its own, so the text begins with the type value.
             x.type = u8(0);
             x.u.streamId = u16(3);
           }),
     U8TXT(0) U16TXT(3)},
    {"DigMapRngNothing",
     built(mgAccEvntPrntMgMgcoDigMapRng, [](Arena&, MgMgcoDigMapRng& x) { x.type = u8(0); }), U8TXT(0)},
    {"SigParDirectionStops",
     built(mgAccEvntPrntMgMgcoSigPar, [](Arena&, MgMgcoSigPar& x) { x.type = u8(6); }),
     "\n Parameter Type: " U8TXT(6), 1},
    {"SigParKeepActive",
     built(mgAccEvntPrntMgMgcoSigPar,
           [](Arena&, MgMgcoSigPar& x) {
             // The signal parameter's line ends without a newline, while the event parameter's
             // line below ends with one.
             x.type = u8(5);
             x.u.ka = 1;
           }),
     "\n Parameter Type: " U8TXT(5) "\n Keep Active TRUE"},
    {"EvtParKeepActiveTrue",
     built(mgAccEvntPrntMgMgcoEvtPar,
           [](Arena&, MgMgcoEvtPar& x) {
             x.type = u8(5);
             x.u.ka = 1;
           }),
     "\n Type: " U8TXT(5) "\n EvtParm Keep Active TRUE\n"},
    {"EvtParKeepActiveFalse",
     built(mgAccEvntPrntMgMgcoEvtPar,
           [](Arena&, MgMgcoEvtPar& x) {
             // The flag is a plain value with no presence mark, so zero prints as FALSE and not as
             // absent. The secondary event parameter relies on this too: its row sets only the
             // type.
             x.type = u8(5);
             x.u.ka = 0;
           }),
     "\n Type: " U8TXT(5) "\n EvtParm Keep Active FALSE\n"},
    {"EvtParSecKeepActiveFalse",
     built(mgAccEvntPrntMgMgcoEvtParSec, [](Arena&, MgMgcoEvtParSec& x) { x.type = u8(5); }),
     "\n Type: " U8TXT(5) "\n Keep Active FALSE\n"},
    {"EvtParSecThreeStops",
     built(mgAccEvntPrntMgMgcoEvtParSec, [](Arena&, MgMgcoEvtParSec& x) { x.type = u8(3); }),
     "\n Type: " U8TXT(3), 1},
    {"AuditReplyWithoutType", built(mgAccEvntPrntMgMgcoAuditReply, [](Arena&, MgMgcoAuditReply&) {}),
     "\n Type \n([0]MGT_ERRDESC\n [1]MGT_CXTAUDIT\n [2]MGT_TERMAUDIT\n): "},
    {"AmmDescObservedEventsStops",
     built(mgAccEvntPrntMgMgcoAmmDesc, [](Arena&, MgMgcoAmmDesc& x) { x.type = u8(8); }),
     "\n Type \n" DESC_TYPES U8TXT(8), 1},
    {"AudRetParmAuditItem",
     built(mgAccEvntPrntMgMgcoAudRetParm, [](Arena&, MgMgcoAudRetParm& x) { x.type = u8(11); }),
     "\n Parameter Type \n" DESC_TYPES U8TXT(11) "\n Audit Item: "},
    {"DomAddrPortUnknownStopsBeforePort",
     built(mgAccEvntPrntMgMgcoDomAddrPort,
           [](Arena&, MgMgcoDomAddrPort& x) {
             // The port is filled in although the expected text lacks it. This shows that the
             // unknown address type 2 ends the printer before the port is reached.
             x.pres = pres();
             x.type = u8(2);
             x.port = u16(2944);
           }),
     "\tPresent \n Type: " U8TXT(2), 1},
    {"DomAddrPortWithoutTypeGoesToPort",
     built(mgAccEvntPrntMgMgcoDomAddrPort,
           [](Arena&, MgMgcoDomAddrPort& x) {
             // A missing type isn't an error, so the same port is printed here.
             x.pres = pres();
             x.port = u16(2944);
           }),
     "\tPresent \n Type: \n Port: " U16TXT(2944)},
    {"DigStrElemUnknownWithoutDot",
     built(mgAccEvntPrntMgMgcoDigStrElem,
           [](Arena&, MgMgcoDigStrElem& x) {
             // The dot is marked present so that printing it after the unknown type 7 would change
             // the text.
             x.type = u8(7);
             x.dot = pres();
           }),
     "\n Type: " U8TXT(7), 1},
    {"DigStrElemDotWithoutType", built(mgAccEvntPrntMgMgcoDigStrElem, [](Arena&, MgMgcoDigStrElem&) {}),
     "\n Type: \n Dot Optional : \tNOT Present "},
    {"IndAudAuditRetParmWithoutType",
     built(mgAccEvntPrntMgMgcoIndAudAuditRetParm, [](Arena&, MgMgcoIndAudAuditRetParm&) {}), ""},
    {"TxnLocalErrorAfterTypeZero",
     built(mgAccEvntPrntMgMgcoTxn,
           [](Arena&, MgMgcoTxn& x) {
             // The choice value is 0 here, so it tests that a present zero isn't taken for a
             // missing type. The local error then prints its type 2 and transaction 9.
             x.type = u8(MGT_TXNLOCAL_ERR);
             x.mgLclErr.errType = u8(2);
             x.mgLclErr.trId = u32(9);
           }),
     "\n Transaction Type\n([0]MGT_TXNLOCAL_ERR\n [1]MGT_TXNREQ\n [2]MGT_TXNREPLY\n [3]MGT_TXNPEND\n "
     "[4]MGT_TXNRSPACK\n): " U8TXT(0) "\n Local Error: \n Error Type: " U8TXT(
         2) "\n Transaction ID: \n Present: \tValue:  9 "},
    {"TxnSegmentReplyStopsBeforeLocalError",
     built(mgAccEvntPrntMgMgcoTxn,
           [](Arena&, MgMgcoTxn& x) {
             // Type 5 lies past the legend's last entry, 4. The local error is filled in to show
             // that the printer returns before it.
             x.type = u8(5);
             x.mgLclErr.errType = u8(2);
           }),
     "\n Transaction Type\n([0]MGT_TXNLOCAL_ERR\n [1]MGT_TXNREQ\n [2]MGT_TXNREPLY\n [3]MGT_TXNPEND\n "
     "[4]MGT_TXNRSPACK\n): " U8TXT(5),
     1},
    {"TxnWithoutTypeStillDuplicate",
     built(mgAccEvntPrntMgMgcoTxn, [](Arena&, MgMgcoTxn& x) { x.dupInfo = u8(1); }),
     "\n Transaction Type\n([0]MGT_TXNLOCAL_ERR\n [1]MGT_TXNREQ\n [2]MGT_TXNREPLY\n [3]MGT_TXNPEND\n "
     "[4]MGT_TXNRSPACK\n): \n Duplicate Info: " U8TXT(1)},
    {"CommandUnknownType",
     built(mgAccEvntPrntMgMgcoCommand, [](Arena&, MgMgcoCommand& x) { x.cmdType = u8(9); }),
     CXT_HEADING U8TXT(9), 1},
};
INSTANTIATE_TEST_SUITE_P(Choice, Patterns, testing::ValuesIn(kChoice), caseName);

// The package comes first in a signal name. A known package type is written by its label, and
// without a type the package name stands in its place. Unlike the choices above, a package type
// outside the known ones, such as 9, doesn't stop the printer: it is treated like a missing type
// and the return code stays 0.
const PrintCase kPackage[] = {
    {"ByName",
     built(mgAccEvntPrntMgMgcoSigName, [](Arena& a, MgMgcoSigName& x) { x.pkg.name = a.osxl("g"); }),
     "\n Package:  Present \n Length:  1 \n Value: \n Hex:  67 \n char:  g\n Package Name: \n\n Type: "},
    {"KnownById",
     built(mgAccEvntPrntMgMgcoSigName,
           [](Arena&, MgMgcoSigName& x) {
             // With a known package whose value type is MGT_NAME_PKG, the number 7 is printed and
             // the name isn't looked at, so no "NOT Present" appears after the label.
             x.pkg.pkgType = u8(MGT_PKG_KNOWN);
             x.pkg.valType = MGT_NAME_PKG;
             x.pkg.id = u16(7);
           }),
     "\n Package: \n MGT_PKG_KNOWN" U16TXT(7) "\n Package Name: \n\n Type: "},
    {"AllWithoutName",
     built(mgAccEvntPrntMgMgcoSigName, [](Arena&, MgMgcoSigName& x) { x.pkg.pkgType = u8(MGT_PKG_ALL); }),
     "\n Package: \n MGT_PKG_ALL NOT Present \n Package Name: \n\n Type: "},
    {"UnknownPackageType",
     built(mgAccEvntPrntMgMgcoSigName, [](Arena&, MgMgcoSigName& x) { x.pkg.pkgType = u8(0); }),
     "\n Package: \n MGT_PKG_UNKNOWN NOT Present \n Package Name: \n\n Type: "},
    {"OtherPackageTypeWritesNothing",
     built(mgAccEvntPrntMgMgcoSigName, [](Arena&, MgMgcoSigName& x) { x.pkg.pkgType = u8(9); }),
     "\n Package:  NOT Present \n Package Name: \n\n Type: "},
};
INSTANTIATE_TEST_SUITE_P(PackageHeader, Patterns, testing::ValuesIn(kPackage), caseName);

// What a zeroed termination prints: the legend without a value, an absent path name and no
// wildcards. The text has to follow the termination printer, as the one-element list row ends with
// it.
#define EMPTY_TERMID TERMID_HEADING "\n Path Name: \tNOT Present \n Wildcard:  Present \n\t 0 wildcards"
// What a zeroed signals request prints. The list row below repeats it three times, once after each
// item number.
#define EMPTY_SIGREQ "\n Package:  NOT Present \n Type: \n Signals Parameter List:  0 Items "

// These lists shorten to " 0 Items " when the count is absent or zero, and an absent count holding
// 3 is still treated as none. The event parameter list differs: a count that is present and zero
// gets the full heading. The signals request list leaves out the word "Items" after its count.
const PrintCase kShortList[] = {
    {"CountAbsent", built(mgAccEvntPrntMgMgcoTermIdLst, [](Arena&, MgMgcoTermIdLst& x) { x.num.val = 3; }),
     " 0 Items "},
    {"CountZero", built(mgAccEvntPrntMgMgcoTermIdLst, [](Arena&, MgMgcoTermIdLst& x) { x.num = u16(0); }),
     " 0 Items "},
    {"OneElement",
     built(mgAccEvntPrntMgMgcoTermIdLst, [](Arena& a, MgMgcoTermIdLst& x) { a.fresh(x.num, x.terms, 1); }),
     "\n Number of Termination IDs: " U16TXT(1) " Items \n\n Termination ID: 1" EMPTY_TERMID},
    {"EvtParLstZeroPresent",
     built(mgAccEvntPrntMgMgcoEvtParLst, [](Arena&, MgMgcoEvtParLst& x) { x.num = u16(0); }),
     "\n Number of Event Parameter List: " U16TXT(0) " Items "},
    {"EvtParLstAbsent", built(mgAccEvntPrntMgMgcoEvtParLst, [](Arena&, MgMgcoEvtParLst&) {}), " 0 Items "},
    {"SignalsReqLstWithoutItems",
     built(mgAccEvntPrntMgMgcoSignalsReqLst,
           [](Arena& a, MgMgcoSignalsReqLst& x) { a.fresh(x.num, x.reqs, 3); }),
     "\n Number of Signals Requests: " U16TXT(3) "\n\n Item: 1" EMPTY_SIGREQ "\n\n Item: 2" EMPTY_SIGREQ
                                                 "\n\n Item: 3" EMPTY_SIGREQ},
    {"SignalsReqLstZero",
     built(mgAccEvntPrntMgMgcoSignalsReqLst, [](Arena&, MgMgcoSignalsReqLst& x) { x.num = u16(0); }),
     " 0 Items "},
    {"AuditDescNumbered",
     built(mgAccEvntPrntMgMgcoAuditDesc,
           [](Arena& a, MgMgcoAuditDesc& x) {
             // The count and the single item both come from fresh, and the numbering in the text
             // starts at 1.
             x.pres = pres();
             a.fresh(x.num, x.al, 1)[0]->type = u8(5);
           }),
     "\tPresent \n Number of Audit Parameters: " U16TXT(
         1) " Items \n\n Audit Parameter: 1\n audit Item:" U8TXT(5)},
    {"StopsAtUnknownElement",
     built(mgAccEvntPrntMgMgcoTermAuditRes,
           [](Arena& a, MgMgcoTermAuditRes& x) {
             // The legend ends at 11, so type 12 in the first element is unknown and returns 1.
             // The second element has the valid type 11, so it would add its text if the loop went
             // on.
             MgMgcoAudRetParm** e = a.fresh(x.num, x.parms, 2);
             e[0]->type = u8(12);
             e[1]->type = u8(11);
           }),
     "\n Number of Termination Audit Res: " U16TXT(
         2) " Items \n\n Audit Ret Paramater: 1\n Parameter Type \n" DESC_TYPES U8TXT(12),
     1},
};
INSTANTIATE_TEST_SUITE_P(ShortList, Patterns, testing::ValuesIn(kShortList), caseName);

// These lists write their heading even when the count is absent, and they have no short form for
// zero. Two rows stand apart: the termination audit writes nothing without a count, and the
// property parameter list writes its count without a heading. For wildcards the value alone picks
// the wording: 0 gives "0 wildcards", while an absent count holding 4 gives the numbered form's
// heading.
const PrintCase kPlainList[] = {
    {"CountAbsent", built(mgAccEvntPrntMgMgcoValLst, [](Arena&, MgMgcoValLst& x) { x.num.val = 2; }),
     "\n Number of Items: "},
    {"Numbered",
     built(mgAccEvntPrntMgMgcoValLst,
           [](Arena& a, MgMgcoValLst& x) {
             // Type 0 selects the enumerated value, so the 3 is printed under "ENUM".
             MgMgcoValue* v = a.fresh(x.num, x.vals, 1)[0];
             v->type = u8(0);
             v->u.enume = u8(3);
           }),
     "\n Number of Items: " U16TXT(1) "\n Item: 1\n\n Type: " U8TXT(0) "\n ENUM: " U8TXT(3)},
    {"NewlineHeader",
     built(mgAccEvntPrntMgMgcoMediaDesc, [](Arena& a, MgMgcoMediaDesc& x) { a.fresh(x.num, x.parms, 1); }),
     "\n Number of Media Descriptors: " U16TXT(
         1) "\n\n Type \n([0]MGT_MEDIAPAR_LOCCTL\n [1]MGT_MEDIAPAR_LOCAL\n [2]MGT_MEDIAPAR_REMOTE\n "
            "[3]MGT_MEDIAPAR_STRPAR\n [4]MGT_MEDIAPAR_TERMST\n): "},
    {"DigitMapHeader",
     built(mgAccEvntPrntMgMgcoDigMapLet, [](Arena& a, MgMgcoDigMapLet& x) { a.fresh(x.num, x.mapLets, 2); }),
     "\n Number of Items: " U16TXT(2) "\n Item :1\n: \tNOT Present \n Item :2\n: \tNOT Present "},
    {"IndAudTermAuditWithoutCount",
     built(mgAccEvntPrntMgMgcoIndAudTermAudit, [](Arena&, MgMgcoIndAudTermAudit&) {}), ""},
    {"Wildcards",
     built(mgAccEvntPrntMgMgcoWildcard,
           [](Arena& a, MgMgcoWildcard& x) { *a.fresh(x.num, x.wildcard, 1)[0] = inlineStr<TknStr4>("*"); }),
     " Present \n Number of Wildcards: " U16TXT(
         1) "\n Wildcard Field: \n Present:  1  Present: \n Length:  1 \n Value: \n Hex:  2a \n\n char:  * "},
    {"NoWildcard", built(mgAccEvntPrntMgMgcoWildcard, [](Arena&, MgMgcoWildcard& x) { x.num = u16(0); }),
     " Present \n\t 0 wildcards"},
    {"WildcardCountAbsentNonZero",
     built(mgAccEvntPrntMgMgcoWildcard, [](Arena&, MgMgcoWildcard& x) { x.num.val = 4; }),
     " Present \n Number of Wildcards: "},
    {"BareCountOnly",
     built(mgAccEvntPrntMgMgcoIndAudPropParmLst, [](Arena&, MgMgcoIndAudPropParmLst& x) { x.num = u16(0); }),
     U16TXT(0)},
    {"SigLst", built(mgAccEvntPrntMgMgcoSigLst, [](Arena&, MgMgcoSigLst& x) { x.id = u16(2); }),
     "\n Parameter ID: " U16TXT(2) "\n Number of Signals: "},
};
INSTANTIATE_TEST_SUITE_P(PlainList, Patterns, testing::ValuesIn(kPlainList), caseName);

// Printers that fit none of the patterns above, mostly because they leave out something the
// structure holds. In those rows the left-out part is filled in on purpose, so that printing it
// would change the text.
const PrintCase kSpecial[] = {
    {"PasswordNeverWritten",
     built(mgAccEvntPrntMgMgcoUsrPw,
           [](Arena& a, MgMgcoUsrPw& x) {
             x.pres = pres();
             x.usr = a.osxl("u");
             // A password may show only its presence and its length, here 6. The text has to end
             // there, with no hex or character lines like those the user name gets.
             x.pw = a.osxl("SECRET");
           }),
     "\tPresent \n User:  Present \n Length:  1 \n Value: \n Hex:  75 \n char:  u\n Password:  Present \n "
     "Length:  6 "},
    {"PasswordAbsent", built(mgAccEvntPrntMgMgcoUsrPw, [](Arena&, MgMgcoUsrPw& x) { x.pres = pres(); }),
     "\tPresent \n User:  NOT Present \n Password:  NOT Present "},
    {"ContextIdOther",
     built(mgAccEvntPrntMgMgcoContextId,
           [](Arena&, MgMgcoContextId& x) {
             // Only this type is followed by a value: 5 is printed for MGT_CXTID_OTHER.
             x.type = u8(MGT_CXTID_OTHER);
             x.val = u32(5);
           }),
     CXT_HEADING U8TXT(3) "\n Value: \n Present: \tValue:  5 \n"},
    {"ContextIdChoose",
     built(mgAccEvntPrntMgMgcoContextId,
           [](Arena&, MgMgcoContextId& x) {
             // The value is set to 5 again, but with MGT_CXTID_CHOOSE it must not be printed.
             x.type = u8(MGT_CXTID_CHOOSE);
             x.val = u32(5);
           }),
     CXT_HEADING U8TXT(2)},
    {"RequestIdAlwaysBoth", built(mgAccEvntPrntMgMgcoRequestId, [](Arena&, MgMgcoRequestId&) {}),
     "\n Type ([0]MGT_REQID_ALL [1]MGT_REQID_OTHER): \n Value: "},
    {"StatsParFirstValueOnly",
     built(mgAccEvntPrntMgMgcoStatsPar,
           [](Arena& a, MgMgcoStatsPar& x) {
             // Two values are stored and only the first, 10, is expected. The second is given a
             // different number so that it would stand out.
             MgMgcoValue** v = a.fresh(x.val.num, x.val.vals, 2);
             v[0]->type = u8(1);
             v[0]->u.uint = u32(10);
             v[1]->type = u8(1);
             v[1]->u.uint = u32(20);
           }),
     "\n Package:  NOT Present \n Package Name: \n\n Type: \n Package Value: \n\n Type: " U8TXT(
         1) "\n UINT: \n Present: \tValue:  10 "},
    {"LocalErrorOnlyPresentParts", built(mgAccEvntPrntMgLclErr, [](Arena&, MgLclErr& x) { x.trId = u32(1); }),
     "\n Transaction ID: \n Present: \tValue:  1 "},
    {"PkgdNameWithoutPackage", built(mgAccEvntPrntMgMgcoPkgdName, [](Arena&, MgMgcoPkgdName&) {}),
     "\n Parameter Name: \n Type: "},
    {"LocalDescSdpNotPrinted",
     built(mgAccEvntPrntMgMgcoLocalDesc,
           [](Arena& a, MgMgcoLocalDesc& x) {
             // The text is stored but only its heading is written, and the printer goes straight
             // on to the Annex C parameters.
             x.pres = pres();
             x.sdp = a.osxl("v=0");
           }),
     "\tPresent \n Sdp Info: \n Annex C Parameters:  0 Items "},
    {"SvcChgParStopsAtAuditLabel",
     built(mgAccEvntPrntMgMgcoSvcChgPar,
           [](Arena&, MgMgcoSvcChgPar& x) {
             // The printer ends at the audit item's heading with return code 0. The item's type
             // and the field set after it are both filled in, and neither may appear.
             x.pres = pres();
             x.auditItem.type = u8(12);
             x.svcChgInComp = pres();
           }),
     "\tPresent \n Non Standard Extension: \tNOT Present \n Service Change Method: \tNOT Present "
     "\n Service Change Address: \n Type: \n Version: \n Service Change Profile: \tNOT Present "
     "\n Service Change Reason:  NOT Present \n Delay: \n Mid: \n Type: \n Time Stamp: \tNOT Present "
     "\n Audit Item: "},
    {"AuditItemTerminationAudit",
     built(mgAccEvntPrntMgMgcoAuditItem,
           [](Arena& a, MgMgcoAuditItem& x) {
             // Follows one audit item down three levels: type 12 opens the termination audit, its
             // single element of type 7 opens the digit map descriptor, and type 1 there prints
             // "All".
             x.type = u8(MGT_AUDITITEM_TERMAUDIT);
             MgMgcoIndAudAuditRetParm* r = a.fresh(x.termAudit.num, x.termAudit.parms, 1)[0];
             r->type = u8(7);
             r->u.dm.type = u8(1);
           }),
     "\n audit Item:" U8TXT(12) "\n Termination Audit: \n Number of IndAuddescriptors: " U16TXT(
         1) "\n Item: 1\n\n Type: " U8TXT(7) "\n Digit Map Descriptor: \n Type: " U8TXT(1) " All "},
};
INSTANTIATE_TEST_SUITE_P(Special, Patterns, testing::ValuesIn(kSpecial), caseName);

// Records of the command interface, which no message printer reaches.
const PrintCase kRecords[] = {
    {"UpdateContext",
     built(mgAccEvntPrntMgMgcoUpdateCntxt,
           [](Arena&, MgMgcoUpdateCntxt& x) {
             // The peer stays unset, so its heading stands alone. The context properties are
             // present while both of their parts are absent, which shows that presence is checked
             // at each level.
             x.transId = u32(5);
             x.contextId = MgMgcoContextId{u8(MGT_CXTID_OTHER), u32(2)};
             x.contextProp.pres = pres();
             x.status = u8(1);
           }),
     "\n Transaction ID: \n Present: \tValue:  5 \n Context ID: " CXT_HEADING U8TXT(
         3) "\n Value: \n Present: \tValue:  2 \n\n Peer ID: \n Context Properties: \tPresent "
            "\n Context Properties: \tNOT Present \n Context Audit: \tNOT Present \n Status: " U8TXT(1)},
    {"TransactionIndication",
     built(mgAccEvntPrntMgMgcoInd,
           [](Arena&, MgMgcoInd& x) {
             // The context is left out, so its legend is printed without a value and the printer
             // still goes on to the peer.
             x.transId = u32(5);
             x.peerId = u32(1);
             x.txnPending = pres();
           }),
     "\n Transaction ID: \n Present: \tValue:  5 \n Context ID: " CXT_HEADING
     "\n Peer ID: \n Present: \tValue:  1 \n Error Descriptor: \n\tNOT Present \n\n Transaction Pending: "
     "\n\tPresent "},
    {"CommandResponseBody",
     built(mgAccEvntPrntMgMgcoCommand,
           [](Arena& a, MgMgcoCommand& x) {
             x.cmdType = u8(CH_CMD_TYPE_RSP);
             // The command holds its body by pointer, so the reply must come from the arena to
             // still be there when it is printed. Type MGT_NTFY is 6 in the legend, and its reply,
             // left unset, prints as absent.
             x.u.mgCmdRsp = a.make<MgMgcoCmdReply>();
             x.u.mgCmdRsp->pres = pres();
             x.u.mgCmdRsp->type = u8(MGT_NTFY);
           }),
     CXT_HEADING U8TXT(2) "\tPresent \n Wild: \tNOT Present \n Type \n([0]MGT_ADD\n [1]MGT_MOVE\n "
                          "[2]MGT_MODIFY\n [3]MGT_SUB\n [4]MGT_AUDITCAP\n [5]MGT_AUDITVAL\n [6]MGT_NTFY\n "
                          "[7]MGT_SVCCHG\n): " U8TXT(6) "\n Notify Reply: \tNOT Present "},
    {"ContextChange",
     built(mgAccEvntPrntMgMgcoChCntxt,
           [](Arena&, MgMgcoChCntxt& x) {
             // Only the outer structure and the audit are marked present, so the audit's three
             // flags are each listed as absent.
             x.pres = pres();
             x.cxtAudit.pres = pres();
           }),
     "\tPresent \n Context Properties: \tNOT Present \n Context Audit: \tPresent \n Topology Present: "
     "\tNOT Present \n Emergency Present: \tNOT Present \n Priority Present: \tNOT Present "},
    {"PackagedName",
     built(mgAccEvntPrntMgMgcoPkgdName, [](Arena& a, MgMgcoPkgdName& x) { x.pkg = a.osxl("p"); }),
     "\n Package Name:  Present \n Length:  1 \n Value: \n Hex:  70 \n char:  p\n Parameter Name: \n Type: "},
};
INSTANTIATE_TEST_SUITE_P(Records, Patterns, testing::ValuesIn(kRecords), caseName);

}  // namespace
