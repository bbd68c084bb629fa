// A new user's first gateway (first_gateway.c, written from the
// configuration document alone) built against libzlq_mg as installed, not
// against the build tree, registers with megaco and leaves service.
#include <cstdlib>
#include <string>

#include "controller_fixture.h"

namespace e2e {
namespace {

class NewUser : public ControllerTest {
 protected:
  // The library's two install components in a prefix of the test's, and
  // the program built as the document says; false when that failed.
  bool buildFromInstalledLibrary() {
    const std::string prefix = dir + "/prefix";
    for (const char* component : {"zlq_mg", "zlq_mg-dev"}) {
      const std::string install = std::string("cmake --install ") + ZLQ_BUILD_DIR + " --prefix " + prefix +
                                  " --component " + component + " >/dev/null";
      if (std::system(install.c_str()) != 0) return false;
    }
    program = dir + "/first_gateway";
    const std::string pc = "PKG_CONFIG_PATH=$(dirname $(find " + prefix + " -name zlq_mg.pc)) ";
    const std::string build = "cd " + dir + " && " + pc + ZLQ_C_COMPILER + " -Wall -Werror " +
                              ZLQ_EXTRA_CFLAGS + " -o " + program + " " + ZLQ_FIRST_GATEWAY + " $(" + pc +
                              "pkg-config --cflags --libs zlq_mg) -Wl,-rpath,$(" + pc +
                              "pkg-config --variable=libdir zlq_mg)";
    return std::system(build.c_str()) == 0;
  }
  std::string program;
};

TEST_F(NewUser, AGatewayWrittenFromTheDocumentRegistersWithMegaco) {
  ASSERT_TRUE(buildFromInstalledLibrary());
  if (!startController("register", "udp")) return;
  ASSERT_TRUE(gateway.start({program, "127.0.0.1", port}, dir));
  ASSERT_TRUE(controllerSays("controller: registered [127.0.0.1]:"));
  EXPECT_TRUE(gateway.until("registered", kStepMs));
  EXPECT_TRUE(controllerSays("controller: done"));
  gateway.signal(SIGTERM);
  EXPECT_TRUE(controllerSays("controller: [127.0.0.1]:"));  // ... left service, method forced
  EXPECT_TRUE(gateway.until("left", kStepMs));
  EXPECT_EQ(gateway.wait(kStepMs), 0);
}

}  // namespace
}  // namespace e2e
