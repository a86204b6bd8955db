#include "mainform.h"
#include "rights.h"
#include "currentuser.h"
#include "db/error.h"
#include "dm.h"
#include "common.h"
#include "messages.h"
#include "maintenance.h"
#include "messagestore.h"
#include "messagewindows.h"
#include "moduleserver.h"
#include "navigator.h"
#include "qorvan/module.h"
#include "screentexts.h"
#include "session.h"
#include "settings.h"
#include "showform.h"
#include "windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <dlfcn.h>
#include <type_traits>

static_assert(std::is_same_v<decltype(&LoadModule), qorvan::LoadModuleFunction>);

namespace qorvan {

namespace {

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The background picture of the frame: a soft light from the upper left,
// stretched over whatever size the area has.
QBrush backgroundPicture()
{
    QLinearGradient g(0, 0, 1, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0.0, QColor(250, 246, 232));
    g.setColorAt(0.55, QColor(226, 232, 240));
    g.setColorAt(1.0, QColor(178, 196, 219));
    return QBrush(g);
}

} // namespace

QIcon ClientIcon()
{
    return TileIcon(QStringLiteral("Q"), QColor(52, 101, 164), 32);
}

TProductSheduleForm::TProductSheduleForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ProductSheduleForm"));
    setWindowTitle(QStringLiteral("Qorvan接单加工事务管理系统 V2.0"));
    // beside the program in a build tree, in the private library folder once installed
    const QDir programDir(QCoreApplication::applicationDirPath());
    modulesFolder = programDir.exists(QStringLiteral("Modules"))
                        ? programDir.filePath(QStringLiteral("Modules"))
                        : QDir::cleanPath(programDir.filePath(QStringLiteral(QORVAN_INSTALLED_MODULES)));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_mdi->setBackground(backgroundPicture());
    setCentralWidget(m_mdi);
    if (!FormHost())
        SetFormHost(m_mdi);   // the first frame of the run keeps the windows
    buildMenu();

    const char *const panels[] = {"当前用户：", nullptr, "时间：", nullptr, "最后修改时间：2005-2-3"};
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(this);
        if (panels[i]) {
            // the fixed captions take screen texts; the values do not
            l->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
            l->setText(QString::fromUtf8(panels[i]));
        }
        l->setContentsMargins(4, 0, 8, 0);
        statusBar()->addWidget(l, i == 4 ? 1 : 0);
        m_panels << l;
    }
    m_panels[1]->setText(CurrentUser().UserName);
    m_panels[3]->setText(nowText());

    if (TDM *dm = TDM::instance())
        m_connection = dm->Connection.sql();
    ExportScreenTexts(this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(ReadTimerInterval());
    connect(Timer1, &QTimer::timeout, this, &TProductSheduleForm::TimerTick);
    Timer1->start();
    RegisterPollingTimer(Timer1);   // rests while the database is restored

    m_server = new ModuleServer(this);
    connect(m_server, &ModuleServer::moduleRequested, this, &TProductSheduleForm::DispatchModule);
    QString why;
    if (!m_server->listen(&why))
        qWarning("module requests are not accepted: %s", qPrintable(why));
}

TProductSheduleForm::~TProductSheduleForm()
{
    // windows a plug-in made must go before its library does
    qDeleteAll(m_mdi->subWindowList());
    releaseModules();
}

