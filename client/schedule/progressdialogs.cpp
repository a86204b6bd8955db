/*
 * Dialogs for the progress board: one edits a single step's progress row of a bill, one picks the
 * steps to print or export, one copies a chosen plan date onto ticked steps of a bill, and one is
 * a wait box that closes itself. Each selection or edit dialog has a free function that runs it
 * modally from the active window and reports whether it was accepted. In the edit and date
 * dialogs, OK runs a check through okRuns, so a failed write shows its error and leaves the dialog
 * open instead of closing it.
 */
#include "progressdialogs.h"
#include "currentuser.h"
#include "db/query.h"
#include "dbforms.h"
#include "dm.h"
#include "formregistry.h"
#include "messages.h"
#include "showform.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qorvan::schedule {

namespace {

// A named, read-only line edit holding text; the step editor and the date dialog use it for values
// the user must not change.
QLineEdit *readOnlyEdit(const char *name, const QString &text, QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// The OK button runs check instead of closing at once; the dialog closes
// when it succeeds.
void okRuns(TBaseDialogForm *d, std::function<bool()> check)
{
    // Removes every connection from the button's clicked signal to the dialog, so the dialog's own
    // closing on OK no longer runs. Without this, the dialog would close even when check returns
    // false.
    QObject::disconnect(d->BitBtn_OK, &QPushButton::clicked, d, nullptr);
    QObject::connect(d->BitBtn_OK, &QPushButton::clicked, d, [d, check = std::move(check)] {
        if (check())
            d->accept();
    });
}

} // namespace

// Updates the row keyed by kind, bill and step, and inserts it when no row was changed, so a
// step's row is created the first time it is saved.
void writeProgressRow(db::Database &db, const ProgressEntry &e, bool writePlan)
{
    // The update and a possible insert are committed together by the single commit at the end.
    db::Transaction t(db);
    QString set = QStringLiteral("CompleteDate=?, Remark=?, EmployeeCode=?");
    QVariantList binds{e.completeDate, e.remark, e.employeeCode};
    // Without writePlan, PlanDate is left out of the SET list, so a non-administrator's save keeps
    // the stored plan date untouched.
    if (writePlan) {
        set += QStringLiteral(", PlanDate=?");
        binds << e.planDate;
    }
    // The bind order follows the SQL: first the SET values (completion, remark, employee and
    // optionally plan), then the three key values of the WHERE clause.
    const int changed = db.exec(QStringLiteral("Update TBillCompleteDate Set %1 Where BillKind=? And BillCode=? And ItemCode=?").arg(set),
                                binds + QVariantList{int(e.kind), e.billCode, e.itemCode});
    // Zero changed rows means the bill has no row for this step yet. The insert then writes a NULL
    // date-typed plan when writePlan is off, so the new row has no plan date.
    if (changed == 0)
        db.exec(QStringLiteral("Insert Into TBillCompleteDate (BillKind, BillCode, ItemCode, PlanDate, CompleteDate, Remark, EmployeeCode)"
                               " Values (?, ?, ?, ?, ?, ?, ?)"),
                {int(e.kind), e.billCode, e.itemCode, writePlan ? e.planDate : QVariant(QMetaType::fromType<QDate>()), e.completeDate,
                 e.remark, e.employeeCode});
    t.commit();
}

// ---------------------------------------------------------- TScheduleEditForm

TScheduleEditForm::TScheduleEditForm(const QString &itemCode, const QString &itemName, const QString &billCode,
                                     QWidget *parent, BillKind kind)
    : TBaseDialogForm(parent), m_item(itemCode), m_bill(billCode), m_kind(kind)
{
    setWindowTitle(QStringLiteral("生产进度"));
    auto *form = new QFormLayout(PanelD);
    Edit_ItemName = readOnlyEdit("Edit_ItemName", itemName, PanelD);
    Date_Plan = new TDateEdit(PanelD);
    Date_Plan->setObjectName(QStringLiteral("Date_Plan"));
    Date_Complete = new TDateEdit(PanelD);
    Date_Complete->setObjectName(QStringLiteral("Date_Complete"));
    Memo_Remark = new QPlainTextEdit(PanelD);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    Edit_EmployeeCode = readOnlyEdit("Edit_EmployeeCode", QString(), PanelD);
    form->addRow(QStringLiteral("生产进度"), Edit_ItemName);
    form->addRow(QStringLiteral("计划时间"), Date_Plan);
    form->addRow(QStringLiteral("实际时间"), Date_Complete);
    form->addRow(QStringLiteral("备    注"), Memo_Remark);
    form->addRow(QStringLiteral("填 写 人"), Edit_EmployeeCode);
    BitBtn_SendMessage = new QPushButton(QStringLiteral("发送消息"), PanelH);
    BitBtn_SendMessage->setObjectName(QStringLiteral("BitBtn_SendMessage"));
    static_cast<QHBoxLayout *>(PanelH->layout())->insertWidget(0, BitBtn_SendMessage);
    connect(BitBtn_SendMessage, &QPushButton::clicked, this, [this] { RunGuarded([this] { sendMessage(); }); });
    // OK saves the row, and the dialog closes only when save returns true.
    okRuns(this, [this] { return save(); });

    // only administrators set plan dates
    Date_Plan->setEnabled(CurrentUser().IsAdmin);
    // Both dates start cleared, so a step without a stored row shows no dates. A stored row then
    // overwrites them below.
    Date_Plan->clearDate();
    Date_Complete->clearDate();
    db::Query q(TDM::connection());
    q.exec(QStringLiteral("Select * From TBillCompleteDate Where BillKind=? And BillCode=? And ItemCode=?"),
           {int(kind), billCode, itemCode});
    // The key is kind, bill and step, so at most the first matching row is read into the fields.
    if (q.next()) {
        Date_Plan->setValue(q.value(QStringLiteral("PlanDate")));
        Date_Complete->setValue(q.value(QStringLiteral("CompleteDate")));
        Memo_Remark->setPlainText(q.value(QStringLiteral("Remark")).toString());
        Edit_EmployeeCode->setText(q.value(QStringLiteral("EmployeeCode")).toString());
    }
}

bool TScheduleEditForm::save()
{
    // The current user's code is always sent as EmployeeCode, so whoever saves becomes the row's
    // 填写人. The plan date is sent as well, but writeProgressRow stores it only for administrators.
    ProgressEntry e{m_bill, m_item, Date_Plan->value(), Date_Complete->value(), Memo_Remark->toPlainText(),
                    CurrentUser().UserCode, m_kind};
    try {
        writeProgressRow(TDM::connection(), e, CurrentUser().IsAdmin);
    } catch (const db::DbError &err) {
        ShowError(QStringLiteral("保存失败！\r错误提示是："), err);
        return false;
    }
    return true;
}

void TScheduleEditForm::sendMessage()
{
    // the message window belongs to the administration area: opened by its class name
    const QString cls = QStringLiteral("TSendWorkMessage");
    // When no window of that class is registered, the user only gets the not-provided notice.
    if (!IsFormClassRegistered(cls)) {
        ShowInfo(NotProvidedText);
        return;
    }
    // The unique_ptr owns the window. Delete-on-close is switched off below, so closing the window
    // does not delete it a second time.
    std::unique_ptr<QWidget> w(CreateFormByClassName(cls, this));
    auto *d = qobject_cast<QDialog *>(w.get());
    if (!d)
        return;
    // The message text is prefilled with this step's remark when the window has a plain-text child
    // named Memo_Content. Otherwise it opens empty.
    if (auto *memo = d->findChild<QPlainTextEdit *>(QStringLiteral("Memo_Content")))
        memo->setPlainText(Memo_Remark->toPlainText());
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    d->exec();
}

bool EditScheduleItem(const QString &itemCode, const QString &itemName, const QString &billCode, BillKind kind)
{
    TScheduleEditForm d(itemCode, itemName, billCode, QApplication::activeWindow(), kind);
    return d.exec() == QDialog::Accepted;
}

// ----------------------------------------------------------- TScheduleSelForm

TScheduleSelForm::TScheduleSelForm(const QString &scheduleCode, QWidget *parent) : TBaseSelMultiDataDialogForm(parent)
{
    setWindowTitle(QStringLiteral("进度打印选择"));
    // Lists only the visible steps of the dictionary in step-code order, keyed by ItemCode, so
    // GetSelectedCodes returns step codes.
    openList(QStringLiteral("Select * From TScheduleItem Where ScheduleCode=? And Visible=1 Order By ItemCode"),
             QStringLiteral("ItemCode"),
             {Column("ItemCode", "编号", 60, true), Column("ItemClass", "阶段", 100, true), Column("ItemName", "名称", 160, true)},
             {scheduleCode});
    // The first column is the tick column, captioned 打印 here.
    DataSourceD->setCaption(0, QStringLiteral("打印"));
    setAllChecked(true);
    ClientDataSetD->first();
    BitBtn_All = new QPushButton(QStringLiteral("全选"), PanelH);
    BitBtn_All->setObjectName(QStringLiteral("BitBtn_All"));
    BitBtn_None = new QPushButton(QStringLiteral("全不选"), PanelH);
    BitBtn_None->setObjectName(QStringLiteral("BitBtn_None"));
    auto *bar = static_cast<QHBoxLayout *>(PanelH->layout());
    bar->insertWidget(0, BitBtn_None);
    bar->insertWidget(0, BitBtn_All);
    auto *all = new QAction(QStringLiteral("全选"), this);
    auto *none = new QAction(QStringLiteral("全不选"), this);
    DBGridD->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridD->view()->addActions({all, none});
    // Each button triggers its context-menu action, so the buttons and the grid's menu tick or
    // untick every row in the same way.
    for (auto [button, action, on] : {std::tuple{BitBtn_All, all, true}, std::tuple{BitBtn_None, none, false}}) {
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::triggered, this, [this, on = on] { setAllChecked(on); });
    }
}

