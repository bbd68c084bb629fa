// C++ name of the namespace table accessor.
#include "zlq_soap/soap_records.h"

extern "C" struct Namespace* zlq_soap_namespace_table(void);

struct Namespace* zlq_soap_namespaces() {
  return zlq_soap_namespace_table();
}
