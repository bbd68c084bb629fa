// Visits every pointer that hangs below an H.248 structure, in the order of
// the structure, entering only the choice cases in use and only lists whose
// count token is present. C++ only; the copy, the builders of tests and the
// fuzz target share it so that they agree on what a structure owns.
//
// A visitor V provides:
//   void str(TknStrOSXL&)                 a string token's bytes
//   void buf(TknBuf&)                     a message-buffer token
//   template <class T> bool list(TknU16& num, T**& arr)
//                                         the pointer array; true to visit
//                                         arr[0] .. arr[num.val - 1]
//   template <class T> bool elem(T*& p)   one element; true to walk *p
//   template <class U> void clear(U& u)   a union not in use
#ifndef MGKIT_MGCO_WALK_HPP
#define MGKIT_MGCO_WALK_HPP

#include <mgkit/mgco_cmd.h>

// The descent of a visitor that only reads: every list present and every
// element set, no union touched. Derive and add str and buf.
struct MgcoReadingDescent {
  // The count token is tested first, so num.val is not read when the token is absent, and a
  // present count over a null array is refused too. A present count of 0 with an array returns
  // true, and the loop of mgcoWalkList then makes no pass.
  template <class T>
  bool list(TknU16& num, T**& arr) {
    return num.pres && arr;
  }
  // A null element is skipped without ending the list: its neighbours are still walked. The same
  // test guards the single command pointers of MgMgcoCommand.
  template <class T>
  bool elem(T*& p) {
    return p != nullptr;
  }
  // A union not in use may hold leftover bytes. A reader leaves them alone, so a walk with this
  // descent changes nothing in the structure by itself.
  template <class U>
  void clear(U&) {}
};

// Depth first: all that hangs below arr[0] is visited before elem sees arr[1]. With num.val 3 and
// arr[1] null, the reading descent is asked about 0, 1 and 2 and walks 0 and 2. The call of
// mgcoWalk depends on V and T, so overloads declared further down are found when the template is
// instantiated; this is what lets structures and their lists refer to each other whatever their
// order here.
template <class V, class T>
void mgcoWalkList(V& v, TknU16& num, T**& arr) {
  // list comes before any access to arr and gets both arguments by reference, so a visitor may put
  // another array or count in place and the loop below works on what it left. A visitor that
  // returns false is not asked about elements.
  if (!v.list(num, arr)) return;
  // elem gets the pointer itself by reference and *arr[i] is read only afterwards, so a visitor
  // may exchange the pointer and the walk then goes into the new element. The count is read anew
  // on each pass.
  for (U32 i = 0; i < num.val; ++i)
    if (v.elem(arr[i])) mgcoWalk(v, *arr[i]);
}

// Tokens without pointers, for lists of tokens.
template <class V>
void mgcoWalk(V&, TknU8&) {}
// Elements of a token list still go through elem one by one; the empty body only says that there
// is nothing further to descend into.
template <class V>
void mgcoWalk(V&, TknStr4&) {}

// Structures without pointers below them.
template <class V>
void mgcoWalk(V&, MgLclErr&) {}
// The empty bodies are needed: a list or member of such a type would not compile without an
// overload. A structure that gains a pointer must get a real body here, as otherwise the walk
// passes over it in silence and every visitor misses what it owns.
template <class V>
void mgcoWalk(V&, MgMgcoRequestId&) {}
template <class V>
void mgcoWalk(V&, MgMgcoContextId&) {}
template <class V>
void mgcoWalk(V&, MgMgcoTimeStamp&) {}
template <class V>
void mgcoWalk(V&, MgMgcoTodSpec&) {}
template <class V>
void mgcoWalk(V&, MgMgcoDateSpec&) {}
template <class V>
void mgcoWalk(V&, MgMgcoMoneySpec&) {}
template <class V>
void mgcoWalk(V&, MgMgcoIntSpec&) {}
template <class V>
void mgcoWalk(V&, MgMgcoH221NonStd&) {}
template <class V>
void mgcoWalk(V&, MgMgcoContextAudit&) {}
template <class V>
void mgcoWalk(V&, MgMgcoIndAudStreamMode&) {}
template <class V>
void mgcoWalk(V&, MgMgcoIndAudSvcState&) {}
template <class V>
void mgcoWalk(V&, MgMgcoDigRng&) {}
template <class V>
void mgcoWalk(V&, MgMgcoTxnAck&) {}
template <class V>
void mgcoWalk(V&, MgMgcoTxnPend&) {}

