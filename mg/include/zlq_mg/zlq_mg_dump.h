/* Text dump of H.248 structures. One printer per kit type,
 * mgAccEvntPrnt<type>, writes the labelled text of one structure to the
 * caller's stream and returns 0, or 1 when it stopped at a choice whose type
 * has no case (what was written before stays on the stream). Printers only
 * read the structure; a null structure or stream prints nothing and returns
 * 0. Counts and lengths are never followed beyond the storage they describe.
 * Stream write errors are not reported. The printers take no lock.
 *
 * muPrntMgcoMsg writes a received message to "eventprint.txt" in the working
 * directory (recreated for each message, owner-only, never through a
 * symbolic link); concurrent dumps are serialised. C and C++. */
#ifndef ZLQ_MG_DUMP_H
#define ZLQ_MG_DUMP_H

#include <stdio.h>

#include <mgkit/mgco_cmd.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- whole message to "eventprint.txt" ---- */

/* Dumps msg; nothing when the file cannot be opened. */
void muPrntMgcoMsg(MgMgcoMsg* msg);
/* The same, returning the message printer's result (0 when no file). */
S16 mgAccEvntPrntMgtMgcoTxnReq(MgMgcoMsg* msg);

/* ---- values ---- */

S16 mgAccEvntPrntS8(S8 val, FILE* fp);
/* The argument is converted to the parameter type before the call, so pick the printer by the
   field's signedness: 200 arrives here unchanged, but would reach mgAccEvntPrntS8 as -56. */
S16 mgAccEvntPrntU8(U8 val, FILE* fp);
S16 mgAccEvntPrntS16(S16 val, FILE* fp);
/* A wider argument is cut to 16 bits without a cast: 70000 would arrive as 4464, which is 70000 -
   65536. Fields of 32 bits belong in mgAccEvntPrntU32. */
S16 mgAccEvntPrntU16(U16 val, FILE* fp);
S16 mgAccEvntPrntS32(S32 val, FILE* fp);
/* Large ids need this one rather than mgAccEvntPrntS32, where 4294967295 would arrive as -1. H.248
   does use that number, as the context id that stands for all contexts. */
S16 mgAccEvntPrntU32(U32 val, FILE* fp);

/* ---- tokens ---- */

S16 mgAccEvntPrntTknPres(const TknPres* x, FILE* fp);
/* Tokens go by pointer, so a caller may hand over an absent one without testing it first. A result
   of 0 therefore does not prove that text was written. */
S16 mgAccEvntPrntTknU8(const TknU8* x, FILE* fp);
/* Takes the same TknU8 as mgAccEvntPrntTknU8, so the compiler cannot notice when the two are
   swapped. The choice rests on what the field means, not on its type. */
S16 mgAccEvntPrntTknPkgId(const TknU8* x, FILE* fp);
S16 mgAccEvntPrntTknU16(const TknU16* x, FILE* fp);
S16 mgAccEvntPrntTknU32(const TknU32* x, FILE* fp);
S16 mgAccEvntPrntTknS32(const TknS32* x, FILE* fp);
/* The string tokens are separate structures, and C linkage rules out overloading, which is why the
   type is part of each name. Casting one kind to another would make the printer read the object by
   the wrong layout. */
S16 mgAccEvntPrntTknStrOSXL(const TknStrOSXL* x, FILE* fp);
S16 mgAccEvntPrntTknStrBSXL(const TknStrBSXL* x, FILE* fp);
S16 mgAccEvntPrntTknStrBMP4(const TknStrBMP4* x, FILE* fp);
S16 mgAccEvntPrntTknStrBMPXL(const TknStrBMPXL* x, FILE* fp);
S16 mgAccEvntPrntTknStr8(const TknStr8* x, FILE* fp);
S16 mgAccEvntPrntTknStr4(const TknStr4* x, FILE* fp);
/* The buffer's bytes go to the kit console, not to fp. */
S16 mgAccEvntPrntTknBuf(const TknBuf* x, FILE* fp);

