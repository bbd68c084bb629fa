// What the server says when detection leaves it no module to serve with.
#pragma once

namespace zlqsrv {

// From the library's discovery map and the configured interfaces of g_init,
// logs at ERROR: the interfaces behind which discovery saw modules that the
// configuration does not name (when there are any), then that no module
// behind the configured interfaces can be used, so the server ends.
// Interfaces are named as this host names them, else by their MAC text.
void ReportNoModule();

}  // namespace zlqsrv
