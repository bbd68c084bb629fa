/* Enumerated values of the H.248 records (mgco.h): what the kit's codecs
 * put in, and read from, the TknU8 fields named beside each group. Where
 * the binary encoding has an enumeration, the value is the one it has
 * there. C and C++. */
#ifndef MGKIT_MGCO_VALUES_H
#define MGKIT_MGCO_VALUES_H

/* MgMgcoLocalParm.u.mode, MgMgcoIndAudStreamMode.val */
#define MGT_STREAMMODE_SENDONLY 0
#define MGT_STREAMMODE_RECVONLY 1
#define MGT_STREAMMODE_SENDRECV 2
#define MGT_STREAMMODE_INACTIVE 3
#define MGT_STREAMMODE_LOOPBACK 4

/* MgMgcoTermStateParm.u.svcState, MgMgcoIndAudSvcState.val */
#define MGT_SVCSTATE_TEST 0
#define MGT_SVCSTATE_OUTOFSVC 1
#define MGT_SVCSTATE_INSVC 2

/* MgMgcoTermStateParm.u.evtBufCtl */
#define MGT_EVTBUFCTL_OFF 0
#define MGT_EVTBUFCTL_LOCKSTEP 1

/* MgMgcoTopoDesc.dir */
#define MGT_TOPODIR_BOTHWAY 0
#define MGT_TOPODIR_ISOLATE 1
#define MGT_TOPODIR_ONEWAY 2

/* MgMgcoSigPar.u.type (signal type) */
#define MGT_SIGTYPE_BRIEF 0
#define MGT_SIGTYPE_ONOFF 1
#define MGT_SIGTYPE_TIMEOUT 2

/* MgMgcoNtfyCmpl.reasons[] */
#define MGT_NTFYCMPL_TIMEOUT 0
#define MGT_NTFYCMPL_INTBYEVT 1
#define MGT_NTFYCMPL_INTBYNEWSIG 2
#define MGT_NTFYCMPL_OTHER 3

/* MgMgcoSvcChgMethod.type */
#define MGT_SVCCHGMETH_FAILOVER 0
#define MGT_SVCCHGMETH_FORCED 1
#define MGT_SVCCHGMETH_GRACEFUL 2
#define MGT_SVCCHGMETH_RESTART 3
#define MGT_SVCCHGMETH_DISCONNECTED 4
#define MGT_SVCCHGMETH_HANDOFF 5
#define MGT_SVCCHGMETH_EXTN 6 /* the method is in extn */

/* MgMgcoModemType.type */
#define MGT_MODEMTYPE_V18 0
#define MGT_MODEMTYPE_V22 1
#define MGT_MODEMTYPE_V22BIS 2
#define MGT_MODEMTYPE_V32 3
#define MGT_MODEMTYPE_V32BIS 4
#define MGT_MODEMTYPE_V34 5
#define MGT_MODEMTYPE_V90 6
#define MGT_MODEMTYPE_V91 7
#define MGT_MODEMTYPE_SYNCHISDN 8
#define MGT_MODEMTYPE_EXTN 9 /* the type is in id */

/* MgMgcoMuxDesc.type */
#define MGT_MUXTYPE_H221 0
#define MGT_MUXTYPE_H223 1
#define MGT_MUXTYPE_H226 2
#define MGT_MUXTYPE_V76 3
#define MGT_MUXTYPE_NX64K 4
#define MGT_MUXTYPE_EXTN 5 /* the type is in id */

/* MgMgcoNonStdId.type: extension parameters, object id, H.221 */
#define MGT_EXTN_OPTIONAL 0  /* X-name */
#define MGT_EXTN_MANDATORY 1 /* X+name */
#define MGT_NONSTD_OBJID 2
#define MGT_NONSTD_H221 3

/* MgMgcoValue.type */
#define MGT_VALUE_ENUM 0
#define MGT_VALUE_UINT32 1
#define MGT_VALUE_HEX_UINT32 2
#define MGT_VALUE_OCTSTRXL 3
#define MGT_VALUE_BUF 4
#define MGT_VALUE_SIGNAME 5
#define MGT_VALUE_SIGLST 6
#define MGT_VALUE_TERMID 7
#define MGT_VALUE_TERMIDLST 8
#define MGT_VALUE_SINT32 9
#define MGT_VALUE_HEX_SINT32 10
#define MGT_VALUE_SEGLST 11
#define MGT_VALUE_PROVSEGSPEC 12
#define MGT_VALUE_BOOL 13

/* MgMgcoParmValue.type */
#define MGT_PARMVAL_EQ 0
#define MGT_PARMVAL_GT 1
#define MGT_PARMVAL_LT 2
#define MGT_PARMVAL_NE 3
#define MGT_PARMVAL_AND 4
#define MGT_PARMVAL_OR 5
#define MGT_PARMVAL_RANGE 6

/* MgMgcoTxnReply.type, MgMgcoSvcChgRes.type */
#define MGT_TXNREPLY_ERR 0
#define MGT_TXNREPLY_ACTIONS 1
#define MGT_SVCCHGRES_ERR 0
#define MGT_SVCCHGRES_PARM 1

/* MgMgcoMid.type */
#define MGT_MID_DEVICE 0
#define MGT_MID_ADDR 1
#define MGT_MID_DOMAIN 2
#define MGT_MID_MTP 3
#define MGT_MID_PORT 4

#endif /* MGKIT_MGCO_VALUES_H */
