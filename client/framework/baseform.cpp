/*
 * Base dialog for the client's forms. It paints the window colour and, on its first show, names
 * itself, exports and applies screen texts, and restores the size kept in a per-form .onf settings
 * file, fitted to the visible area. The size is written back once, on close or on done(). An
 * application-wide event filter turns plain Enter into a move to the next control, or into Tab
 * inside a grid, for the form whose widget holds the focus. TBaseDialogForm adds a content panel
 * above a bar with OK and Cancel buttons wired to accept and reject.
 */
#include "baseform.h"
#include "screentexts.h"
#include "settings.h"
#include "windowplacement.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qorvan {

TBaseForm::TBaseForm(QWidget *parent) : QDialog(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowColour());
    setPalette(pal);
    setAutoFillBackground(true);
    // key preview: the window sees Enter before its controls do
    qApp->installEventFilter(this);
}

TBaseForm::~TBaseForm()
{
    // Removing the filter keeps the application from calling into a destroyed form.
    qApp->removeEventFilter(this);
}

const QColor &TBaseForm::windowColour()
{
    static const QColor c(254, 251, 239);
    return c;
}

const QColor &TBaseForm::panelColour()
{
    static const QColor c(253, 250, 240);
    return c;
}

QString TBaseForm::componentName() const
{
    if (!objectName().isEmpty())
        return objectName();
    // With no object name the class name is used without its namespace and without a leading T, so
    // TBaseForm gives BaseForm.
    QString name = QString::fromLatin1(metaObject()->className()).section(QLatin1String("::"), -1);
    if (name.startsWith(QLatin1Char('T')))
        name.remove(0, 1);
    return name;
}

void TBaseForm::showEvent(QShowEvent *e)
{
    // The setup runs once, so showing a hidden form again keeps its current size.
    if (!m_created) {
        m_created = true;
        if (objectName().isEmpty())
            setObjectName(componentName());
        ExportScreenTexts(this);
        const QString language = ScreenLanguage();
        FormKey = componentName();
        const QString file = FormKey + QStringLiteral(".onf");
        const int h = ReadSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Height"), QStringLiteral("420")).toInt();
        const int w = ReadSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Width"), QStringLiteral("600")).toInt();
        // A missing setting gives the defaults 420 by 600, and a zero or non-number, read as 0 by
        // toInt, falls back to them too.
        const QSize wanted(w > 0 ? w : 600, h > 0 ? h : 420);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            // inside the main window the frame around the form takes the
            // size, and a size remembered on a larger screen fits this one
            const QSize frame = sub->size() - size();
            const QRect fitted = FitInside(QRect(sub->pos(), wanted + frame), VisibleArea(sub));
            resize(fitted.size() - frame);
            sub->setGeometry(fitted);
        } else {
            // Outside the main window only the size is fitted, against the visible area moved to
            // the origin.
            resize(FitInside(QRect(QPoint(), wanted), QRect(QPoint(), VisibleArea(this).size())).size());
        }
        ApplyScreenTexts(this, language);
    }
    QDialog::showEvent(e);
}

void TBaseForm::saveSize()
{
    // Closing and then done() would both call this, so the size is written once; a form never
    // shown has no FormKey and writes nothing.
    if (m_sizeSaved || FormKey.isEmpty())
        return;
    m_sizeSaved = true;
    const QString file = FormKey + QStringLiteral(".onf");
    WriteSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Height"), QString::number(height()));
    WriteSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Width"), QString::number(width()));
}

void TBaseForm::closeEvent(QCloseEvent *e)
{
    saveSize();
    QDialog::closeEvent(e);
}

void TBaseForm::done(int r)
{
    // a modal window ends through done(), which never sends a close event
    saveSize();
    QDialog::done(r);
}

bool TBaseForm::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    // Only plain Enter or keypad Enter is taken; with Shift, Ctrl or Alt the key passes on
    // unchanged.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    // only the form that really holds the focus acts (forms may nest)
    QWidget *focus = QApplication::focusWidget();
    // Nested forms both see the event, and only the one whose widget is the focus widget goes on.
    if (focus != w)
        return false;
    return enterPressed(w);
}

bool TBaseForm::enterPressed(QWidget *w)
{
    if (qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
        return false;   // a line break
    // The walk stops at the form, so a grid outside it never turns Enter into Tab.
    for (QWidget *p = w; p && p != this; p = p->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(p)) {
            // in a grid, Enter is Tab
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &tab);
            return true;
        }
    }
    // Returning true consumes the key, so the focused widget never receives the Enter.
    focusNextChild();
    return true;
}

TBaseDialogForm::TBaseDialogForm(QWidget *parent) : TBaseForm(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelD = new QWidget(this);
    PanelD->setObjectName(QStringLiteral("PanelD"));
    PanelH = new QFrame(this);
    PanelH->setObjectName(QStringLiteral("PanelH"));
    PanelH->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(PanelH);
    BitBtn_OK = new QPushButton(QStringLiteral("确定"), PanelH);
    BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
    BitBtn_Cancel = new QPushButton(QStringLiteral("取消"), PanelH);
    BitBtn_Cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    bar->addStretch();
    bar->addWidget(BitBtn_OK);
    bar->addWidget(BitBtn_Cancel);
    // The stretch of 1 gives PanelD all height the button bar does not need.
    layout->addWidget(PanelD, 1);
    layout->addWidget(PanelH);
    connect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace qorvan