// ---- names, ids, terminations ----

template <class V>
void mgcoWalk(V& v, MgMgcoPkg& x) {
  // String tokens are handed over whether or not they are present. The walk tests only choice
  // tokens itself and leaves list counts to list, so str, and buf likewise, must look at the
  // token's own presence.
  v.str(x.name);
}

// The pattern of all choices below: a case in use is visited and returns, and whatever falls out
// of the switch reaches clear. Here type 0 gives one str call, type 1 gives no call at all, and
// type 7 or an absent type gives clear.
template <class V>
void mgcoWalk(V& v, MgMgcoName& x) {
  // The presence test comes first because the value of an absent token says nothing about which
  // member of the union is in use.
  if (x.type.pres) switch (x.type.val) {
      case 0:
        v.str(x.u.name);
        return;
      // These cases own no pointers but must be listed. Without them they would fall through to
      // clear, and a visitor that wipes unused unions would destroy a value in use.
      case 1:
      case 2:
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSigName& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
}
// pkg is a bare string token here and goes straight to str, while in MgMgcoSigName it is a
// structure with a walker of its own.
template <class V>
void mgcoWalk(V& v, MgMgcoPkgdName& x) {
  v.str(x.pkg);
  mgcoWalk(v, x.name);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPathName& x) {
  v.str(x.loc);
  v.str(x.dom);
}
template <class V>
void mgcoWalk(V& v, MgMgcoWildcard& x) {
  mgcoWalkList(v, x.num, x.wildcard);
}
// Both parts are walked without a test between them: the name decides by its own type token and
// the wildcard list by its own count, so either may be absent without hiding the other.
template <class V>
void mgcoWalk(V& v, MgMgcoTermId& x) {
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.wildcard);
}
template <class V>
void mgcoWalk(V& v, MgMgcoTermIdLst& x) {
  mgcoWalkList(v, x.num, x.terms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSigLst& x) {
  mgcoWalkList(v, x.num, x.sigs);
}

// ---- announcement segments and URLs ----

template <class V>
void mgcoWalk(V& v, MgMgcoFileUrl& x) {
  v.str(x.host);
  v.str(x.fpath);
}
template <class V>
void mgcoWalk(V& v, MgMgcoHostPort& x) {
  v.str(x.host);
}
template <class V>
void mgcoWalk(V& v, MgMgcoUsrPw& x) {
  v.str(x.usr);
  v.str(x.pw);
}
// The order is part of what visitors share: user and password are seen before the host. Two
// visitors that record and replay their calls stay in step only while this order is the same for
// both.
template <class V>
void mgcoWalk(V& v, MgMgcoLogin& x) {
  mgcoWalk(v, x.usrPw);
  mgcoWalk(v, x.hostPort);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPathType& x) {
  v.str(x.path);
}
template <class V>
void mgcoWalk(V& v, MgMgcoFtpUrl& x) {
  mgcoWalk(v, x.login);
  mgcoWalk(v, x.pathType);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPathSearch& x) {
  v.str(x.hostPath);
  v.str(x.search);
}
template <class V>
void mgcoWalk(V& v, MgMgcoHttpUrl& x) {
  mgcoWalk(v, x.hostPort);
  mgcoWalk(v, x.pathSearch);
}

// Each of the four cases leads to at least one string, so none returns without a visit. Type 0 is
// a string in the union itself; 1 to 3 go on into the URL walkers above.
template <class V>
void mgcoWalk(V& v, MgMgcoProvSegSpec& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        v.str(x.u.simple);
        return;
      case 1:
        mgcoWalk(v, x.u.fileUrl);
        return;
      case 2:
        mgcoWalk(v, x.u.ftpUrl);
        return;
      case 3:
        mgcoWalk(v, x.u.httpUrl);
        return;
    }
  v.clear(x.u);
}

