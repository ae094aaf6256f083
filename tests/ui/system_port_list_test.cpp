// The ports of the machine the tests run on, and plug events seen in folders that stand in for /dev.
#include "ui/system_port_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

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

// As udev does it: a node, then the link folders the first adapter brings, then its link.
TEST(SystemPortListTest, EachStepOfAPlugIsToldOnceItSettlesInFoldersMadeOnTheWayToo) {
  const QTemporaryDir dev;
  const QString serial = dev.path() + QStringLiteral("/serial");
  const QString byId = serial + QStringLiteral("/by-id");
  SystemPortList ports({dev.path(), serial, byId});
  QSignalSpy changed(&ports, &PortList::Changed);

  const std::function<void()> steps[] = {
      [&] {
        QFile(dev.path() + QStringLiteral("/ttyUSB0")).open(QIODevice::WriteOnly);
        QFile(dev.path() + QStringLiteral("/ttyUSB0.lock")).open(QIODevice::WriteOnly);  // one word for both
      },
      [&] { QDir().mkdir(serial); },
      [&] { QDir().mkdir(byId); },
      [&] { QFile::link(dev.path() + QStringLiteral("/ttyUSB0"), byId + QStringLiteral("/usb-FTDI-port0")); },
      [&] { QFile::remove(dev.path() + QStringLiteral("/ttyUSB0")); },
  };
  for (std::size_t step = 0; step < std::size(steps); ++step) {
    steps[step]();
    ASSERT_TRUE(changed.wait(3000)) << "step " << step;
    EXPECT_FALSE(changed.wait(600)) << "step " << step << " told twice";
    changed.clear();
  }
}

}  // namespace
