// The port chooser as a user sees it, over a list of devices the test plugs and unplugs.
#include "ui/port_chooser.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tests/ui/fake_port_list.h"
#include "tests/ui/form_probe.h"

// Readable failure messages for the list's lines.
inline void PrintTo(const QStringList& lines, std::ostream* out) {
  *out << lines.join(QStringLiteral(" | ")).toStdString();
}

namespace {

// An adapter with every detail: it can be named by its device or by its stable name, and the tests
// use both.
const FoundPort kFtdi{.device = QStringLiteral("/dev/ttyUSB0"),
                      .stableName = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
                      .maker = QStringLiteral("FTDI"),
                      .model = QStringLiteral("FT232R USB UART"),
                      .serialNumber = QStringLiteral("A50285BI")};
// No serial number, so its line in the list must leave out the "seri no" part.
const FoundPort kProlific{.device = QStringLiteral("/dev/ttyUSB1"),
                          .stableName = QStringLiteral("/dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0"),
                          .maker = QStringLiteral("Prolific"),
                          .model = QStringLiteral("USB-Serial Controller"),
                          .serialNumber = {}};
// On-board ports have a device only, so their line has a fixed description and choosing one gives
// the device path itself.
const FoundPort kOnBoard{.device = QStringLiteral("/dev/ttyS0")};
// Together with ttyS2 this tells number order from text order, which would put ttyS10 before
// ttyS2.
const FoundPort kOnBoardTen{.device = QStringLiteral("/dev/ttyS10")};
const FoundPort kOnBoardTwo{.device = QStringLiteral("/dev/ttyS2")};

const PortChoice kOffered{.device = "/dev/ttyS0", .baud = 57600, .maxBaud = 57600, .ignoreCts = false,
                          .desktopNotifications = true};

// Searches the whole tree below the chooser, where ControlNamed looks at direct children only, so
// a control may sit inside another widget. A missing name throws and fails the test instead of
// giving a null pointer.
template <typename Control>
Control& In(const PortChooser& chooser, const char* name) {
  auto* control = chooser.findChild<Control*>(QString::fromLatin1(name));
  if (!control) throw std::runtime_error(std::string("no control ") + name);
  return *control;
}

QStringList Lines(const PortChooser& chooser) {
  QStringList lines;
  const auto& list = In<QListWidget>(chooser, "lstPortlar");
  for (int row = 0; row < list.count(); ++row) lines << list.item(row)->text();
  return lines;
}

// The device of the current line, cut at the first space: "/dev/ttyUSB0 — FTDI ..." gives
// "/dev/ttyUSB0". It is empty when no line is current.
QString Chosen(const PortChooser& chooser) {
  const QListWidgetItem* item = In<QListWidget>(chooser, "lstPortlar").currentItem();
  return item ? item->text().section(QLatin1Char(' '), 0, 0) : QString();
}

QString Path(const PortChooser& chooser) { return In<QLineEdit>(chooser, "txtAygit").text(); }

bool CanConnect(const PortChooser& chooser) { return In<QPushButton>(chooser, "btnBaglan").isEnabled(); }

// Empties the box with a key press before typing, as a user would. The Backspace is needed for an
// empty text too, because TypeInto then sends no key at all.
void Retype(QLineEdit& box, const QString& text) {
  box.selectAll();
  QTest::keyClick(&box, Qt::Key_Backspace);
  TypeInto(box, text);
}

TEST(PortChooserTest, ListsEachAdapterWithMakerModelSerialNumberAndStableNameAndOnBoardPortsInOrder) {
  // Given out of order on purpose; the list must sort them as ttyS0, ttyS2, ttyS10, ttyUSB0,
  // ttyUSB1.
  FakePortList ports({kOnBoardTen, kProlific, kFtdi, kOnBoard, kOnBoardTwo});
  const PortChooser chooser(ports, kOffered, {});
  EXPECT_EQ(Lines(chooser),
            (QStringList{QStringLiteral("/dev/ttyS0 — kart üstü seri port"),
                         QStringLiteral("/dev/ttyS2 — kart üstü seri port"),
                         QStringLiteral("/dev/ttyS10 — kart üstü seri port"),
                         QStringLiteral("/dev/ttyUSB0 — FTDI FT232R USB UART, seri no A50285BI\n"
                                        "    /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
                         QStringLiteral("/dev/ttyUSB1 — Prolific USB-Serial Controller\n"
                                        "    /dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0")}));
  EXPECT_EQ(Chosen(chooser), QStringLiteral("/dev/ttyS0"));  // the offered port
  EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Seri Port Seçimi"));
}

TEST(PortChooserTest, APluggedAdapterAppearsAndAnUnpluggedOneGoesWhileTheChoiceStays) {
  FakePortList ports({kOnBoard});
  PortChooser chooser(ports, kOffered, {});
  ports.Plug(kFtdi);
  ASSERT_EQ(Lines(chooser).size(), 2);
  EXPECT_TRUE(Lines(chooser).at(1).startsWith(QStringLiteral("/dev/ttyUSB0 — FTDI")));
  EXPECT_EQ(Chosen(chooser), QStringLiteral("/dev/ttyS0"));

  // Choosing a line writes the port's stable name into the path box, not its device. That text
  // outlives the unplugging, and it is what finds the port again when it comes back.
  In<QListWidget>(chooser, "lstPortlar").setCurrentRow(1);
  EXPECT_EQ(Path(chooser), kFtdi.stableName);
  ports.Unplug(kFtdi.device);
  EXPECT_EQ(Lines(chooser), QStringList{QStringLiteral("/dev/ttyS0 — kart üstü seri port")});
  EXPECT_EQ(Path(chooser), kFtdi.stableName);  // plugged back, it is the one chosen again
  EXPECT_EQ(Chosen(chooser), QString());
  ports.Plug(kFtdi);
  EXPECT_EQ(Chosen(chooser), kFtdi.device);
}

TEST(PortChooserTest, WithoutPortsItSaysSoAndATypedPseudoTerminalIsChosen) {
  FakePortList ports;
  PortChooser chooser(ports, {.device = "", .baud = 57600, .maxBaud = 57600}, {});
  const QString none = QStringLiteral("Seri port bulunamadı. USB dönüştürücüyü takın ya da aygıt yolunu aşağıya yazın.");
  // The advice takes up a line of the list, so the list has one item even without ports; that item
  // must not be selectable, or it could pass for a port.
  EXPECT_EQ(Lines(chooser), QStringList{none});
  EXPECT_FALSE(In<QListWidget>(chooser, "lstPortlar").item(0)->flags() & Qt::ItemIsSelectable);
  EXPECT_FALSE(CanConnect(chooser));

  chooser.show();
  TypeInto(In<QLineEdit>(chooser, "txtAygit"), QStringLiteral("/dev/pts/7"));
  EXPECT_TRUE(CanConnect(chooser));
  EXPECT_EQ(Chosen(chooser), QString());
  // Return in the path box accepts the dialog, with no click on the connect button.
  QTest::keyClick(&In<QLineEdit>(chooser, "txtAygit"), Qt::Key_Return);
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  EXPECT_EQ(chooser.Choice().device, "/dev/pts/7");
}

TEST(PortChooserTest, ATypedPathSelectsThePortItNamesByEitherName) {
  FakePortList ports({kOnBoard, kFtdi, kProlific});
  PortChooser chooser(ports, kOffered, {});
  auto& box = In<QLineEdit>(chooser, "txtAygit");
  struct Case {
    QString typed;
    QString chosen;
  };
  // "/dev/ttyUSB" is the beginning of two devices but the name of neither, so it must select
  // nothing. The cases share one chooser, so this one also shows that the line selected before it
  // is let go.
  const Case cases[] = {{kProlific.device, kProlific.device}, {kFtdi.stableName, kFtdi.device},
                        {QStringLiteral("/dev/ttyUSB"), QString()}, {QStringLiteral("/dev/ttyS0"), kOnBoard.device}};
  for (const Case& c : cases) {
    Retype(box, c.typed);
    EXPECT_EQ(Chosen(chooser), c.chosen) << c.typed.toStdString();
    // Selecting the matching line must not write back into the box: a typed device stays as typed
    // and is not replaced by the stable name.
    EXPECT_EQ(Path(chooser), c.typed);
  }
}

TEST(PortChooserTest, TheOfferedChoiceFillsEveryFieldAndTheEditedOneIsWhatItGives) {
  FakePortList ports({kOnBoard, kFtdi});
  const PortChoice offered{.device = "/dev/ttyUSB0", .baud = 115200, .maxBaud = 921600, .ignoreCts = true,
                           .desktopNotifications = false};
  PortChooser chooser(ports, offered, {});
  // An offered device comes back unchanged even though its line is selected and the port has a
  // stable name; only choosing a line puts the stable name in.
  EXPECT_EQ(chooser.Choice(), offered);
  EXPECT_EQ(Chosen(chooser), kFtdi.device);

  In<QListWidget>(chooser, "lstPortlar").setCurrentRow(0);
  In<QComboBox>(chooser, "cmbHiz").setCurrentText(QStringLiteral("250000"));  // a rate not in the list
  // The first entry is 9600. The highest rate then lies below the chosen 250000, and the expected
  // choice keeps both as they were set.
  In<QComboBox>(chooser, "cmbEnYuksekHiz").setCurrentIndex(0);
  // A click flips the box, so the offered true becomes false here and the offered false becomes
  // true below.
  In<QCheckBox>(chooser, "chkUcTel").click();
  In<QCheckBox>(chooser, "chkBildirim").click();
  EXPECT_EQ(chooser.Choice(), (PortChoice{.device = "/dev/ttyS0", .baud = 250000, .maxBaud = 9600,
                                          .ignoreCts = false, .desktopNotifications = true}));
}

TEST(PortChooserTest, ConnectWaitsForAPathAndRatesThePortCanBeSetTo) {
  FakePortList ports({kOnBoard});
  PortChooser chooser(ports, kOffered, {});
  chooser.show();
  struct Case {
    const char* control;
    QString text;
    bool canConnect;
  };
  // Rates from 50 to 4000000 are accepted, and 49, 4000001 and an empty box are not. The cases run
  // in order on one chooser: each refused text is put right in the same box before the next box is
  // tried, so one box alone decides each result.
  const Case cases[] = {
      {"txtAygit", QString(), false},          {"txtAygit", QStringLiteral("/dev/ttyS0"), true},
      {"cmbHiz", QStringLiteral("49"), false}, {"cmbHiz", QStringLiteral("50"), true},
      {"cmbHiz", QString(), false},            {"cmbHiz", QStringLiteral("4000000"), true},
      {"cmbEnYuksekHiz", QStringLiteral("4000001"), false}, {"cmbEnYuksekHiz", QStringLiteral("921600"), true},
  };
  for (const Case& c : cases) {
    // Only the path box is a line edit of that name. For a rate the search gives null, and the
    // editable combo box's inner line edit is typed into instead.
    auto* box = chooser.findChild<QLineEdit*>(QString::fromLatin1(c.control));
    if (!box) box = In<QComboBox>(chooser, c.control).lineEdit();
    Retype(*box, c.text);
    EXPECT_EQ(CanConnect(chooser), c.canConnect) << c.control << " " << c.text.toStdString();
  }
}

TEST(PortChooserTest, WhyThePortDidNotOpenStandsAboveTheListOnlyWhenItFailed) {
  FakePortList ports({kOnBoard});
  const PortChooser plain(ports, kOffered, {});
  // Asks whether the label would show together with its dialog; isVisible() would be false here in
  // any case, as neither dialog is shown.
  EXPECT_FALSE(In<QLabel>(plain, "lblSorun").isVisibleTo(&plain));
  const PortChooser failed(ports, kOffered, QStringLiteral("Seri port açılamadı: /dev/ttyS0: aygıt meşgul."));
  EXPECT_TRUE(In<QLabel>(failed, "lblSorun").isVisibleTo(&failed));
  EXPECT_EQ(In<QLabel>(failed, "lblSorun").text(),
            QStringLiteral("Seri port açılamadı: /dev/ttyS0: aygıt meşgul.\n"
                           "Başka bir port seçin ya da Vazgeç ile programı kapatın."));
}

TEST(PortChooserTest, DoubleClickingAPortConnectsToItAndCancelGivesUp) {
  FakePortList ports({kOnBoard, kFtdi});
  PortChooser chooser(ports, kOffered, {});
  chooser.show();
  auto& list = In<QListWidget>(chooser, "lstPortlar");
  // The list sorts ttyS0 before ttyUSB0, so row 1 is the FTDI adapter.
  const QRect second = list.visualItemRect(list.item(1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  // Choosing by mouse gives the stable name, as choosing a line does elsewhere.
  EXPECT_EQ(chooser.Choice().device, kFtdi.stableName.toStdString());

  PortChooser again(ports, kOffered, {});
  again.show();
  In<QPushButton>(again, "btnVazgec").click();
  EXPECT_EQ(again.result(), QDialog::Rejected);
}

}  // namespace
