/*
 * Builds the message windows over the message store. TMessageManage is a reply window bound to one
 * sender: it takes that sender's unread messages, polls each second for more and sends one reply.
 * TMessageManageAll is the message centre, with tabs for today's messages (taken when it is
 * activated), the conversation with a chosen user, and every message (administrators only) with
 * deletion. TSendWorkMessage sends a text to a user picked from a list. ShowReceivedMessages and
 * SendWorkMessage open these windows, and every send goes through sendAndAnnounce, which tells the
 * sender when the recipient is not logged in.
 */
#include "messagewindows.h"
#include "currentuser.h"
#include "db/datasetmodel.h"
#include "db/query.h"
#include "dm.h"
#include "messages.h"
#include "maintenance.h"
#include "messagestore.h"
#include "settings.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qorvan {

namespace {

const QString kNotLoggedIn = QStringLiteral("该用户当前没有登录系统，您所发的信息将在该用户登录系统时接收！");
const QString kEmptyMessage = QStringLiteral("不可以发送空信息！");

// Number of live TMessageManage windows that have a sender. setOtherUser adjusts it, the
// destructor lowers it, and openCount reports it.
int g_openReceived = 0;

// One TSysUser row; landing is true when Landing is nonzero.
struct UserRow {
    QString code;
    QString name;
    bool landing = false;
};

// Every user but the one logged in, whatever the letter case of the codes.
QList<UserRow> otherUsers()
{
    // Both sides are upper-cased, so a row "abc" is dropped for the logged-in user "ABC".
    const QString me = CurrentUser().UserCode.toUpper();
    db::Query q(TDM::connection());
    q.exec(QStringLiteral("SELECT UserCode, UserName, Landing FROM TSysUser ORDER BY UserCode"));
    QList<UserRow> users;
    while (q.next()) {
        UserRow u{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0};
        if (u.code.toUpper() != me)
            users.append(u);
    }
    return users;
}

void sendAndAnnounce(const QString &toUser, const QString &text)
{
    // The message is stored either way; the notice only tells the sender that it waits for the
    // recipient's login.
    SendMessage(CurrentUser().UserCode, toUser, text);
    if (!IsUserLoggedIn(toUser))
        ShowInfo(kNotLoggedIn);
}

QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, a focused button does not become the dialog's default button and take
    // the Enter key.
    b->setAutoDefault(false);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, bool readOnly)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(readOnly);
    return m;
}

QTableView *grid(QWidget *parent, const char *name, db::DataSetModel *model)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The content of the grid's current row in the memo below it.
void followContent(QTableView *g, db::DataSet *ds, QPlainTextEdit *m)
{
    // The data set's cursor is moved to the grid's row, so value() reads that row's Content. An
    // invalid index, a closed set or a row past the end clears the memo instead.
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, m,
                     [ds, m](const QModelIndex &current) {
                         if (!current.isValid() || !ds->isOpen() || current.row() >= ds->rowCount()) {
                             m->clear();
                             return;
                         }
                         ds->moveTo(current.row());
                         m->setPlainText(ds->value(QStringLiteral("Content")).toString());
                     });
    // After a reset the old content belongs to no row, so the memo is emptied.
    QObject::connect(ds, &db::DataSet::reset, m, [m] { m->clear(); });
}

QIcon landingIcon(bool online)
{
    // A 16 by 16 person sign: green when online, grey when not, with an outline 30% darker than
    // the fill.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor c = online ? QColor(46, 160, 67) : QColor(160, 160, 160);
    painter.setPen(c.darker(130));
    painter.setBrush(c);
    painter.drawEllipse(QRectF(4.5, 1.5, 7, 7));          // head
    // Chord angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of the
    // ellipse as shoulders.
    painter.drawChord(QRectF(1.5, 9.5, 13, 12), 0, 180 * 16);   // shoulders
    return QIcon(p);
}

} // namespace

// ---------------------------------------------------------------- TMessageManage

