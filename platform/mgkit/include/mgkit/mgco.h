/* H.248 message structures of the protocol kit, as decoded from and encoded
 * to the wire. Plain data: tokens (tkn.h) carry presence flags; a list is a
 * 16-bit count token followed by an array of pointers to its elements; a
 * choice is a type token followed by a union u whose member for that type is
 * the one in use. Every pointer below a message points into the memory list
 * that owns the message (cm_mem.h); copy and free: mgco_utl.h. C and C++. */
#ifndef MGKIT_MGCO_H
#define MGKIT_MGCO_H

#include <mgkit/cm_mem.h>
#include <mgkit/tkn.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Type values of the choices that the dump names and that several
 * structures share; the others stand beside their structure, and those of
 * values, parameter values and message ids in mgco_values.h. */
#define MGT_PKG_UNKNOWN 0
/* The codes are numbered separately for each choice, so a number means nothing without its
   structure: 1 is a known package here, any other id in MgMgcoRequestId, all contexts in
   MgMgcoContextId and all terminations in MgMgcoTermId. */
#define MGT_PKG_KNOWN 1
#define MGT_PKG_ALL 2
#define MGT_REQID_ALL 0
#define MGT_REQID_OTHER 1
#define MGT_CXTID_NULL 0
#define MGT_CXTID_ALL 1
#define MGT_CXTID_CHOOSE 2
#define MGT_CXTID_OTHER 3
#define MGT_TERMID_ROOT 0
#define MGT_TERMID_ALL 1
#define MGT_TERMID_CHOOSE 2
#define MGT_TERMID_OTHER 3
#define MGT_MEDIAPAR_LOCCTL 0
#define MGT_MEDIAPAR_LOCAL 1
#define MGT_MEDIAPAR_REMOTE 2
/* Selects u.stream of MgMgcoMediaPar, a whole stream descriptor with its id, whereas the three
   codes before it select parts that stand in the media descriptor without a stream id. */
#define MGT_MEDIAPAR_STRPAR 3
#define MGT_MEDIAPAR_TERMST 4
/* Zero is a real choice here as in most groups, so whether a choice was set at all must be read
   from the presence flag of its type token and not from a value of 0. */
#define MGT_ERRDESC 0
#define MGT_MEDIADESC 1
#define MGT_MODEMDESC 2
#define MGT_MUXDESC 3
#define MGT_REQEVTDESC 4
#define MGT_EVBUFDESC 5
#define MGT_SIGNALSDESC 6
#define MGT_DIGMAPDESC 7
#define MGT_OBSEVTDESC 8
#define MGT_STATSDESC 9
#define MGT_PKGSDESC 10
#define MGT_AUDITDESC 11
/* The command codes select a member in both MgMgcoCmd and MgMgcoCmdReply, but the structures
   behind one code differ: MGT_SUB is an MgMgcoSubAudReq in a request and an MgMgcoAmmsReply in a
   reply. */
#define MGT_ADD 0
#define MGT_MOVE 1
#define MGT_MODIFY 2
#define MGT_SUB 3
#define MGT_AUDITCAP 4
#define MGT_AUDITVAL 5
#define MGT_NTFY 6
#define MGT_SVCCHG 7
/* The audit reply kinds start at 1 because MgMgcoAuditReply.type also takes MGT_ERRDESC, which is
   0. */
#define MGT_CXTAUDIT 1
#define MGT_TERMAUDIT 2
#define MGT_SIGSPAR_LST 0
#define MGT_SIGSPAR_REQ 1
/* No member of the union in MgMgcoTxn belongs to this code; the details stand beside the union in
   mgLclErr. */
#define MGT_TXNLOCAL_ERR 0
#define MGT_TXNREQ 1
#define MGT_TXNREPLY 2
#define MGT_TXNPEND 3
#define MGT_TXNRSPACK 4
/* Belongs to MgMgcoMsgBody.type, where it is the alternative to MGT_ERRDESC. It has the same value
   as MGT_TXNREQ, which is a kind of single transaction one level further down. */
#define MGT_TXN 1
#define MGT_AUDITITEM_TERMAUDIT 12 /* audit item carrying a termination audit */
#define MGT_NAME_PKG 1             /* MgMgcoPkg.valType: package given by id */

typedef TknU32 MgMgcoTransId;

/* ---- names, ids, terminations ---- */

typedef struct MgLclErr {
  TknU8 errType;
  TknU32 trId;
} MgLclErr;

/* Two selectors apply in turn: pkgType tells a known, unknown or wildcard package, and valType
   tells whether id or name holds it. Both fields exist side by side, so nothing in the layout
   stops a reader from picking the one that was not filled. */
typedef struct MgMgcoPkg {
  TknU8 pkgType; /* MGT_PKG_* */
  /* A plain byte without a presence flag, so whoever fills the structure must set it. Any value
     but 1, a zeroed field included, means that the package is given by name. */
  U8 valType;    /* MGT_NAME_PKG: id below, otherwise name */
  TknU16 id;
  TknStrOSXL name;
} MgMgcoPkg;

/* MgMgcoName.type */
#define MGT_NAME_UNKNOWN 0 /* by text, u.name */
/* All and known stand in the opposite order to the package codes: 2 is MGT_PKG_ALL for a package
   but MGT_NAME_KNOWN for a name. A type value must therefore be translated, not copied, between
   the two structures. */
#define MGT_NAME_ALL 1
#define MGT_NAME_KNOWN 2 /* by id, u.id */

/* Unlike in MgMgcoPkg, text and id share storage here, so type must be checked before either is
   read. MGT_NAME_ALL has no member in the union. */
typedef struct MgMgcoName {
  TknU8 type; /* MGT_NAME_* */
  union {
    TknStrOSXL name;
    TknU16 id;
  } u;
} MgMgcoName;

typedef struct MgMgcoSigName {
  MgMgcoPkg pkg;
  MgMgcoName name;
} MgMgcoSigName;

/* The package is held as text alone, without the id form that MgMgcoSigName allows through
   MgMgcoPkg, so the two are not interchangeable. */
typedef struct MgMgcoPkgdName {
  TknStrOSXL pkg;
  MgMgcoName name;
} MgMgcoPkgdName;

typedef struct MgMgcoRequestId {
  TknU8 type; /* MGT_REQID_* */
  TknU32 id;
} MgMgcoRequestId;

typedef struct MgMgcoContextId {
  /* The null, all and choose contexts are told by type alone, so code that compares contexts has
     to compare type first and val just for MGT_CXTID_OTHER. */
  TknU8 type; /* MGT_CXTID_* */
  TknU32 val;
} MgMgcoContextId;

typedef struct MgMgcoPathName {
  TknPres pres;
  TknStrOSXL loc;
  TknStrOSXL dom;
} MgMgcoPathName;

/* The usual list layout: with a count of 2, wildcard[0] and wildcard[1] are valid pointers and
   nothing beyond them may be read. Array and elements are separate pieces of memory, so a copy of
   this structure alone still shares both with the source. */