// The labels are grouped by treatment, not by number: 5, 6 and 10 hold a string, 0 to 4 and 7 to 9
// lie wholly inside the union. Type 9 is therefore left as it is, while 11 is unknown and goes to
// clear.
template <class V>
void mgcoWalk(V& v, MgMgcoVvarSpec& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 7:
      case 8:
      case 9:
        return;
      case 5:
        v.str(x.u.dig);
        return;
      case 6:
        v.str(x.u.chr);
        return;
      case 10:
        v.str(x.u.phrase);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSelType& x) {
  v.str(x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSelSpecLst& x) {
  mgcoWalk(v, x.type);
  v.str(x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSelList& x) {
  mgcoWalkList(v, x.num, x.sels);
}
template <class V>
void mgcoWalk(V& v, MgMgcoVarSegSpec& x) {
  mgcoWalk(v, x.vvar);
  mgcoWalk(v, x.selList);
}

// This choice only selects between the two segment forms; each of them has further choices below,
// which clear their own unions independently of this one.
template <class V>
void mgcoWalk(V& v, MgMgcoSpec& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.prov);
        return;
      case 1:
        mgcoWalk(v, x.u.var);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSegSpec& x) {
  mgcoWalk(v, x.spec);
}
template <class V>
void mgcoWalk(V& v, MgMgcoAnncSpec& x) {
  mgcoWalkList(v, x.num, x.segs);
}

// ---- values and properties ----

template <class V>
void mgcoWalk(V& v, MgMgcoValue& x) {
  // Four treatments meet here: values inside the union (0, 1, 2, 9, 10, 13), a string (3), a
  // message buffer (4), and structures that are walked further (5 to 8, 11, 12). A new value type
  // must be put in one of these groups, or its content counts as unused and is given to clear.
  if (x.type.pres) switch (x.type.val) {
      case 0:
      case 1:
      case 2:
      case 9:
      case 10:
      case 13:
        return;
      case 3:
        v.str(x.u.osxl);
        return;
      case 4:
        // A message buffer is not an array of bytes, so it has its own callback and a visitor can
        // treat its ownership differently from that of a string.
        v.buf(x.u.buf);
        return;
      case 5:
        mgcoWalk(v, x.u.sigName);
        return;
      case 6:
        mgcoWalk(v, x.u.sigLst);
        return;
      case 7:
        mgcoWalk(v, x.u.termId);
        return;
      case 8:
        mgcoWalk(v, x.u.termIdLst);
        return;
      case 11:
        mgcoWalk(v, x.u.segLst);
        return;
      case 12:
        mgcoWalk(v, x.u.provSegSpec);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoValLst& x) {
  mgcoWalkList(v, x.num, x.vals);
}
// The bounds are two separate values. One that is absent reaches clear for its own union only, and
// the other is still walked.
template <class V>
void mgcoWalk(V& v, MgMgcoValRng& x) {
  mgcoWalk(v, x.low);
  mgcoWalk(v, x.up);
}

// Cases 0 to 3 compare with one operand, 4 and 5 hold a list and 6 a range. An orLst (5) of three
// values thus goes through mgcoWalkList and visits three elements, while a range visits low, then
// up.
template <class V>
void mgcoWalk(V& v, MgMgcoParmValue& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.eq);
        return;
      case 1:
        mgcoWalk(v, x.u.gt);
        return;
      case 2:
        mgcoWalk(v, x.u.lt);
        return;
      case 3:
        mgcoWalk(v, x.u.ne);
        return;
      case 4:
        mgcoWalk(v, x.u.andLst);
        return;
      case 5:
        mgcoWalk(v, x.u.orLst);
        return;
      case 6:
        mgcoWalk(v, x.u.range);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoPropParm& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPropParmLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}

// Local, termination-state and media parameters have an audit twin with the
// same cases and members; one walker serves both.
template <class V, class P>
void mgcoWalkLocalParm(V& v, P& x) {
  // P needs only type and u.propParm. The member may have a different type in the audit twin: the
  // overload of mgcoWalk is chosen from the type it has in P.
  if (x.type.pres) switch (x.type.val) {
      case 0:
      case 1:
      case 2:
        return;
      case 3:
        mgcoWalk(v, x.u.propParm);
        return;
    }
  v.clear(x.u);
}

// The numbering differs from mgcoWalkLocalParm, so the two helpers cannot stand in for each other:
// type 2 is the property parameter here, but a case without pointers there, where the property is
// type 3.
template <class V, class P>
void mgcoWalkTermStateParm(V& v, P& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
      case 1:
        return;
      case 2:
        mgcoWalk(v, x.u.propParm);
        return;
    }
  v.clear(x.u);
}

// The media cases both share; false for any other case.
template <class V, class P>
bool mgcoWalkMediaParm(V& v, P& x) {
  // The presence of the type is not tested here; both callers do so before the call.
  switch (x.type.val) {
    case 0:
      mgcoWalk(v, x.u.locCtl);
      return true;
    case 1:
      mgcoWalk(v, x.u.local);
      return true;
    case 2:
      mgcoWalk(v, x.u.remote);
      return true;
    case 3:
      mgcoWalk(v, x.u.stream);
      return true;
    case 4:
      mgcoWalk(v, x.u.termState);
      return true;
  }
  // clear is left to the caller, since the caller may have cases of its own beyond these five.
  return false;
}

