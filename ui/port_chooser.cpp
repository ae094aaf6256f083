/*
 * Lets the user pick a serial port from a list or type its path, and set the rates and options to
 * run with. The path box holds the choice: a row picked in the list is copied into it, and a typed
 * path selects the row it matches. Signal blockers and the choice of textEdited over textChanged
 * keep these two directions from feeding each other. FillList rebuilds the rows when the port list
 * changes, and UpdateConnectButton enables the connect button while Choice() yields a path and two
 * usable rates.
 */
#include "ui/port_chooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "ports/serial_link.h"
#include "ui/control_looks.h"
#include "ui/port_list.h"
#include "ui/ui_texts.h"

namespace {

// The path an item puts in the box: the stable name where there is one, so that a remembered choice
// still finds the adapter after it has been plugged into another socket.
constexpr int kPathRole = Qt::UserRole;
// The device node itself, kept beside the path so that a typed path can match a row by either
// name.
constexpr int kDeviceRole = Qt::UserRole + 1;
const QColor kProblemText(176, 0, 0);
const QStringList kCommonRates = {QStringLiteral("9600"),   QStringLiteral("19200"),  QStringLiteral("38400"),
                                  QStringLiteral("57600"),  QStringLiteral("115200"), QStringLiteral("230400"),
                                  QStringLiteral("460800"), QStringLiteral("921600")};

template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

// The box takes typed rates as well as the listed ones; NoInsert keeps typed ones from joining the
// list. The validator is a child of the box and goes with it.
QComboBox* RateBox(QWidget* parent, const char* name) {
  auto* box = Named(new QComboBox(parent), name);
  box->setEditable(true);
  box->addItems(kCommonRates);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setValidator(new QIntValidator(kLowestPortBaud, kHighestPortBaud, box));
  return box;
}

// A rate the port can be set to, or 0.
int RateIn(const QComboBox& box) {
  bool number = false;
  const int rate = box.currentText().toInt(&number);
  // The range is checked here too, because the validator lets unfinished text stand: an emptied
  // box reads as 0.
  return number && rate >= kLowestPortBaud && rate <= kHighestPortBaud ? rate : 0;
}

// "/dev/ttyUSB0 — FTDI FT232R USB UART, seri no A50285BI", and the stable name on a line of its own.
QString Describe(const FoundPort& port) {
  // Trimming removes the space that join leaves when maker or model is empty; with both empty
  // nothing remains, and the on-board text takes over.
  QString what = QStringList{port.maker, port.model}.join(QLatin1Char(' ')).trimmed();
  if (what.isEmpty()) what = kOnBoardPort;
  if (!port.serialNumber.isEmpty()) what += kSerialNumberBefore + port.serialNumber;
  QString text = port.device + QStringLiteral(" — ") + what;
  if (!port.stableName.isEmpty()) text += QStringLiteral("\n    ") + port.stableName;
  return text;
}

// ttyS2 before ttyS10: the number a name ends in counts as a number.
std::pair<QString, qulonglong> SortKey(const QString& device) {
  // "/dev/ttyS10" splits into "/dev/ttyS" and 10, which sorts after "/dev/ttyS" and 2. A name that
  // ends in no digit gets the number 0.
  qsizetype digits = device.size();
  while (digits > 0 && device.at(digits - 1).isDigit()) --digits;
  return {device.left(digits), device.mid(digits).toULongLong()};
}

std::vector<FoundPort> InDeviceOrder(std::vector<FoundPort> ports) {
  std::sort(ports.begin(), ports.end(),
            [](const FoundPort& a, const FoundPort& b) { return SortKey(a.device) < SortKey(b.device); });
  return ports;
}

}  // namespace

// The order matters: Build makes the widgets that FillList and Offer use, and the rows must exist
// before Offer can select the one for the offered path. The dialog refers to `ports` without
// owning it, so the list must outlive it.
PortChooser::PortChooser(PortList& ports, const PortChoice& offered, const QString& problem, QWidget* parent)
    : QDialog(parent), ports_(ports) {
  setWindowTitle(QStringLiteral("Seri Port Seçimi"));
  setFont(MsSansSerif(8, false));
  Build(problem);
  FillList();
  Offer(offered);
  connect(&ports_, &PortList::Changed, this, &PortChooser::FillList);
}

