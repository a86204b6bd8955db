/*
 * Keeps windows where they can be seen: FitInside shrinks and moves a wanted rectangle into an
 * area, and VisibleArea supplies that area, the child-window viewport for an MDI child or the
 * available part of the window's screen otherwise.
 */
#include "windowplacement.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace qorvan {

QRect FitInside(const QRect &wanted, const QRect &area)
{
    if (area.isEmpty())
        return wanted;
    // The size is cut to the area first, so the moves below can always place it wholly inside; a
    // 900-wide rectangle in an 800-wide area becomes 800 wide.
    QRect r(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect VisibleArea(const QWidget *window)
{
    if (auto *sub = qobject_cast<const QMdiSubWindow *>(window)) {
        if (QMdiArea *area = sub->mdiArea())
            return area->viewport()->rect();
    }
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the result is an empty rectangle, which FitInside passes through
    // unchanged.
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace qorvan