TMessageManage::TMessageManage(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("收到信息"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *layout = new QVBoxLayout(this);
    auto *who = new QHBoxLayout;
    Edit_UserCode = new QLineEdit(this);
    Edit_UserCode->setObjectName(QStringLiteral("Edit_UserCode"));
    Edit_UserCode->setReadOnly(true);
    Edit_UserName = new QLineEdit(this);
    Edit_UserName->setObjectName(QStringLiteral("Edit_UserName"));
    Edit_UserName->setReadOnly(true);
    who->addWidget(label(this, "Label_Code", "编号："));
    who->addWidget(Edit_UserCode, 1);
    who->addSpacing(12);
    who->addWidget(label(this, "Label_Name", "名称："));
    who->addWidget(Edit_UserName, 2);
    layout->addLayout(who);

    Memo_Reply = memo(this, "Memo_Reply", false);
    layout->addWidget(Memo_Reply, 1);
    Memo_History = memo(this, "Memo_History", true);
    // The history's fixed height is the same amount that setHistoryOpen adds to or takes from the
    // window height.
    Memo_History->setFixedHeight(HistoryHeight);
    layout->addWidget(Memo_History);

    auto *buttons = new QHBoxLayout;
    BitBtn_Send = button(this, "BitBtn_Send", "发送(&S)");
    BitBtn_Next = button(this, "BitBtn_Next", "下一条(&N)");
    BitBtn_Reply = button(this, "BitBtn_Reply", "回复(&T)");
    BitBtn_History = button(this, "BitBtn_History", "历史记录(&H)");
    BitBtn_Close = button(this, "BitBtn_Close", "关闭(&C)");
    // Next stays off until showNextMessage or timerTick finds another unread message.
    BitBtn_Next->setEnabled(false);
    for (QPushButton *b : {BitBtn_Send, BitBtn_Next, BitBtn_Reply, BitBtn_History})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtn_Close);
    layout->addLayout(buttons);

    connect(BitBtn_Send, &QPushButton::clicked, this, &TMessageManage::sendClicked);
    connect(BitBtn_Next, &QPushButton::clicked, this, &TMessageManage::nextClicked);
    connect(BitBtn_Reply, &QPushButton::clicked, this, &TMessageManage::replyClicked);
    connect(BitBtn_History, &QPushButton::clicked, this, &TMessageManage::historyClicked);
    connect(BitBtn_Close, &QPushButton::clicked, this, &QDialog::close);

    Timer1 = new QTimer(this);
    // The reply window polls every second, and registering the timer lets a restore pause it.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TMessageManage::timerTick);
    RegisterPollingTimer(Timer1);
}

TMessageManage::~TMessageManage()
{
    // Only a window counted by setOtherUser, one with a sender, is subtracted.
    if (!m_other.isEmpty())
        --g_openReceived;
}

int TMessageManage::openCount()
{
    return g_openReceived;
}

// The count moves by the change in "has a sender": from empty to "A" is +1-0, from "A" to "B" is
// +1-1, and from "A" to empty is 0-1.
void TMessageManage::setOtherUser(const QString &userCode, const QString &userName)
{
    // only a window with a sender holds the polling back; one opened by
    // name has nobody to wait for
    g_openReceived += int(!userCode.isEmpty()) - int(!m_other.isEmpty());
    m_other = userCode;
    Edit_UserCode->setText(userCode);
    Edit_UserName->setText(userName);
}

void TMessageManage::showEvent(QShowEvent *e)
{
    TBaseForm::showEvent(e);
    // The setup runs on the first show only, so showing the window again after hiding it takes no
    // further messages.
    if (m_started)
        return;
    m_started = true;
    // opened by name there is nobody to talk to
    for (QPushButton *b : {BitBtn_Send, BitBtn_Reply, BitBtn_History})
        b->setEnabled(!m_other.isEmpty());
    if (m_other.isEmpty())
        return;
    // Takes the oldest unread message, which also marks it read.
    if (HasUnreadMessage(m_other, CurrentUser().UserCode))
        showNextMessage();
    // the box starts open: the first toggle closes it and fills its text;
    // the remembered size is that of the closed window
    fillHistory();
    setHistoryOpen(false, false);
    Memo_Reply->setFocus();
    // Polling starts only for a window with a sender.
    Timer1->start();
}

void TMessageManage::showNextMessage()
{
    const QString me = CurrentUser().UserCode;
    if (const auto m = TakeNextUnreadMessage(m_other, me)) {
        // m_shown keeps the displayed text, so timerTick can tell whether the user has since
        // edited the memo.
        m_shown = m->Content;
        Memo_Reply->setPlainText(m_shown);
    }
    // After taking one message, Next stays on only if more unread messages remain.
    BitBtn_Next->setEnabled(HasUnreadMessage(m_other, me));
}

