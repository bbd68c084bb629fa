/* The service's namespace table, as soapcpp2 wrote it. The runtime library
 * refers to the global name; every context is also given it explicitly. */
#include "zlqtc.nsmap"

struct Namespace* zlq_soap_namespace_table(void) {
  return namespaces;
}
