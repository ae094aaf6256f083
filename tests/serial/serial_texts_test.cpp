/*
 * Checks the user-facing texts made from a Failure, for serial ports by PortFailureText and for
 * virtual cables by CableFailureText. The failure's kind chooses the sentence, and its error
 * number, subject and detail fill it in. Open failures are checked by prefix and fragment, the
 * other tables by the whole text, so a change of punctuation there breaks a test.
 */
#include "serial/serial_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

#include "serial/cable_rendezvous.h"

namespace {

struct Reason {
  int error;
  const char* reason;
  bool dialoutHint;
};

// GoogleTest finds this by argument-dependent lookup and prints the reason for a failing case
// instead of the struct's raw bytes.
void PrintTo(const Reason& reason, std::ostream* out) { *out << reason.reason; }

class OpenFailureTest : public ::testing::TestWithParam<Reason> {};

TEST_P(OpenFailureTest, NamesTheDeviceAndTheReasonAndHintsAtDialoutOnlyForPermissions) {
  const Failure failure{.kind = Failure::Kind::System, .errorNumber = GetParam().error, .subject = "/dev/ttyUSB0", .detail = ""};
  const std::string text = PortFailureText("/dev/ttyUSB0", 57600, failure);
  EXPECT_EQ(text.rfind("Seri port açılamadı: /dev/ttyUSB0: ", 0), 0u) << text;
  EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
  // Compares presence with the expected flag, so a hint that appears for another error in the
  // table fails as well.
  EXPECT_EQ(text.find("dialout") != std::string::npos, GetParam().dialoutHint) << text;
}

INSTANTIATE_TEST_SUITE_P(Reasons, OpenFailureTest,
                         ::testing::Values(Reason{EACCES, "erişim izni yok", true},
                                           Reason{EPERM, "erişim izni yok", true},
                                           Reason{ENOENT, "böyle bir aygıt yok", false},
                                           Reason{EBUSY, "başka bir program tarafından kullanılıyor", false},
                                           Reason{ENOTTY, "seri port değil", false},
                                           Reason{EDOM, "sistem hatası", false}));

// Each kind of failure a link gives, as the user reads it.
struct Worded {
  const char* what;
  Failure failure;
  const char* text;
};

void PrintTo(const Worded& worded, std::ostream* out) { *out << worded.what; }

class PortFailureTextTest : public ::testing::TestWithParam<Worded> {};

TEST_P(PortFailureTextTest, NamesTheDeviceTheStepAndTheReason) {
  EXPECT_EQ(PortFailureText("/dev/ttyUSB0", 250000, GetParam().failure), GetParam().text);
}

// The same kind reads differently by its other fields. Busy with an empty detail gives the short
// sentence; with 4242 it adds that process number and the lock file from subject. Rate with EINVAL
// says the driver refuses, and with error 0 it quotes the detail, 115200, as the rate set.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PortFailureTextTest,
    ::testing::Values(
        Worded{"held by flock", {Failure::Kind::Busy, EBUSY, "/dev/ttyUSB0", ""},
               "Seri port açılamadı: /dev/ttyUSB0: aygıt başka bir program tarafından kullanılıyor."},
        Worded{"held by a lock file", {Failure::Kind::Busy, EBUSY, "/run/lock/LCK..ttyUSB0", "4242"},
               "Seri port açılamadı: /dev/ttyUSB0: aygıt başka bir program tarafından kullanılıyor (süreç 4242, "
               "kilit dosyası /run/lock/LCK..ttyUSB0)."},
        Worded{"rate refused", {Failure::Kind::Rate, EINVAL, "/dev/ttyUSB0", ""},
               "Seri port hızı ayarlanamadı: /dev/ttyUSB0, 250000 baud: sürücü bu hızı kabul etmiyor."},
        Worded{"rate rounded too far", {Failure::Kind::Rate, 0, "/dev/ttyUSB0", "115200"},
               "Seri port hızı ayarlanamadı: /dev/ttyUSB0, 250000 baud: sürücü 115200 baud ayarladı."}));

class CableFailureTextTest : public ::testing::TestWithParam<Worded> {};

TEST_P(CableFailureTextTest, NamesTheCableThePlaceAndTheReason) {
  EXPECT_EQ(CableFailureText("deneme", GetParam().failure), GetParam().text);
}

// The kind outranks the error number: EACCES under Refused gives the sentence about the peer's
// user, not the wording for missing permission.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CableFailureTextTest,
    ::testing::Values(
        Worded{"socket failed", {Failure::Kind::System, EIO, "/tmp/k/deneme.cable", ""},
               "Sanal kablo \"deneme\" açılamadı: /tmp/k/deneme.cable: giriş/çıkış hatası."},
        Worded{"peer of another user",
               {Failure::Kind::Refused, EACCES, "/tmp/k/deneme.cable", std::string(CableRendezvous::kSameUserRule)},
               "Sanal kablo \"deneme\" açılamadı: /tmp/k/deneme.cable: karşı uç başka bir kullanıcının programı."}));

}  // namespace