namespace {

// The fixed main menu: "-" is a separator; an item without a class does its
// own work (connected by name in buildMenu).
struct MenuItem {
    const char *name;
    const char *caption;
    const char *opens;
};
struct Menu {
    const char *name;
    const char *caption;
    std::initializer_list<MenuItem> items;
};
const MenuItem kSeparator{"-", nullptr, nullptr};

const Menu kMainMenu[] = {
    {"N_Window", "窗口(&W)", {{"N_Tile", "平铺(&T)", nullptr}, {"N_Cascade", "层叠(&C)", nullptr},
                              {"N_ArrangeIcons", "排列图标(&A)", nullptr}}},
    {"N_System", "系统设置",
     {{"N_SysParam", "参数设置", "TSysParamForm"}, {"N_AddNewUser", "增加用户", "TAddNewUserForm"},
      {"N_SysPwd", "密码更改", "TSysPwdForm"}, {"N_DelUser", "删除用户", "TDelUserForm"},
      {"N_AllUser", "用户信息", "TAllUserForm"}, kSeparator,
      {"N_MaterialList", "物料资料库管理", "TMaterialListForm"}, {"N_MaterialClass", "物料类别管理", "TMaterialClassForm"},
      kSeparator, {"N_ScheduleItem", "进度字典", "TScheduleItemForm"}, kSeparator,
      {"N_DataMaintenance", "数据备份\\恢复", "TSysDataMaintenance"}}},
    {"N_Base", "基本档案",
     {{"N_StyleList", "款式档案", "TStyleListForm"}, {"N_StyleClass", "款式类别", "TStyleClassForm"},
      {"N_Color", "颜色档案", "TColorForm"}, kSeparator, {"N_Currency", "货币档案", "TCurrencyForm"},
      {"N_Currency2", "货币档案", "TCurrencyForm"}, {"N_SettleMode", "结算方式", "TSettleModeForm"},
      {"N_DeliveryType", "运输方式", "TDeliveryTypeForm"}, {"N_DeliveryType2", "运输方式", "TDeliveryTypeForm"},
      kSeparator, {"N_CustomerList", "客户资料", "TCustomerListForm"},
      {"N_TemplateClass", "办单类别", "TTemplateClassForm"}, {"N_BaseMaterialClass", "物料类别", "TMaterialClassForm"}}},
    {"N_Production", "生产管理",
     {{"N_Template", "办单管理", "TTemplateForm"}, {"N_Manufacture", "生产单管理", "TMfrManufactureForm"},
      {"N_SaleOrder", "销售订单", "TSaleOrderForm"}}},
    {"N_ScheduleMenu", "进度排期", {{"N_Schedule", "生产进度排期", "TScheduleForm"}}},
    {"N_Info", "信息中心", {{"N_MessageManage", "信息管理", "TMessageManageAll"}, {"N_Mail", "邮件管理", nullptr}}},
    {"N_Help", "帮助(&H)", {{"N_About", "关于(&A)", nullptr}, {"N_Navigater", "显示导航", "TNavigaterForm"}}},
};

} // namespace