typedef struct MgMgcoWildcard {
  TknU16 num;
  TknStr4** wildcard;
} MgMgcoWildcard;

/* Name and wildcard stand beside each other rather than in a union, so both can be filled for one
   termination. Root, all and choose are expressed by type. */
typedef struct MgMgcoTermId {
  TknU8 type; /* MGT_TERMID_* */
  MgMgcoPathName name;
  MgMgcoWildcard wildcard;
} MgMgcoTermId;

typedef struct MgMgcoTermIdLst {
  TknU16 num;
  MgMgcoTermId** terms;
} MgMgcoTermIdLst;

typedef struct MgMgcoTimeStamp {
  TknPres pres;
  TknStr8 date;
  TknStr8 time;
} MgMgcoTimeStamp;

/* The list id comes before the count, unlike in the plain lists, so code that treats the first
   token of a structure as its count would take the id for a length. */
typedef struct MgMgcoSigLst {
  TknU16 id;
  TknU16 num;
  MgMgcoSigName** sigs;
} MgMgcoSigLst;

/* ---- announcement segments and URLs ---- */

typedef struct MgMgcoFileUrl {
  TknStrOSXL host;
  TknStrOSXL fpath;
} MgMgcoFileUrl;

typedef struct MgMgcoHostPort {
  TknStrOSXL host;
  TknU32 port;
} MgMgcoHostPort;

typedef struct MgMgcoUsrPw {
  TknPres pres;
  TknStrOSXL usr;
  TknStrOSXL pw;
} MgMgcoUsrPw;

typedef struct MgMgcoLogin {
  MgMgcoUsrPw usrPw;
  MgMgcoHostPort hostPort;
} MgMgcoLogin;

typedef struct MgMgcoPathType {
  TknPres pres;
  TknStrOSXL path;
  TknU8 type;
} MgMgcoPathType;

typedef struct MgMgcoFtpUrl {
  MgMgcoLogin login;
  MgMgcoPathType pathType;
} MgMgcoFtpUrl;

typedef struct MgMgcoPathSearch {
  TknPres pres;
  TknStrOSXL hostPath;
  TknStrOSXL search;
} MgMgcoPathSearch;

typedef struct MgMgcoHttpUrl {
  MgMgcoHostPort hostPort;
  MgMgcoPathSearch pathSearch;
} MgMgcoHttpUrl;

/* MgMgcoProvSegSpec.type */
#define MGT_PROVSEG_SIMPLE 0
#define MGT_PROVSEG_FILEURL 1
#define MGT_PROVSEG_FTPURL 2
#define MGT_PROVSEG_HTTPURL 3

/* An inner choice of its own: an announcement segment is resolved by reading MgMgcoSpec.type first
   and then, for MGT_SPEC_PROV, this type. For example, 0 followed by 3 leads to u.prov.u.httpUrl. */
typedef struct MgMgcoProvSegSpec {
  TknU8 type; /* MGT_PROVSEG_* */
  union {
    TknStrOSXL simple;
    MgMgcoFileUrl fileUrl;
    MgMgcoFtpUrl ftpUrl;
    MgMgcoHttpUrl httpUrl;
  } u;
} MgMgcoProvSegSpec;

typedef struct MgMgcoTodSpec {
  TknU8 type;
  TknU16 val;
} MgMgcoTodSpec;

typedef struct MgMgcoDateSpec {
  TknU8 order;
  TknU32 date;
} MgMgcoDateSpec;

typedef struct MgMgcoMoneySpec {
  TknStr8 type;
  TknS32 val;
} MgMgcoMoneySpec;

typedef struct MgMgcoIntSpec {
  TknU8 type;
  TknS32 val;
} MgMgcoIntSpec;

/* MgMgcoVvarSpec.type */
#define MGT_VVAR_TOD 0
#define MGT_VVAR_DOW 1
#define MGT_VVAR_DATE 2
#define MGT_VVAR_MONTH 3
#define MGT_VVAR_DUR 4
#define MGT_VVAR_DIG 5
#define MGT_VVAR_CHAR 6
#define MGT_VVAR_MONEY 7
#define MGT_VVAR_INT 8
#define MGT_VVAR_HUSH 9
#define MGT_VVAR_PHRASE 10

/* Several members have the same C type, such as dig, chr and phrase, so reading the wrong one
   yields plausible data without any error. The type token is what tells digits from characters or
   a phrase. */
typedef struct MgMgcoVvarSpec {
  TknU8 type; /* MGT_VVAR_* */
  union {
    MgMgcoTodSpec tod;
    TknU8 dow;
    MgMgcoDateSpec date;
    TknU8 month;
    TknU32 dur;
    TknStrOSXL dig;
    TknStrOSXL chr;
    MgMgcoMoneySpec money;
    MgMgcoIntSpec intg;
    TknU16 hush;
    TknStrOSXL phrase;
  } u;
} MgMgcoVvarSpec;

typedef struct MgMgcoSelType {
  TknU8 type;
  TknStrOSXL val;
} MgMgcoSelType;

typedef struct MgMgcoSelSpecLst {
  MgMgcoSelType type;
  TknStrOSXL val;
} MgMgcoSelSpecLst;

typedef struct MgMgcoSelList {
  TknU16 num;
  MgMgcoSelSpecLst** sels;
} MgMgcoSelList;

typedef struct MgMgcoVarSegSpec {
  MgMgcoVvarSpec vvar;
  MgMgcoSelList selList;
} MgMgcoVarSegSpec;

/* MgMgcoSpec.type */
#define MGT_SPEC_PROV 0
#define MGT_SPEC_VAR 1

/* MGT_SPEC_PROV and MGT_SPEC_VAR lead to structures of different shape, and each begins with a
   further type token that has its own numbering. */
typedef struct MgMgcoSpec {
  TknU8 type; /* MGT_SPEC_* */
  union {
    MgMgcoProvSegSpec prov;
    MgMgcoVarSegSpec var;
  } u;
} MgMgcoSpec;

typedef struct MgMgcoSegSpec {
  TknU8 keyword;
  MgMgcoSpec spec;
} MgMgcoSegSpec;

typedef struct MgMgcoAnncSpec {
  TknU16 num;
  MgMgcoSegSpec** segs;
} MgMgcoAnncSpec;

/* ---- values and properties ---- */

typedef struct MgMgcoValue {
  /* A value can be as simple as a byte or can itself contain terminations, signal names or
     announcement segments with lists of pointers. Code that copies or compares values must follow
     the member chosen by type; comparing the raw bytes would compare pointers. */
  TknU8 type; /* MGT_VALUE_* (mgco_values.h) */
  union {
    TknU8 enume;
    TknU32 uint;
    /* Has the same C type as uint; the type token keeps the two apart, so it must be carried along
       when a value is passed on. */
    TknU32 hexUint;
    TknStrOSXL osxl;
    TknBuf buf;
    MgMgcoSigName sigName;
    MgMgcoSigLst sigLst;
    MgMgcoTermId termId;
    MgMgcoTermIdLst termIdLst;
    TknS32 sint;
    TknS32 hexSint;
    MgMgcoAnncSpec segLst;
    MgMgcoProvSegSpec provSegSpec;
    TknU8 boolean;
  } u;
} MgMgcoValue;

