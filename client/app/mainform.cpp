#include "mainform.h"
#include "currentuser.h"
#include "screentexts.h"
#include "session.h"
#include "settings.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

namespace qorvan {

TProductSheduleForm::TProductSheduleForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ProductSheduleForm"));
    setWindowTitle(QStringLiteral("Qorvan接单加工事务管理系统 V2.0"));
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QColor(236, 233, 216));
    setCentralWidget(m_mdi);
    m_user = new QLabel(this);
    statusBar()->addPermanentWidget(m_user);
}

void TProductSheduleForm::showEvent(QShowEvent *e)
{
    const QString file = objectName() + QStringLiteral(".onf");
    const int h = ReadSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Height"), QStringLiteral("700")).toInt();
    const int w = ReadSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Width"), QStringLiteral("1024")).toInt();
    if (!e->spontaneous())
        resize(w > 0 ? w : 1024, h > 0 ? h : 700);
    const TCurrentUser &u = CurrentUser();
    m_user->setText(QStringLiteral("用户：%1（%2）  %3").arg(u.UserName, u.UserCode, u.CompanyName));
    ApplyScreenTexts(this, u.LanguageId);
    QMainWindow::showEvent(e);
}

void TProductSheduleForm::closeEvent(QCloseEvent *e)
{
    m_mdi->closeAllSubWindows();
    if (!m_mdi->subWindowList().isEmpty()) {
        e->ignore();   // a child refused to close (unsaved work)
        return;
    }
    if (!m_loggedOut && !CurrentUser().UserCode.isEmpty()) {
        m_loggedOut = true;
        RecordLogout(CurrentUser().UserCode);
        const QString file = objectName() + QStringLiteral(".onf");
        WriteSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Height"), QString::number(height()));
        WriteSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Width"), QString::number(width()));
    }
    QMainWindow::closeEvent(e);
}

} // namespace qorvan