void TMessageManage::nextClicked()
{
    showNextMessage();
}

void TMessageManage::timerTick()
{
    // Nothing to do when Next is already waiting for a click or there is no sender.
    if (BitBtn_Next->isEnabled() || m_other.isEmpty())
        return;
    if (!HasUnreadMessage(m_other, CurrentUser().UserCode))
        return;
    // a reply being typed is not overwritten: the button waits for the user
    if (Memo_Reply->toPlainText() != m_shown) {
        BitBtn_Next->setEnabled(true);
        return;
    }
    // The memo still holds the shown message, so the next one can replace it directly.
    showNextMessage();
}

void TMessageManage::fillHistory()
{
    // Only messages from the sender to the current user are listed, not the replies sent back.
    Memo_History->setPlainText(FormatMessages(LatestMessages(m_other, CurrentUser().UserCode, HistoryCount)));
}

void TMessageManage::setHistoryOpen(bool open, bool resizeWindow)
{
    // Repeating the current state does nothing, so the height is never changed twice for one
    // state.
    if (open == m_historyOpen)
        return;
    m_historyOpen = open;
    Memo_History->setVisible(open);
    if (resizeWindow)
        resize(width(), height() + (open ? HistoryHeight : -HistoryHeight));
}

void TMessageManage::historyClicked()
{
    setHistoryOpen(!m_historyOpen, true);
    // The history is refilled on every toggle, so it includes messages taken since it was last
    // filled.
    fillHistory();
}

void TMessageManage::replyClicked()
{
    fillHistory();
    // Clearing the memo also makes it differ from m_shown when a message was shown, so timerTick
    // then lights Next instead of overwriting the reply.
    Memo_Reply->clear();
    Memo_Reply->setFocus();
}

void TMessageManage::sendClicked()
{
    const QString text = Memo_Reply->toPlainText();
    // Only an empty text is refused; a text of blanks is sent.
    if (text.isEmpty()) {
        ShowInfo(kEmptyMessage);
        return;
    }
    sendAndAnnounce(m_other, text);
    Memo_Reply->clear();
    close();
}

void TMessageManage::closeEvent(QCloseEvent *e)
{
    setHistoryOpen(false, true);   // remember the size without the history
    TBaseForm::closeEvent(e);
}

void TMessageManage::done(int r)
{
    // Polling stops so that no query runs once the dialog is finished.
    Timer1->stop();
    // Whichever of closeEvent and done runs second finds the history already closed and leaves the
    // height alone.
    setHistoryOpen(false, true);
    TBaseForm::done(r);
}

// ------------------------------------------------------------- TMessageManageAll

