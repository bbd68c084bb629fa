// Requests and replies that name one termination print the first of their
// termination list; a list without one prints the label alone.
#ifndef ZLQ_MG_DUMP_TERM_FIRST_H
#define ZLQ_MG_DUMP_TERM_FIRST_H

#include "printers.h"

namespace zlq::dump {

inline void firstTerm(Out& o, const char* label, const MgMgcoTermIdLst& lst) {
  o.lit(label);
  if (const MgMgcoTermId* t = firstTermId(lst)) o.put(p::TermId, *t);
}

// Type list in the headings of command and command-reply choices.
inline constexpr const char* kCmdTypes =
    "([0]MGT_ADD\n [1]MGT_MOVE\n [2]MGT_MODIFY\n [3]MGT_SUB\n [4]MGT_AUDITCAP\n "
    "[5]MGT_AUDITVAL\n [6]MGT_NTFY\n [7]MGT_SVCCHG\n): ";

}  // namespace zlq::dump

#endif
