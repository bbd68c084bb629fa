// Printers of properties, media and modem descriptors, message-header parts
// and context properties.
#include "mgkit/mgco_values.h"
#include "printers.h"

using namespace zlq::dump;

extern "C" {

// Dumps the media side of a message, from properties, stream and termination state descriptors to
// modem types, together with header parts such as authentication, message identifiers, errors and
// context properties. A media descriptor lists media parameters; each is dispatched by type to a
// control, local, remote, stream or termination state printer, and those lead down to property
// parameters. Optional structures go through presence, type-selected ones through choice, and
// counted arrays through the list helpers. Address and error printers branch by hand because they
// have output that follows the selected part. Every printer returns 0 for a null structure or
// stream.
S16 mgAccEvntPrntMgMgcoPropParm(const MgMgcoPropParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  packageHeader(o, x->pkg);
  return o.put("\n Package Name: \n", p::Name, x->name)
      .put("\n Parameter Value: ", p::ParmValue, x->val)
      .rc();
}

S16 mgAccEvntPrntMgMgcoPropParmLst(const MgMgcoPropParmLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->parms,
                   "\n Number of Property Parameters: ", {"\n\n Property Parameter: ", " "}, p::PropParm);
}

S16 mgAccEvntPrntMgMgcoLocalParm(const MgMgcoLocalParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The type values are the ones used by the audit selectors, but the mode is a plain one-byte
  // token here instead of a nested structure. A value outside the four cases makes the callback
  // return false with nothing written by it.
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_LCLPARM_MODE:
        o.put("\n Stream Mode: ", p::TknU8, x->u.mode);
        return true;
      case MGT_LCLPARM_RESVAL:
        o.put("\n Reserve Value: ", p::TknU8, x->u.resVal);
        return true;
      case MGT_LCLPARM_RESGRP:
        o.put("\n Reserve Group: ", p::TknU8, x->u.resGrp);
        return true;
      case MGT_LCLPARM_PROPPARM:
        o.put("\n Property Parameters: \n", p::PropParm, x->u.propParm);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoLclCtlDesc(const MgMgcoLclCtlDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->parms, "\n Number of Local Control Descriptors: ", {"\n\n Item: "},
                   p::LocalParm);
}

S16 mgAccEvntPrntMgMgcoPropGrpLst(const MgMgcoPropGrpLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  // Each element is itself a counted parameter list, so counts nest. With two groups of three and
  // one parameters, the outer count is 2 and the inner lists carry their own counts of 3 and 1.
  return shortList(fp, x->num, x->grps, "\n Number of Property Group Lists: ", {"\n\n Group : ", " "},
                   p::PropParmLst);
}

// The session description itself is not dumped.
S16 mgAccEvntPrntMgMgcoLocalDesc(const MgMgcoLocalDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // The first label is written with lit and has no value behind it; the text that follows it in
    // the dump is the label of the additional parameters.
    o.lit("\n Sdp Info: ").put("\n Annex C Parameters: ", p::PropGrpLst, x->addParms);
  });
}

S16 mgAccEvntPrntMgMgcoTermStateParm(const MgMgcoTermStateParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_TERMSTPARM_EVTBUFCTL:
        o.put("\n Event Buffer Control: ", p::TknU8, x->u.evtBufCtl);
        return true;
      case MGT_TERMSTPARM_SVCSTATE:
        o.put("\n Service State: ", p::TknU8, x->u.svcState);
        return true;
      case MGT_TERMSTPARM_PROPPARM:
        // Despite the plural sense of the label, this case holds one property parameter and uses
        // the single-parameter handler.
        o.put("\n Property List: ", p::PropParm, x->u.propParm);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoTermStateDesc(const MgMgcoTermStateDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->trmStPar, "\n Number of Termination State Descriptors: ", {"\n\n Item: "},
                   p::TermStateParm);
}

S16 mgAccEvntPrntMgMgcoStreamParm(const MgMgcoStreamParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // Local and remote have the same structure and handler, so only the labels distinguish them in
    // the dump.
    o.put("\n Local Control Descriptor: ", p::LclCtlDesc, x->lcl)
        .put("\n Local Descriptor: ", p::LocalDesc, x->loc)
        .put("\n Remote Descriptor: ", p::LocalDesc, x->rmt);
  });
}