TMessageManageAll::TMessageManageAll(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("信息管理"));
    ClientDataSet_Talk.setObjectName(QStringLiteral("ClientDataSet_Talk"));
    QueryAll.setObjectName(QStringLiteral("QueryAll"));

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    TabSheet_Today = new QWidget(PageControl1);
    TabSheet_Today->setObjectName(QStringLiteral("TabSheet_Today"));
    auto *today = new QVBoxLayout(TabSheet_Today);
    Memo_Today = memo(TabSheet_Today, "Memo_Today", true);
    today->addWidget(Memo_Today);
    PageControl1->addTab(TabSheet_Today, QStringLiteral("今日信息"));

    TabSheet_Manage = new QWidget(PageControl1);
    TabSheet_Manage->setObjectName(QStringLiteral("TabSheet_Manage"));
    auto *manage = new QHBoxLayout(TabSheet_Manage);
    auto *split = new QSplitter(Qt::Horizontal, TabSheet_Manage);
    ListView_User = new QListWidget(split);
    ListView_User->setObjectName(QStringLiteral("ListView_User"));
    auto *right = new QSplitter(Qt::Vertical, split);
    // Each column is a field, its caption and its width in pixels.
    m_talkModel = new db::DataSetModel(&ClientDataSet_Talk, this);
    m_talkModel->setColumns({{QStringLiteral("TheDate"), QStringLiteral("时间"), 150},
                             {QStringLiteral("FromUser"), QStringLiteral("发出者"), 100},
                             {QStringLiteral("ToUser"), QStringLiteral("接收者"), 100}});
    DBGrid_Talk = grid(right, "DBGrid_Talk", m_talkModel);
    DBMemo_Talk = memo(right, "DBMemo_Talk", true);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({170, 430});
    manage->addWidget(split);
    PageControl1->addTab(TabSheet_Manage, QStringLiteral("信息管理"));

    TabSheet_All = new QWidget(PageControl1);
    TabSheet_All->setObjectName(QStringLiteral("TabSheet_All"));
    auto *all = new QVBoxLayout(TabSheet_All);
    m_allModel = new db::DataSetModel(&QueryAll, this);
    db::ColumnDef readed{QStringLiteral("Readed"), QStringLiteral("是否读取"), 70};
    // Readed is shown as a check box rather than a number.
    readed.checkBox = true;
    m_allModel->setColumns({{QStringLiteral("TheNum"), QStringLiteral("序号"), 60},
                            {QStringLiteral("TheDate"), QStringLiteral("时间"), 150},
                            {QStringLiteral("FromName"), QStringLiteral("发信人"), 100},
                            {QStringLiteral("ToName"), QStringLiteral("收信人"), 100},
                            readed});
    auto *allSplit = new QSplitter(Qt::Vertical, TabSheet_All);
    DBGrid_All = grid(allSplit, "DBGrid_All", m_allModel);
    DBGrid_All->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid_All->setContextMenuPolicy(Qt::CustomContextMenu);
    DBMemo_All = memo(allSplit, "DBMemo_All", true);
    allSplit->setStretchFactor(0, 3);
    allSplit->setStretchFactor(1, 1);
    all->addWidget(allSplit, 1);
    all->addWidget(label(TabSheet_All, "Label_Hint", "按Shift键选择多条记录,按Del删除."));
    PageControl1->addTab(TabSheet_All, QStringLiteral("所有信息"));

    // Widths come from the column definitions; a width of 0 or less keeps the view's default.
    for (auto [g, m] : {std::pair{DBGrid_Talk, m_talkModel}, std::pair{DBGrid_All, m_allModel}})
        for (int i = 0; i < m->columns().size(); ++i)
            if (m->columns()[i].width > 0)
                g->setColumnWidth(i, m->columns()[i].width);
    followContent(DBGrid_Talk, &ClientDataSet_Talk, DBMemo_Talk);
    followContent(DBGrid_All, &QueryAll, DBMemo_All);

    N_Delete = new QAction(QStringLiteral("删除"), this);
    N_Delete->setObjectName(QStringLiteral("N_Delete"));
    // The menu path passes true, so the selected count is shown before the question; the Delete
    // key asks straight away.
    connect(N_Delete, &QAction::triggered, this, [this] { deleteSelected(true); });
    auto *del = new QAction(DBGrid_All);
    del->setShortcut(QKeySequence::Delete);
    // The Delete key acts only while the grid has the focus.
    del->setShortcutContext(Qt::WidgetShortcut);
    DBGrid_All->addAction(del);
    connect(del, &QAction::triggered, this, [this] { deleteSelected(false); });
    connect(DBGrid_All, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Delete is offered only when the administrator query is open and has rows.
        N_Delete->setEnabled(QueryAll.isOpen() && !QueryAll.isEmpty());
        QMenu menu(this);
        menu.addAction(N_Delete);
        menu.exec(DBGrid_All->viewport()->mapToGlobal(pos));
    });

    connect(PageControl1, &QTabWidget::currentChanged, this, &TMessageManageAll::pageChanged);
    connect(ListView_User, &QListWidget::itemClicked, this, &TMessageManageAll::showConversation);
    connect(ListView_User, &QListWidget::itemDoubleClicked, this, &TMessageManageAll::userDoubleClicked);

    Timer1 = new QTimer(this);
    // The user list is rebuilt on each tick, so the online icons follow the Landing flags; it is
    // also filled once right away.
    Timer1->setInterval(ReadTimerInterval());
    connect(Timer1, &QTimer::timeout, this, &TMessageManageAll::fillUserList);
    Timer1->start();
    fillUserList();
}

