// The printers under the short names used where one printer calls another:
// what follows mgAccEvntPrntMgMgco (TermId), or mgAccEvntPrnt for tokens
// (TknU16), with OSXL, BSXL, BMP4, BMPXL, Str8 and Str4 for the strings.
#ifndef ZLQ_MG_DUMP_PRINTERS_H
#define ZLQ_MG_DUMP_PRINTERS_H

#include "dump_out.h"

namespace zlq::dump::p {

// Binds extern "C" printers to short typed function pointers, so that a call such as o.put("\n
// Command: ", p::Cmd, x->cmd) reads as label, printer, member. Out::put and the list templates
// deduce T from the printer and the data together, so a pair whose types differ does not compile.
// The constants hold no state and are fixed at compile time, and inline lets all source files that
// include the header share one definition. A constant here can hide the global type of the same
// name, hence the leading :: on the types.
inline constexpr Printer<::TknPres> TknPres = mgAccEvntPrntTknPres;
inline constexpr Printer<::TknU8> TknU8 = mgAccEvntPrntTknU8;
// Takes the same token type as TknU8, so the compiler cannot catch one being passed for the other.
// The leading :: is required here: the constant TknU8 declared just above already hides the type
// of that name.
inline constexpr Printer<::TknU8> TknPkgId = mgAccEvntPrntTknPkgId;
// shortList and plainList call this function by its long name and ignore its result, so a non-zero
// return for the count does not end a list. Passed to put, as packageHeader does with the package
// id, a non-zero return stops the Out.
inline constexpr Printer<::TknU16> TknU16 = mgAccEvntPrntTknU16;
inline constexpr Printer<::TknU32> TknU32 = mgAccEvntPrntTknU32;
inline constexpr Printer<::TknS32> TknS32 = mgAccEvntPrntTknS32;
// Serves the service change reason under this name and the package name in packageHeader under the
// long one, so a change to its layout shows in both places.
inline constexpr Printer<::TknStrOSXL> OSXL = mgAccEvntPrntTknStrOSXL;
inline constexpr Printer<::TknStrBSXL> BSXL = mgAccEvntPrntTknStrBSXL;
inline constexpr Printer<::TknStrBMP4> BMP4 = mgAccEvntPrntTknStrBMP4;
inline constexpr Printer<::TknStrBMPXL> BMPXL = mgAccEvntPrntTknStrBMPXL;
inline constexpr Printer<::TknStr8> Str8 = mgAccEvntPrntTknStr8;
inline constexpr Printer<::TknStr4> Str4 = mgAccEvntPrntTknStr4;
inline constexpr Printer<::TknBuf> TknBuf = mgAccEvntPrntTknBuf;
// Not one of the MgMgco printers, so only mgAccEvntPrnt is dropped and Mg stays in the short name.
inline constexpr Printer<::MgLclErr> MgLclErr = mgAccEvntPrntMgLclErr;
// IndAud is kept in the short names from here on because the rest alone would clash:
// IndAudStreamParm and StreamParm are separate constants for separate structures, and the same
// holds for StreamDesc, MediaDesc, PropParm and others below.
inline constexpr Printer<::MgMgcoIndAudStreamParm> IndAudStreamParm = mgAccEvntPrntMgMgcoIndAudStreamParm;
inline constexpr Printer<::MgMgcoIndAudStreamDesc> IndAudStreamDesc = mgAccEvntPrntMgMgcoIndAudStreamDesc;
inline constexpr Printer<::MgMgcoIndAudTermStateDesc> IndAudTermStateDesc =
    mgAccEvntPrntMgMgcoIndAudTermStateDesc;
inline constexpr Printer<::MgMgcoIndAudMediaParm> IndAudMediaParm = mgAccEvntPrntMgMgcoIndAudMediaParm;
inline constexpr Printer<::MgMgcoIndAudSigLst> IndAudSigLst = mgAccEvntPrntMgMgcoIndAudSigLst;
inline constexpr Printer<::MgMgcoIndAudEventSpecParm> IndAudEventSpecParm =
    mgAccEvntPrntMgMgcoIndAudEventSpecParm;
inline constexpr Printer<::MgMgcoIndAudLclCtlDesc> IndAudLclCtlDesc = mgAccEvntPrntMgMgcoIndAudLclCtlDesc;
inline constexpr Printer<::MgMgcoIndAudTermStateParm> IndAudTermStateParm =
    mgAccEvntPrntMgMgcoIndAudTermStateParm;
inline constexpr Printer<::MgMgcoIndAudMediaDesc> IndAudMediaDesc = mgAccEvntPrntMgMgcoIndAudMediaDesc;
inline constexpr Printer<::MgMgcoIndAudLocalDesc> IndAudLocalDesc = mgAccEvntPrntMgMgcoIndAudLocalDesc;
inline constexpr Printer<::MgMgcoIndAudStreamMode> IndAudStreamMode = mgAccEvntPrntMgMgcoIndAudStreamMode;
inline constexpr Printer<::MgMgcoIndAudLocalParm> IndAudLocalParm = mgAccEvntPrntMgMgcoIndAudLocalParm;
inline constexpr Printer<::MgMgcoIndAudPropParmLst> IndAudPropParmLst = mgAccEvntPrntMgMgcoIndAudPropParmLst;
inline constexpr Printer<::MgMgcoIndAudPropGrp> IndAudPropGrp = mgAccEvntPrntMgMgcoIndAudPropGrp;
inline constexpr Printer<::MgMgcoIndAudSvcState> IndAudSvcState = mgAccEvntPrntMgMgcoIndAudSvcState;
inline constexpr Printer<::MgMgcoIndAudSigReq> IndAudSigReq = mgAccEvntPrntMgMgcoIndAudSigReq;
inline constexpr Printer<::MgMgcoIndAudSignalsDesc> IndAudSignalsDesc = mgAccEvntPrntMgMgcoIndAudSignalsDesc;
inline constexpr Printer<::MgMgcoIndAudEvtsDesc> IndAudEvtsDesc = mgAccEvntPrntMgMgcoIndAudEvtsDesc;
inline constexpr Printer<::MgMgcoIndAudEventSpecParmLst> IndAudEventSpecParmLst =
    mgAccEvntPrntMgMgcoIndAudEventSpecParmLst;
inline constexpr Printer<::MgMgcoIndAudEvtBufferDesc> IndAudEvtBufferDesc =
    mgAccEvntPrntMgMgcoIndAudEvtBufferDesc;
inline constexpr Printer<::MgMgcoIndAudPropParm> IndAudPropParm = mgAccEvntPrntMgMgcoIndAudPropParm;
inline constexpr Printer<::MgMgcoIndAudSigPar> IndAudSigPar = mgAccEvntPrntMgMgcoIndAudSigPar;
inline constexpr Printer<::MgMgcoIndAudSigParLst> IndAudSigParLst = mgAccEvntPrntMgMgcoIndAudSigParLst;
inline constexpr Printer<::MgMgcoIndAudAuditRetParm> IndAudAuditRetParm =
    mgAccEvntPrntMgMgcoIndAudAuditRetParm;
// Element printer for the list in PkgsDesc. The list template skips null entries after writing
// their header, so this function is not called for them.
inline constexpr Printer<::MgMgcoPkgsItem> PkgsItem = mgAccEvntPrntMgMgcoPkgsItem;
inline constexpr Printer<::MgMgcoIndAudTermAudit> IndAudTermAudit = mgAccEvntPrntMgMgcoIndAudTermAudit;
// Element printer for the list in AuditDesc. A non-zero return ends that list at once, and
// AuditDesc turns it into a stop of its own Out.
inline constexpr Printer<::MgMgcoAuditItem> AuditItem = mgAccEvntPrntMgMgcoAuditItem;
inline constexpr Printer<::MgMgcoRequestId> RequestId = mgAccEvntPrntMgMgcoRequestId;
// ActionReq passes the context id without testing it for presence, unlike ContextProps and
// ContextAudit, so the label before it appears for absent ids too.
inline constexpr Printer<::MgMgcoContextId> ContextId = mgAccEvntPrntMgMgcoContextId;
inline constexpr Printer<::MgMgcoPathName> PathName = mgAccEvntPrntMgMgcoPathName;
inline constexpr Printer<::MgMgcoWildcard> Wildcard = mgAccEvntPrntMgMgcoWildcard;
// Takes one termination, while TermIdLst below takes the whole list. Code that wants just the
// first entry gets it from firstTermId, which may return null, so the pointer must be tested
// before it is dereferenced for put.
inline constexpr Printer<::MgMgcoTermId> TermId = mgAccEvntPrntMgMgcoTermId;
inline constexpr Printer<::MgMgcoTermIdLst> TermIdLst = mgAccEvntPrntMgMgcoTermIdLst;
inline constexpr Printer<::MgMgcoTimeStamp> TimeStamp = mgAccEvntPrntMgMgcoTimeStamp;
// Used for the statistic's name in StatsPar and for the profile's name in SvcChgProf; a change to
// what it prints alters both.
inline constexpr Printer<::MgMgcoName> Name = mgAccEvntPrntMgMgcoName;
inline constexpr Printer<::MgMgcoPkgdName> PkgdName = mgAccEvntPrntMgMgcoPkgdName;
inline constexpr Printer<::MgMgcoSigName> SigName = mgAccEvntPrntMgMgcoSigName;
inline constexpr Printer<::MgMgcoSigLst> SigLst = mgAccEvntPrntMgMgcoSigLst;
inline constexpr Printer<::MgMgcoFileUrl> FileUrl = mgAccEvntPrntMgMgcoFileUrl;
inline constexpr Printer<::MgMgcoHostPort> HostPort = mgAccEvntPrntMgMgcoHostPort;
inline constexpr Printer<::MgMgcoUsrPw> UsrPw = mgAccEvntPrntMgMgcoUsrPw;
inline constexpr Printer<::MgMgcoLogin> Login = mgAccEvntPrntMgMgcoLogin;
inline constexpr Printer<::MgMgcoPathType> PathType = mgAccEvntPrntMgMgcoPathType;
inline constexpr Printer<::MgMgcoFtpUrl> FtpUrl = mgAccEvntPrntMgMgcoFtpUrl;
inline constexpr Printer<::MgMgcoPathSearch> PathSearch = mgAccEvntPrntMgMgcoPathSearch;
inline constexpr Printer<::MgMgcoHttpUrl> HttpUrl = mgAccEvntPrntMgMgcoHttpUrl;
inline constexpr Printer<::MgMgcoProvSegSpec> ProvSegSpec = mgAccEvntPrntMgMgcoProvSegSpec;
inline constexpr Printer<::MgMgcoTodSpec> TodSpec = mgAccEvntPrntMgMgcoTodSpec;
inline constexpr Printer<::MgMgcoDateSpec> DateSpec = mgAccEvntPrntMgMgcoDateSpec;
inline constexpr Printer<::MgMgcoMoneySpec> MoneySpec = mgAccEvntPrntMgMgcoMoneySpec;
inline constexpr Printer<::MgMgcoIntSpec> IntSpec = mgAccEvntPrntMgMgcoIntSpec;
inline constexpr Printer<::MgMgcoVvarSpec> VvarSpec = mgAccEvntPrntMgMgcoVvarSpec;
inline constexpr Printer<::MgMgcoSelType> SelType = mgAccEvntPrntMgMgcoSelType;
// SelSpecLst and SelList differ by a few letters but are bound to different functions. The short
// name has to match the tail of the long function name, not a description of the data.
inline constexpr Printer<::MgMgcoSelSpecLst> SelSpecLst = mgAccEvntPrntMgMgcoSelSpecLst;
inline constexpr Printer<::MgMgcoSelList> SelList = mgAccEvntPrntMgMgcoSelList;
inline constexpr Printer<::MgMgcoVarSegSpec> VarSegSpec = mgAccEvntPrntMgMgcoVarSegSpec;
inline constexpr Printer<::MgMgcoSpec> Spec = mgAccEvntPrntMgMgcoSpec;
inline constexpr Printer<::MgMgcoSegSpec> SegSpec = mgAccEvntPrntMgMgcoSegSpec;
inline constexpr Printer<::MgMgcoAnncSpec> AnncSpec = mgAccEvntPrntMgMgcoAnncSpec;
// put takes a reference and hands the printer its address, so a pointer must be tested before it
// is dereferenced for the call. StatsPar does this with the first entry of its value list.
inline constexpr Printer<::MgMgcoValue> Value = mgAccEvntPrntMgMgcoValue;
inline constexpr Printer<::MgMgcoAuthHdr> AuthHdr = mgAccEvntPrntMgMgcoAuthHdr;
inline constexpr Printer<::MgMgcoDomAddrPort> DomAddrPort = mgAccEvntPrntMgMgcoDomAddrPort;
inline constexpr Printer<::MgMgcoDomNamePort> DomNamePort = mgAccEvntPrntMgMgcoDomNamePort;
// SvcChgPar calls this twice, for the service change address and for mgcId. Only the labels in
// front tell the two apart in the dump.
inline constexpr Printer<::MgMgcoMid> Mid = mgAccEvntPrntMgMgcoMid;
inline constexpr Printer<::MgMgcoErrDesc> ErrDesc = mgAccEvntPrntMgMgcoErrDesc;
inline constexpr Printer<::MgMgcoTopoDesc> TopoDesc = mgAccEvntPrntMgMgcoTopoDesc;
inline constexpr Printer<::MgMgcoTopoDescLst> TopoDescLst = mgAccEvntPrntMgMgcoTopoDescLst;
// ActionReq calls this only when the presence flag inside the context properties is set, so absent
// properties leave no label there.
inline constexpr Printer<::MgMgcoContextProps> ContextProps = mgAccEvntPrntMgMgcoContextProps;
inline constexpr Printer<::MgMgcoContextAudit> ContextAudit = mgAccEvntPrntMgMgcoContextAudit;
inline constexpr Printer<::MgMgcoValLst> ValLst = mgAccEvntPrntMgMgcoValLst;
inline constexpr Printer<::MgMgcoValRng> ValRng = mgAccEvntPrntMgMgcoValRng;
inline constexpr Printer<::MgMgcoParmValue> ParmValue = mgAccEvntPrntMgMgcoParmValue;
inline constexpr Printer<::MgMgcoPropParm> PropParm = mgAccEvntPrntMgMgcoPropParm;
inline constexpr Printer<::MgMgcoPropParmLst> PropParmLst = mgAccEvntPrntMgMgcoPropParmLst;
inline constexpr Printer<::MgMgcoLocalParm> LocalParm = mgAccEvntPrntMgMgcoLocalParm;
inline constexpr Printer<::MgMgcoLclCtlDesc> LclCtlDesc = mgAccEvntPrntMgMgcoLclCtlDesc;
inline constexpr Printer<::MgMgcoPropGrpLst> PropGrpLst = mgAccEvntPrntMgMgcoPropGrpLst;
inline constexpr Printer<::MgMgcoLocalDesc> LocalDesc = mgAccEvntPrntMgMgcoLocalDesc;
inline constexpr Printer<::MgMgcoTermStateParm> TermStateParm = mgAccEvntPrntMgMgcoTermStateParm;
inline constexpr Printer<::MgMgcoTermStateDesc> TermStateDesc = mgAccEvntPrntMgMgcoTermStateDesc;
inline constexpr Printer<::MgMgcoStreamParm> StreamParm = mgAccEvntPrntMgMgcoStreamParm;
inline constexpr Printer<::MgMgcoStreamDesc> StreamDesc = mgAccEvntPrntMgMgcoStreamDesc;
inline constexpr Printer<::MgMgcoMediaPar> MediaPar = mgAccEvntPrntMgMgcoMediaPar;
// Shared by AmmDesc and AudRetParm, so media in a request and media in an audit result print
// alike. The modem, mux, requested events, event buffer, signals, digit map and statistics
// descriptors are shared in the same way.
inline constexpr Printer<::MgMgcoMediaDesc> MediaDesc = mgAccEvntPrntMgMgcoMediaDesc;
inline constexpr Printer<::MgMgcoH221NonStd> H221NonStd = mgAccEvntPrntMgMgcoH221NonStd;
// SvcChgMethod and SvcChgPar both have a member called extn, but with different types: the
// method's goes to NonStdId and the parameter's to NonStdExtn.
inline constexpr Printer<::MgMgcoNonStdId> NonStdId = mgAccEvntPrntMgMgcoNonStdId;
inline constexpr Printer<::MgMgcoModemType> ModemType = mgAccEvntPrntMgMgcoModemType;
inline constexpr Printer<::MgMgcoModemTypeLst> ModemTypeLst = mgAccEvntPrntMgMgcoModemTypeLst;
inline constexpr Printer<::MgMgcoNonStdExtn> NonStdExtn = mgAccEvntPrntMgMgcoNonStdExtn;
inline constexpr Printer<::MgMgcoModemDesc> ModemDesc = mgAccEvntPrntMgMgcoModemDesc;
inline constexpr Printer<::MgMgcoMuxDesc> MuxDesc = mgAccEvntPrntMgMgcoMuxDesc;
inline constexpr Printer<::MgMgcoEvtOther> EvtOther = mgAccEvntPrntMgMgcoEvtOther;
inline constexpr Printer<::MgMgcoNtfyCmpl> NtfyCmpl = mgAccEvntPrntMgMgcoNtfyCmpl;
inline constexpr Printer<::MgMgcoSigPar> SigPar = mgAccEvntPrntMgMgcoSigPar;
inline constexpr Printer<::MgMgcoSigParLst> SigParLst = mgAccEvntPrntMgMgcoSigParLst;
inline constexpr Printer<::MgMgcoSignalsReq> SignalsReq = mgAccEvntPrntMgMgcoSignalsReq;
inline constexpr Printer<::MgMgcoSignalsReqLst> SignalsReqLst = mgAccEvntPrntMgMgcoSignalsReqLst;
inline constexpr Printer<::MgMgcoSignalsLst> SignalsLst = mgAccEvntPrntMgMgcoSignalsLst;
inline constexpr Printer<::MgMgcoSignalsParm> SignalsParm = mgAccEvntPrntMgMgcoSignalsParm;
inline constexpr Printer<::MgMgcoSignalsDesc> SignalsDesc = mgAccEvntPrntMgMgcoSignalsDesc;
inline constexpr Printer<::MgMgcoDigRng> DigRng = mgAccEvntPrntMgMgcoDigRng;
inline constexpr Printer<::MgMgcoDigMapLet> DigMapLet = mgAccEvntPrntMgMgcoDigMapLet;
inline constexpr Printer<::MgMgcoDigMapRng> DigMapRng = mgAccEvntPrntMgMgcoDigMapRng;
inline constexpr Printer<::MgMgcoDigStrElem> DigStrElem = mgAccEvntPrntMgMgcoDigStrElem;
inline constexpr Printer<::MgMgcoDigStr> DigStr = mgAccEvntPrntMgMgcoDigStr;
inline constexpr Printer<::MgMgcoDigMap> DigMap = mgAccEvntPrntMgMgcoDigMap;
inline constexpr Printer<::MgMgcoDigMapVal> DigMapVal = mgAccEvntPrntMgMgcoDigMapVal;
inline constexpr Printer<::MgMgcoEvtDM> EvtDM = mgAccEvntPrntMgMgcoEvtDM;
inline constexpr Printer<::MgMgcoDigMapDesc> DigMapDesc = mgAccEvntPrntMgMgcoDigMapDesc;
// Sec belongs to the type name, so EvtParSec, EvtSec and their lists take other structures than
// EvtPar and EvtParLst further down.
inline constexpr Printer<::MgMgcoEvtParSec> EvtParSec = mgAccEvntPrntMgMgcoEvtParSec;
inline constexpr Printer<::MgMgcoEvtParSecLst> EvtParSecLst = mgAccEvntPrntMgMgcoEvtParSecLst;
inline constexpr Printer<::MgMgcoEvtSec> EvtSec = mgAccEvntPrntMgMgcoEvtSec;
inline constexpr Printer<::MgMgcoEvtSecLst> EvtSecLst = mgAccEvntPrntMgMgcoEvtSecLst;
inline constexpr Printer<::MgMgcoEmbedFirst> EmbedFirst = mgAccEvntPrntMgMgcoEmbedFirst;
inline constexpr Printer<::MgMgcoEmbWithSig> EmbWithSig = mgAccEvntPrntMgMgcoEmbWithSig;
inline constexpr Printer<::MgMgcoEvtPar> EvtPar = mgAccEvntPrntMgMgcoEvtPar;
inline constexpr Printer<::MgMgcoEvtParLst> EvtParLst = mgAccEvntPrntMgMgcoEvtParLst;
inline constexpr Printer<::MgMgcoReqEvt> ReqEvt = mgAccEvntPrntMgMgcoReqEvt;
inline constexpr Printer<::MgMgcoEvtLst> EvtLst = mgAccEvntPrntMgMgcoEvtLst;
inline constexpr Printer<::MgMgcoReqEvtDesc> ReqEvtDesc = mgAccEvntPrntMgMgcoReqEvtDesc;
// Spelt Ev, not Evt as in the neighbouring names, because the function behind it is spelt so. A
// search for the short name therefore still finds the function.
inline constexpr Printer<::MgMgcoEvBufDesc> EvBufDesc = mgAccEvntPrntMgMgcoEvBufDesc;
inline constexpr Printer<::MgMgcoObsEvt> ObsEvt = mgAccEvntPrntMgMgcoObsEvt;
inline constexpr Printer<::MgMgcoObsEvtLst> ObsEvtLst = mgAccEvntPrntMgMgcoObsEvtLst;
// Used for notify requests and for audit results. AmmDesc has no case for this descriptor, so it
// does not reach this printer from an Amm descriptor list.
inline constexpr Printer<::MgMgcoObsEvtDesc> ObsEvtDesc = mgAccEvntPrntMgMgcoObsEvtDesc;
// Reached from AmmDesc and SubAudReq. AudRetParm writes just a label for its audit case and does
// not call this.
inline constexpr Printer<::MgMgcoAuditDesc> AuditDesc = mgAccEvntPrntMgMgcoAuditDesc;
// Returns 1 when the type is present but has no case. As the element printer of AmmDescLst it then
// ends that list, and the 1 passes through AmmReq and Cmd to the command list.
inline constexpr Printer<::MgMgcoAmmDesc> AmmDesc = mgAccEvntPrntMgMgcoAmmDesc;
inline constexpr Printer<::MgMgcoAmmDescLst> AmmDescLst = mgAccEvntPrntMgMgcoAmmDescLst;
inline constexpr Printer<::MgMgcoStatsPar> StatsPar = mgAccEvntPrntMgMgcoStatsPar;
inline constexpr Printer<::MgMgcoStatsDesc> StatsDesc = mgAccEvntPrntMgMgcoStatsDesc;
inline constexpr Printer<::MgMgcoPkgsDesc> PkgsDesc = mgAccEvntPrntMgMgcoPkgsDesc;
inline constexpr Printer<::MgMgcoAudRetParm> AudRetParm = mgAccEvntPrntMgMgcoAudRetParm;
inline constexpr Printer<::MgMgcoTermAuditRes> TermAuditRes = mgAccEvntPrntMgMgcoTermAuditRes;
// One printer for Add, Move and Modify, whose union members in Cmd share this type. It returns 0
// for an absent request, which the caller treats as success.
inline constexpr Printer<::MgMgcoAmmReq> AmmReq = mgAccEvntPrntMgMgcoAmmReq;
// One printer for Subtract, Audit Capability and Audit Value; the label written by Cmd is what
// tells them apart.
inline constexpr Printer<::MgMgcoSubAudReq> SubAudReq = mgAccEvntPrntMgMgcoSubAudReq;
inline constexpr Printer<::MgMgcoNtfyReq> NtfyReq = mgAccEvntPrntMgMgcoNtfyReq;
inline constexpr Printer<::MgMgcoSvcChgMethod> SvcChgMethod = mgAccEvntPrntMgMgcoSvcChgMethod;
inline constexpr Printer<::MgMgcoSvcChgProf> SvcChgProf = mgAccEvntPrntMgMgcoSvcChgProf;
inline constexpr Printer<::MgMgcoSvcChgPar> SvcChgPar = mgAccEvntPrntMgMgcoSvcChgPar;
inline constexpr Printer<::MgMgcoSvcChgReq> SvcChgReq = mgAccEvntPrntMgMgcoSvcChgReq;
// Prints the choice of command alone. CommandReq below wraps it with the presence, optional and
// wildcard flags and is what CmdReqLst uses for its elements, while Command near the end is bound
// to yet another function.
inline constexpr Printer<::MgMgcoCmd> Cmd = mgAccEvntPrntMgMgcoCmd;
inline constexpr Printer<::MgMgcoCommandReq> CommandReq = mgAccEvntPrntMgMgcoCommandReq;
inline constexpr Printer<::MgMgcoCmdReqLst> CmdReqLst = mgAccEvntPrntMgMgcoCmdReqLst;
// Sits between ActionLst and CmdReqLst: a command that returns 1 makes the action return 1, and
// the actions after it are not printed.
inline constexpr Printer<::MgMgcoActionReq> ActionReq = mgAccEvntPrntMgMgcoActionReq;
inline constexpr Printer<::MgMgcoActionLst> ActionLst = mgAccEvntPrntMgMgcoActionLst;
// Not the function that writes the dump file, although the names are close: that one is
// mgAccEvntPrntMgtMgcoTxnReq and takes a whole message, while this takes one transaction request.
inline constexpr Printer<::MgMgcoTxnReq> TxnReq = mgAccEvntPrntMgMgcoTxnReq;
inline constexpr Printer<::MgMgcoAmmsReply> AmmsReply = mgAccEvntPrntMgMgcoAmmsReply;
inline constexpr Printer<::MgMgcoAuditOther> AuditOther = mgAccEvntPrntMgMgcoAuditOther;
inline constexpr Printer<::MgMgcoAuditReply> AuditReply = mgAccEvntPrntMgMgcoAuditReply;
inline constexpr Printer<::MgMgcoNtfyReply> NtfyReply = mgAccEvntPrntMgMgcoNtfyReply;
inline constexpr Printer<::MgMgcoSvcChgResPar> SvcChgResPar = mgAccEvntPrntMgMgcoSvcChgResPar;
inline constexpr Printer<::MgMgcoSvcChgRes> SvcChgRes = mgAccEvntPrntMgMgcoSvcChgRes;
inline constexpr Printer<::MgMgcoSvcChgReply> SvcChgReply = mgAccEvntPrntMgMgcoSvcChgReply;
inline constexpr Printer<::MgMgcoCmdReply> CmdReply = mgAccEvntPrntMgMgcoCmdReply;
inline constexpr Printer<::MgMgcoCmdReplyLst> CmdReplyLst = mgAccEvntPrntMgMgcoCmdReplyLst;
inline constexpr Printer<::MgMgcoCxtCmdReply> CxtCmdReply = mgAccEvntPrntMgMgcoCxtCmdReply;
inline constexpr Printer<::MgMgcoErrCmdRepSet> ErrCmdRepSet = mgAccEvntPrntMgMgcoErrCmdRepSet;
inline constexpr Printer<::MgMgcoActnReply> ActnReply = mgAccEvntPrntMgMgcoActnReply;
inline constexpr Printer<::MgMgcoActnReplyLst> ActnReplyLst = mgAccEvntPrntMgMgcoActnReplyLst;
inline constexpr Printer<::MgMgcoTxnReply> TxnReply = mgAccEvntPrntMgMgcoTxnReply;
inline constexpr Printer<::MgMgcoTxnPend> TxnPend = mgAccEvntPrntMgMgcoTxnPend;
inline constexpr Printer<::MgMgcoTxnAck> TxnAck = mgAccEvntPrntMgMgcoTxnAck;
inline constexpr Printer<::MgMgcoTxnRspAck> TxnRspAck = mgAccEvntPrntMgMgcoTxnRspAck;
inline constexpr Printer<::MgMgcoTxn> Txn = mgAccEvntPrntMgMgcoTxn;
inline constexpr Printer<::MgMgcoTxnLst> TxnLst = mgAccEvntPrntMgMgcoTxnLst;
inline constexpr Printer<::MgMgcoMsgBody> MsgBody = mgAccEvntPrntMgMgcoMsgBody;
// The entry to the whole message tree. The dump file writer calls the same function by its long
// name, passes the message pointer on without testing it and returns this printer's result to its
// own caller.
inline constexpr Printer<::MgMgcoMsg> Msg = mgAccEvntPrntMgMgcoMsg;
inline constexpr Printer<::MgMgcoCommand> Command = mgAccEvntPrntMgMgcoCommand;
inline constexpr Printer<::MgMgcoChCntxt> ChCntxt = mgAccEvntPrntMgMgcoChCntxt;
inline constexpr Printer<::MgMgcoUpdateCntxt> UpdateCntxt = mgAccEvntPrntMgMgcoUpdateCntxt;
inline constexpr Printer<::MgMgcoInd> Ind = mgAccEvntPrntMgMgcoInd;

}  // namespace zlq::dump::p

#endif
