// Printers of names, identifiers, terminations, announcement segments and
// values.
#include "mgkit/mgco_values.h"
#include "printers.h"

using namespace zlq::dump;

extern "C" {

// A null record or stream returns 0 with nothing written, and callers that test a printer's result
// stop only on nonzero, so a null argument does not end a dump. Both fields are optional here:
// with neither present the function prints nothing and returns the untouched status of o.
S16 mgAccEvntPrntMgLclErr(const MgLclErr* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  if (x->errType.pres) o.put("\n Error Type: ", p::TknU8, x->errType);
  if (x->trId.pres) o.put("\n Transaction ID: ", p::TknU32, x->trId);
  return o.rc();
}

// The value line is printed for either type, so a request id of type ALL still shows whatever id
// holds. The context id printer below differs, as it prints its value for one type only.
S16 mgAccEvntPrntMgMgcoRequestId(const MgMgcoRequestId* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp)
      .put("\n Type ([0]MGT_REQID_ALL [1]MGT_REQID_OTHER): ", p::TknU8, x->type)
      .put("\n Value: ", p::TknU32, x->id)
      .rc();
}

// The type line is written unconditionally and carries its own legend, so the number can be read
// without the header. The legend is plain text: if the MGT_CXTID constants change, it has to be
// edited by hand.
S16 mgAccEvntPrntMgMgcoContextId(const MgMgcoContextId* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  o.put("\n Type\n([0]MGT_CXTID_NULL\n [1]MGT_CXTID_ALL\n [2]MGT_CXTID_CHOOSE\n [3]MGT_CXTID_OTHER\n): ",
        p::TknU8, x->type);
  // The number matters only for an explicitly given context. With type 3 and value 42 both lines
  // appear; with type 1 (ALL) the output ends after the type, because val names no context then.
  if (x->type.val == MGT_CXTID_OTHER) o.put("\n Value: ", p::TknU32, x->val).lit("\n");
  return o.rc();
}

// The presence flag goes to presence() together with a callback that prints the fields. Optional
// records in these printers follow this shape, so a new field belongs inside the callback and not
// after the call.
S16 mgAccEvntPrntMgMgcoPathName(const MgMgcoPathName* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres,
                  [&](Out& o) { o.put("\n Local: ", p::OSXL, x->loc).put("\n Domain: ", p::OSXL, x->dom); });
}

// The word "Present" is written before the count is looked at, so it appears even for an empty
// list.
S16 mgAccEvntPrntMgMgcoWildcard(const MgMgcoWildcard* x, FILE* fp) {
  if (!x || !fp) return 0;
  std::fputs(" Present ", fp);
  // An empty list gets its own wording and returns before plainList, which therefore only runs
  // here with a nonzero count. The early return is 0 because having no wildcards is a normal case
  // and must not stop the enclosing termination id.
  if (x->num.val == 0) {
    std::fputs("\n\t 0 wildcards", fp);
    return 0;
  }
  const ElemHdr field{"\n Wildcard Field: ", "", false};
  return plainList(fp, x->num, x->wildcard, "\n Number of Wildcards: ", &field, p::Str4);
}

// Path name and wildcard are printed whatever the type is. A ROOT or ALL termination therefore
// still shows both sections, with an empty wildcard list reported as "0 wildcards".
S16 mgAccEvntPrntMgMgcoTermId(const MgMgcoTermId* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp)
      .put(
          "\n Type \n([0]MGT_TERMID_ROOT\n [1]MGT_TERMID_ALL\n [2]MGT_TERMID_CHOOSE\n "
          "[3]MGT_TERMID_OTHER\n): ",
          p::TknU8, x->type)
      .put("\n Path Name: ", p::PathName, x->name)
      .put("\n Wildcard: ", p::Wildcard, x->wildcard)
      .rc();
}