void PortChooser::Build(const QString& problem) {
  auto* heading = Named(new QLabel(QStringLiteral("Bağlanılacak Seri Portu Seçiniz :"), this), "lblBaslik");
  heading->setFont(MsSansSerif(9.75, true));
  lblSorun_ = Named(new QLabel(this), "lblSorun");
  lblSorun_->setWordWrap(true);
  SetTextColour(*lblSorun_, kProblemText);
  lblSorun_->setText(problem + kChooseAnotherPort);
  lblSorun_->setVisible(!problem.isEmpty());

  lstPortlar_ = Named(new QListWidget(this), "lstPortlar");
  // Wide enough for the usual names under /dev/serial/by-id/, which run to some 70 characters.
  lstPortlar_->setMinimumSize(600, 150);
  lstPortlar_->setAlternatingRowColors(true);
  lstPortlar_->setSpacing(2);
  txtAygit_ = Named(new QLineEdit(this), "txtAygit");
  txtAygit_->setPlaceholderText(QStringLiteral("/dev/ttyUSB0, /dev/pts/3 ..."));
  cmbHiz_ = RateBox(this, "cmbHiz");
  cmbEnYuksekHiz_ = RateBox(this, "cmbEnYuksekHiz");
  cmbEnYuksekHiz_->setToolTip(QStringLiteral(
      "Karşı taraf da SeriAktar ise hızlı modda hat bu hıza kadar yükseltilebilir; hat taşımazsa daha "
      "düşük bir hız denenir."));
  chkUcTel_ = Named(new QCheckBox(QStringLiteral("Üç telli kablo: CTS hattına bakma"), this), "chkUcTel");
  chkBildirim_ = Named(
      new QCheckBox(QStringLiteral("Pencere arkadayken yeni mesaj ve dosyaları masaüstünde bildir"), this),
      "chkBildirim");

  auto* buttons = new QDialogButtonBox(this);
  btnBaglan_ = Named(buttons->addButton(QStringLiteral("Bağlan"), QDialogButtonBox::AcceptRole), "btnBaglan");
  Named(buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole), "btnVazgec");
  btnBaglan_->setDefault(true);
  LayOut(heading, buttons);
  Connect(buttons);
}

