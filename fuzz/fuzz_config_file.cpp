// Arbitrary files into the server's XML configuration reader, with one host
// interface (eth0) known to the scripted transcoding library.
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>

#include "config_file.h"
#include "testsupport/fake_tc.h"
#include "settings.h"

// Parses each input from memory and applies it to freshly reset global settings, then traps on an
// accepted value outside its range, which the fuzzer records as a crash.
static void Quiet(void*, const char*, ...) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xmlSetGenericErrorFunc(nullptr, Quiet);
  fake_tc::Reset();
  fake_tc::Get().state.interfaces.push_back(
      fake_tc::Interface("eth0", "02-00-00-00-00-01", "192.168.5.7", "255.255.255.0", "192.168.5.1"));
  // These globals outlive a call; without the reset, a crash could depend on earlier inputs.
  zlqsrv::ResetSettings();
  xmlDoc* document = xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "fuzz.xml",
                                   nullptr, XML_PARSE_NONET);
  if (document == nullptr) return 0;
  // Any nonzero result skips the range checks.
  if (zlqsrv::ApplyConfigDocument(document, "fuzz.xml") == 0) {
    if (zlqsrv::g_init.host_nic_vocallo_sz > ZLQTC_MAX_HOST_VOCALLO_NIC) __builtin_trap();
    if (zlqsrv::zlqtc_server_port < 1 || zlqsrv::zlqtc_server_port > 65535) __builtin_trap();
    // Strict at the lower end: 94 and 95 pass, 95 and 95 trap.
    if (!(zlqsrv::zlqtc_cpu_low < zlqsrv::zlqtc_cpu_high && zlqsrv::zlqtc_cpu_high <= 95)) __builtin_trap();
  }
  xmlFreeDoc(document);
  return 0;
}