S16 mgAccEvntPrntMgMgcoStreamDesc(const MgMgcoStreamDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // sl is a single stream parameter structure, not an array; the lists sit further down, inside
    // its control and local descriptors.
    o.put("\n Stream ID: ", p::TknU16, x->streamId).put("\n Stream Parameter: ", p::StreamParm, x->sl);
  });
}

S16 mgAccEvntPrntMgMgcoMediaPar(const MgMgcoMediaPar* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The caption spells out the type values as fixed text, listing 0 to 4 by name. It is not
  // derived from the constants, so adding or renumbering a media type means editing this string as
  // well as the switch.
  return choice(fp,
                "\n Type \n([0]MGT_MEDIAPAR_LOCCTL\n [1]MGT_MEDIAPAR_LOCAL\n [2]MGT_MEDIAPAR_REMOTE\n "
                "[3]MGT_MEDIAPAR_STRPAR\n [4]MGT_MEDIAPAR_TERMST\n): ",
                x->type, [&](Out& o, U8 t) {
                  switch (t) {
                    // The cases follow the order of the legend above, which makes the two easy to
                    // compare when either changes.
                    case MGT_MEDIAPAR_LOCCTL:
                      o.put("\n Local Control Descriptor: ", p::LclCtlDesc, x->u.locCtl);
                      return true;
                    case MGT_MEDIAPAR_LOCAL:
                      o.put("\n Local Descriptor: ", p::LocalDesc, x->u.local);
                      return true;
                    case MGT_MEDIAPAR_REMOTE:
                      o.put("\n Remote Descriptor: ", p::LocalDesc, x->u.remote);
                      return true;
                    case MGT_MEDIAPAR_STRPAR:
                      o.put("\n Stream Descriptor: ", p::StreamDesc, x->u.stream);
                      return true;
                    case MGT_MEDIAPAR_TERMST:
                      o.put("\n Termination State Descriptor: ", p::TermStateDesc, x->u.termState);
                      return true;
                  }
                  return false;
                });
}

S16 mgAccEvntPrntMgMgcoMediaDesc(const MgMgcoMediaDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  // Items are separated by a bare newline instead of a named header, since every media parameter
  // opens with its own type caption. The object is passed by address and therefore has to outlive
  // the call.
  const ElemHdr newline{"\n", "", false};
  return plainList(fp, x->num, x->parms, "\n Number of Media Descriptors: ", &newline, p::MediaPar);
}

S16 mgAccEvntPrntMgMgcoH221NonStd(const MgMgcoH221NonStd* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n t35cc1: ", p::TknU8, x->t35CC1)
        .put("\n t35cc2: ", p::TknU8, x->t35CC2)
        .put("\n t35ext: ", p::TknU8, x->t35Ext)
        .put("\n mfc: ", p::TknU16, x->mfc);
  });
}

S16 mgAccEvntPrntMgMgcoNonStdId(const MgMgcoNonStdId* x, FILE* fp) {
  if (!x || !fp) return 0;
  // Two constant families meet in this switch, textual extensions and binary identifiers. Their
  // values must be distinct, or the case labels would clash at compile time.
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_EXTN_OPTIONAL:
        o.put("\n Extentin Paramter Optional: ", p::Str8, x->u.extnOpt);
        return true;
      case MGT_EXTN_MANDATORY:
        o.put("\n Extentin Paramter Mandatory: ", p::Str8, x->u.extnMand);
        return true;
      case MGT_NONSTD_OBJID:
        o.put("\n Object ID: ", p::OSXL, x->u.objId);
        return true;
      case MGT_NONSTD_H221:
        o.put("\n Non Standard H221: ", p::H221NonStd, x->u.h221);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoModemType(const MgMgcoModemType* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The identifier is put whatever the modem type is; no test on the type decides whether it is
  // attempted.
  return Out(fp).put("\n Type: ", p::TknU8, x->type).put("\n Non Standard ID: ", p::NonStdId, x->id).rc();
}

S16 mgAccEvntPrntMgMgcoModemTypeLst(const MgMgcoModemTypeLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->mts, "\n Number of Modem Types: ", {"\n\n Item: "}, p::ModemType);
}

// ---- message-header parts ----

S16 mgAccEvntPrntMgMgcoAuthHdr(const MgMgcoAuthHdr* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // The index and sequence number are 32-bit tokens, while the authentication data is an octet
    // string of variable length and needs a different handler.
    o.put("\n Sec Parm Index: ", p::TknU32, x->spi)
        .put("\n Sequence Number: ", p::TknU32, x->sn)
        .put("\n Authentication Data: ", p::OSXL, x->ad);
  });
}

