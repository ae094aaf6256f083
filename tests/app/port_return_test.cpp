// A port whose device went away is opened again when the port list shows it back, under its own path
// or its /dev/serial/by-id/ name; nothing else is opened, and nothing is while the port is there.
#include "app/port_return.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"
#include "tests/ui/fake_port_list.h"

namespace {

const FoundPort kAdapter{.device = "/dev/ttyUSB0", .stableName = "/dev/serial/by-id/usb-FTDI_A1-if00-port0",
                         .maker = "FTDI", .model = "FT232R", .serialNumber = "A1"};
const FoundPort kOther{.device = "/dev/ttyUSB1", .stableName = "/dev/serial/by-id/usb-Prolific_B2-if00-port0",
                       .maker = "Prolific", .model = "PL2303", .serialNumber = "B2"};

struct ReturnCase {
  const char* name;
  std::string named;                // as the user named the port
  std::vector<FoundPort> returned;  // what the list shows after the unplug
  bool opens;                       // the device opens when asked
  std::optional<std::string> reopened;
};

void PrintTo(const ReturnCase& tested, std::ostream* out) { *out << tested.name; }

FoundPort Renamed(FoundPort port, const char* device) {
  port.device = device;
  return port;
}

class PortReturnTest : public testing::TestWithParam<ReturnCase> {};

TEST_P(PortReturnTest, OpensTheSamePortAgainOnlyOnceItIsBack) {
  FakePortList ports({kAdapter});
  bool gone = false;
  std::vector<std::string> asked;
  int back = 0;
  PortReturn watch(ports, GetParam().named,
                   {.gone = [&] { return gone; },
                    .reopen = [&](const std::string& device) {
                      asked.push_back(device);
                      return GetParam().opens;
                    }},
                   [&] { ++back; });
  ports.Plug(kOther);  // the port is still there: nothing to open
  EXPECT_TRUE(asked.empty());

  gone = true;
  ports.Unplug(kAdapter.device);
  ports.Unplug(kOther.device);
  for (const FoundPort& port : GetParam().returned) ports.Plug(port);

  if (GetParam().reopened) {
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), *GetParam().reopened);
  } else {
    EXPECT_TRUE(asked.empty());
  }
  EXPECT_EQ(back, GetParam().opens && GetParam().reopened ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, PortReturnTest,
    testing::Values(ReturnCase{"SamePath", "/dev/ttyUSB0", {kAdapter}, true, "/dev/ttyUSB0"},
                    ReturnCase{"SameNameUnderAnotherNode", "/dev/ttyUSB0", {Renamed(kAdapter, "/dev/ttyUSB3")}, true,
                               "/dev/ttyUSB3"},
                    ReturnCase{"NamedByItsStableName", kAdapter.stableName.toStdString(),
                               {Renamed(kAdapter, "/dev/ttyUSB2")}, true, "/dev/ttyUSB2"},
                    ReturnCase{"AnotherAdapter", "/dev/ttyUSB0", {kOther}, true, std::nullopt},
                    ReturnCase{"BackButNotOpening", "/dev/ttyUSB0", {kAdapter}, false, "/dev/ttyUSB0"}),
    [](const testing::TestParamInfo<ReturnCase>& tested) { return tested.param.name; });

// A port the list never shows, such as a pseudo-terminal's link, is looked for under its path.
TEST(PortReturnUnlisted, OpensAPathTheListDoesNotShowOnceItIsBack) {
  int argc = 1;
  char name[] = "app_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);  // for the timer
  TemporaryFolder folder("port-return");
  const std::string path = (folder.path() / "hat-b").string();
  FakePortList ports({kAdapter});
  bool gone = true;
  std::vector<std::string> asked;
  int back = 0;
  PortReturn watch(ports, path,
                   {.gone = [&] { return gone; },
                    .reopen = [&](const std::string& device) {
                      asked.push_back(device);
                      return true;
                    }},
                   [&] {
                     ++back;
                     gone = false;
                   });
  QTest::qWait(static_cast<int>(PortReturn::kLookEvery.count()) * 3 / 2);
  EXPECT_TRUE(asked.empty());  // not there yet
  std::ofstream(path).put('x');
  EXPECT_TRUE(QTest::qWaitFor([&] { return back == 1; }, static_cast<int>(PortReturn::kLookEvery.count()) * 3));
  EXPECT_EQ(asked, std::vector<std::string>{path});
}

}  // namespace
