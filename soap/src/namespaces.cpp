// The service's namespace table, as soapcpp2 wrote it. The runtime library
// refers to the global name; every context is also given it explicitly.
#include "zlqtc.nsmap"

#include "zlq_soap/wire.h"

struct Namespace* zlq_soap_namespaces() { return namespaces; }