void TMessageManageAll::showEvent(QShowEvent *e)
{
    TBaseForm::showEvent(e);
    // The activation hook and the background change are set up only once.
    if (m_backgroundDone)
        return;
    m_backgroundDone = true;
    // a child window is activated by its area, not by the desktop: today's
    // messages are taken (and marked read) when the centre becomes the
    // active child window, not whenever the main window comes back to the
    // front, which would take the replies that are about to pop up
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (QMdiArea *area = sub->mdiArea()) {
            // Starting from the sub-window that is active now, this window's own first activation
            // counts as a change.
            m_lastActive = area->activeSubWindow();
            connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *now) {
                if (!now)
                    return;   // the whole frame lost the focus
                // For example, with another window active, activating the centre takes messages.
                // The frame then losing focus passes null and changes nothing, so the frame coming
                // back with the centre active takes nothing.
                if (now == sub && m_lastActive != sub)
                    showTodaysMessages();
                m_lastActive = now;
            });
        }
    }
    // The first show takes today's messages at once, whether or not there is a sub-window.
    showTodaysMessages();
    // the frame's background picture gives way to a plain one, and stays so
    for (QWidget *p = parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QMdiArea *>(p)) {
            // The area's background becomes the palette's Dark brush in place of its picture.
            area->setBackground(area->palette().brush(QPalette::Dark));
            break;
        }
    }
}

bool TMessageManageAll::event(QEvent *e)
{
    // on its own (no main window) the centre's activation is the desktop's
    if (e->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow *>(parentWidget()))
        showTodaysMessages();
    return TBaseForm::event(e);
}