void PortChooser::LayOut(QLabel* heading, QDialogButtonBox* buttons) {
  auto* settings = new QFormLayout;
  settings->addRow(QStringLiteral("Aygıt Yolu :"), txtAygit_);
  settings->addRow(QStringLiteral("Hat Hızı (baud) :"), cmbHiz_);
  settings->addRow(QStringLiteral("Hızlı Modda En Yüksek Hız :"), cmbEnYuksekHiz_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(lblSorun_);
  layout->addWidget(lstPortlar_);
  layout->addLayout(settings);
  layout->addWidget(chkUcTel_);
  layout->addWidget(chkBildirim_);
  layout->addWidget(buttons);
}

void PortChooser::Connect(const QDialogButtonBox* buttons) {
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(lstPortlar_, &QListWidget::currentItemChanged, this, &PortChooser::TakeChosenItem);
  connect(lstPortlar_, &QListWidget::itemActivated, this, [this] {
    // Activating a row accepts the dialog under the same condition as the button, so a bad rate
    // still holds it back.
    if (btnBaglan_->isEnabled()) accept();
  });
  // textEdited reports the user's typing but not setText, so a path copied from a row does not
  // start another search. textChanged reports both, which keeps the button right in either case.
  connect(txtAygit_, &QLineEdit::textEdited, this, &PortChooser::SelectTypedPath);
  connect(txtAygit_, &QLineEdit::textChanged, this, &PortChooser::UpdateConnectButton);
  connect(cmbHiz_, &QComboBox::currentTextChanged, this, &PortChooser::UpdateConnectButton);
  connect(cmbEnYuksekHiz_, &QComboBox::currentTextChanged, this, &PortChooser::UpdateConnectButton);
}

void PortChooser::Offer(const PortChoice& offered) {
  ShowPath(QString::fromStdString(offered.device));
  cmbHiz_->setCurrentText(QString::number(offered.baud));
  cmbEnYuksekHiz_->setCurrentText(QString::number(offered.maxBaud));
  chkUcTel_->setChecked(offered.ignoreCts);
  chkBildirim_->setChecked(offered.desktopNotifications);
  // Called by hand because ShowPath sets the text in code, which emits no textEdited.
  SelectTypedPath();
  UpdateConnectButton();
  if (lstPortlar_->currentItem() == nullptr) txtAygit_->setFocus();
  else lstPortlar_->setFocus();
}

// A rate of 0 stands for an entry that cannot be used; UpdateConnectButton relies on this.
PortChoice PortChooser::Choice() const {
  return {.device = txtAygit_->text().trimmed().toStdString(),
          .baud = RateIn(*cmbHiz_),
          .maxBaud = RateIn(*cmbEnYuksekHiz_),
          .ignoreCts = chkUcTel_->isChecked(),
          .desktopNotifications = chkBildirim_->isChecked()};
}

// Read again whenever a device comes or goes; the path in the box stays as it was.
void PortChooser::FillList() {
  // Keeps TakeChosenItem from running while rows go and come, so that a refresh cannot overwrite
  // the path in the box.
  const QSignalBlocker quiet(lstPortlar_);
  lstPortlar_->clear();
  for (const FoundPort& port : InDeviceOrder(ports_.Ports())) {
    auto* item = new QListWidgetItem(Describe(port), lstPortlar_);
    item->setData(kPathRole, port.stableName.isEmpty() ? port.device : port.stableName);
    item->setData(kDeviceRole, port.device);
  }
  if (lstPortlar_->count() == 0) {
    auto* none = new QListWidgetItem(kNoPortFound, lstPortlar_);
    none->setFlags(Qt::ItemIsEnabled);  // read, not chosen
  }
  // The old selection went with the old rows, so it is found again from the path. The blocker
  // inside that call restores the blocked state it met, and the list stays quiet until this method
  // ends.
  SelectTypedPath();
}

// The item of the port the box names, by either of its names or the node a typed link leads to.
void PortChooser::SelectTypedPath() {
  const QString path = txtAygit_->text().trimmed();
  // A typed link to /dev/ttyUSB0 resolves to that node here and so matches its row, even if the
  // link is not the stable name.
  const QString node = QFileInfo(path).canonicalFilePath();  // empty for a path that leads nowhere
  // Without this, selecting a row would call TakeChosenItem and replace the text being typed: on
  // the way to /dev/ttyUSB10, the match with /dev/ttyUSB1 could swap in that port's stable name.
  const QSignalBlocker quiet(lstPortlar_);
  lstPortlar_->setCurrentItem(nullptr);
  lstPortlar_->clearSelection();
  // Must come before the loop: the row that says no port was found has no data under either role,
  // which reads as an empty string and would match an empty path.
  if (path.isEmpty()) return;
  for (int row = 0; row < lstPortlar_->count(); ++row) {
    QListWidgetItem* item = lstPortlar_->item(row);
    const QString device = item->data(kDeviceRole).toString();
    if (path == item->data(kPathRole).toString() || path == device || (!node.isEmpty() && node == device)) {
      lstPortlar_->setCurrentItem(item);
      return;
    }
  }
}

void PortChooser::TakeChosenItem() {
  // There may be no current item, and then the path in the box is left alone.
  if (const QListWidgetItem* item = lstPortlar_->currentItem()) ShowPath(item->data(kPathRole).toString());
}

// From its start: a long name's end says less than its beginning.
void PortChooser::ShowPath(const QString& path) {
  txtAygit_->setText(path);
  txtAygit_->setCursorPosition(0);
}

// Runs on each change of the path or of either rate, and goes through Choice() so that the button
// judges the very values the caller would get.
void PortChooser::UpdateConnectButton() {
  const PortChoice choice = Choice();
  btnBaglan_->setEnabled(!choice.device.empty() && choice.baud != 0 && choice.maxBaud != 0);
}