// The shared helper has a name of its own because a mgcoWalk taking any P would match every
// structure. This overload ties it to one type, so that lists can reach it by the element's type.
template <class V>
void mgcoWalk(V& v, MgMgcoLocalParm& x) {
  mgcoWalkLocalParm(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoLclCtlDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPropGrpLst& x) {
  mgcoWalkList(v, x.num, x.grps);
}
// sdp is a string token here and a message-buffer token in MgMgcoIndAudLocalDesc, so the two
// descriptors need separate walkers.
template <class V>
void mgcoWalk(V& v, MgMgcoLocalDesc& x) {
  v.str(x.sdp);
  mgcoWalk(v, x.addParms);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTermStateParm& x) {
  mgcoWalkTermStateParm(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTermStateDesc& x) {
  mgcoWalkList(v, x.num, x.trmStPar);
}
template <class V>
void mgcoWalk(V& v, MgMgcoStreamParm& x) {
  mgcoWalk(v, x.lcl);
  mgcoWalk(v, x.loc);
  mgcoWalk(v, x.rmt);
}
template <class V>
void mgcoWalk(V& v, MgMgcoStreamDesc& x) {
  mgcoWalk(v, x.sl);
}

template <class V>
void mgcoWalk(V& v, MgMgcoMediaPar& x) {
  // The short circuit keeps the helper from reading the value of an absent type. Type 5, which the
  // audit twin accepts, is unknown here: the helper returns false and the union is cleared.
  if (x.type.pres && mgcoWalkMediaParm(v, x)) return;
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoMediaDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}

// Only case 2 has a string to visit. The other three return so that their identifiers survive a
// visitor that wipes unused unions.
template <class V>
void mgcoWalk(V& v, MgMgcoNonStdId& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
      case 1:
      case 3:
        return;
      case 2:
        v.str(x.u.objId);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoModemType& x) {
  mgcoWalk(v, x.id);
}
template <class V>
void mgcoWalk(V& v, MgMgcoModemTypeLst& x) {
  mgcoWalkList(v, x.num, x.mts);
}

// ---- message header parts ----

template <class V>
void mgcoWalk(V& v, MgMgcoAuthHdr& x) {
  v.str(x.ad);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDomAddrPort& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        v.str(x.u.ipv4);
        return;
      case 1:
        v.str(x.u.ipv6);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDomNamePort& x) {
  v.str(x.name);
}

// Cases 0 to 2 lead to strings further down; 3 and 4 are complete in the union. The presence of
// each address part below is decided by that part's own tokens.
template <class V>
void mgcoWalk(V& v, MgMgcoMid& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.dName);
        return;
      case 1:
        mgcoWalk(v, x.u.dAddrPort);
        return;
      case 2:
        mgcoWalk(v, x.u.dNamePort);
        return;
      case 3:
      case 4:
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoErrDesc& x) {
  v.str(x.text);
}
template <class V>
void mgcoWalk(V& v, MgMgcoTopoDesc& x) {
  mgcoWalk(v, x.from);
  mgcoWalk(v, x.to);
}
template <class V>
void mgcoWalk(V& v, MgMgcoTopoDescLst& x) {
  mgcoWalkList(v, x.num, x.descs);
}
template <class V>
void mgcoWalk(V& v, MgMgcoContextProps& x) {
  mgcoWalk(v, x.tl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPkgsItem& x) {
  mgcoWalk(v, x.name);
}

// ---- individual audit ----

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudPropParm& x) {
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.parm);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudPropParmLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudPropGrp& x) {
  mgcoWalk(v, x.lst);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudLocalParm& x) {
  mgcoWalkLocalParm(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudLclCtlDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudLocalDesc& x) {
  v.buf(x.sdp);
  mgcoWalk(v, x.addParms);
}
// statistics has no counterpart in MgMgcoStreamParm, and it comes last. Whether any part holds
// something is settled by the walkers below, not here.
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudStreamParm& x) {
  mgcoWalk(v, x.localControl);
  mgcoWalk(v, x.local);
  mgcoWalk(v, x.remote);
  mgcoWalk(v, x.statistics);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudStreamDesc& x) {
  mgcoWalk(v, x.streamParm);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudTermStateParm& x) {
  mgcoWalkTermStateParm(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudTermStateDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudMediaParm& x) {
  if (x.type.pres) {
    // Type 5 exists only in the audit form and is taken before the shared helper, which would
    // answer false for it. Types 0 to 4 go through the helper, and 6 ends in clear.
    if (x.type.val == 5) return mgcoWalk(v, x.u.stats);
    if (mgcoWalkMediaParm(v, x)) return;
  }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudMediaDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}

// Neither case has a pointer below it, so the test only decides whether the union is in use: 0 and
// 1 keep it, an absent type or another value gives it to clear.
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSigPar& x) {
  if (x.type.pres && (x.type.val == 0 || x.type.val == 1)) return;
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSigParLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSigReq& x) {
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSigLst& x) {
  mgcoWalk(v, x.req);
}