void TProductSheduleForm::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    for (const Menu &def : kMainMenu) {
        QMenu *m = bar->addMenu(QString::fromUtf8(def.caption));
        m->setObjectName(QString::fromLatin1(def.name));
        m->menuAction()->setObjectName(QString::fromLatin1(def.name) + QStringLiteral("_Item"));
        for (const MenuItem &item : def.items) {
            if (qstrcmp(item.name, kSeparator.name) == 0) {
                m->addSeparator();
                continue;
            }
            QAction *a = m->addAction(QString::fromUtf8(item.caption));
            a->setObjectName(QString::fromLatin1(item.name));
            if (item.opens) {
                const QString className = QString::fromLatin1(item.opens);
                a->setData(className);
                connect(a, &QAction::triggered, this, [className, a] { ShowFormByName(className, a->text()); });
            }
        }
    }
    auto item = [this](const char *name) { return findChild<QAction *>(QString::fromLatin1(name)); };
    connect(item("N_Tile"), &QAction::triggered, this, [this] { keepFrame([this] { m_mdi->tileSubWindows(); }); });
    connect(item("N_Cascade"), &QAction::triggered, this, [this] { keepFrame([this] { m_mdi->cascadeSubWindows(); }); });
    connect(item("N_About"), &QAction::triggered, this, &TProductSheduleForm::showAbout);
    connect(item("N_ArrangeIcons"), &QAction::triggered, this, &TProductSheduleForm::arrangeIcons);
    connect(item("N_Mail"), &QAction::triggered, this, &TProductSheduleForm::openMail);
    m_windowMenu = findChild<QMenu *>(QStringLiteral("N_Window"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TProductSheduleForm::fillWindowMenu);

    QAction *exit = bar->addAction(QStringLiteral("退出(&X)"));
    exit->setObjectName(QStringLiteral("N_Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void TProductSheduleForm::fillWindowMenu()
{
    // the fixed three items, then the open child windows
    const QList<QAction *> actions = m_windowMenu->actions();
    for (int i = 3; i < actions.size(); ++i) {
        m_windowMenu->removeAction(actions[i]);
        if (actions[i]->parent() == m_windowMenu)
            delete actions[i];
    }
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList();
    if (subs.isEmpty())
        return;
    m_windowMenu->addSeparator();
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        QAction *a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
    }
}

void TProductSheduleForm::keepFrame(const std::function<void()> &arrange)
{
    // Qt's tiling grows the whole frame until every child fits at its
    // smallest size; the frame keeps its size and the area scrolls instead
    const Qt::WindowStates state = windowState();
    const QRect frame = geometry();
    const QRect normal = normalGeometry();
    arrange();
    if (windowState() != state)
        setWindowState(state);
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        if (normalGeometry() != normal && !normal.isEmpty())
            setGeometry(normal);
        setWindowState(state);
    } else if (geometry() != frame) {
        setGeometry(frame);
    }
}

QString TProductSheduleForm::aboutText()
{
    QString database = QStringLiteral("（未连接）");
    if (TDM *dm = TDM::instance()) {
        const db::ConnectionInfo &info = dm->Connection.info();
        database = info.engine == db::Engine::SQLite
                       ? QStringLiteral("SQLite，") + QDir::toNativeSeparators(info.dataSource)
                       : QStringLiteral("PostgreSQL，%1，数据库 %2").arg(info.dataSource, info.catalog)
                             + (info.user.isEmpty() ? QString() : QStringLiteral("，用户 ") + info.user);
    }
    return QStringLiteral("Qorvan接单加工事务管理系统\n版本：%1\n数据库：%2")
        .arg(QStringLiteral(QORVAN_VERSION), database);
}

void TProductSheduleForm::showAbout()
{
    const QString language = ScreenLanguage();
    messageSink()->show(QMessageBox::Information, LocalizeText(QStringLiteral("关于"), language),
                        LocalizeText(aboutText(), language), QMessageBox::Ok, QMessageBox::Ok);
}

void TProductSheduleForm::arrangeIcons()
{
    // minimised child windows side by side along the bottom edge
    int x = 0;
    const int bottom = m_mdi->viewport()->height();
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void TProductSheduleForm::openMail()
{
    if (!QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:"))))
        ShowInfo(QStringLiteral("没有找到可用的邮件程序。"));
}

QString TProductSheduleForm::statusText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

bool TProductSheduleForm::backgroundPictureShown() const
{
    return m_mdi->background().gradient() != nullptr;
}

void TProductSheduleForm::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    const QString file = objectName() + QStringLiteral(".onf");
    const int h = ReadSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Height"), QStringLiteral("420")).toInt();
    const int w = ReadSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Width"), QStringLiteral("600")).toInt();
    // a size remembered on a larger screen, or a frame that grew, fits this one
    const QRect area = VisibleArea(this);
    setGeometry(FitInside(QRect(geometry().topLeft(), QSize(w > 0 ? w : 600, h > 0 ? h : 420)), area));
    setWindowState(windowState() | Qt::WindowMaximized);
    ApplyScreenTexts(this, ScreenLanguage());
    ShowFormByName(QStringLiteral("TNavigaterForm"));
}

void TProductSheduleForm::TimerTick()
{
    m_panels[3]->setText(nowText());
    const QString me = CurrentUser().UserCode;
    if (m_polling || TMessageManage::openCount() > 0 || !m_senders.isEmpty() || me.isEmpty())
        return;
    m_polling = true;
    try {
        m_senders = UnreadSenders(me);
        showNextSender();
    } catch (const db::DbError &e) {
        // a lost connection must not raise a box every second
        statusBar()->showMessage(e.text(), Timer1->interval() * 5);
    }
    m_polling = false;
}

void TProductSheduleForm::showNextSender()
{
    // one window per sender; the next opens when the previous is gone, and
    // the tick returns at once, so the clock goes on
    while (!m_senders.isEmpty()) {
        const QString sender = m_senders.takeFirst();
        TMessageManage *w = nullptr;
        if (!RunGuarded([&] { w = ShowReceivedMessages(sender); }) || !w)
            continue;
        connect(w, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &TProductSheduleForm::showNextSender); });
        return;
    }
}

