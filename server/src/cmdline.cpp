// Command-line options of the server.
#include "cmdline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zlqsrv {

namespace {

// Options the check accepts; only -loglevel and -conf have an effect.
const char* const options[] = {"-loglevel", "-conf", "-msgsize", "-port", "-threads1", "-threads2", nullptr};

const char* FindValue(int argc, char** argv, const char* name) {
  // Stops one short of the last argument, so argv[i + 1] is a real argument. With argc 3 only
  // argv[1] is compared, and a name in last place counts as absent.
  for (int i = 1; i < argc - 1; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return nullptr;
}

bool KnownOption(const char* name) {
  // The walk ends at the null entry, which must stay last when an option is added.
  for (const char* const* option = options; *option != nullptr; ++option) {
    if (std::strcmp(*option, name) == 0) return true;
  }
  return false;
}

}  // namespace

bool numeric(const char* text) { return std::strspn(text, "0123456789") == std::strlen(text); }

// Does not return, and callers rely on that: arg_u and arg_str would otherwise go on with the
// value they have just refused.
void usage() {
  std::printf("* Program usage:\n*\n");
  std::printf("*    zlqtc_server\n*           [-conf <file location>]\n*           [-loglevel <value>]\n");
  std::fflush(stdout);
  std::exit(1);
}

unsigned arg_u(int argc, char** argv, const char* name, unsigned default_value) {
  const char* value = FindValue(argc, argv, name);
  if (value == nullptr) return default_value;
  // Tested before the conversion because strtoull accepts a sign and stops quietly at the first
  // other character: 12ab would read as 12.
  if (!numeric(value)) {
    std::printf("*\n* non-numeric characters in option %s: [%s]\n*\n", name, value);
    usage();
  }
  // Digits beyond what a threshold can mean saturate instead of wrapping.
  const unsigned long long parsed = std::strtoull(value, nullptr, 10);
  // 3000000000 becomes 2147483647, so the result also stays positive when it is stored in an int.
  return parsed > 0x7FFFFFFFull ? 0x7FFFFFFFu : static_cast<unsigned>(parsed);
}

int arg_str(int argc, char** argv, const char* name, char* destination, std::size_t size) {
  const char* value = FindValue(argc, argv, name);
  if (value == nullptr) return -1;
  if (value[0] == '\0') {
    std::printf("*\n* non-string characters in option %s: [%s]\n*\n", name, value);
    usage();
  }
  // The terminator needs a byte too: with size 8, seven characters fit and eight are refused.
  if (std::strlen(value) >= size) {
    std::printf("*\n* option %s is longer than %zu characters: [%s]\n*\n", name, size - 1, value);
    usage();
  }
  std::memcpy(destination, value, std::strlen(value) + 1);
  return 0;
}

void checkCommandLineOptions(int argc, char** argv) {
  std::printf("*\n* checking command-line parameters\n");
  if (argc == 1) {
    std::printf("* no parameters!\n");
    return;
  }
  // argc counts the program name, so complete pairs make it odd: -conf a.xml gives 3, a lone -conf
  // gives 2. The loop below relies on this when it steps by two.
  if (argc % 2 == 0) {
    std::printf("* probably missing value for a parameter!\n");
    usage();
  }
  for (int i = 1; i < argc; i += 2) {
    if (!KnownOption(argv[i])) {
      std::printf("*\n* unrecognized option: '%s'\n*\n", argv[i]);
      usage();
    }
    std::printf("* ok, found %s\n", argv[i]);
  }
}

}  // namespace zlqsrv