QString TMessageManageAll::selectedUser() const
{
    const QListWidgetItem *item = ListView_User->currentItem();
    // The user code is kept in UserRole; the item's text is the display "code(name)".
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void TMessageManageAll::fillUserList()
{
    const QString keep = selectedUser();
    // While the list is rebuilt its signals are blocked, so clearing it and selecting the kept
    // user again does not reach the connected slots.
    const QSignalBlocker block(ListView_User);
    ListView_User->clear();
    for (const UserRow &u : otherUsers()) {
        auto *item = new QListWidgetItem(landingIcon(u.landing), u.code + QStringLiteral("(") + u.name + QStringLiteral(")"),
                                         ListView_User);
        item->setData(Qt::UserRole, u.code);
        // UserRole + 1 holds the online flag next to the code.
        item->setData(Qt::UserRole + 1, u.landing);
        if (u.code == keep)
            ListView_User->setCurrentItem(item);
    }
}

void TMessageManageAll::showTodaysMessages()
{
    // Taking today's messages marks them read, so they count as read once the centre has shown
    // them.
    Memo_Today->setPlainText(FormatMessages(TakeTodaysMessages(CurrentUser().UserCode)));
}

void TMessageManageAll::pageChanged(int index)
{
    QWidget *page = PageControl1->widget(index);
    if (page == TabSheet_All) {
        // For a non-administrator the query is closed, so the grid, the menu and the Delete key
        // all find nothing.
        if (!CurrentUser().IsAdmin) {
            QueryAll.close();
            return;
        }
        // Newest first; the left joins keep messages whose users have no TSysUser row, showing an
        // empty name.
        QueryAll.open(TDM::connection(),
                      QStringLiteral("SELECT m.TheNum, m.TheDate, m.FromUser, m.ToUser, m.Content, m.Readed,"
                                     " f.UserName AS FromName, t.UserName AS ToName"
                                     " FROM TSysMessageManage m"
                                     " LEFT JOIN TSysUser f ON f.UserCode = m.FromUser"
                                     " LEFT JOIN TSysUser t ON t.UserCode = m.ToUser"
                                     " ORDER BY m.TheDate DESC, m.TheNum DESC"));
    } else if (page == TabSheet_Manage) {
        if (ListView_User->count() > 0) {
            // Entering the tab selects the first user and loads that conversation.
            ListView_User->setCurrentRow(0);
            showConversation();
        }
    }
}

void TMessageManageAll::showConversation()
{
    const QString code = selectedUser();
    if (code.isEmpty())
        return;
    // Only messages from the chosen user to the current user are loaded, not the replies.
    ClientDataSet_Talk.open(TDM::connection(),
                            QStringLiteral("SELECT TheNum, TheDate, FromUser, ToUser, Content, Readed"
                                           " FROM TSysMessageManage WHERE FromUser = ? AND ToUser = ? ORDER BY TheNum"),
                            {code, CurrentUser().UserCode});
}

void TMessageManageAll::userDoubleClicked(QListWidgetItem *item)
{
    // Opens a reply window bound to the double-clicked sender.
    ShowReceivedMessages(item->data(Qt::UserRole).toString());
}

void TMessageManageAll::deleteSelected(bool fromPopup)
{
    if (!QueryAll.isOpen() || QueryAll.isEmpty())
        return;
    QList<qint64> nums;
    // With extended selection this can be several rows, and each row's TheNum is read from the
    // query by its row index.
    const QModelIndexList rows = DBGrid_All->selectionModel()->selectedRows();
    for (const QModelIndex &i : rows)
        nums << QueryAll.valueAt(i.row(), QStringLiteral("TheNum")).toLongLong();
    if (nums.isEmpty())
        return;
    if (fromPopup)
        ShowInfo(QStringLiteral("选中了 %1 条记录。").arg(nums.size()));
    if (!AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        return;
    // All selected rows are deleted in one transaction, then the query is reloaded to show what
    // remains.
    DeleteMessages(nums);
    QueryAll.refresh();
}

// -------------------------------------------------------------- TSendWorkMessage

TSendWorkMessage::TSendWorkMessage(QWidget *parent) : TBaseDialogForm(parent)
{
    setWindowTitle(QStringLiteral("发送消息"));
    auto *g = new QGridLayout(PanelD);
    ComboBox_User = new QComboBox(PanelD);
    ComboBox_User->setObjectName(QStringLiteral("ComboBox_User"));
    Memo_Content = memo(PanelD, "Memo_Content", false);
    g->addWidget(label(PanelD, "Label_User", "用户:"), 0, 0);
    g->addWidget(ComboBox_User, 0, 1);
    g->addWidget(label(PanelD, "Label_Content", "内容:"), 1, 0, Qt::AlignTop);
    g->addWidget(Memo_Content, 1, 1);
    g->setColumnStretch(1, 1);
    for (const UserRow &u : otherUsers())
        ComboBox_User->addItem(u.code + QStringLiteral("...") + u.name, u.code);
    // The base form's handlers on OK are removed, so only okClicked runs and it accepts only after
    // checking and sending.
    disconnect(BitBtn_OK, nullptr, this, nullptr);
    connect(BitBtn_OK, &QPushButton::clicked, this, &TSendWorkMessage::okClicked);
}

void TSendWorkMessage::setText(const QString &text)
{
    Memo_Content->setPlainText(text);
}

void TSendWorkMessage::okClicked()
{
    const QString to = ComboBox_User->currentData().toString();
    // No current item, for example when there are no other users, gives an empty code.
    if (to.isEmpty()) {
        ShowInfo(QStringLiteral("请选择用户！"));
        return;
    }
    const QString text = Memo_Content->toPlainText();
    if (text.isEmpty()) {
        ShowInfo(kEmptyMessage);
        return;
    }
    sendAndAnnounce(to, text);
    // Accepted only after the send, so SendWorkMessage returns true only when a message was
    // stored.
    accept();
}

// ------------------------------------------------------------------ entry points

TMessageManage *ShowReceivedMessages(const QString &senderCode)
{
    // The window has no parent; it deletes itself once closed or finished, so the returned pointer
    // is only good until then.
    auto *w = new TMessageManage;
    // named as when opened by name: one settings file, one set of screen texts
    w->setObjectName(QStringLiteral("TMessageManage"));
    const QString name =
        TDM::connection().scalar(QStringLiteral("SELECT UserName FROM TSysUser WHERE UserCode = ?"), {senderCode}).toString();
    w->setOtherUser(senderCode, name);
    // modal to the user, but without a loop of its own: the caller's timers
    // (the status-bar clock) go on running while it is open
    w->setWindowModality(Qt::ApplicationModal);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(w, &QDialog::finished, w, &QObject::deleteLater);
    w->show();
    return w;
}

bool SendWorkMessage(const QString &text)
{
    TSendWorkMessage d;
    d.setText(text);
    // exec runs its own loop; a cancel or a close gives false.
    return d.exec() == QDialog::Accepted;
}

} // namespace qorvan