// This prints the list with its count and hands the elements to the TermId printer. Reply records
// that go through firstTerm() do not use it, so a change of format here leaves their termination
// line as it was.
S16 mgAccEvntPrntMgMgcoTermIdLst(const MgMgcoTermIdLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->terms, "\n Number of Termination IDs: ", {"\n\n Termination ID: "},
                   p::TermId);
}

S16 mgAccEvntPrntMgMgcoTimeStamp(const MgMgcoTimeStamp* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres,
                  [&](Out& o) { o.put("\n Date: ", p::Str8, x->date).put("\n Time: ", p::Str8, x->time); });
}

// The type selects which union member may be read, and the callback tells choice() whether it knew
// the type. Returning false for any other value leaves the union untouched, which matters because
// its bytes would have no known meaning. A new name kind needs its own case that returns true.
S16 mgAccEvntPrntMgMgcoName(const MgMgcoName* x, FILE* fp) {
  if (!x || !fp) return 0;
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_NAME_UNKNOWN:
        o.put(" Unknown ", p::OSXL, x->u.name);
        return true;
      // ALL has no payload in the union, so a literal is the whole output. It still returns true,
      // or a valid name would be reported as an unknown type.
      case MGT_NAME_ALL:
        o.lit(" All ");
        return true;
      case MGT_NAME_KNOWN:
        o.put(" Known ", p::TknU16, x->u.id);
        return true;
    }
    return false;
  });
}

// The package is optional and its line disappears when absent, while the parameter name is always
// printed. Both go through the same Out, so the returned status covers the two lines.
S16 mgAccEvntPrntMgMgcoPkgdName(const MgMgcoPkgdName* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  if (x->pkg.pres) o.put("\n Package Name: ", p::OSXL, x->pkg);
  return o.put("\n Parameter Name: ", p::Name, x->name).rc();
}

// The package is written first through packageHeader(), which shares this Out, and the name
// follows on a fresh line because its label ends in a newline. SignalsReq opens with the same
// helper, so both show packages alike.
S16 mgAccEvntPrntMgMgcoSigName(const MgMgcoSigName* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  packageHeader(o, x->pkg);
  return o.put("\n Package Name: \n", p::Name, x->name).rc();
}

// The id line has to come before plainList(), which writes the count and the items in one go. The
// value returned to the caller is the one from the list.
S16 mgAccEvntPrntMgMgcoSigLst(const MgMgcoSigLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  o.put("\n Parameter ID: ", p::TknU16, x->id);
  const ElemHdr item{"\n Item: ", "\n"};
  return plainList(fp, x->num, x->sigs, "\n Number of Signals: ", &item, p::SigName);
}

// ---- URLs ----

S16 mgAccEvntPrntMgMgcoFileUrl(const MgMgcoFileUrl* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The record has no presence flag of its own, so both labels are written every time, and an
  // absent part is left to the string printer to show.
  return Out(fp).put("\n HOST: ", p::OSXL, x->host).put("\n Fpath: ", p::OSXL, x->fpath).rc();
}

S16 mgAccEvntPrntMgMgcoHostPort(const MgMgcoHostPort* x, FILE* fp) {
  if (!x || !fp) return 0;
  // Login and HttpUrl both embed this record, so a change to these two lines alters FTP and HTTP
  // dumps together.
  return Out(fp).put("\n Host: ", p::OSXL, x->host).put("\n Port: ", p::TknU32, x->port).rc();
}

// The password's characters never leave the structure: presence and length only.
S16 mgAccEvntPrntMgMgcoUsrPw(const MgMgcoUsrPw* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n User: ", p::OSXL, x->usr).lit("\n Password: ");
    // This writes straight to fp, after the label sent through o, so the label must stay first.
    // Using p::OSXL here, as for the user name, would put the secret into the dump; this record is
    // reached from announcement segments and values through the FTP URL.
    stringHeader(fp, x->pw);
  });
}

// Credentials come before the host, the order in which a URL spells them. The user and password
// record carries its own presence flag, so a login without credentials needs no test here.
S16 mgAccEvntPrntMgMgcoLogin(const MgMgcoLogin* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp)
      .put("\n User Pasword: ", p::UsrPw, x->usrPw)
      .put("\n Host Port: ", p::HostPort, x->hostPort)
      .rc();
}