bool SelectScheduleItems(const QString &scheduleCode, QStringList &itemCodes)
{
    // Cleared first, so a cancelled dialog leaves the caller with an empty list as well as false.
    itemCodes.clear();
    TScheduleSelForm d(scheduleCode, QApplication::activeWindow());
    if (d.exec() != QDialog::Accepted)
        return false;
    itemCodes = d.GetSelectedCodes();
    return true;
}

// ------------------------------------------------------------ TSelectDateForm

TSelectDateForm::TSelectDateForm(const QString &billCode, const QString &scheduleCode, QWidget *parent,
                                 BillKind kind)
    : TBaseSelMultiDataDialogForm(parent), m_bill(billCode), m_kind(kind)
{
    setWindowTitle(QStringLiteral("计划时间选择"));
    auto *layout = static_cast<QVBoxLayout *>(PanelD->layout());
    auto *head = new QHBoxLayout;
    Edit_BillCode = readOnlyEdit("Edit_BillCode", billCode, PanelD);
    head->addWidget(new QLabel(QStringLiteral("生产单号："), PanelD));
    head->addWidget(Edit_BillCode, 1);
    layout->insertLayout(0, head);
    DBGridH = new TDBGrid(PanelD);
    DBGridH->setObjectName(QStringLiteral("DBGridH"));
    layout->insertWidget(1, DBGridH, 1);
    layout->insertWidget(2, new QLabel(QStringLiteral("设定计划时间的进度："), PanelD));
    ClientDataSetH = new db::DataSet(this);
    ClientDataSetH->setObjectName(QStringLiteral("ClientDataSetH"));
    DataSourceH = new db::DataSetModel(ClientDataSetH, this);
    // rows without a date are no plan to copy
    ClientDataSetH->open(TDM::connection(), QStringLiteral("Select BillCode, PlanDate From TBillCompleteDate"
                                                           " Where PlanDate Is Not Null"
                                                           " Group By BillCode, PlanDate Order By BillCode, PlanDate"));
    DataSourceH->setColumns({Column("BillCode", "单号", 120, true), Column("PlanDate", "计划日期", 100, true)});
    DBGridH->setModel(DataSourceH);

    // The lower list holds this bill's progress rows for the kind. The left join keeps a row whose
    // step is missing from the dictionary, with an empty name.
    openList(QStringLiteral("Select B.ItemCode, S.ItemName, B.PlanDate From TBillCompleteDate B"
                            " Left Join TScheduleItem S On S.ItemCode = B.ItemCode And S.ScheduleCode = ?"
                            " Where B.BillKind = ? And B.BillCode = ? Order By B.ItemCode"),
             QStringLiteral("ItemCode"),
             {Column("ItemCode", "编号", 60, true), Column("ItemName", "进度", 160, true),
              Column("PlanDate", "计划时间", 100, true)},
             {scheduleCode, int(kind), billCode});
    // dates already planned stay unless the user ticks them
    for (int r = 0; r < ClientDataSetD->rowCount(); ++r) {
        // Only rows without a plan date start ticked. Each one is made current, ticked and posted
        // in turn.
        if (ClientDataSetD->valueAt(r, QStringLiteral("PlanDate")).isNull()) {
            ClientDataSetD->moveTo(r);
            ClientDataSetD->setValue(QStringLiteral("Checked"), 1);
            ClientDataSetD->post();
        }
    }
    okRuns(this, [this] { return apply(); });
}

