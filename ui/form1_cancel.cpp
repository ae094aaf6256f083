/*
 * Offers to cancel a transfer from its progress bar, through a context menu on the bar or through
 * Escape. FilterBarEvent stamps a bar with a rising count whenever it is shown, and
 * ShowNewestCancelMenu picks the visible bar with the highest stamp. Both routes end in
 * ShowCancelMenu, whose entries pass the bar's number and a PartChoice to handlers_.
 */
#include <QContextMenuEvent>
#include <algorithm>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>

#include "ports/file_transfer.h"
#include "ports/form_handlers.h"
#include "ui/form1.h"
#include "ui/ui_texts.h"

namespace {

constexpr int kFirstDownloadBar = kSlotCount + 1;

}  // namespace

bool Form1::FilterBarEvent(QObject* watched, QEvent* event) {
  const auto bar = std::find(bars_.begin(), bars_.end(), watched);
  if (bar == bars_.end()) return false;
  const int number = static_cast<int>(bar - bars_.begin()) + 1;
  // Stamping does not consume the event: Show still ends in the false below, as does every event
  // but a context menu.
  if (event->type() == QEvent::Show) barShownAt_[static_cast<std::size_t>(number - 1)] = ++barShowings_;
  if (event->type() != QEvent::ContextMenu) return false;
  ShowCancelMenu(number, static_cast<const QContextMenuEvent&>(*event).globalPos());
  return true;
}

void Form1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && ShowNewestCancelMenu()) return;
  QWidget::keyPressEvent(event);
}

// A bar is shown while its transfer runs; Escape on its own cancels nothing, the menu asks which.
bool Form1::ShowNewestCancelMenu() {
  int newest = 0;
  for (int number = 1; number <= static_cast<int>(bars_.size()); ++number) {
    const std::size_t index = static_cast<std::size_t>(number - 1);
    if (!bars_[index]->isVisibleTo(this)) continue;
    // The test for 0 comes first, since newest - 1 would otherwise wrap round as an index.
    if (newest == 0 || barShownAt_[index] > barShownAt_[static_cast<std::size_t>(newest - 1)]) newest = number;
  }
  if (newest == 0) return false;
  const QProgressBar& bar = Bar(newest);
  ShowCancelMenu(newest, bar.mapToGlobal(QPoint(0, bar.height())));
  return true;
}

void Form1::ShowCancelMenu(int bar, const QPoint& at) {
  // popup() returns at once, so the menu lives on the heap and deletes itself when it closes.
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("aktarimMenusu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto add = [this, menu, bar](const QString& caption, const char* name, PartChoice part) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, bar, part] {
      if (handlers_) handlers_->OnCancelTransfer(bar, part);
    });
  };
  if (bar < kFirstDownloadBar) {
    add(kCancelUploadAction, "aktarimiIptalEt", PartChoice::Keep);
  } else {
    add(kCancelKeepingAction, "iptalAlinaniSakla", PartChoice::Keep);
    add(kCancelRemovingAction, "iptalAlinaniSil", PartChoice::Remove);
  }
  menu->popup(at);
  if (!menu->actions().isEmpty()) menu->setActiveAction(menu->actions().front());
}
