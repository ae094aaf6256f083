// Building Form1's controls: names, places, captions and looks, and the screen they start on.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <limits>

#include "ports/form_handlers.h"
#include "ui/control_looks.h"
#include "ui/desktop_notifier.h"
#include "ui/folder_link.h"
#include "ui/form1.h"
#include "ui/log_view.h"
#include "ui/twips.h"

namespace {

constexpr int kClientWidth = 9060;
constexpr int kClientHeight = 9390;
const QColor kPromptFill(192, 192, 255);
const QColor kHeadingText(0, 0, 255);
// Tops of pbar1 to pbar6; each slot's label stands 120 twips lower, beside its bar.
constexpr int kBarTops[6] = {5880, 6360, 6840, 7560, 8040, 8520};
// Qt's line edits stop at 32,767 characters unless told otherwise.
constexpr int kLongestEntry = std::numeric_limits<int>::max();

// A control named `name` at `place`, hidden until a screen shows it.
template <typename Control>
Control* Place(QWidget* window, const char* name, const QRect& place) {
  auto* control = new Control(window);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(place);
  control->hide();
  return control;
}

QLabel* PlaceLabel(QWidget* window, const char* name, const QRect& place, const QString& caption) {
  auto* label = Place<QLabel>(window, name, place);
  label->setText(caption);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// The two labels that fill their area and centre their lines, wrapped to its width; a caption's
// leading line breaks push its text down, one line each. The other labels hold one line, cut at
// their edge where the fallback font runs a pixel wider than the original.
QLabel* PlaceBanner(QWidget* window, const char* name, const QRect& place, double points) {
  auto* label = PlaceLabel(window, name, place, {});
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  label->setFont(MsSansSerif(points, true));
  SetFillColour(*label, kPromptFill);
  return label;
}

QPushButton* PlaceButton(QWidget* window, const char* name, const QRect& place, const QString& caption) {
  auto* button = Place<QPushButton>(window, name, place);
  button->setText(caption);
  return button;
}

QLabel* PlaceHeading(QWidget* window, const char* name, const QRect& place, const QString& caption) {
  auto* label = PlaceLabel(window, name, place, caption);
  label->setFont(MsSansSerif(9.75, true));
  SetTextColour(*label, kHeadingText);
  return label;
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
  ShowCaption();
  setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
  setFont(MsSansSerif(8, false));  // the default of the controls that name no font of their own
  BuildWaitingScreen();
  BuildNicknamePrompt();
  BuildChatScreen();
  BuildSlots();
  statusBar1_ = Place<QStatusBar>(this, "StatusBar1", TwipsRect(0, 9135, kClientWidth, 255));
  statusBar1_->setSizeGripEnabled(false);
  statusBar1_->show();
  // The prompt comes up over the chat screen when the peer's port opens again.
  lblRumuz_->raise();
  txtRumuz_->raise();
  SetFocusOrder();
  setAcceptDrops(true);
}

void Form1::BuildWaitingScreen() {
  lblGiris_ = PlaceBanner(this, "lblGiris", TwipsRect(0, 0, 9135, 9135), 13.5);
  lblGiris_->show();
}

void Form1::BuildNicknamePrompt() {
  lblRumuz_ = PlaceBanner(this, "lblRumuz", TwipsRect(1800, 5160, 4935, 1155), 12);
  txtRumuz_ = Place<QLineEdit>(this, "txtRumuz", TwipsRect(2880, 6480, 2535, 375));
  txtRumuz_->setMaxLength(kLongestEntry);
  txtRumuz_->setAlignment(Qt::AlignCenter);
  txtRumuz_->installEventFilter(this);
  txtRumuz_->setAcceptDrops(false);
}

void Form1::BuildChatScreen() {
  txtMesajlar_ = Place<LogView>(this, "txtMesajlar", TwipsRect(240, 120, 8535, 4815));
  folderLink_ = new FolderLink(*txtMesajlar_, QDir::currentPath());
  notifier_ = new DesktopNotifier(this, [this] { BringToFront(); });
  lblMesaj_ = PlaceLabel(this, "lblMesaj", TwipsRect(240, 5160, 855, 255), QStringLiteral("Mesaj :"));
  lblMesaj_->setFont(MsSansSerif(9.75, true));
  txtMesaj_ = Place<QLineEdit>(this, "txtMesaj", TwipsRect(1080, 5160, 5655, 285));
  txtMesaj_->setMaxLength(kLongestEntry);  // a long paste goes whole: a message carries any length
  txtMesaj_->installEventFilter(this);
  // The boxes change only through keys, which their handlers see first; a file dropped on the
  // message box goes to the window and is sent, not pasted in as its path.
  txtMesaj_->setAcceptDrops(false);
  btnGozat_ = PlaceButton(this, "btnGozat", TwipsRect(6840, 5160, 1095, 375),
                          QStringLiteral("Gözat..."));
  connect(btnGozat_, &QPushButton::clicked, this, [this] {
    if (handlers_) handlers_->OnBrowseClicked();
  });
  btnTemizle_ = PlaceButton(this, "btnTemizle", TwipsRect(7920, 5160, 855, 375),
                            QStringLiteral("Temizle"));
  connect(btnTemizle_, &QPushButton::clicked, this, [this] { Clear(); });
}

void Form1::BuildSlots() {
  lblupload_ = PlaceHeading(this, "lblupload", TwipsRect(120, 5640, 1815, 255),
                            QStringLiteral("Upload Slotları"));
  lblDownload_ = PlaceHeading(this, "lblDownload", TwipsRect(120, 7320, 2175, 255),
                              QStringLiteral("Download Slotları"));
  for (int index = 0; index < 6; ++index) {
    const bool upload = index < 3;
    const int top = kBarTops[index];
    const QByteArray number = QByteArray::number(index + 1);
    auto* bar = Place<QProgressBar>(this, ("pbar" + number).constData(), TwipsRect(960, top, 7935, 375));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->installEventFilter(this);
    bars_[index] = bar;
    const QString caption = QStringLiteral("SLOT #%1 : ").arg(index % 3 + 1);
    slotLabels_[index] = PlaceLabel(this, ("lblSlot" + number).constData(),
                                    TwipsRect(120, top + 120, upload ? 855 : 735, 255), caption);
  }
}

void Form1::SetFocusOrder() {
  setTabOrder(txtMesaj_, btnGozat_);
  setTabOrder(btnGozat_, txtMesajlar_);
  setTabOrder(txtMesajlar_, txtRumuz_);
  setTabOrder(txtRumuz_, btnTemizle_);
}