bool TProductSheduleForm::IsBareFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && !name.contains(QChar(0)) && name != QLatin1String(".");
}

void TProductSheduleForm::DispatchModule(int moduleId)
{
    if (moduleId == 0)
        return;
    QString type, unit, name;
    try {
        db::DataSet &q = TDM::instance()->Query1;
        RunSQL(q, QStringLiteral("SELECT ModuleType, UnitName, ModuleName FROM TSysModule WHERE ModuleID = ?"), 1, {moduleId});
        if (!q.isOpen() || q.isEmpty())
            return;
        type = q.value(QStringLiteral("ModuleType")).toString().trimmed();
        unit = q.value(QStringLiteral("UnitName")).toString().trimmed();
        name = q.value(QStringLiteral("ModuleName")).toString().trimmed();
        q.close();
    } catch (const db::DbError &e) {
        ShowInfo(e.text());
        return;
    }
    if (unit.isEmpty())
        return;
    if (type == QLatin1String("0")) {
        ShowFormByName(unit, name);   // asks for the right itself
    } else if (type == QLatin1String("1")) {
        if (!MayUse(unit)) {
            ShowInfo(RefusedText(name.isEmpty() ? unit : name));
            return;
        }
        loadModuleLibrary(unit);
    }
}

void TProductSheduleForm::loadModuleLibrary(const QString &unitName)
{
    if (!IsBareFileName(unitName)) {
        ShowInfo(QStringLiteral("模块文件名不正确：") + unitName);
        return;
    }
    auto lib = std::make_unique<QLibrary>(QDir(modulesFolder).filePath(unitName));
    if (!lib->load()) {
        ShowInfo(lib->errorString());
        return;
    }
    auto entry = reinterpret_cast<LoadModuleFunction>(lib->resolve(LoadModuleSymbol));
    if (!entry) {
        // QLibrary keeps no text for a missing symbol; the system has one
        const char *why = dlerror();
        QString error = QStringLiteral("Cannot resolve symbol \"%1\" in %2")
                            .arg(QLatin1String(LoadModuleSymbol), lib->fileName());
        if (why)
            error += QStringLiteral(": ") + QString::fromLocal8Bit(why);
        lib->unload();
        ShowInfo(error);
        return;
    }
    m_modules.push_back(std::move(lib));
    entry(qApp, &m_connection);
}

bool TProductSheduleForm::closeOtherWindows()
{
    QList<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow *s : m_mdi->subWindowList())
        subs << s;
    for (const auto &s : subs)
        if (s && !s->close())
            return false;   // a child refused (unsaved work)
    // freed now, not later: a plug-in's window must go before its library
    for (const auto &s : subs)
        delete s.data();
    QList<QPointer<QWidget>> others;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            others << w;
    for (const auto &w : others)
        if (w && !w->close())
            return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void TProductSheduleForm::releaseModules()
{
    // the last loaded first; a library that will not go is left alone
    while (!m_modules.empty()) {
        m_modules.back()->unload();
        m_modules.pop_back();
    }
}

void TProductSheduleForm::closeEvent(QCloseEvent *e)
{
    if (!closeOtherWindows()) {
        e->ignore();
        return;
    }
    releaseModules();
    Timer1->stop();
    if (!m_loggedOut && !CurrentUser().UserCode.isEmpty()) {
        m_loggedOut = true;
        RecordLogout(CurrentUser().UserCode);
        const QString file = objectName() + QStringLiteral(".onf");
        const QRect normal = FitInside(normalGeometry(), VisibleArea(this));
        WriteSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Height"), QString::number(normal.height()));
        WriteSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Width"), QString::number(normal.width()));
    }
    QMainWindow::closeEvent(e);
}

} // namespace qorvan