// Here 0 is a single request and 1 a list, the reverse of MgMgcoSignalsParm. The cases cannot be
// copied from one to the other.
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudSignalsDesc& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.req);
        return;
      case 1:
        mgcoWalk(v, x.u.lst);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudEvtsDesc& x) {
  mgcoWalk(v, x.pkgdName);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudEventSpecParm& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.name);
        return;
      case 1:
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudEventSpecParmLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoIndAudEvtBufferDesc& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.lst);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudAuditRetParm& x) {
  // The numbers agree with mgcoWalkDescriptor where both have a case, but 2 and 3 are not accepted
  // here and 10 is. The helper therefore cannot serve this choice: it would enter members for
  // types that this walker treats as unused.
  if (x.type.pres) switch (x.type.val) {
      case 1:
        mgcoWalk(v, x.u.media);
        return;
      case 4:
        mgcoWalk(v, x.u.evts);
        return;
      case 5:
        mgcoWalk(v, x.u.evBuf);
        return;
      case 6:
        mgcoWalk(v, x.u.sig);
        return;
      case 7:
        mgcoWalk(v, x.u.dm);
        return;
      case 9:
        mgcoWalk(v, x.u.stats);
        return;
      case 10:
        mgcoWalk(v, x.u.pkgs);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoIndAudTermAudit& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoAuditItem& x) {
  mgcoWalk(v, x.termAudit);
}

// ---- modem, multiplex, signals ----

template <class V>
void mgcoWalk(V& v, MgMgcoNonStdExtn& x) {
  mgcoWalk(v, x.id);
  mgcoWalk(v, x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoModemDesc& x) {
  mgcoWalk(v, x.mtl);
  mgcoWalk(v, x.mpl);
  mgcoWalk(v, x.extn);
}
template <class V>
void mgcoWalk(V& v, MgMgcoMuxDesc& x) {
  mgcoWalk(v, x.id);
  mgcoWalk(v, x.tl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEvtOther& x) {
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoNtfyCmpl& x) {
  mgcoWalkList(v, x.num, x.reasons);
}

// Of the six cases only 0 and 4 own anything: a named value and a list. 1, 2, 3 and 5 return
// untouched.
template <class V>
void mgcoWalk(V& v, MgMgcoSigPar& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.other);
        return;
      case 1:
      case 2:
      case 3:
      case 5:
        return;
      case 4:
        mgcoWalk(v, x.u.nc);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSigParLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSignalsReq& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSignalsReqLst& x) {
  mgcoWalkList(v, x.num, x.reqs);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSignalsLst& x) {
  mgcoWalk(v, x.pl);
}

// The list is case 0 and the single request case 1; MgMgcoIndAudSignalsDesc has them the other way
// round.
template <class V>
void mgcoWalk(V& v, MgMgcoSignalsParm& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.lst);
        return;
      case 1:
        mgcoWalk(v, x.u.req);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSignalsDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}

// ---- digit maps ----

template <class V>
void mgcoWalk(V& v, MgMgcoDigMapLet& x) {
  mgcoWalkList(v, x.num, x.mapLets);
}

// Case 0 lies in the union and case 1 leads to a list. In MgMgcoDigStrElem just below it is case 0
// that is walked and case 1 that is not.
template <class V>
void mgcoWalk(V& v, MgMgcoDigMapRng& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        return;
      case 1:
        mgcoWalk(v, x.u.let);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDigStrElem& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.range);
        return;
      case 1:
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDigStr& x) {
  mgcoWalkList(v, x.num, x.elems);
}
template <class V>
void mgcoWalk(V& v, MgMgcoDigMap& x) {
  mgcoWalkList(v, x.num, x.ds);
}
// There is no choice token between the two forms, so both the structured map and its string are
// visited, whichever of them is filled.
template <class V>
void mgcoWalk(V& v, MgMgcoDigMapVal& x) {
  mgcoWalk(v, x.dm);
  v.str(x.dmIn);
}

