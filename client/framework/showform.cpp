/*
 * Opens child windows by class name. An open window found by object name in the host area, or
 * among visible top-level windows, is brought forward instead of making a second one. Otherwise
 * rights are checked, then registration, and a new window is created and shown in the host area,
 * or on its own when there is no host. The host is shared state set by SetFormHost.
 */
#include "showform.h"
#include "rights.h"
#include "formregistry.h"
#include "messages.h"
#include "windowplacement.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace qorvan {

const QString NotProvidedText = QStringLiteral("该功能尚未提供。");

namespace {
// A QPointer reads null once the area is destroyed, so later calls fall back to free-standing
// windows.
QPointer<QMdiArea> g_host;
}

void SetFormHost(QMdiArea *area)
{
    g_host = area;
}

QMdiArea *FormHost()
{
    return g_host;
}

QWidget *FindFormByName(const QString &className)
{
    if (g_host) {
        for (QMdiSubWindow *sub : g_host->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == className)
                return sub->widget();
    }
    // Outside the area, a window counts as open only while visible.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == className && w->isVisible())
            return w;
    return nullptr;
}

QWidget *ShowFormByName(const QString &className, const QString &caption)
{
    if (className.isEmpty())
        return nullptr;
    if (QWidget *open = FindFormByName(className)) {
        // A form shown in the area is wrapped in a QMdiSubWindow, so it is that frame that gets
        // restored and activated.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget())) {
            if (sub->isMinimized())
                sub->showNormal();
            g_host->setActiveSubWindow(sub);
        } else {
            open->show();
            open->raise();
            open->activateWindow();
        }
        return open;
    }
    // Rights are checked before registration, so a refused clerk is told it is refused even for a
    // class that is not provided.
    if (!MayUse(className)) {
        QString what = caption.isEmpty() ? className : caption;
        what.remove(QLatin1Char('&'));
        ShowInfo(RefusedText(what));
        return nullptr;
    }
    if (!IsFormClassRegistered(className)) {
        QString what = caption.isEmpty() ? className : caption;
        what.remove(QLatin1Char('&'));   // a menu item's shortcut mark
        ShowInfo(NotProvidedText + QStringLiteral("（") + what + QStringLiteral("）"));
        return nullptr;
    }
    QWidget *w = CreateFormByClassName(className);
    // child windows free themselves when closed
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (g_host) {
        QMdiSubWindow *sub = g_host->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A dialog's accept or reject would only hide it, so its finished signal closes the frame
        // too, which frees it.
        if (auto *d = qobject_cast<QDialog *>(w))
            QObject::connect(d, &QDialog::finished, sub, &QMdiSubWindow::close);
        w->show();
        // wholly inside the area, wherever the area placed it
        sub->setGeometry(FitInside(sub->geometry(), VisibleArea(sub)));
        g_host->setActiveSubWindow(sub);
    } else {
        w->show();
    }
    return w;
}

} // namespace qorvan