bool TSelectDateForm::apply()
{
    // A current upper row with a date is required. With no rows, or a row whose date is NULL, the
    // user is told to pick one and the dialog stays open.
    if (ClientDataSetH->isEmpty() || ClientDataSetH->value(QStringLiteral("PlanDate")).isNull()) {
        ShowInfo(QStringLiteral("请选择一个计划日期！"));
        return false;
    }
    const QStringList items = GetSelectedCodes();
    if (items.isEmpty()) {
        ShowInfo(QStringLiteral("请选择要设定计划时间的进度！"));
        return false;
    }
    // InList gives the IN condition and its binds for the ticked codes. They are appended after
    // the date, kind and bill binds, in the order the SQL uses them.
    const Where in = InList(QStringLiteral("ItemCode"), items);
    try {
        // Only existing rows of this bill and kind are updated, and unticked steps keep their plan
        // dates.
        TDM::connection().exec(QStringLiteral("Update TBillCompleteDate Set PlanDate=? Where BillKind=? And BillCode=? And ") + in.text,
                               QVariantList{ClientDataSetH->value(QStringLiteral("PlanDate")), int(m_kind), m_bill}
                                   + in.binds);
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("保存失败！\r错误提示是："), e);
        return false;
    }
    return true;
}

bool CopyPlanDate(const QString &billCode, const QString &scheduleCode, BillKind kind)
{
    TSelectDateForm d(billCode, scheduleCode, QApplication::activeWindow(), kind);
    return d.exec() == QDialog::Accepted;
}

// ------------------------------------------------------------ TExportDateForm

TExportDateForm::TExportDateForm(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("数据导出Excel"));
    setModal(true);
    auto *l = new QVBoxLayout(this);
    Label_Info = new QLabel(QStringLiteral("请稍后,正在导出数据到Excel......"), this);
    Label_Info->setObjectName(QStringLiteral("Label_Info"));
    l->addWidget(Label_Info);
    // A single one-second timer. Its timeout accepts the dialog, which closes the box.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setSingleShot(true);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &QDialog::accept);
}

void TExportDateForm::showEvent(QShowEvent *e)
{
    TBaseForm::showEvent(e);
    // Starting the timer on show makes the second count from when the box appears, not from
    // construction.
    Timer->start();
}

} // namespace qorvan::schedule