// An event refers to a digit map by name (0) or carries its value (1). MgMgcoDigMapDesc, by
// contrast, may have both, and walks both.
template <class V>
void mgcoWalk(V& v, MgMgcoEvtDM& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.name);
        return;
      case 1:
        mgcoWalk(v, x.u.val);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoDigMapDesc& x) {
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.val);
}

// ---- events ----

template <class V>
void mgcoWalk(V& v, MgMgcoEvtParSec& x) {
  // Type 3 is accepted in MgMgcoEvtPar but not here: for this type it falls through to clear, like
  // any unknown value.
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.other);
        return;
      case 1:
      case 5:
        return;
      case 2:
        mgcoWalk(v, x.u.embSig);
        return;
      case 4:
        mgcoWalk(v, x.u.dm);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoEvtParSecLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEvtSec& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEvtSecLst& x) {
  mgcoWalkList(v, x.num, x.evts);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEmbedFirst& x) {
  mgcoWalk(v, x.sl);
}
// The signals are visited before the embedded events, following the structure; both are entered
// without a test, and their own counts and types decide what is found.
template <class V>
void mgcoWalk(V& v, MgMgcoEmbWithSig& x) {
  mgcoWalk(v, x.sig);
  mgcoWalk(v, x.emb);
}

// The two embedded forms are separate cases: 2 goes through MgMgcoEvtPar's embWithSig and 3
// through embNoSig. Types 1 and 5 have nothing below them but keep their union.
template <class V>
void mgcoWalk(V& v, MgMgcoEvtPar& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.other);
        return;
      case 1:
      case 5:
        return;
      case 2:
        mgcoWalk(v, x.u.embWithSig);
        return;
      case 3:
        mgcoWalk(v, x.u.embNoSig);
        return;
      case 4:
        mgcoWalk(v, x.u.dm);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoEvtParLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoReqEvt& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEvtLst& x) {
  mgcoWalkList(v, x.num, x.revts);
}
template <class V>
void mgcoWalk(V& v, MgMgcoReqEvtDesc& x) {
  mgcoWalk(v, x.el);
}
template <class V>
void mgcoWalk(V& v, MgMgcoEvBufDesc& x) {
  mgcoWalkList(v, x.num, x.evts);
}
template <class V>
void mgcoWalk(V& v, MgMgcoObsEvt& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.pl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoObsEvtLst& x) {
  mgcoWalkList(v, x.num, x.evts);
}
template <class V>
void mgcoWalk(V& v, MgMgcoObsEvtDesc& x) {
  mgcoWalk(v, x.el);
}

// ---- descriptors of commands and replies ----

template <class V>
void mgcoWalk(V& v, MgMgcoAuditDesc& x) {
  mgcoWalkList(v, x.num, x.al);
}
template <class V>
void mgcoWalk(V& v, MgMgcoStatsPar& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  mgcoWalk(v, x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoStatsDesc& x) {
  mgcoWalkList(v, x.num, x.parms);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPkgsDesc& x) {
  mgcoWalkList(v, x.num, x.items);
}

// Descriptor cases that commands and audit results share (same members).
template <class V, class D>
bool mgcoWalkDescriptor(V& v, D& x) {
  // As with the media helper, the callers have tested the type's presence. The members carry the
  // same names in both choices, and the walker for each is picked by the type it has in D.
  switch (x.type.val) {
    case 1:
      mgcoWalk(v, x.u.media);
      return true;
    case 2:
      mgcoWalk(v, x.u.modem);
      return true;
    case 3:
      mgcoWalk(v, x.u.mux);
      return true;
    case 4:
      mgcoWalk(v, x.u.evts);
      return true;
    case 5:
      mgcoWalk(v, x.u.evBuf);
      return true;
    case 6:
      mgcoWalk(v, x.u.sig);
      return true;
    case 7:
      mgcoWalk(v, x.u.dm);
      return true;
    case 9:
      mgcoWalk(v, x.u.stats);
      return true;
  }
  // 0, 8, 10 and 11 are left out because the two callers do not treat them alike. 8, for instance,
  // is observed events in an audit result and an unused union in a command's descriptor.
  return false;
}

template <class V>
void mgcoWalk(V& v, MgMgcoAmmDesc& x) {
  if (x.type.pres) {
    // Type 11 must be handled here: in a command it has an audit descriptor to walk, whereas in
    // MgMgcoAudRetParm the same number has nothing below it.
    if (x.type.val == 11) return mgcoWalk(v, x.u.audit);
    if (mgcoWalkDescriptor(v, x)) return;
  }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoAmmDescLst& x) {
  mgcoWalkList(v, x.num, x.descs);
}

template <class V>
void mgcoWalk(V& v, MgMgcoAudRetParm& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.err);
        return;
      case 8:
        mgcoWalk(v, x.u.obs);
        return;
      case 10:
        mgcoWalk(v, x.u.pkgs);
        return;
      case 11:
        return;
      // Own cases come first and the rest are tried in the helper. Type 4 is walked there and
      // returns; type 12 gets false, leaves the switch and reaches clear.
      default:
        if (mgcoWalkDescriptor(v, x)) return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTermAuditRes& x) {
  mgcoWalkList(v, x.num, x.parms);
}

