/*
 * Checks the text OpenFailure builds from a device path and an errno value.
 */
#include "serial/link_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct Failure {
  int error;
  const char* reason;
  bool dialoutHint;
};

class OpenFailureTest : public ::testing::TestWithParam<Failure> {};

TEST_P(OpenFailureTest, NamesTheDeviceAndTheReasonAndHintsAtDialoutOnlyForPermissions) {
  const std::string text = OpenFailure("/dev/ttyUSB0", GetParam().error);
  // rfind with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(text.rfind("Seri port açılamadı: /dev/ttyUSB0: ", 0), 0u) << text;
  EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
  EXPECT_EQ(text.find("dialout") != std::string::npos, GetParam().dialoutHint) << text;
}

// EACCES and EPERM share one wording and both bring the dialout hint; EDOM, a math error that has
// nothing to do with ports, gets the general system error text.
INSTANTIATE_TEST_SUITE_P(Reasons, OpenFailureTest,
                         ::testing::Values(Failure{EACCES, "erişim izni yok", true},
                                           Failure{EPERM, "erişim izni yok", true},
                                           Failure{ENOENT, "böyle bir aygıt yok", false},
                                           Failure{EBUSY, "başka bir program tarafından kullanılıyor", false},
                                           Failure{ENOTTY, "seri port değil", false},
                                           Failure{EDOM, "sistem hatası", false}));

}  // namespace