S16 mgAccEvntPrntMgMgcoPathType(const MgMgcoPathType* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n FTP path: ", p::OSXL, x->path).put("\n FTP Type: ", p::TknU8, x->type);
  });
}

// An FTP URL nests deepest of the URL kinds: login leads to user/password and host/port, and the
// path type then adds path and transfer type.
S16 mgAccEvntPrntMgMgcoFtpUrl(const MgMgcoFtpUrl* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put("\n Login: ", p::Login, x->login).put("\n Path Type: ", p::PathType, x->pathType).rc();
}

S16 mgAccEvntPrntMgMgcoPathSearch(const MgMgcoPathSearch* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Host path: ", p::OSXL, x->hostPath).put("\n Search: ", p::OSXL, x->search);
  });
}

// The labels end in a newline because each is followed by a nested record and not by a single
// value on the same line.
S16 mgAccEvntPrntMgMgcoHttpUrl(const MgMgcoHttpUrl* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp)
      .put("\n Host Port: \n", p::HostPort, x->hostPort)
      .put("\n Path Search: \n", p::PathSearch, x->pathSearch)
      .rc();
}

// ---- announcement segments ----

S16 mgAccEvntPrntMgMgcoProvSegSpec(const MgMgcoProvSegSpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The simple form is a bare string, while the three URL forms hand over to the record printers
  // above. The case label and the union member must be changed as a pair, since reading the wrong
  // member would interpret one URL's bytes as another's.
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_PROVSEG_SIMPLE:
        o.put("\n SIMPLE: ", p::OSXL, x->u.simple);
        return true;
      case MGT_PROVSEG_FILEURL:
        o.put("\n FILE URL: \n", p::FileUrl, x->u.fileUrl);
        return true;
      case MGT_PROVSEG_FTPURL:
        o.put("\n FTP URL: \n", p::FtpUrl, x->u.ftpUrl);
        return true;
      case MGT_PROVSEG_HTTPURL:
        o.put("\n HTTP URL: \n", p::HttpUrl, x->u.httpUrl);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoTodSpec(const MgMgcoTodSpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put("\n Type: ", p::TknU8, x->type).put("\n Value: ", p::TknU16, x->val).rc();
}

S16 mgAccEvntPrntMgMgcoDateSpec(const MgMgcoDateSpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put("\n Date Order: ", p::TknU8, x->order).put("\n Date : ", p::TknU32, x->date).rc();
}

// Unlike the time and date records, the type here is a character string and not a small number,
// and the amount is signed, so a value such as -5 keeps its sign.
S16 mgAccEvntPrntMgMgcoMoneySpec(const MgMgcoMoneySpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put("\n Type: ", p::Str8, x->type).put("\n Value: ", p::TknS32, x->val).rc();
}

S16 mgAccEvntPrntMgMgcoIntSpec(const MgMgcoIntSpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put("\n Type: ", p::TknU8, x->type).put("\n Value: ", p::TknS32, x->val).rc();
}

S16 mgAccEvntPrntMgMgcoVvarSpec(const MgMgcoVvarSpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  // Eleven kinds share one union, and the printer chosen in each arm must match the width of its
  // member: dow and month are 8 bits, hush is 16 and dur is 32. Time of day, date, money and
  // integer have records of their own with a type or order beside the value; digits, characters
  // and phrase are strings.
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_VVAR_TOD:
        o.put("\n TOD_SPEC: ", p::TodSpec, x->u.tod);
        return true;
      case MGT_VVAR_DOW:
        o.put("\n DOW_SPEC: ", p::TknU8, x->u.dow);
        return true;
      case MGT_VVAR_DATE:
        o.put("\n DATE_SPEC: ", p::DateSpec, x->u.date);
        return true;
      case MGT_VVAR_MONTH:
        o.put("\n MONTH_SPEC: ", p::TknU8, x->u.month);
        return true;
      case MGT_VVAR_DUR:
        o.put("\n DUR_SPEC: ", p::TknU32, x->u.dur);
        return true;
      case MGT_VVAR_DIG:
        o.put("\n DIG_SPEC: ", p::OSXL, x->u.dig);
        return true;
      case MGT_VVAR_CHAR:
        o.put("\n CHAR_SPEC: ", p::OSXL, x->u.chr);
        return true;
      case MGT_VVAR_MONEY:
        o.put("\n MONEY_SPEC: ", p::MoneySpec, x->u.money);
        return true;
      case MGT_VVAR_INT:
        o.put("\n INT_SPEC: ", p::IntSpec, x->u.intg);
        return true;
      case MGT_VVAR_HUSH:
        o.put("\n HUSH_SPEC: ", p::TknU16, x->u.hush);
        return true;
      case MGT_VVAR_PHRASE:
        o.put("\n PHRASE_SPEC: ", p::OSXL, x->u.phrase);
        return true;
    }
    return false;
  });
}

