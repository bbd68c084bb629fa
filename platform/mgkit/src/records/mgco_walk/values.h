// The records' walk: values, parameter values, properties, and the
// announcement segments a value may carry. Part of mgco_walk.h.
#pragma once

#include "records/mgco_walk/base.h"

namespace mgkit {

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
  // User and password are two separate strings to the visitor, which is not told which of them it
  // holds.
  v.str(x.pw);
}
template <class V>
void mgcoWalk(V& v, MgMgcoLogin& x) {
  // The login parts come before the host, in the order they are written in an FTP URL.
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
  // Unlike an FTP URL, this one holds its host directly, with no login record in between.
  mgcoWalk(v, x.hostPort);
  mgcoWalk(v, x.pathSearch);
}

template <class V>
void mgcoWalk(V& v, MgMgcoProvSegSpec& x) {
  // A simple segment is a plain string and goes straight to v.str. The three URL kinds are records
  // and take a further walk, down to strings of their own.
  if (x.type.pres) switch (x.type.val) {
      case MGT_PROVSEG_SIMPLE:
        v.str(x.u.simple);
        return;
      case MGT_PROVSEG_FILEURL:
        mgcoWalk(v, x.u.fileUrl);
        return;
      case MGT_PROVSEG_FTPURL:
        mgcoWalk(v, x.u.ftpUrl);
        return;
      case MGT_PROVSEG_HTTPURL:
        mgcoWalk(v, x.u.httpUrl);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoVvarSpec& x) {
  // Eight of the kinds have nothing to visit and share one return. DIG, CHAR and PHRASE each have
  // a string in a separate union member. A kind left out of both groups would have its union
  // cleared.
  if (x.type.pres) switch (x.type.val) {
      case MGT_VVAR_TOD:
      case MGT_VVAR_DOW:
      case MGT_VVAR_DATE:
      case MGT_VVAR_MONTH:
      case MGT_VVAR_DUR:
      case MGT_VVAR_MONEY:
      case MGT_VVAR_INT:
      case MGT_VVAR_HUSH:
        return;
      case MGT_VVAR_DIG:
        v.str(x.u.dig);
        return;
      case MGT_VVAR_CHAR:
        v.str(x.u.chr);
        return;
      case MGT_VVAR_PHRASE:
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
  // The selector's type is a record with a string inside, its value a bare string, hence the two
  // different calls.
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
  // The selectors are walked whatever kind of variable vvar holds.
  mgcoWalk(v, x.selList);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSpec& x) {
  // Recorded and variable segments are told apart here, once, so the walks of prov and var can
  // assume their own layout.
  if (x.type.pres) switch (x.type.val) {
      case MGT_SPEC_PROV:
        mgcoWalk(v, x.u.prov);
        return;
      case MGT_SPEC_VAR:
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
  // The first six kinds return with nothing to visit. The remaining ones reach strings, a buffer
  // or further records, and each reads the one union member that its tag names.
  if (x.type.pres) switch (x.type.val) {
      case MGT_VALUE_ENUM:
      case MGT_VALUE_UINT32:
      case MGT_VALUE_HEX_UINT32:
      case MGT_VALUE_SINT32:
      case MGT_VALUE_HEX_SINT32:
      case MGT_VALUE_BOOL:
        return;
      case MGT_VALUE_OCTSTRXL:
        v.str(x.u.osxl);
        return;
      case MGT_VALUE_BUF:
        // A message buffer has its own visitor call; handing it to v.str would treat it as a
        // string.
        v.buf(x.u.buf);
        return;
      case MGT_VALUE_SIGNAME:
        mgcoWalk(v, x.u.sigName);
        return;
      case MGT_VALUE_SIGLST:
        mgcoWalk(v, x.u.sigLst);
        return;
      case MGT_VALUE_TERMID:
        mgcoWalk(v, x.u.termId);
        return;
      case MGT_VALUE_TERMIDLST:
        mgcoWalk(v, x.u.termIdLst);
        return;
      case MGT_VALUE_SEGLST:
        mgcoWalk(v, x.u.segLst);
        return;
      case MGT_VALUE_PROVSEGSPEC:
        mgcoWalk(v, x.u.provSegSpec);
        return;
    }
  // Left for an absent or unlisted kind. For example, with pres set and val equal to
  // MGT_VALUE_BOOL control has returned above, while with pres at 0 it comes here directly.
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoValLst& x) {
  mgcoWalkList(v, x.num, x.vals);
}
template <class V>
void mgcoWalk(V& v, MgMgcoValRng& x) {
  // The lower bound is visited before the upper; their order as numbers is not checked.
  mgcoWalk(v, x.low);
  mgcoWalk(v, x.up);
}

template <class V>
void mgcoWalk(V& v, MgMgcoParmValue& x) {
  // The four comparisons each have their own union member, AND and OR each a list, and RANGE a
  // pair of bounds. The member must match the tag: AND, for instance, walks u.andLst and returns.
  if (x.type.pres) switch (x.type.val) {
      case MGT_PARMVAL_EQ:
        mgcoWalk(v, x.u.eq);
        return;
      case MGT_PARMVAL_GT:
        mgcoWalk(v, x.u.gt);
        return;
      case MGT_PARMVAL_LT:
        mgcoWalk(v, x.u.lt);
        return;
      case MGT_PARMVAL_NE:
        mgcoWalk(v, x.u.ne);
        return;
      case MGT_PARMVAL_AND:
        mgcoWalk(v, x.u.andLst);
        return;
      case MGT_PARMVAL_OR:
        mgcoWalk(v, x.u.orLst);
        return;
      case MGT_PARMVAL_RANGE:
        mgcoWalk(v, x.u.range);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoPropParm& x) {
  mgcoWalk(v, x.pkg);
  mgcoWalk(v, x.name);
  // Comes last, so the visitor has seen the package and name before it meets the value.
  mgcoWalk(v, x.val);
}
template <class V>
void mgcoWalk(V& v, MgMgcoPropParmLst& x) {
  mgcoWalkList(v, x.num, x.parms);
}

}  // namespace mgkit