S16 mgAccEvntPrntMgMgcoDomAddrPort(const MgMgcoDomAddrPort* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Type: ", p::TknU8, x->type);
    // The switch is written out because the port comes after the address, whatever its kind. An
    // absent type skips the switch and goes on to the port without calling stop().
    if (x->type.pres) {
      switch (x->type.val) {
        case MGT_DOMADDR_IPV4:
          o.put("\n IPv4: ", p::OSXL, x->u.ipv4);
          break;
        case MGT_DOMADDR_IPV6:
          o.put("\n IPv6: ", p::OSXL, x->u.ipv6);
          break;
        default:
          // An address type that is neither IPv4 nor IPv6 is signalled through stop() instead of a
          // false return, because this callback belongs to presence and returns nothing. The break
          // leaves only the switch.
          o.stop();
          break;
      }
    }
    o.put("\n Port: ", p::TknU16, x->port);
  });
}

S16 mgAccEvntPrntMgMgcoDomNamePort(const MgMgcoDomNamePort* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres,
                  [&](Out& o) { o.put("\n Name: ", p::OSXL, x->name).put("\n Port: ", p::TknU16, x->port); });
}

S16 mgAccEvntPrntMgMgcoMid(const MgMgcoMid* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The message identifier takes one of five forms. Two of them, address and domain name, are
  // structures that carry a port of their own; the port form holds just the number.
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_MID_DEVICE:
        o.put("\n Device Name: ", p::PathName, x->u.dName);
        return true;
      case MGT_MID_ADDR:
        o.put("\n Domain Address Port: ", p::DomAddrPort, x->u.dAddrPort);
        return true;
      case MGT_MID_DOMAIN:
        o.put("\n Domain Name Port: ", p::DomNamePort, x->u.dNamePort);
        return true;
      case MGT_MID_MTP:
        o.put("\n MTP Address: ", p::Str8, x->u.mtpAddr);
        return true;
      case MGT_MID_PORT:
        o.put("\n Domain Prot: ", p::TknU16, x->u.port);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoErrDesc(const MgMgcoErrDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  // The presence token is handled explicitly instead of through presence, because the closing
  // newline is requested on both paths. Without an error the code and text are skipped, and rc()
  // still reports on the token and the newline.
  o.put(p::TknPres, x->pres);
  if (x->pres.pres)
    o.put("\n Error Code ", p::TknU16, x->code).put("\n Error description: ", p::OSXL, x->text);
  return o.lit("\n").rc();
}

S16 mgAccEvntPrntMgMgcoTopoDesc(const MgMgcoTopoDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // The direction is meaningful only relative to the two terminations, so they are printed
    // first, source before destination.
    o.put("\n Termination ID: From  ", p::TermId, x->from)
        .put("\n Termination ID: To  ", p::TermId, x->to)
        .put("\n Direction:", p::TknU8, x->dir)
        .put("\n Stream ID:", p::TknU16, x->streamId);
  });
}

S16 mgAccEvntPrntMgMgcoTopoDescLst(const MgMgcoTopoDescLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->descs,
                   "\n Number of Topology Descriptors: ", {"\n\n Topology Descrtiptor ", ": "}, p::TopoDesc);
}

S16 mgAccEvntPrntMgMgcoContextProps(const MgMgcoContextProps* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // Emergency and emergency off are separate presence tokens, so the dump can show either, both
    // or neither. The topology list between them brings its own count and item headers.
    o.put("\n Priority: ", p::TknU16, x->pri)
        .put("\n Emergency: ", p::TknPres, x->emergency)
        .put("\n Topology Descriptor: ", p::TopoDescLst, x->tl)
        .put("\n Emergency Off: ", p::TknPres, x->emergencyOff);
  });
}

S16 mgAccEvntPrntMgMgcoContextAudit(const MgMgcoContextAudit* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // These three are presence tokens only: the audit names which context properties are wanted
    // and carries no values, so priority uses TknPres here but TknU16 in the context properties.
    o.put("\n Topology Present: ", p::TknPres, x->topology)
        .put("\n Emergency Present: ", p::TknPres, x->emergency)
        .put("\n Priority Present: ", p::TknPres, x->priority);
  });
}

}  // extern "C"