// The type goes out without a label because SelSpecLst has already written "Type:" in front of it.
// Adding one here would print the label twice.
S16 mgAccEvntPrntMgMgcoSelType(const MgMgcoSelType* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put(p::TknU8, x->type).put("\n Value: ", p::OSXL, x->val).rc();
}

// Despite the name this is a single entry; SelList holds the array. An entry shows two "Value"
// lines, the first from the nested SelType and the second from this record's own val.
S16 mgAccEvntPrntMgMgcoSelSpecLst(const MgMgcoSelSpecLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put("\n Type: ", p::SelType, x->type).put("\n Value: ", p::OSXL, x->val).rc();
}

S16 mgAccEvntPrntMgMgcoSelList(const MgMgcoSelList* x, FILE* fp) {
  if (!x || !fp) return 0;
  const ElemHdr item{"\n Item: ", "\n"};
  return plainList(fp, x->num, x->sels, "\n Number of Items: ", &item, p::SelSpecLst);
}

// The variable comes first and the selections that qualify it second. Neither is tested for
// presence here; an empty selection list is left to plainList().
S16 mgAccEvntPrntMgMgcoVarSegSpec(const MgMgcoVarSegSpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put("\n VvarSpec: ", p::VvarSpec, x->vvar).put("\n SelList: ", p::SelList, x->selList).rc();
}

