// The ports of the machine the tests run on, as the chooser would list them.
#include "ui/system_port_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>

namespace {

TEST(SystemPortListTest, EachPortListedIsADeviceAndItsStableNameLeadsToIt) {
  const SystemPortList ports;
  for (const FoundPort& port : ports.Ports()) {
    struct stat node {};
    ASSERT_EQ(stat(port.device.toLocal8Bit().constData(), &node), 0) << port.device.toStdString();
    EXPECT_TRUE(S_ISCHR(node.st_mode)) << port.device.toStdString();
    if (!port.stableName.isEmpty()) {
      EXPECT_TRUE(port.stableName.startsWith(QStringLiteral("/dev/serial/by-id/")));
      EXPECT_EQ(QFileInfo(port.stableName).canonicalFilePath(), port.device);
    }
  }
}

}  // namespace