typedef struct MgMgcoValLst {
  TknU16 num;
  MgMgcoValue** vals;
} MgMgcoValLst;

/* Each bound is a complete value with its own type token. The structure does not force the two to
   be of the same type, so check both before comparing low with up. */
typedef struct MgMgcoValRng {
  TknPres pres;
  MgMgcoValue low;
  MgMgcoValue up;
} MgMgcoValRng;

/* The relation is in type and the operand in the union: one value for equal, greater, less and
   unequal, a list for the and and or forms, two bounds for a range. A reader that takes the
   operand without looking at type would treat greater than 5 as equal to 5. */
typedef struct MgMgcoParmValue {
  TknU8 type; /* MGT_PARMVAL_* (mgco_values.h) */
  union {
    MgMgcoValue eq;
    MgMgcoValue gt;
    MgMgcoValue lt;
    MgMgcoValue ne;
    MgMgcoValLst andLst;
    MgMgcoValLst orLst;
    MgMgcoValRng range;
  } u;
} MgMgcoParmValue;

typedef struct MgMgcoPropParm {
  MgMgcoPkg pkg;
  MgMgcoName name;
  MgMgcoParmValue val;
} MgMgcoPropParm;

typedef struct MgMgcoPropParmLst {
  TknU16 num;
  MgMgcoPropParm** parms;
} MgMgcoPropParmLst;

/* MgMgcoLocalParm.type, MgMgcoIndAudLocalParm.type */
#define MGT_LCLPARM_MODE 0
#define MGT_LCLPARM_RESVAL 1
#define MGT_LCLPARM_RESGRP 2
#define MGT_LCLPARM_PROPPARM 3

typedef struct MgMgcoLocalParm {
  TknU8 type; /* MGT_LCLPARM_* */
  union {
    TknU8 mode;
    TknU8 resVal;
    TknU8 resGrp;
    MgMgcoPropParm propParm;
  } u;
} MgMgcoLocalParm;

typedef struct MgMgcoLclCtlDesc {
  TknU16 num;
  MgMgcoLocalParm** parms;
} MgMgcoLclCtlDesc;

/* A list whose elements are lists, so two counts apply: grps[i] is valid below num here, and
   grps[i]->parms[j] below the num of that group. */
typedef struct MgMgcoPropGrpLst {
  TknU16 num;
  MgMgcoPropParmLst** grps;
} MgMgcoPropGrpLst;

/* Serves both the local and the remote side. Nothing inside says which one it is; that follows
   from the member that holds it, or from MGT_MEDIAPAR_LOCAL and MGT_MEDIAPAR_REMOTE. */
typedef struct MgMgcoLocalDesc {
  TknPres pres;
  TknStrOSXL sdp; /* session description text, carried but not dumped */
  MgMgcoPropGrpLst addParms;
} MgMgcoLocalDesc;

/* MgMgcoTermStateParm.type, MgMgcoIndAudTermStateParm.type */
#define MGT_TERMSTPARM_EVTBUFCTL 0
#define MGT_TERMSTPARM_SVCSTATE 1
#define MGT_TERMSTPARM_PROPPARM 2

typedef struct MgMgcoTermStateParm {
  TknU8 type; /* MGT_TERMSTPARM_* */
  union {
    TknU8 evtBufCtl;
    TknU8 svcState;
    MgMgcoPropParm propParm;
  } u;
} MgMgcoTermStateParm;

typedef struct MgMgcoTermStateDesc {
  TknU16 num;
  MgMgcoTermStateParm** trmStPar;
} MgMgcoTermStateDesc;

/* The local control part has no presence flag of its own and shows by its count whether it holds
   parameters, while the local and remote parts carry a flag each. */
typedef struct MgMgcoStreamParm {
  TknPres pres;
  MgMgcoLclCtlDesc lcl;
  MgMgcoLocalDesc loc;
  MgMgcoLocalDesc rmt;
} MgMgcoStreamParm;

typedef struct MgMgcoStreamDesc {
  TknPres pres;
  TknU16 streamId;
  MgMgcoStreamParm sl;
} MgMgcoStreamDesc;

/* Local control, local and remote can be reached in two ways: directly as parameters of the media
   descriptor, or inside u.stream under sl. Code that looks for, say, the remote description has to
   search both places. */
typedef struct MgMgcoMediaPar {
  TknU8 type; /* MGT_MEDIAPAR_* */
  union {
    MgMgcoLclCtlDesc locCtl;
    MgMgcoLocalDesc local;
    MgMgcoLocalDesc remote;
    MgMgcoStreamDesc stream;
    MgMgcoTermStateDesc termState;
  } u;
} MgMgcoMediaPar;

typedef struct MgMgcoMediaDesc {
  TknU16 num;
  MgMgcoMediaPar** parms;
} MgMgcoMediaDesc;

typedef struct MgMgcoH221NonStd {
  TknPres pres;
  TknU8 t35CC1;
  TknU8 t35CC2;
  TknU8 t35Ext;
  TknU16 mfc;
} MgMgcoH221NonStd;

typedef struct MgMgcoNonStdId {
  TknU8 type; /* MGT_EXTN_*, MGT_NONSTD_* (mgco_values.h) */
  union {
    TknStr8 extnOpt;
    TknStr8 extnMand;
    TknStrOSXL objId;
    MgMgcoH221NonStd h221;
  } u;
} MgMgcoNonStdId;

typedef struct MgMgcoModemType {
  TknU8 type;
  MgMgcoNonStdId id;
} MgMgcoModemType;

typedef struct MgMgcoModemTypeLst {
  TknU16 num;
  MgMgcoModemType** mts;
} MgMgcoModemTypeLst;

/* ---- message header parts ---- */

typedef struct MgMgcoAuthHdr {
  TknPres pres;
  TknU32 spi;
  TknU32 sn;
  TknStrOSXL ad;
} MgMgcoAuthHdr;

/* MgMgcoDomAddrPort.type */
#define MGT_DOMADDR_IPV4 0
#define MGT_DOMADDR_IPV6 1

typedef struct MgMgcoDomAddrPort {
  TknPres pres;
  TknU8 type; /* MGT_DOMADDR_* */
  union {
    TknStrOSXL ipv4;
    TknStrOSXL ipv6;
  } u;
  /* Kept outside the union, so the port is read in the same way for either address family. */
  TknU16 port;
} MgMgcoDomAddrPort;

typedef struct MgMgcoDomNamePort {
  TknPres pres;
  TknStrOSXL name;
  TknU16 port;
} MgMgcoDomNamePort;

/* The address forms used in service changes. The sender's id in the message header is not held in
   this form but as the single string MgMgcoMsg.mid, so comparing the two needs a conversion. */
