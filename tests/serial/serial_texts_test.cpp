#include "serial/serial_texts.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct Reason {
  int error;
  const char* reason;
  bool dialoutHint;
};

class OpenFailureTest : public ::testing::TestWithParam<Reason> {};

TEST_P(OpenFailureTest, NamesTheDeviceAndTheReasonAndHintsAtDialoutOnlyForPermissions) {
  const Failure failure{.kind = Failure::Kind::System, .errorNumber = GetParam().error, .subject = "/dev/ttyUSB0", .detail = ""};
  const std::string text = PortFailureText("/dev/ttyUSB0", 57600, failure);
  EXPECT_EQ(text.rfind("Seri port açılamadı: /dev/ttyUSB0: ", 0), 0u) << text;
  EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
  EXPECT_EQ(text.find("dialout") != std::string::npos, GetParam().dialoutHint) << text;
}

INSTANTIATE_TEST_SUITE_P(Reasons, OpenFailureTest,
                         ::testing::Values(Reason{EACCES, "erişim izni yok", true},
                                           Reason{EPERM, "erişim izni yok", true},
                                           Reason{ENOENT, "böyle bir aygıt yok", false},
                                           Reason{EBUSY, "başka bir program tarafından kullanılıyor", false},
                                           Reason{ENOTTY, "seri port değil", false},
                                           Reason{EDOM, "sistem hatası", false}));

}  // namespace