// ---- commands ----

template <class V>
void mgcoWalk(V& v, MgMgcoAmmReq& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.dl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSubAudReq& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.audit);
}
// Observed events and error descriptor are both walked. No choice token separates them, so a
// visitor must accept that either is empty.
template <class V>
void mgcoWalk(V& v, MgMgcoNtfyReq& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.obs);
  mgcoWalk(v, x.err);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgMethod& x) {
  mgcoWalk(v, x.extn);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgProf& x) {
  mgcoWalk(v, x.name);
}
// Each part is optional by its own tokens, so the walk goes through all seven in order. reason is
// a bare string and goes to str directly; the others have walkers.
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgPar& x) {
  mgcoWalk(v, x.extn);
  mgcoWalk(v, x.meth);
  mgcoWalk(v, x.addr);
  mgcoWalk(v, x.prof);
  v.str(x.reason);
  mgcoWalk(v, x.mgcId);
  mgcoWalk(v, x.auditItem);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgReq& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.parm);
}

// Commands and command replies name their cases alike.
template <class V, class C>
void mgcoWalkCommandChoice(V& v, C& x) {
  // Only the case numbers and member names are shared: add in a command and add in a reply may be
  // different structures, and the overload is chosen from the member's type in C. A case added to
  // one of the two must exist in the other as well, or this template no longer compiles for it.
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.add);
        return;
      case 1:
        mgcoWalk(v, x.u.move);
        return;
      case 2:
        mgcoWalk(v, x.u.mod);
        return;
      case 3:
        mgcoWalk(v, x.u.sub);
        return;
      case 4:
        mgcoWalk(v, x.u.acap);
        return;
      case 5:
        mgcoWalk(v, x.u.aval);
        return;
      case 6:
        mgcoWalk(v, x.u.ntfy);
        return;
      case 7:
        mgcoWalk(v, x.u.svc);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoCmd& x) {
  mgcoWalkCommandChoice(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoCommandReq& x) {
  mgcoWalk(v, x.cmd);
}
template <class V>
void mgcoWalk(V& v, MgMgcoCmdReqLst& x) {
  mgcoWalkList(v, x.num, x.cmds);
}
// Context properties come before the commands, and the commands are visited in array order.
template <class V>
void mgcoWalk(V& v, MgMgcoActionReq& x) {
  mgcoWalk(v, x.cxtProps);
  mgcoWalk(v, x.cl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoActionLst& x) {
  mgcoWalkList(v, x.num, x.actns);
}
template <class V>
void mgcoWalk(V& v, MgMgcoTxnReq& x) {
  mgcoWalk(v, x.al);
}

// ---- replies ----

template <class V>
void mgcoWalk(V& v, MgMgcoAmmsReply& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.audit);
}
template <class V>
void mgcoWalk(V& v, MgMgcoAuditOther& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.audit);
}

// All three cases have content to walk, so unlike many choices above there is no case that returns
// without a visit.
template <class V>
void mgcoWalk(V& v, MgMgcoAuditReply& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.err);
        return;
      case 1:
        mgcoWalk(v, x.u.cxt);
        return;
      case 2:
        mgcoWalk(v, x.u.other);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoNtfyReply& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.err);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgResPar& x) {
  mgcoWalk(v, x.addr);
  mgcoWalk(v, x.prof);
  mgcoWalk(v, x.mgcId);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgRes& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.err);
        return;
      case 1:
        mgcoWalk(v, x.u.parm);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgReply& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.res);
}