typedef struct MgMgcoMid {
  TknU8 type; /* MGT_MID_* (mgco_values.h) */
  union {
    MgMgcoPathName dName;
    MgMgcoDomAddrPort dAddrPort;
    MgMgcoDomNamePort dNamePort;
    TknStr8 mtpAddr;
    TknU16 port;
  } u;
} MgMgcoMid;

typedef struct MgMgcoErrDesc {
  TknPres pres;
  TknU16 code;
  TknStrOSXL text;
} MgMgcoErrDesc;

typedef struct MgMgcoTopoDesc {
  TknPres pres;
  MgMgcoTermId from;
  MgMgcoTermId to;
  TknU8 dir;
  TknU16 streamId;
} MgMgcoTopoDesc;

typedef struct MgMgcoTopoDescLst {
  TknU16 num;
  MgMgcoTopoDesc** descs;
} MgMgcoTopoDescLst;

typedef struct MgMgcoContextProps {
  TknPres pres;
  TknU16 pri;
  /* The flag is itself the value, and emergencyOff is a separate flag. Neither present means that
     nothing was said about the emergency state, which is different from switching it off. The
     layout does not exclude both, so a writer must set one at most. */
  TknPres emergency;
  MgMgcoTopoDescLst tl;
  TknPres emergencyOff;
} MgMgcoContextProps;

/* Holds flags without values: each one names a context property that is asked for, and the values
   themselves have their place in MgMgcoContextProps. */
typedef struct MgMgcoContextAudit {
  TknPres pres;
  TknPres topology;
  TknPres emergency;
  TknPres priority;
} MgMgcoContextAudit;

typedef struct MgMgcoPkgsItem {
  TknPres pres;
  MgMgcoName name;
  TknU16 ver;
} MgMgcoPkgsItem;

/* ---- individual audit (what an audit descriptor asks for) ---- */

typedef struct MgMgcoIndAudPropParm {
  /* The parameter below carries a package and a name of its own, so the property is named in two
     places. Nothing in the structure keeps the two equal; code that fills one should not expect
     the other to follow. */
  MgMgcoSigName name;
  MgMgcoPropParm parm;
} MgMgcoIndAudPropParm;

typedef struct MgMgcoIndAudPropParmLst {
  TknU16 num;
  MgMgcoIndAudPropParm** parms;
} MgMgcoIndAudPropParmLst;

/* One group with an id, where MgMgcoLocalDesc has a list of groups without ids. An audit therefore
   addresses a single property group per local or remote part. */
typedef struct MgMgcoIndAudPropGrp {
  TknPres pres;
  TknU16 grpId;
  MgMgcoIndAudPropParmLst lst;
} MgMgcoIndAudPropGrp;

typedef struct MgMgcoIndAudStreamMode {
  TknPres pres;
  TknU8 val;
} MgMgcoIndAudStreamMode;

typedef struct MgMgcoIndAudLocalParm {
  TknU8 type; /* MGT_LCLPARM_* */
  union {
    MgMgcoIndAudStreamMode mode;
    TknU8 resVal;
    TknU8 resGrp;
    MgMgcoIndAudPropParm propParm;
  } u;
} MgMgcoIndAudLocalParm;

typedef struct MgMgcoIndAudLclCtlDesc {
  TknU16 num;
  MgMgcoIndAudLocalParm** parms;
} MgMgcoIndAudLclCtlDesc;

typedef struct MgMgcoIndAudLocalDesc {
  TknPres pres;
  /* A TknBuf here but a TknStrOSXL in MgMgcoLocalDesc, so the session description of a media
     descriptor cannot be assigned to this field or handled by the same code. */
  TknBuf sdp;
  MgMgcoIndAudPropGrp addParms;
} MgMgcoIndAudLocalDesc;

typedef struct MgMgcoIndAudStreamParm {
  TknPres pres;
  MgMgcoIndAudLclCtlDesc localControl;
  MgMgcoIndAudLocalDesc local;
  MgMgcoIndAudLocalDesc remote;
  MgMgcoSigName statistics;
} MgMgcoIndAudStreamParm;

typedef struct MgMgcoIndAudStreamDesc {
  TknPres pres;
  TknU16 streamId;
  MgMgcoIndAudStreamParm streamParm;
} MgMgcoIndAudStreamDesc;

typedef struct MgMgcoIndAudSvcState {
  TknPres pres;
  TknU8 val;
} MgMgcoIndAudSvcState;

typedef struct MgMgcoIndAudTermStateParm {
  TknU8 type; /* MGT_TERMSTPARM_* */
  union {
    TknU8 evtBufCtl;
    MgMgcoIndAudSvcState svcState;
    MgMgcoIndAudPropParm propParm;
  } u;
} MgMgcoIndAudTermStateParm;

typedef struct MgMgcoIndAudTermStateDesc {
  TknU16 num;
  MgMgcoIndAudTermStateParm** parms;
} MgMgcoIndAudTermStateDesc;

/* MgMgcoIndAudMediaParm.type: MGT_MEDIAPAR_*, and statistics */
#define MGT_INDAUDMEDIAPAR_STATS 5

/* Extends the media parameter codes 0 to 4 with 5 for statistics. The members have the names used
   in MgMgcoMediaPar but different types, so an equal type value does not allow a cast between the
   two structures. */
typedef struct MgMgcoIndAudMediaParm {
  TknU8 type; /* MGT_MEDIAPAR_*, MGT_INDAUDMEDIAPAR_STATS */
  union {
    MgMgcoIndAudLclCtlDesc locCtl;
    MgMgcoIndAudLocalDesc local;
    MgMgcoIndAudLocalDesc remote;
    MgMgcoIndAudStreamDesc stream;
    MgMgcoIndAudTermStateDesc termState;
    MgMgcoSigName stats;
  } u;
} MgMgcoIndAudMediaParm;

typedef struct MgMgcoIndAudMediaDesc {
  TknU16 num;
  MgMgcoIndAudMediaParm** parms;
} MgMgcoIndAudMediaDesc;

/* MgMgcoIndAudSigPar.type */
#define MGT_INDAUDSIGPAR_STREAMID 0
#define MGT_INDAUDSIGPAR_REQID 1

typedef struct MgMgcoIndAudSigPar {
  TknU8 type; /* MGT_INDAUDSIGPAR_* */
  union {
    TknU16 streamId;
    MgMgcoRequestId reqId;
  } u;
} MgMgcoIndAudSigPar;

typedef struct MgMgcoIndAudSigParLst {
  TknU16 num;
  MgMgcoIndAudSigPar** parms;
} MgMgcoIndAudSigParLst;

typedef struct MgMgcoIndAudSigReq {
  MgMgcoSigName name;
  MgMgcoIndAudSigParLst pl;
} MgMgcoIndAudSigReq;

/* Names one signal of the list, not an array of them: req is embedded directly and there is no
   count. */
typedef struct MgMgcoIndAudSigLst {
  TknU16 id;
  MgMgcoIndAudSigReq req;
} MgMgcoIndAudSigLst;

