#pragma once
#include <QRect>

class QWidget;

namespace qorvan {

// A remembered or wanted window rectangle brought onto the area it must be
// seen in: no larger than the area, and moved so that it lies wholly inside.
QRect FitInside(const QRect &wanted, const QRect &area);

// The area a window is seen in: the main window's child-window area for a
// child window, else the available part of the window's screen.
QRect VisibleArea(const QWidget *window);

} // namespace qorvan