template <class V>
void mgcoWalk(V& v, MgMgcoCmdReply& x) {
  mgcoWalkCommandChoice(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoCmdReplyLst& x) {
  mgcoWalkList(v, x.num, x.repl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoCxtCmdReply& x) {
  mgcoWalk(v, x.cxt);
  mgcoWalk(v, x.cl);
}
// This is not a choice: an error and command replies can stand side by side, so both are walked.
template <class V>
void mgcoWalk(V& v, MgMgcoErrCmdRepSet& x) {
  mgcoWalk(v, x.err);
  mgcoWalk(v, x.reply);
}
template <class V>
void mgcoWalk(V& v, MgMgcoActnReply& x) {
  mgcoWalk(v, x.repErrSet);
}
template <class V>
void mgcoWalk(V& v, MgMgcoActnReplyLst& x) {
  mgcoWalkList(v, x.num, x.repl);
}

// ---- transactions and the message ----

template <class V>
void mgcoWalk(V& v, MgMgcoTxnReply& x) {
  // A reply is either one error or a list of action replies. With type 1 and two replies,
  // mgcoWalkList visits both in order; the error member is not looked at, since it shares its
  // storage with the list.
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.err);
        return;
      case 1:
        mgcoWalk(v, x.u.arl);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTxnRspAck& x) {
  mgcoWalkList(v, x.num, x.acks);
}

// The numbering starts at 1. A zeroed type value marked present is thus an unknown case and goes
// to clear, not into a transaction.
template <class V>
void mgcoWalk(V& v, MgMgcoTxn& x) {
  if (x.type.pres) switch (x.type.val) {
      case 1:
        mgcoWalk(v, x.u.req);
        return;
      case 2:
        mgcoWalk(v, x.u.reply);
        return;
      // Nothing hangs below this case; it returns to keep the union from clear.
      case 3:
        return;
      case 4:
        mgcoWalk(v, x.u.rspAck);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTxnLst& x) {
  mgcoWalkList(v, x.num, x.txns);
}

// Type 1 opens the whole tree: transaction list, transaction, actions, commands, descriptors, each
// level entered through its own count or type. Type 0 has only the error descriptor.
template <class V>
void mgcoWalk(V& v, MgMgcoMsgBody& x) {
  if (x.type.pres) switch (x.type.val) {
      case 0:
        mgcoWalk(v, x.u.err);
        return;
      case 1:
        mgcoWalk(v, x.u.tl);
        return;
    }
  v.clear(x.u);
}

// The memory list at the head of an event is not part of its content.
template <class V>
void mgcoWalk(V& v, MgMgcoMsg& x) {
  mgcoWalk(v, x.ah);
  // mid is a plain string token here, not the choice MgMgcoMid, so its parts are not taken apart.
  v.str(x.mid);
  mgcoWalk(v, x.body);
}

// ---- user-interface records ----

template <class V>
void mgcoWalk(V& v, MgMgcoChCntxt& x) {
  mgcoWalk(v, x.cxtProps);
}
template <class V>
void mgcoWalk(V& v, MgMgcoUpdateCntxt& x) {
  mgcoWalk(v, x.contextProp);
}
// Only the error descriptor is handed on. Other members with pointers would have to be added here
// before visitors could see them.
template <class V>
void mgcoWalk(V& v, MgMgcoInd& x) {
  mgcoWalk(v, x.err);
}
template <class V>
void mgcoWalk(V& v, MgMgcoCtxt& x) {
  mgcoWalk(v, x.cxt);
}

// Request and indication share one pointer of the union, response and confirm the other. Unlike
// the choices above, the members are pointers to structures, so they are treated as list elements
// and pass through elem first.
template <class V>
void mgcoWalk(V& v, MgMgcoCommand& x) {
  if (x.cmdType.pres) switch (x.cmdType.val) {
      case CH_CMD_TYPE_REQ:
      case CH_CMD_TYPE_IND:
        // elem may exchange the pointer, which is read again for the walk. If elem refuses it, the
        // function still returns without clear, because the case is in use even when nothing hangs
        // on it.
        if (v.elem(x.u.mgCmdReq)) mgcoWalk(v, *x.u.mgCmdReq);
        return;
      case CH_CMD_TYPE_RSP:
      case CH_CMD_TYPE_CFM:
        if (v.elem(x.u.mgCmdRsp)) mgcoWalk(v, *x.u.mgCmdRsp);
        return;
    }
  // Reached when cmdType is absent or names none of the four kinds: neither pointer may be
  // followed then, and the visitor decides what becomes of the union.
  v.clear(x.u);
}

#endif  // MGKIT_MGCO_WALK_HPP