/* MgMgcoIndAudSignalsDesc.type (the reverse order of MGT_SIGSPAR_*) */
#define MGT_INDAUDSIG_REQ 0
#define MGT_INDAUDSIG_LST 1

/* With the numbering reversed, 0 means a single signal here and a signal list in
   MgMgcoSignalsParm. Copying the type from one to the other would make a reader interpret the
   union as the wrong structure. */
typedef struct MgMgcoIndAudSignalsDesc {
  TknU8 type; /* MGT_INDAUDSIG_* */
  union {
    MgMgcoIndAudSigReq req;
    MgMgcoIndAudSigLst lst;
  } u;
} MgMgcoIndAudSignalsDesc;

typedef struct MgMgcoIndAudEvtsDesc {
  TknPres pres;
  MgMgcoRequestId reqId;
  MgMgcoSigName pkgdName;
  TknU16 streamId;
} MgMgcoIndAudEvtsDesc;

/* MgMgcoIndAudEventSpecParm.type */
#define MGT_EVTSPECPARM_NAME 0
#define MGT_EVTSPECPARM_STREAMID 1

typedef struct MgMgcoIndAudEventSpecParm {
  TknU8 type; /* MGT_EVTSPECPARM_* */
  union {
    MgMgcoName name;
    TknU16 streamId;
  } u;
} MgMgcoIndAudEventSpecParm;

typedef struct MgMgcoIndAudEventSpecParmLst {
  TknU16 num;
  MgMgcoIndAudEventSpecParm** parms;
} MgMgcoIndAudEventSpecParmLst;

typedef struct MgMgcoIndAudEvtBufferDesc {
  MgMgcoPkg pkg;
  MgMgcoName name;
  MgMgcoIndAudEventSpecParmLst lst;
} MgMgcoIndAudEvtBufferDesc;

/* Takes the descriptor codes, but the union has members just for media, events, event buffer,
   signals, digit map, statistics and packages. Codes such as MGT_MODEMDESC or MGT_MUXDESC have no
   member to read here. */
typedef struct MgMgcoIndAudAuditRetParm {
  TknU8 type; /* MGT_*DESC */
  union {
    MgMgcoIndAudMediaDesc media;
    MgMgcoIndAudEvtsDesc evts;
    MgMgcoIndAudEvtBufferDesc evBuf;
    MgMgcoIndAudSignalsDesc sig;
    MgMgcoName dm;
    MgMgcoSigName stats;
    MgMgcoPkgsItem pkgs;
  } u;
} MgMgcoIndAudAuditRetParm;

typedef struct MgMgcoIndAudTermAudit {
  TknU16 num;
  MgMgcoIndAudAuditRetParm** parms;
} MgMgcoIndAudTermAudit;

/* The termination audit is a plain member and not part of a union, so it takes up space in each
   item. For an item that just names a descriptor to be audited, type says it all. The code 12
   continues the descriptor codes, which end at 11. */
typedef struct MgMgcoAuditItem {
  TknU8 type; /* MGT_AUDITITEM_TERMAUDIT carries termAudit */
  MgMgcoIndAudTermAudit termAudit;
} MgMgcoAuditItem;

/* ---- modem, multiplex, signals ---- */

typedef struct MgMgcoNonStdExtn {
  TknPres pres;
  MgMgcoNonStdId id;
  MgMgcoParmValue val;
} MgMgcoNonStdExtn;

typedef struct MgMgcoModemDesc {
  TknPres pres;
  MgMgcoModemTypeLst mtl;
  MgMgcoPropParmLst mpl;
  MgMgcoNonStdExtn extn;
} MgMgcoModemDesc;

typedef struct MgMgcoMuxDesc {
  TknPres pres;
  TknU8 type;
  MgMgcoNonStdId id;
  MgMgcoTermIdLst tl;
} MgMgcoMuxDesc;

typedef struct MgMgcoEvtOther {
  MgMgcoName name;
  MgMgcoParmValue val;
} MgMgcoEvtOther;

/* The reasons are pointers to separate tokens, not an array of bytes, so reasons[i] must be
   followed and the presence flag of each token applies. */
typedef struct MgMgcoNtfyCmpl {
  TknU16 num;
  TknU8** reasons;
} MgMgcoNtfyCmpl;

/* MgMgcoSigPar.type; 6..8 are not carried */
#define MGT_SIGPAR_OTHER 0
#define MGT_SIGPAR_STREAMID 1
#define MGT_SIGPAR_TYPE 2
#define MGT_SIGPAR_DURATION 3
#define MGT_SIGPAR_NTFYCMPL 4
#define MGT_SIGPAR_KEEPACTIVE 5

/* Two tokens are called type: the outer one selects the member, and u.type is the signal's own
   type, valid when the outer one is MGT_SIGPAR_TYPE. */
typedef struct MgMgcoSigPar {
  TknU8 type; /* MGT_SIGPAR_* */
  union {
    MgMgcoEvtOther other;
    TknU16 streamId;
    TknU8 type;
    TknU16 dura;
    MgMgcoNtfyCmpl nc;
    /* A plain byte without a presence flag; that the parameter was given is told by the type of
       the enclosing structure. */
    U8 ka;
  } u;
} MgMgcoSigPar;

typedef struct MgMgcoSigParLst {
  TknU16 num;
  MgMgcoSigPar** parms;
} MgMgcoSigParLst;

typedef struct MgMgcoSignalsReq {
  MgMgcoPkg pkg;
  MgMgcoName name;
  MgMgcoSigParLst pl;
} MgMgcoSignalsReq;

typedef struct MgMgcoSignalsReqLst {
  TknU16 num;
  MgMgcoSignalsReq** reqs;
} MgMgcoSignalsReqLst;

typedef struct MgMgcoSignalsLst {
  TknPres pres;
  TknU16 id;
  MgMgcoSignalsReqLst pl;
} MgMgcoSignalsLst;

typedef struct MgMgcoSignalsParm {
  TknU8 type; /* MGT_SIGSPAR_* */
  union {
    MgMgcoSignalsLst lst;
    MgMgcoSignalsReq req;
  } u;
} MgMgcoSignalsParm;

/* Flag and count are independent: present with a count of 0 is an empty signals descriptor, which
   in H.248 stops the signals being played, while an absent one leaves them alone. Testing the
   count alone would lose that difference. */
typedef struct MgMgcoSignalsDesc {
  TknPres pres;
  TknU16 num;
  MgMgcoSignalsParm** parms;
} MgMgcoSignalsDesc;

/* ---- digit maps ---- */

typedef struct MgMgcoDigRng {
  TknPres pres;
  TknU8 low;
  TknU8 up;
} MgMgcoDigRng;

typedef struct MgMgcoDigMapLet {
  TknU16 num;
  MgMgcoDigRng** mapLets;
} MgMgcoDigMapLet;

/* MgMgcoDigMapRng.type */
#define MGT_DIGMAPRNG_ANY 0 /* "x": any digit, nothing in u */
#define MGT_DIGMAPRNG_LET 1 /* "[...]": u.let */

