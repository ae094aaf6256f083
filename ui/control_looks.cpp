#include "ui/control_looks.h"

#include <QPalette>
#include <QWidget>
#include <cmath>

namespace {
constexpr double kPixelsPerPoint = 96.0 / 72.0;
}

QFont MsSansSerif(double points, bool bold) {
  QFont font;
  // Where the face is missing, Liberation Sans keeps widths close to the original's, so that
  // captions fit their labels as laid out.
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(static_cast<int>(std::lround(points * kPixelsPerPoint)));
  font.setBold(bold);
  return font;
}

void SetFillColour(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, colour);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

void SetTextColour(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, colour);
  widget.setPalette(palette);
}