// This is where a segment divides into provisioned and variable parts. The two kinds exclude each
// other, as they share the union.
S16 mgAccEvntPrntMgMgcoSpec(const MgMgcoSpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_SPEC_PROV:
        o.put("\n PROV_SEG_SPEC: ", p::ProvSegSpec, x->u.prov);
        return true;
      case MGT_SPEC_VAR:
        o.put("\n VAR_SEG_SPEC: ", p::VarSegSpec, x->u.var);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoSegSpec(const MgMgcoSegSpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put("\n Keyword: ", p::TknU8, x->keyword).put("\n Spec: ", p::Spec, x->spec).rc();
}

// Announcement dumps start here: each element runs through SegSpec and Spec, and ends in either a
// provisioned or a variable segment. Values of the segment list kind arrive through this function
// too.
S16 mgAccEvntPrntMgMgcoAnncSpec(const MgMgcoAnncSpec* x, FILE* fp) {
  if (!x || !fp) return 0;
  const ElemHdr item{"\n Item: ", "\n"};
  return plainList(fp, x->num, x->segs, "\n Number of Items: ", &item, p::SegSpec);
}

// ---- values ----

S16 mgAccEvntPrntMgMgcoValue(const MgMgcoValue* x, FILE* fp) {
  if (!x || !fp) return 0;
  // This is the widest union, and several arms lead back into printers above, so one value may
  // expand into a whole list of signals, terminations or segments. None of those printers comes
  // back to Value, which keeps the nesting finite.
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_VALUE_ENUM:
        o.put("\n ENUM: ", p::TknU8, x->u.enume);
        return true;
      case MGT_VALUE_UINT32:
        o.put("\n UINT: ", p::TknU32, x->u.uint);
        return true;
      // The hexadecimal kinds use the same token printers as the plain ones, so 255 is formatted
      // alike in both and only the label tells them apart.
      case MGT_VALUE_HEX_UINT32:
        o.put("\n HEX_UINT: ", p::TknU32, x->u.hexUint);
        return true;
      case MGT_VALUE_OCTSTRXL:
        o.put("\n OCTSTRXL: ", p::OSXL, x->u.osxl);
        return true;
      case MGT_VALUE_BUF:
        o.put("\n BUF: \n", p::TknBuf, x->u.buf);
        return true;
      case MGT_VALUE_SIGNAME:
        o.put("\n SIGNAME: \n", p::SigName, x->u.sigName);
        return true;
      case MGT_VALUE_SIGLST:
        o.put("\n SIGLST: \n", p::SigLst, x->u.sigLst);
        return true;
      case MGT_VALUE_TERMID:
        o.put("\n TERMID: \n", p::TermId, x->u.termId);
        return true;
      case MGT_VALUE_TERMIDLST:
        o.put("\n TERMIDLST: \n", p::TermIdLst, x->u.termIdLst);
        return true;
      case MGT_VALUE_SINT32:
        o.put("\n SINT: ", p::TknS32, x->u.sint);
        return true;
      case MGT_VALUE_HEX_SINT32:
        o.put("\n HEX_SINT: ", p::TknS32, x->u.hexSint);
        return true;
      case MGT_VALUE_SEGLST:
        o.put("\n SEGLST: \n", p::AnncSpec, x->u.segLst);
        return true;
      // A provisioned segment may stand alone as a value, without the keyword and spec layers it
      // has inside a segment list.
      case MGT_VALUE_PROVSEGSPEC:
        o.put("\n PROVSEGSPEC: \n", p::ProvSegSpec, x->u.provSegSpec);
        return true;
      case MGT_VALUE_BOOL:
        o.put("\n BOOL: ", p::TknU8, x->u.boolean);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoValLst(const MgMgcoValLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  const ElemHdr item{"\n Item: ", "\n"};
  return plainList(fp, x->num, x->vals, "\n Number of Items: ", &item, p::Value);
}

// Each bound is a complete value with a type of its own. Nothing here compares the two, so a range
// with low above up, or with bounds of different types, is shown as it stands.
S16 mgAccEvntPrntMgMgcoValRng(const MgMgcoValRng* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Low value: ", p::Value, x->low).put("\n Up value: ", p::Value, x->up);
  });
}

S16 mgAccEvntPrntMgMgcoParmValue(const MgMgcoParmValue* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The type is the relation, and it fixes the shape of the operand: the four comparisons take one
  // value, AND and OR take a list, and the range takes a pair of bounds. For example, "not equal
  // 7" prints one value, while "7 or 9" prints a list of two.
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_PARMVAL_EQ:
        o.put("\n Equal: ", p::Value, x->u.eq);
        return true;
      case MGT_PARMVAL_GT:
        o.put("\n Greaterthan: ", p::Value, x->u.gt);
        return true;
      case MGT_PARMVAL_LT:
        o.put("\n Lessthan: ", p::Value, x->u.lt);
        return true;
      case MGT_PARMVAL_NE:
        o.put("\n Not Equal: ", p::Value, x->u.ne);
        return true;
      case MGT_PARMVAL_AND:
        o.put("\n And: ", p::ValLst, x->u.andLst);
        return true;
      case MGT_PARMVAL_OR:
        o.put("\n OR: ", p::ValLst, x->u.orLst);
        return true;
      case MGT_PARMVAL_RANGE:
        o.put("\n Range: ", p::ValRng, x->u.range);
        return true;
    }
    return false;
  });
}

}  // extern "C"