typedef struct MgMgcoDigMapRng {
  TknU8 type; /* MGT_DIGMAPRNG_* */
  union {
    MgMgcoDigMapLet let;
  } u;
} MgMgcoDigMapRng;

/* MgMgcoDigStrElem.type */
#define MGT_DIGSTR_RNG 0
#define MGT_DIGSTR_LET 1

/* Either a range element or a single letter. A map position such as [1-7] takes three steps to
   reach: MGT_DIGSTR_RNG here, MGT_DIGMAPRNG_LET in u.range, then the list of ranges in u.let. */
typedef struct MgMgcoDigStrElem {
  TknU8 type; /* MGT_DIGSTR_* */
  union {
    MgMgcoDigMapRng range;
    TknU8 let;
  } u;
  /* Outside the union because the repetition mark can follow either kind of element: in H.248 the
     dot lets the element before it occur any number of times, zero included. */
  TknPres dot;
} MgMgcoDigStrElem;

typedef struct MgMgcoDigStr {
  TknU16 num;
  MgMgcoDigStrElem** elems;
} MgMgcoDigStr;

/* A list of alternative strings, each a list of elements. The map (0|[1-7]x.) gives two strings:
   the first with one letter element, the second with two range elements, one holding the range 1
   to 7 and one of type MGT_DIGMAPRNG_ANY with dot present. */
typedef struct MgMgcoDigMap {
  TknU16 num;
  MgMgcoDigStr** ds;
} MgMgcoDigMap;

typedef struct MgMgcoDigMapVal {
  TknPres pres;
  TknU8 t;
  TknU8 s;
  TknU8 l;
  TknU8 z;
  MgMgcoDigMap dm;
  TknStrOSXL dmIn;
} MgMgcoDigMapVal;

/* MgMgcoEvtDM.type */
#define MGT_EVTDM_NAME 0
#define MGT_EVTDM_VAL 1

/* An event refers to a digit map by name or carries its value, never both, since they share
   storage. MgMgcoDigMapDesc, which defines a map, has room for name and value together. */
typedef struct MgMgcoEvtDM {
  TknU8 type; /* MGT_EVTDM_* */
  union {
    MgMgcoName name;
    MgMgcoDigMapVal val;
  } u;
} MgMgcoEvtDM;

typedef struct MgMgcoDigMapDesc {
  TknPres pres;
  MgMgcoName name;
  MgMgcoDigMapVal val;
} MgMgcoDigMapDesc;

/* ---- events ---- */

/* MgMgcoEvtPar.type (below); 6, 7 are not carried */
#define MGT_EVTPAR_OTHER 0
#define MGT_EVTPAR_STREAMID 1
#define MGT_EVTPAR_EMBWITHSIG 2
#define MGT_EVTPAR_EMBNOSIG 3
#define MGT_EVTPAR_DIGMAP 4
#define MGT_EVTPAR_KEEPACTIVE 5

/* MgMgcoEvtParSec.type: an event's codes, so that the parameters the two
 * share are read and written alike; 3 is not carried */
#define MGT_EVTPARSEC_OTHER MGT_EVTPAR_OTHER
#define MGT_EVTPARSEC_STREAMID MGT_EVTPAR_STREAMID
/* The code equals MGT_EVTPAR_EMBWITHSIG but the data does not: embSig is a bare MgMgcoSignalsDesc,
   while embWithSig wraps one together with embedded events. Code shared by both levels must handle
   2 separately. */
#define MGT_EVTPARSEC_EMBSIG MGT_EVTPAR_EMBWITHSIG
#define MGT_EVTPARSEC_DIGMAP MGT_EVTPAR_DIGMAP
#define MGT_EVTPARSEC_KEEPACTIVE MGT_EVTPAR_KEEPACTIVE

/* The parameter of an event inside an embedded descriptor. It can hold signals but no further
   events, which ends the nesting after one embedded level, so a walk over events needs no
   open-ended recursion. */
typedef struct MgMgcoEvtParSec {
  TknU8 type; /* MGT_EVTPARSEC_* */
  union {
    MgMgcoEvtOther other;
    TknU16 streamId;
    MgMgcoSignalsDesc embSig;
    MgMgcoEvtDM dm;
    U8 ka;
  } u;
} MgMgcoEvtParSec;

typedef struct MgMgcoEvtParSecLst {
  TknU16 num;
  MgMgcoEvtParSec** parms;
} MgMgcoEvtParSecLst;

typedef struct MgMgcoEvtSec {
  MgMgcoPkg pkg;
  MgMgcoName name;
  MgMgcoEvtParSecLst pl;
} MgMgcoEvtSec;

typedef struct MgMgcoEvtSecLst {
  TknU16 num;
  MgMgcoEvtSec** evts;
} MgMgcoEvtSecLst;

/* Used in two ways: alone as embNoSig, or as the second part of MgMgcoEmbWithSig. In the latter it
   has its own presence flag, so signals can be embedded without events. */
typedef struct MgMgcoEmbedFirst {
  TknPres pres;
  MgMgcoRequestId reqId;
  MgMgcoEvtSecLst sl;
} MgMgcoEmbedFirst;

typedef struct MgMgcoEmbWithSig {
  TknPres pres;
  MgMgcoSignalsDesc sig;
  MgMgcoEmbedFirst emb;
} MgMgcoEmbWithSig;

typedef struct MgMgcoEvtPar {
  TknU8 type; /* MGT_EVTPAR_* */
  union {
    MgMgcoEvtOther other;
    TknU16 streamId;
    MgMgcoEmbWithSig embWithSig;
    MgMgcoEmbedFirst embNoSig;
    MgMgcoEvtDM dm;
    U8 ka;
  } u;
} MgMgcoEvtPar;

typedef struct MgMgcoEvtParLst {
  TknU16 num;
  MgMgcoEvtPar** parms;
} MgMgcoEvtParLst;

typedef struct MgMgcoReqEvt {
  MgMgcoPkg pkg;
  MgMgcoName name;
  MgMgcoEvtParLst pl;
} MgMgcoReqEvt;

typedef struct MgMgcoEvtLst {
  TknU16 num;
  MgMgcoReqEvt** revts;
} MgMgcoEvtLst;

typedef struct MgMgcoReqEvtDesc {
  TknPres pres;
  MgMgcoRequestId reqId;
  MgMgcoEvtLst el;
} MgMgcoReqEvtDesc;

/* Has neither a presence flag nor a request id, unlike MgMgcoReqEvtDesc, although the elements are
   of the same type. An empty buffer is recognised by its count. */
typedef struct MgMgcoEvBufDesc {
  TknU16 num;
  MgMgcoReqEvt** evts;
} MgMgcoEvBufDesc;

/* Shares the parameter list type with requested events, so the type of a parameter admits embedded
   descriptors and digit maps here too; a reader must be ready for codes that make sense just in a
   request. */
