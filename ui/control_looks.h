#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// "MS Sans Serif" at `points`, sized in pixels at 96 dpi so that text keeps to the twips layout
// whatever the screen's dpi. The fallback face's Unicode coverage stands in for the Turkish
// character set.
QFont MsSansSerif(double points, bool bold);

void SetFillColour(QWidget& widget, const QColor& colour);
void SetTextColour(QWidget& widget, const QColor& colour);
