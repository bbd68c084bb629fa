// The server's XML configuration file: SOAP bind address and port, CPU-load
// thresholds, and one entry per host interface with modules behind it.
// Every value is checked when read; a bad one is logged with its element and
// value and fails the whole file.
#pragma once

#include <libxml/tree.h>

namespace zlqsrv {

// Detects the host interfaces, reads the file and fills the settings and
// g_init's host-interface entries. 0, or nonzero when the server must not
// start (the interface detection's negative result, or -1).
int zlqtc_parse_xml_config_file(const char* path);

// The walk over an already parsed document; the interfaces must have been
// detected. 0 or -1. The document stays the caller's.
int ApplyConfigDocument(xmlDoc* document, const char* path);

}  // namespace zlqsrv
