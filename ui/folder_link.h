#pragma once

#include <QObject>
#include <QUrl>

class LogView;

// "Klasörü aç" after a received file's line in the log, on screen only (the log's text stays as it
// was): a click opens the working folder in the desktop's file manager.
class FolderLink final : public QObject {
 public:
  // `folder`: where received files are stored.
  FolderLink(LogView& log, const QString& folder);

  void SetFolder(const QString& folder);
  // Puts the link at the end of the newest line.
  void LinkNewestLine();

 protected:
  // The log's viewport: a click on the link opens the folder, and the pointer shows it is one.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LogView& log_;
  QUrl folder_;
};