typedef struct MgMgcoObsEvt {
  TknPres pres;
  MgMgcoTimeStamp time;
  MgMgcoPkg pkg;
  MgMgcoName name;
  MgMgcoEvtParLst pl;
} MgMgcoObsEvt;

typedef struct MgMgcoObsEvtLst {
  TknU16 num;
  MgMgcoObsEvt** evts;
} MgMgcoObsEvtLst;

typedef struct MgMgcoObsEvtDesc {
  TknPres pres;
  MgMgcoRequestId reqId;
  MgMgcoObsEvtLst el;
} MgMgcoObsEvtDesc;

/* ---- descriptors of commands and replies ---- */

typedef struct MgMgcoAuditDesc {
  TknPres pres;
  TknU16 num;
  MgMgcoAuditItem** al;
} MgMgcoAuditDesc;

typedef struct MgMgcoStatsPar {
  MgMgcoPkg pkg;
  MgMgcoName name;
  MgMgcoValLst val;
} MgMgcoStatsPar;

typedef struct MgMgcoStatsDesc {
  TknU16 num;
  MgMgcoStatsPar** parms;
} MgMgcoStatsDesc;

typedef struct MgMgcoPkgsDesc {
  TknU16 num;
  MgMgcoPkgsItem** items;
} MgMgcoPkgsDesc;

/* Selected by the same descriptor codes as MgMgcoAudRetParm, but with fewer members. An audit
   descriptor is content here, whereas in the returned form the same code has no data. */
typedef struct MgMgcoAmmDesc {
  TknU8 type; /* MGT_*DESC; error, observed events and packages are not carried */
  union {
    MgMgcoMediaDesc media;
    MgMgcoModemDesc modem;
    MgMgcoMuxDesc mux;
    MgMgcoReqEvtDesc evts;
    MgMgcoEvBufDesc evBuf;
    MgMgcoSignalsDesc sig;
    MgMgcoDigMapDesc dm;
    MgMgcoStatsDesc stats;
    MgMgcoAuditDesc audit;
  } u;
} MgMgcoAmmDesc;

typedef struct MgMgcoAmmDescLst {
  TknU16 num;
  MgMgcoAmmDesc** descs;
} MgMgcoAmmDescLst;

typedef struct MgMgcoAudRetParm {
  TknU8 type; /* MGT_*DESC; MGT_AUDITDESC carries nothing */
  union {
    /* An error can stand in the list in place of a descriptor, so a reader of audit results must
       expect a mixture of errors and data and not stop at the first element. */
    MgMgcoErrDesc err;
    MgMgcoMediaDesc media;
    MgMgcoModemDesc modem;
    MgMgcoMuxDesc mux;
    MgMgcoReqEvtDesc evts;
    MgMgcoEvBufDesc evBuf;
    MgMgcoSignalsDesc sig;
    MgMgcoDigMapDesc dm;
    MgMgcoObsEvtDesc obs;
    MgMgcoStatsDesc stats;
    MgMgcoPkgsDesc pkgs;
  } u;
} MgMgcoAudRetParm;

typedef struct MgMgcoTermAuditRes {
  TknU16 num;
  MgMgcoAudRetParm** parms;
} MgMgcoTermAuditRes;

/* ---- commands ---- */

typedef struct MgMgcoAmmReq {
  TknPres pres;
  /* A list, so one command can name several terminations; code that looks at terms[0] must first
     check that the count is not 0. */
  MgMgcoTermIdLst termIdLst;
  MgMgcoAmmDescLst dl;
} MgMgcoAmmReq;

typedef struct MgMgcoSubAudReq {
  TknPres pres;
  MgMgcoTermIdLst termIdLst;
  MgMgcoAuditDesc audit;
} MgMgcoSubAudReq;

typedef struct MgMgcoNtfyReq {
  TknPres pres;
  MgMgcoTermIdLst termIdLst;
  MgMgcoObsEvtDesc obs;
  /* Stands beside the observed events, not in a union with them, so both flags have to be tested. */
  MgMgcoErrDesc err;
} MgMgcoNtfyReq;

typedef struct MgMgcoSvcChgMethod {
  TknPres pres;
  TknU8 type;
  MgMgcoNonStdId extn;
} MgMgcoSvcChgMethod;

typedef struct MgMgcoSvcChgProf {
  TknPres pres;
  MgMgcoName name;
  TknU8 ver;
} MgMgcoSvcChgProf;

/* The parameters are independent of each other and each has a presence flag or a type token of its
   own; pres on the whole says nothing about which of them were given. */
typedef struct MgMgcoSvcChgPar {
  TknPres pres;
  MgMgcoNonStdExtn extn;
  MgMgcoSvcChgMethod meth;
  MgMgcoMid addr;
  TknU8 ver;
  MgMgcoSvcChgProf prof;
  TknStrOSXL reason;
  TknU32 delay;
  MgMgcoMid mgcId;
  MgMgcoTimeStamp time;
  MgMgcoAuditItem auditItem;
  TknPres svcChgInComp;
} MgMgcoSvcChgPar;

typedef struct MgMgcoSvcChgReq {
  TknPres pres;
  MgMgcoTermIdLst termIdLst;
  MgMgcoSvcChgPar parm;
} MgMgcoSvcChgReq;

/* Add, move and modify share one request structure, as do subtract and the two audits, so type is
   the sole record of which operation was asked for and must not be lost when the inner request is
   passed on. */
typedef struct MgMgcoCmd {
  TknU8 type; /* MGT_ADD .. MGT_SVCCHG */
  union {
    MgMgcoAmmReq add;
    MgMgcoAmmReq move;
    MgMgcoAmmReq mod;
    MgMgcoSubAudReq sub;
    MgMgcoSubAudReq acap;
    MgMgcoSubAudReq aval;
    MgMgcoNtfyReq ntfy;
    MgMgcoSvcChgReq svc;
  } u;
} MgMgcoCmd;

typedef struct MgMgcoCommandReq {
  TknPres pres;
  /* In H.248 an optional command does not stop the rest of the transaction when it fails, so this
     flag decides whether later commands still run. */
  TknPres opt;
  /* In H.248 this asks for one combined reply to a wildcarded command instead of one for each
     matching termination; MgMgcoCmdReply has the matching flag. */
  TknPres wild;
  MgMgcoCmd cmd;
} MgMgcoCommandReq;

typedef struct MgMgcoCmdReqLst {
  TknU16 num;
  MgMgcoCommandReq** cmds;
} MgMgcoCmdReqLst;

/* One action is tied to one context. Context properties to set, properties to audit and commands
   are separate parts that can occur together, so an empty command list does not mean that the
   action has nothing to do. */
typedef struct MgMgcoActionReq {
  TknPres pres;
  MgMgcoContextId cxtId;
  MgMgcoContextProps cxtProps;
  MgMgcoContextAudit cxtAud;
  MgMgcoCmdReqLst cl;
} MgMgcoActionReq;

typedef struct MgMgcoActionLst {
  TknU16 num;
  MgMgcoActionReq** actns;
} MgMgcoActionLst;

