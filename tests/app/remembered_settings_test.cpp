// What the program keeps between runs, in a configuration folder of the test's own.
#include "app/remembered_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

// XDG_CONFIG_HOME names a fresh folder while the test runs.
class RememberedSettingsTest : public testing::Test {
 protected:
  // The folder member is built before this body runs, so its path is ready here, and the
  // destructor body unsets the variable before that member is destroyed.
  RememberedSettingsTest() { setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1); }
  ~RememberedSettingsTest() override { unsetenv("XDG_CONFIG_HOME"); }

  fs::path File() const { return config_.path() / "seriaktar" / "seriaktar.conf"; }
  // Replaces the whole file on each call. The stream is a temporary, closed at the end of its
  // statement, so the text is on disk before any settings object reads it.
  void Write(const std::string& text) const {
    fs::create_directories(File().parent_path());
    std::ofstream(File()) << text;
  }

  TemporaryFolder config_{"seriaktar-config"};
};

TEST_F(RememberedSettingsTest, AFirstRunHasNoChoiceNoNicknameAndNotificationsOn) {
  const RememberedSettings remembered;
  EXPECT_EQ(remembered.LastChoice(), std::nullopt);
  EXPECT_EQ(remembered.Nickname(), QString());
  EXPECT_TRUE(remembered.DesktopNotifications());
  // Asking for values that were never kept must not create the file.
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(RememberedSettingsTest, TheChoiceAndTheNicknameAreThereForTheNextRunInTheUsersConfigurationFolder) {
  const PortChoice choice{.device = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                          .baud = 115200,
                          .maxBaud = 921600,
                          .ignoreCts = true,
                          .desktopNotifications = false};
  {
    // The inner block destroys this object before the file is looked at, so what the next object
    // returns has to come from disk and not from memory.
    RememberedSettings thisRun;
    thisRun.KeepChoice(choice);
    thisRun.KeepNickname(QStringLiteral("Işıl Ağaoğlu"));
  }
  EXPECT_EQ(RememberedSettings().FileName().toStdString(), File().string());
  ASSERT_TRUE(fs::exists(File()));
  const RememberedSettings nextRun;
  EXPECT_EQ(nextRun.LastChoice(), choice);
  EXPECT_FALSE(nextRun.DesktopNotifications());
  EXPECT_EQ(nextRun.Nickname(), QStringLiteral("Işıl Ağaoğlu"));
}

TEST_F(RememberedSettingsTest, AChoiceThatCannotBeTakenAsWrittenIsNotOffered) {
  // Each text spoils one key of the good one written after the loop, so a refusal can be put down
  // to that key alone. A rate of 49 or 4000001 is refused whole, not moved to the nearest allowed
  // one.
  const std::string cases[] = {
      "[port]\nbaud=57600\nmax-baud=57600\n",                           // no device
      "[port]\ndevice=/dev/ttyUSB0\nbaud=49\nmax-baud=57600\n",          // below the lowest rate
      "[port]\ndevice=/dev/ttyUSB0\nbaud=57600\nmax-baud=4000001\n",     // above the highest
      "[port]\ndevice=/dev/ttyUSB0\nbaud=hızlı\nmax-baud=57600\n",       // not a number
      "[port]\ndevice=/dev/ttyUSB0\nmax-baud=57600\n",                   // no rate
  };
  for (const std::string& text : cases) {
    Write(text);
    EXPECT_EQ(RememberedSettings().LastChoice(), std::nullopt) << text;
  }
  // The two switches are left out here: a missing one does not spoil the choice but takes its
  // default, CTS heeded and notifications on.
  Write("[port]\ndevice=/dev/ttyUSB0\nbaud=57600\nmax-baud=57600\n");
  EXPECT_EQ(RememberedSettings().LastChoice(),
            (PortChoice{.device = "/dev/ttyUSB0", .baud = 57600, .maxBaud = 57600, .ignoreCts = false,
                        .desktopNotifications = true}));
}

TEST_F(RememberedSettingsTest, AFolderThatCannotBeMadeIsNamedOnStandardErrorAndTheRunGoesOn) {
  // A folder cannot be made beneath a regular file whatever rights the user has, so the failure
  // does not depend on who runs the test.
  std::ofstream(config_.path() / "bir-dosya") << "";  // a file where the folder would have to be
  setenv("XDG_CONFIG_HOME", (config_.path() / "bir-dosya").c_str(), 1);
  RememberedSettings remembered;
  testing::internal::CaptureStderr();
  remembered.KeepNickname(QStringLiteral("Can"));
  // The whole output is compared, so the message must come exactly once.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "seriaktar: ayarlar kaydedilemedi: " + (config_.path() / "bir-dosya/seriaktar/seriaktar.conf").string() +
                ": dosya ya da klasörü yazılamıyor\n");
}

}  // namespace
