#pragma once

#include <QDialog>

#include "ui/port_choice.h"

class PortList;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Asks which serial port to run on, before the nickname screen: the ports present, kept up to date
// as devices come and go; a box for any device path (a pseudo-terminal, say); the line rate, the
// highest rate the fast mode may raise it to, three-wire cables and desktop notifications. Its
// controls carry object names, as Form1's do.
class PortChooser final : public QDialog {
  Q_OBJECT

 public:
  // `problem`: why the port asked for last could not be opened, shown above the list; empty at a
  // plain start.
  PortChooser(PortList& ports, const PortChoice& offered, const QString& problem, QWidget* parent = nullptr);

  // What the dialog holds: the user's choice once it has been accepted.
  PortChoice Choice() const;

 private:
  void Build(const QString& problem);
  void LayOut(QLabel* heading, QDialogButtonBox* buttons);
  void Connect(const QDialogButtonBox* buttons);
  void Offer(const PortChoice& offered);
  void FillList();
  void SelectTypedPath();
  void TakeChosenItem();
  void ShowPath(const QString& path);
  void UpdateConnectButton();

  PortList& ports_;
  QLabel* lblSorun_;
  QListWidget* lstPortlar_;
  QLineEdit* txtAygit_;
  QComboBox* cmbHiz_;
  QComboBox* cmbEnYuksekHiz_;
  QCheckBox* chkUcTel_;
  QCheckBox* chkBildirim_;
  QPushButton* btnBaglan_;
};