/* Commands are reached through two lists: al.actns[i] gives the action with its context, and
   cl.cmds[j] below it the command. Their order matters, since H.248 carries out the commands of a
   transaction in sequence. */
typedef struct MgMgcoTxnReq {
  TknPres pres;
  MgMgcoTransId transId;
  MgMgcoActionLst al;
} MgMgcoTxnReq;

/* ---- replies ---- */

typedef struct MgMgcoAmmsReply {
  TknPres pres;
  MgMgcoTermIdLst termIdLst;
  MgMgcoTermAuditRes audit;
} MgMgcoAmmsReply;

typedef struct MgMgcoAuditOther {
  TknPres pres;
  MgMgcoTermIdLst termIdLst;
  MgMgcoTermAuditRes audit;
} MgMgcoAuditOther;

/* The context form is a bare list of terminations, while the termination form adds the audited
   descriptors. An audit can thus fail as a whole through err, or return errors for single
   descriptors inside other.audit. */
typedef struct MgMgcoAuditReply {
  TknU8 type; /* MGT_ERRDESC, MGT_CXTAUDIT, MGT_TERMAUDIT */
  union {
    MgMgcoErrDesc err;
    MgMgcoTermIdLst cxt;
    MgMgcoAuditOther other;
  } u;
} MgMgcoAuditReply;

typedef struct MgMgcoNtfyReply {
  TknPres pres;
  MgMgcoTermIdLst termIdLst;
  MgMgcoErrDesc err;
} MgMgcoNtfyReply;

typedef struct MgMgcoSvcChgResPar {
  TknPres pres;
  MgMgcoMid addr;
  TknU8 ver;
  MgMgcoSvcChgProf prof;
  MgMgcoMid mgcId;
  MgMgcoTimeStamp time;
} MgMgcoSvcChgResPar;

typedef struct MgMgcoSvcChgRes {
  TknU8 type; /* MGT_SVCCHGRES_* (mgco_values.h) */
  union {
    MgMgcoErrDesc err;
    MgMgcoSvcChgResPar parm;
  } u;
} MgMgcoSvcChgRes;

typedef struct MgMgcoSvcChgReply {
  TknPres pres;
  MgMgcoTermIdLst termIdLst;
  MgMgcoSvcChgRes res;
} MgMgcoSvcChgReply;

typedef struct MgMgcoCmdReply {
  TknPres pres;
  TknPres wild;
  TknU8 type; /* MGT_ADD .. MGT_SVCCHG */
  union {
    MgMgcoAmmsReply add;
    MgMgcoAmmsReply move;
    MgMgcoAmmsReply mod;
    MgMgcoAmmsReply sub;
    MgMgcoAuditReply acap;
    MgMgcoAuditReply aval;
    MgMgcoNtfyReply ntfy;
    MgMgcoSvcChgReply svc;
  } u;
} MgMgcoCmdReply;

typedef struct MgMgcoCmdReplyLst {
  TknU16 num;
  MgMgcoCmdReply** repl;
} MgMgcoCmdReplyLst;

typedef struct MgMgcoCxtCmdReply {
  TknPres pres;
  MgMgcoContextProps cxt;
  MgMgcoCmdReplyLst cl;
} MgMgcoCxtCmdReply;

/* Error and replies are not alternatives: the commands that succeeded before a failure can be
   reported in reply together with the error in err. Stopping after finding err would drop those
   results. */
typedef struct MgMgcoErrCmdRepSet {
  TknPres pres;
  MgMgcoErrDesc err;
  MgMgcoCxtCmdReply reply;
} MgMgcoErrCmdRepSet;

typedef struct MgMgcoActnReply {
  TknPres pres;
  MgMgcoContextId cxtId;
  MgMgcoErrCmdRepSet repErrSet;
} MgMgcoActnReply;

typedef struct MgMgcoActnReplyLst {
  TknU16 num;
  MgMgcoActnReply** repl;
} MgMgcoActnReplyLst;

/* ---- transactions and the message ---- */

typedef struct MgMgcoTxnReply {
  TknPres pres;
  MgMgcoTransId transId;
  /* Present when the sender asks for an immediate acknowledgement of this reply; the flag is the
     whole content. The acknowledgement itself travels as MgMgcoTxnRspAck. */
  TknPres immAck;
  /* Here an error replaces the replies of the whole transaction, in contrast to the error in
     MgMgcoErrCmdRepSet, which concerns one action and can stand beside results. */
  TknU8 type; /* MGT_TXNREPLY_* (mgco_values.h) */
  union {
    MgMgcoErrDesc err;
    MgMgcoActnReplyLst arl;
  } u;
} MgMgcoTxnReply;

typedef struct MgMgcoTxnPend {
  TknPres pres;
  MgMgcoTransId transId;
} MgMgcoTxnPend;

/* A range of transaction ids with both ends included: first 5 and last 8 acknowledge 5, 6, 7 and
   8. In H.248 the end may be left out for a single id, so test the presence of last before looping
   up to it. */
typedef struct MgMgcoTxnAck {
  TknPres pres;
  MgMgcoTransId first;
  MgMgcoTransId last;
} MgMgcoTxnAck;

typedef struct MgMgcoTxnRspAck {
  TknU16 num;
  MgMgcoTxnAck** acks;
} MgMgcoTxnRspAck;

/* One message can mix requests, replies, pending notices and acknowledgements, so type has to be
   examined for each transaction and not once for the message. */
typedef struct MgMgcoTxn {
  TknU8 type; /* MGT_TXNLOCAL_ERR .. MGT_TXNRSPACK */
  union {
    MgMgcoTxnReq req;
    MgMgcoTxnReply reply;
    MgMgcoTxnPend pend;
    MgMgcoTxnRspAck rspAck;
  } u;
  /* Outside the union, so filling in a local error does not overwrite the transaction that it
     stands beside. */
  MgLclErr mgLclErr;
  TknU8 dupInfo;
} MgMgcoTxn;

typedef struct MgMgcoTxnLst {
  TknU16 num;
  MgMgcoTxn** txns;
} MgMgcoTxnLst;

/* A message-level error takes the place of the transaction list, so no transaction id is available
   in that case to match the error with a request. */
typedef struct MgMgcoMsgBody {
  TknU8 type; /* MGT_ERRDESC or MGT_TXN */
  union {
    MgMgcoErrDesc err;
    MgMgcoTxnLst tl;
  } u;
} MgMgcoMsgBody;

/* A whole message: an event structure, freed with cmFreeMem(msg). */
typedef struct MgMgcoMsg {
  /* The lists and strings below the message live in this memory list and go with it in one step.
     Do not free a nested element by itself, and copy whatever must outlive the message before it
     is freed. */
  CmMemListCp memCp;
  TknPres pres;
  MgMgcoAuthHdr ah;
  TknU8 ver;
  TknStrOSXL mid;
  MgMgcoMsgBody body;
} MgMgcoMsg;

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_MGCO_H */