/* ---- parameters, descriptors, names ---- */

S16 mgAccEvntPrntMgLclErr(const MgLclErr* x, FILE* fp);
/* An H.248 audit of individual properties names the items it wants, so the IndAud types are
   distinct from the types further down that carry values. After changing one printer, look at its
   counterpart too, such as mgAccEvntPrntMgMgcoStreamParm for this one. */
S16 mgAccEvntPrntMgMgcoIndAudStreamParm(const MgMgcoIndAudStreamParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudStreamDesc(const MgMgcoIndAudStreamDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudTermStateDesc(const MgMgcoIndAudTermStateDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudMediaParm(const MgMgcoIndAudMediaParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudSigLst(const MgMgcoIndAudSigLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudEventSpecParm(const MgMgcoIndAudEventSpecParm* x, FILE* fp);
/* The order here does not follow nesting: the stream descriptor stands before this local control
   descriptor. With the prototypes declared ahead, printers may call one another whatever the order
   of their definitions. */
S16 mgAccEvntPrntMgMgcoIndAudLclCtlDesc(const MgMgcoIndAudLclCtlDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudTermStateParm(const MgMgcoIndAudTermStateParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudMediaDesc(const MgMgcoIndAudMediaDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudLocalDesc(const MgMgcoIndAudLocalDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudStreamMode(const MgMgcoIndAudStreamMode* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudLocalParm(const MgMgcoIndAudLocalParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudPropParmLst(const MgMgcoIndAudPropParmLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudPropGrp(const MgMgcoIndAudPropGrp* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudSvcState(const MgMgcoIndAudSvcState* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudSigReq(const MgMgcoIndAudSigReq* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudSignalsDesc(const MgMgcoIndAudSignalsDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudEvtsDesc(const MgMgcoIndAudEvtsDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudEventSpecParmLst(const MgMgcoIndAudEventSpecParmLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudEvtBufferDesc(const MgMgcoIndAudEvtBufferDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudPropParm(const MgMgcoIndAudPropParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudSigPar(const MgMgcoIndAudSigPar* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudSigParLst(const MgMgcoIndAudSigParLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudAuditRetParm(const MgMgcoIndAudAuditRetParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoPkgsItem(const MgMgcoPkgsItem* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIndAudTermAudit(const MgMgcoIndAudTermAudit* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoAuditItem(const MgMgcoAuditItem* x, FILE* fp);

/* In H.248 this id ties reported events to the Events descriptor that asked for them, so equal
   numbers in two dumps match a Notify with its request. */
S16 mgAccEvntPrntMgMgcoRequestId(const MgMgcoRequestId* x, FILE* fp);
/* Three H.248 context ids are not ordinary contexts: 0 is the null context, 4294967294 asks the
   gateway to choose one, and 4294967295 means all of them. */
S16 mgAccEvntPrntMgMgcoContextId(const MgMgcoContextId* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoPathName(const MgMgcoPathName* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoWildcard(const MgMgcoWildcard* x, FILE* fp);
/* An H.248 termination id may hold wildcards. A request that lets the gateway choose is answered
   with the real id, so the ids in a request and its reply need not be equal. */
S16 mgAccEvntPrntMgMgcoTermId(const MgMgcoTermId* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTermIdLst(const MgMgcoTermIdLst* x, FILE* fp);
/* H.248 text gives the time as eight digits that end in hundredths of a second: 13204550 is
   13:20:45.50. */
S16 mgAccEvntPrntMgMgcoTimeStamp(const MgMgcoTimeStamp* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoName(const MgMgcoName* x, FILE* fp);
/* Both halves of a packaged name count. In al/of the item "of" has its meaning only within package
   "al", so compare the pair and not the item alone. */
S16 mgAccEvntPrntMgMgcoPkgdName(const MgMgcoPkgdName* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSigName(const MgMgcoSigName* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSigLst(const MgMgcoSigLst* x, FILE* fp);

/* A printer that calls another has to pass a nested result of 1 on to its own caller. Otherwise
   the outer call would report 0 for text that was cut short. */
S16 mgAccEvntPrntMgMgcoFileUrl(const MgMgcoFileUrl* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoHostPort(const MgMgcoHostPort* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoUsrPw(const MgMgcoUsrPw* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoLogin(const MgMgcoLogin* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoPathType(const MgMgcoPathType* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoFtpUrl(const MgMgcoFtpUrl* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoPathSearch(const MgMgcoPathSearch* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoHttpUrl(const MgMgcoHttpUrl* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoProvSegSpec(const MgMgcoProvSegSpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTodSpec(const MgMgcoTodSpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoDateSpec(const MgMgcoDateSpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoMoneySpec(const MgMgcoMoneySpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoIntSpec(const MgMgcoIntSpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoVvarSpec(const MgMgcoVvarSpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSelType(const MgMgcoSelType* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSelSpecLst(const MgMgcoSelSpecLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSelList(const MgMgcoSelList* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoVarSegSpec(const MgMgcoVarSegSpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSpec(const MgMgcoSpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSegSpec(const MgMgcoSegSpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoAnncSpec(const MgMgcoAnncSpec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoValue(const MgMgcoValue* x, FILE* fp);

S16 mgAccEvntPrntMgMgcoAuthHdr(const MgMgcoAuthHdr* x, FILE* fp);
/* The port is optional in H.248. Without one the default is 2944 for the text encoding and 2945
   for the binary one, so an absent port must not be read as port 0. */
S16 mgAccEvntPrntMgMgcoDomAddrPort(const MgMgcoDomAddrPort* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoDomNamePort(const MgMgcoDomNamePort* x, FILE* fp);
/* A message id is a choice between several address and name forms, the kind of structure where the
   result 1 can arise. If the kit gains a form, the printer needs a case for it. */
S16 mgAccEvntPrntMgMgcoMid(const MgMgcoMid* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoErrDesc(const MgMgcoErrDesc* x, FILE* fp);
/* The order of the two terminations matters for a one-way topology: A, B, one-way lets media flow
   from A to B but not back. Both-way and isolate mean the same in either order. */
S16 mgAccEvntPrntMgMgcoTopoDesc(const MgMgcoTopoDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTopoDescLst(const MgMgcoTopoDescLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoContextProps(const MgMgcoContextProps* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoContextAudit(const MgMgcoContextAudit* x, FILE* fp);

S16 mgAccEvntPrntMgMgcoValLst(const MgMgcoValLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoValRng(const MgMgcoValRng* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoParmValue(const MgMgcoParmValue* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoPropParm(const MgMgcoPropParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoPropParmLst(const MgMgcoPropParmLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoLocalParm(const MgMgcoLocalParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoLclCtlDesc(const MgMgcoLclCtlDesc* x, FILE* fp);
/* Separate groups are alternatives to pick from in H.248, while the properties inside one group
   belong together. Text that lost the group borders would change the meaning. */
S16 mgAccEvntPrntMgMgcoPropGrpLst(const MgMgcoPropGrpLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoLocalDesc(const MgMgcoLocalDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTermStateParm(const MgMgcoTermStateParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTermStateDesc(const MgMgcoTermStateDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoStreamParm(const MgMgcoStreamParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoStreamDesc(const MgMgcoStreamDesc* x, FILE* fp);
/* Stream parameters given directly in a Media descriptor, outside a stream descriptor, belong to
   stream 1 in H.248. */
S16 mgAccEvntPrntMgMgcoMediaPar(const MgMgcoMediaPar* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoMediaDesc(const MgMgcoMediaDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoH221NonStd(const MgMgcoH221NonStd* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoNonStdId(const MgMgcoNonStdId* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoModemType(const MgMgcoModemType* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoModemTypeLst(const MgMgcoModemTypeLst* x, FILE* fp);

/* ---- signals, events, commands, replies, transactions, message ---- */

S16 mgAccEvntPrntMgMgcoNonStdExtn(const MgMgcoNonStdExtn* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoModemDesc(const MgMgcoModemDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoMuxDesc(const MgMgcoMuxDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEvtOther(const MgMgcoEvtOther* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoNtfyCmpl(const MgMgcoNtfyCmpl* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSigPar(const MgMgcoSigPar* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSigParLst(const MgMgcoSigParLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSignalsReq(const MgMgcoSignalsReq* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSignalsReqLst(const MgMgcoSignalsReqLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSignalsLst(const MgMgcoSignalsLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSignalsParm(const MgMgcoSignalsParm* x, FILE* fp);
/* An empty Signals descriptor is meaningful in H.248: it stops the signals being played. It
   differs from a descriptor that is absent. */
S16 mgAccEvntPrntMgMgcoSignalsDesc(const MgMgcoSignalsDesc* x, FILE* fp);

S16 mgAccEvntPrntMgMgcoDigRng(const MgMgcoDigRng* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoDigMapLet(const MgMgcoDigMapLet* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoDigMapRng(const MgMgcoDigMapRng* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoDigStrElem(const MgMgcoDigStrElem* x, FILE* fp);
/* In H.248 a dot repeats the element before it zero or more times, so 1x. matches 1, 15 and 1503.
   The order of the elements is part of the pattern. */
S16 mgAccEvntPrntMgMgcoDigStr(const MgMgcoDigStr* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoDigMap(const MgMgcoDigMap* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoDigMapVal(const MgMgcoDigMapVal* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEvtDM(const MgMgcoEvtDM* x, FILE* fp);
/* H.248 lets a digit map be referred to by name, with its value defined earlier. The dump of one
   message therefore need not show the pattern in force. */
S16 mgAccEvntPrntMgMgcoDigMapDesc(const MgMgcoDigMapDesc* x, FILE* fp);

S16 mgAccEvntPrntMgMgcoEvtParSec(const MgMgcoEvtParSec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEvtParSecLst(const MgMgcoEvtParSecLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEvtSec(const MgMgcoEvtSec* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEvtSecLst(const MgMgcoEvtSecLst* x, FILE* fp);
/* H.248 ends embedding after one level: an embedded Events descriptor may carry signals with its
   events, but no further embedded events. That bounds how deep these printers have to nest. */
S16 mgAccEvntPrntMgMgcoEmbedFirst(const MgMgcoEmbedFirst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEmbWithSig(const MgMgcoEmbWithSig* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEvtPar(const MgMgcoEvtPar* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEvtParLst(const MgMgcoEvtParLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoReqEvt(const MgMgcoReqEvt* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEvtLst(const MgMgcoEvtLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoReqEvtDesc(const MgMgcoReqEvtDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoEvBufDesc(const MgMgcoEvBufDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoObsEvt(const MgMgcoObsEvt* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoObsEvtLst(const MgMgcoObsEvtLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoObsEvtDesc(const MgMgcoObsEvtDesc* x, FILE* fp);

S16 mgAccEvntPrntMgMgcoAuditDesc(const MgMgcoAuditDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoAmmDesc(const MgMgcoAmmDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoAmmDescLst(const MgMgcoAmmDescLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoStatsPar(const MgMgcoStatsPar* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoStatsDesc(const MgMgcoStatsDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoPkgsDesc(const MgMgcoPkgsDesc* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoAudRetParm(const MgMgcoAudRetParm* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTermAuditRes(const MgMgcoTermAuditRes* x, FILE* fp);

/* Add, Modify and Move requests have the same form in H.248, so a change to this printer has to
   suit all three. */
S16 mgAccEvntPrntMgMgcoAmmReq(const MgMgcoAmmReq* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSubAudReq(const MgMgcoSubAudReq* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoNtfyReq(const MgMgcoNtfyReq* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSvcChgMethod(const MgMgcoSvcChgMethod* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSvcChgProf(const MgMgcoSvcChgProf* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSvcChgPar(const MgMgcoSvcChgPar* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSvcChgReq(const MgMgcoSvcChgReq* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoCmd(const MgMgcoCmd* x, FILE* fp);
/* Keep three similar names apart: MgMgcoCmd, MgMgcoCommandReq and MgMgcoCommand are different
   types, and the last is a user-interface record that no message leads to. */
S16 mgAccEvntPrntMgMgcoCommandReq(const MgMgcoCommandReq* x, FILE* fp);
/* Commands of one action run in the order listed, and a failing one that is not marked optional
   stops the rest. The list of replies can therefore be shorter than this one. */
S16 mgAccEvntPrntMgMgcoCmdReqLst(const MgMgcoCmdReqLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoActionReq(const MgMgcoActionReq* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoActionLst(const MgMgcoActionLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTxnReq(const MgMgcoTxnReq* x, FILE* fp);

S16 mgAccEvntPrntMgMgcoAmmsReply(const MgMgcoAmmsReply* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoAuditOther(const MgMgcoAuditOther* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoAuditReply(const MgMgcoAuditReply* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoNtfyReply(const MgMgcoNtfyReply* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSvcChgResPar(const MgMgcoSvcChgResPar* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSvcChgRes(const MgMgcoSvcChgRes* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoSvcChgReply(const MgMgcoSvcChgReply* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoCmdReply(const MgMgcoCmdReply* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoCmdReplyLst(const MgMgcoCmdReplyLst* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoCxtCmdReply(const MgMgcoCxtCmdReply* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoErrCmdRepSet(const MgMgcoErrCmdRepSet* x, FILE* fp);
/* An error and command replies can stand side by side in an H.248 action reply, since commands
   before the failing one have already run. */
S16 mgAccEvntPrntMgMgcoActnReply(const MgMgcoActnReply* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoActnReplyLst(const MgMgcoActnReplyLst* x, FILE* fp);

S16 mgAccEvntPrntMgMgcoTxnReply(const MgMgcoTxnReply* x, FILE* fp);
/* Pending is not the final answer: the request is still being worked on, and its reply follows
   under the same transaction id. */
S16 mgAccEvntPrntMgMgcoTxnPend(const MgMgcoTxnPend* x, FILE* fp);
/* An acknowledgement covers one transaction id or an inclusive range: first 3 and last 5
   acknowledge 3, 4 and 5. */
S16 mgAccEvntPrntMgMgcoTxnAck(const MgMgcoTxnAck* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTxnRspAck(const MgMgcoTxnRspAck* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTxn(const MgMgcoTxn* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoTxnLst(const MgMgcoTxnLst* x, FILE* fp);
/* An H.248 message body holds either one error descriptor or a list of transactions, not both. */
S16 mgAccEvntPrntMgMgcoMsgBody(const MgMgcoMsgBody* x, FILE* fp);
/* Call this directly to dump a message to a stream of your own instead of "eventprint.txt". The
   serialisation belongs to the file dump, so threads that share a stream here must take turns
   themselves. */
S16 mgAccEvntPrntMgMgcoMsg(const MgMgcoMsg* x, FILE* fp);

/* ---- user-interface records (not reached from a message) ---- */

S16 mgAccEvntPrntMgMgcoCommand(const MgMgcoCommand* x, FILE* fp);
/* The file dump starts from an MgMgcoMsg and does not come here, so the caller supplies the stream
   and closes it. */
S16 mgAccEvntPrntMgMgcoChCntxt(const MgMgcoChCntxt* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoUpdateCntxt(const MgMgcoUpdateCntxt* x, FILE* fp);
S16 mgAccEvntPrntMgMgcoInd(const MgMgcoInd* x, FILE* fp);

#ifdef __cplusplus
}
#endif

#endif /* ZLQ_MG_DUMP_H */
