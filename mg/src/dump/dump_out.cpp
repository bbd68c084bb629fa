// Shared pieces of the structure patterns.
#include "dump_out.h"

#include "pieces.h"

namespace zlq::dump {

// Writes the shared headers and picks a list's first termination. A package type is named only
// when its token is present, an unknown one adds nothing and does not stop the Out, and valType
// then chooses between id and name.
void packageHeader(Out& o, const MgMgcoPkg& pkg) {
  o.lit("\n Package: ");
  if (pkg.pkgType.pres) {
    switch (pkg.pkgType.val) {
      case MGT_PKG_UNKNOWN:
        o.lit("\n MGT_PKG_UNKNOWN");
        break;
      case MGT_PKG_KNOWN:
        o.lit("\n MGT_PKG_KNOWN");
        break;
      case MGT_PKG_ALL:
        o.lit("\n MGT_PKG_ALL");
        break;
      default:
        break;
    }
  }
  if (pkg.valType == MGT_NAME_PKG)
    o.put(mgAccEvntPrntTknU16, pkg.id);
  else
    o.put(mgAccEvntPrntTknStrOSXL, pkg.name);
}

void elemHeader(FILE* fp, ElemHdr hdr, long n) {
  // Without numbering, both n and post are ignored.
  if (hdr.numbered)
    Pieces(fp).text(hdr.pre).number(n).text(hdr.post);
  else
    std::fputs(hdr.pre, fp);
}

const MgMgcoTermId* firstTermId(const MgMgcoTermIdLst& lst) {
  // A null first entry is returned as it is, so callers must test the result.
  if (!lst.num.pres || lst.num.val == 0 || !lst.terms) return nullptr;
  return lst.terms[0];
}

}  // namespace zlq::dump
