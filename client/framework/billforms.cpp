/*
 * Implements the bill windows. A shared core lays out a toolbar, a header panel, a content panel
 * and an info panel, wires the commands both variants share, and uses CurrentCode to track which
 * header row is the bill shown. One variant also keeps the bill's lines in an editable grid; the
 * other handles the header only. Toolbar actions run through RunGuarded into new, cancel, move,
 * check, save and delete, which end in LocateRecord or ClearRecord so the controls, the checked
 * state and the enabled commands follow the bill shown. Saves first pass through takeTypedCode, so
 * the code typed into KeyEdit decides which bill is meant.
 */
#include "billforms.h"
#include "currentuser.h"
#include "dm.h"
#include "messages.h"
#include "rights.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorvan {

// --------------------------------------------------------------- TBillFormCore

TBillFormCore::TBillFormCore(QWidget *parent) : TBaseRecordDBForm(parent)
{
    // The window deletes itself when closed, so each opened bill window is a fresh object.
    setAttribute(Qt::WA_DeleteOnClose);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PanelH = new QFrame(this);
    PanelH->setObjectName(QStringLiteral("PanelH"));
    PanelD = new QWidget(this);
    PanelD->setObjectName(QStringLiteral("PanelD"));
    PanelInfo = new QFrame(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    m_body->addWidget(ToolBar);
    m_body->addWidget(PanelH);
    // Only PanelD gets the stretch factor, so the toolbar, header and info panels keep their
    // natural height while the content grows with the window.
    m_body->addWidget(PanelD, 1);
    m_body->addWidget(PanelInfo);
    DataSourceH = new db::DataSetModel(QueryH, this);

    Action_Close = addAction(nullptr, "Action_Close", QStringLiteral("关闭"));
    Action_Insert = addAction(nullptr, "Action_Insert", QStringLiteral("新增"));
    Action_Delete = addAction(nullptr, "Action_Delete", QStringLiteral("删除"));
    Action_Save = addAction(nullptr, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = addAction(nullptr, "Action_Cancel", QStringLiteral("取消"));
    Action_Prior = addAction(nullptr, "Action_Prior", QStringLiteral("上移"));
    Action_Next = addAction(nullptr, "Action_Next", QStringLiteral("下移"));
    Action_DoCheck = addAction(nullptr, "Action_DoCheck", QStringLiteral("审核"));
    Action_Refresh = addAction(nullptr, "Action_Refresh", QStringLiteral("刷新"));
    Action_Query = addAction(nullptr, "Action_Query", QStringLiteral("查询"));
    Action_Preview = addAction(nullptr, "Action_Preview", QStringLiteral("预览"));
    Action_Print = addAction(nullptr, "Action_Print", QStringLiteral("打印"));
    Action_InsertLine = addAction(nullptr, "Action_InsertLine", QStringLiteral("增加明细"));
    Action_DeleteLine = addAction(nullptr, "Action_DeleteLine", QStringLiteral("删除明细"));
    // 关闭 | 新增 删除 | 保存 取消 | 上移 下移 | 审核 | 刷新 (查询) | 预览 打印
    for (QAction *a : {Action_Close, (QAction *)nullptr, Action_Insert, Action_Delete, (QAction *)nullptr, Action_Save,
                       Action_Cancel, (QAction *)nullptr, Action_Prior, Action_Next, (QAction *)nullptr, Action_DoCheck,
                       (QAction *)nullptr, Action_Refresh, Action_Query, (QAction *)nullptr, Action_Preview, Action_Print}) {
        // A null entry in the list stands for a separator, which gives the grouping shown in the
        // comment above.
        if (a)
            ToolBar->addAction(a);
        else
            ToolBar->addSeparator();
    }
    // The query command sits on the toolbar but starts hidden.
    Action_Query->setVisible(false);
    // Only commands that behave the same in both variants are wired here; Save, Delete, Refresh
    // and the line commands are connected by each subclass constructor, because each variant calls
    // different methods for them.
    connect(Action_Close, &QAction::triggered, this, [this] { RunGuarded([this] { close(); }); });
    connect(Action_Insert, &QAction::triggered, this, [this] { RunGuarded([this] { newBill(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancelBill(); }); });
    connect(Action_Prior, &QAction::triggered, this, [this] { RunGuarded([this] { moveBill(false); }); });
    connect(Action_Next, &QAction::triggered, this, [this] { RunGuarded([this] { moveBill(true); }); });
    connect(Action_DoCheck, &QAction::triggered, this, [this] { RunGuarded([this] { doCheck(); }); });
}

void TBillFormCore::openData()
{
    // An invalid locate value means no code is asked for after the reopen.
    reopenHeader(QVariant());
}

void TBillFormCore::reopenHeader(const QVariant &locate)
{
    ReopenQuery(*QueryH, TableName, KeyField, WhereClause, locate);
    // The update table is set again after every reopen, so changes posted to the header are
    // written back to TableName, keyed by KeyField.
    QueryH->setUpdateTable(TableName, {KeyField});
}

bool TBillFormCore::isStoredBill() const
{
    // True only when the cursor row's key equals CurrentCode. A new bill with an empty
    // CurrentCode, or a cursor that has moved to another row, counts as not stored.
    return QueryH->isOpen() && !QueryH->isEmpty() && !CurrentCode.isEmpty()
           && QueryH->value(KeyField).toString() == CurrentCode;
}

bool TBillFormCore::isCheckedBill() const
{
    // A table without a Checked column never has a checked bill, so all the checked rules do
    // nothing there.
    return isStoredBill() && QueryH->fieldIndex(QStringLiteral("Checked")) >= 0
           && QueryH->value(QStringLiteral("Checked")).toInt() != 0;
}

void TBillFormCore::locateHeader(const QString &code)
{
    // CurrentCode is set before the lookup, so even a code that is not found stays the code of the
    // (cleared) bill shown.
    CurrentCode = code;
    // An empty code skips the locate, so isStoredBill then fails and the record is cleared.
    if (QueryH->isOpen() && !QueryH->isEmpty() && !code.isEmpty())
        QueryH->locate(KeyField, code);
    if (isStoredBill())
        ShowRecord();
    else
        ClearRecord(false);
    // The check command and the read-only state are worked out again on every locate, so moving to
    // an unchecked bill unlocks what a checked one had locked.
    const bool checked = isCheckedBill();
    Action_DoCheck->setEnabled(!checked);
    SetCheckedState(checked);
}

void TBillFormCore::LocateRecord(const QString &code)
{
    locateHeader(code);
    // The hook runs after the header is placed, so it sees the final CurrentCode.
    afterLocate(code);
}

void TBillFormCore::beginHeaderRow()
{
    QueryH->append();
    // The creator is filled in only when the header has a Creater column.
    if (QueryH->fieldIndex(QStringLiteral("Creater")) >= 0)
        QueryH->setValue(QStringLiteral("Creater"), CurrentUser().UserCode);
}

bool TBillFormCore::takeTypedCode()
{
    // With no key box there is no typed code to weigh, and the save goes ahead.
    if (!KeyEdit)
        return true;
    const QString typed = KeyEdit->text().trimmed();
    // An unchanged code is the usual case: the bill shown is the one saved.
    if (typed == CurrentCode)
        return true;
    const bool stored = isStoredBill();
    // This lookup ignores case, unlike the comparison with CurrentCode just above.
    const bool exists = QueryH->isOpen() && !typed.isEmpty()
                        && QueryH->locate(KeyField, typed, Qt::CaseInsensitive);
    // Example: on a new bill the user types X9, which no header row has, so X9 becomes CurrentCode
    // and the save goes on. Had X9 existed, or had the bill shown been stored, the form would move
    // to X9 and return false.
    if (!exists && !stored) {
        // a new bill that got its code last: it keeps what was typed
        CurrentCode = typed;
        return true;
    }
    // another bill, or a stored bill given another code: show what the code
    // names, as leaving the box would have, and save nothing
    LocateRecord(typed);
    // The user is shown the bill the code now names and must save again.
    ShowInfo(QStringLiteral("单据编号已改为 %1，请核对后再保存。").arg(typed));
    return false;
}

void TBillFormCore::newBill()
{
    // Locating the empty code clears the header and runs afterLocate with an empty code; the
    // master-detail variant then reloads its lines for that code.
    LocateRecord(QString());
    ClearRecord(true);
}

void TBillFormCore::cancelBill()
{
    // With no header rows the record is cleared; otherwise the cursor row is located and shown
    // again.
    if (QueryH->isEmpty())
        ClearRecord(true);
    else
        LocateRecord(QueryH->value(KeyField).toString());
}

void TBillFormCore::moveBill(bool forward)
{
    if (forward)
        QueryH->next();
    else
        QueryH->prior();
    // cancelBill shows the row the cursor now sits on.
    cancelBill();
}

void TBillFormCore::doCheck()
{
    // The right is checked first. Only a stored bill that is not yet checked gets checked, so a
    // second check or a check of a new bill does nothing.
    RequireRight(this, Right::Check, QStringLiteral("审核"));
    if (isStoredBill() && !isCheckedBill())
        CheckBill();
}

void TBillFormCore::CheckBill()
{
    // Which columns exist is read from the connection's table description. A table with no Checked
    // column cannot be checked, and the call returns without a message.
    const db::TableInfo &ti = TDM::connection().tableInfo(TableName);
    if (!ti.column(QStringLiteral("Checked")))
        return;
    try {
        QueryH->edit();
        QueryH->setValue(QStringLiteral("Checked"), 1);
        if (ti.column(QStringLiteral("Checker")))
            QueryH->setValue(QStringLiteral("Checker"), CurrentUser().UserCode);
        if (ti.column(QStringLiteral("CheckDate")))
            QueryH->setValue(QStringLiteral("CheckDate"), QDate::currentDate());
        QueryH->post();
        // post writes the row into the dataset and applyUpdates sends it to the database. On a
        // DbError the pending change is cancelled, so the dataset keeps no checked flag that was
        // never stored.
        QueryH->applyUpdates();
    } catch (const db::DbError &e) {
        QueryH->cancelUpdates();
        ShowError(QStringLiteral("单据审核失败！\r错误信息是"), e);
        return;
    }
    // A copy is taken, so what is passed on is not a reference to the member that LocateRecord
    // assigns.
    const QString code = CurrentCode;
    // Rereading the header makes the row carry what the database now holds. Locating it again then
    // sets the check command and the read-only controls.
    reopenHeader(code);
    LocateRecord(code);
}

void TBillFormCore::SetCheckedState(bool checked)
{
    // Line edits become read-only rather than disabled. KeyEdit stays editable, so the user can
    // still type a code to reach another bill. Other widgets are disabled only when they are
    // direct children of PanelH and are not labels.
    for (QWidget *w : PanelH->findChildren<QWidget *>()) {
        if (auto *e = qobject_cast<QLineEdit *>(w); e && e != KeyEdit)
            e->setReadOnly(checked);
        else if (w != KeyEdit && !qobject_cast<QLabel *>(w) && w->parentWidget() == PanelH)
            w->setEnabled(!checked);
    }
    Action_Save->setEnabled(!checked);
    Action_Delete->setEnabled(!checked);
    Action_InsertLine->setEnabled(!checked);
    Action_DeleteLine->setEnabled(!checked);
    // This call comes after the enables above, so it has the last word on which commands stay
    // enabled.
    DisableRefusedActions(this);
}

// ----------------------------------------------------- TBaseMasterDetailDBForm

TBaseMasterDetailDBForm::TBaseMasterDetailDBForm(QWidget *parent) : TBillFormCore(parent)
{
    // The grid fills PanelD, which the core layout already stretches.
    auto *l = new QVBoxLayout(PanelD);
    l->setContentsMargins(0, 0, 0, 0);
    DBGridH = new TDBGrid(PanelD);
    DBGridH->setObjectName(QStringLiteral("DBGridH"));
    DBGridH->setEditable(true);
    l->addWidget(DBGridH);
    QueryD = new db::DataSet(this);
    QueryD->setObjectName(QStringLiteral("ClientDataSetD"));
    // ClientDataSetD and QueryD are one dataset under two names.
    ClientDataSetD = QueryD;
    DataSourceD = new db::DataSetModel(ClientDataSetD, this);
    DataSourceD->setObjectName(QStringLiteral("DataSourceD"));
    addDetailSet(ClientDataSetD);
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { saveBill(); }); });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deleteBill(); }); });
    connect(Action_Refresh, &QAction::triggered, this, [this] {
        // Refresh rereads the header and passes the cursor row's key to stay on; an empty header
        // has no key to keep.
        RunGuarded([this] { reopenHeader(QueryH->isEmpty() ? QVariant() : QueryH->value(KeyField)); });
    });
    connect(Action_InsertLine, &QAction::triggered, this, [this] { RunGuarded([this] { insertLine(); }); });
    connect(Action_DeleteLine, &QAction::triggered, this, [this] { RunGuarded([this] { deleteLine(); }); });
}

void TBaseMasterDetailDBForm::openData()
{
    TBillFormCore::openData();
    // Locating the empty code right after opening starts on a new bill and, through afterLocate,
    // opens the lines, so the grid has its model from the start.
    LocateRecord(QString());
}

void TBaseMasterDetailDBForm::afterLocate(const QString &code)
{
    // pending, unsaved lines of the previous bill are dropped
    ClientDataSetD->close();
    // The lines are the rows whose DetailKeyField equals the code, which is bound as a parameter.
    ClientDataSetD->open(TDM::connection(),
                         QStringLiteral("Select * From %1 Where %2=?").arg(DetailTable, DetailKeyField), {code});
    // Line updates go to DetailTable keyed by DetailItemField alone.
    ClientDataSetD->setUpdateTable(DetailTable, {DetailItemField});
    // The model is attached once; later locates only reload the dataset behind it.
    if (DBGridH->model() != DataSourceD)
        DBGridH->setModel(DataSourceD);
}

void TBaseMasterDetailDBForm::insertLine()
{
    // No line is added before the bill has a code, because each line carries that code; none is
    // added to a checked bill either.
    if (CurrentCode.isEmpty() || isCheckedBill())
        return;
    ClientDataSetD->append();
    // The item value comes from GetSerial, with the item field name as its serial group.
    ClientDataSetD->setValue(DetailItemField, GetSerial(DetailItemField));
    ClientDataSetD->setValue(DetailKeyField, CurrentCode);
}

void TBaseMasterDetailDBForm::deleteLine()
{
    if (ClientDataSetD->isOpen() && !ClientDataSetD->isEmpty() && !isCheckedBill())
        ClientDataSetD->remove();
}

bool TBaseMasterDetailDBForm::saveBill()
{
    try {
        // takeTypedCode can itself locate and reload data, so its DbError is caught here and
        // reported as a save error.
        if (!takeTypedCode())
            return false;
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("单据保存出错！\r错误信息是"), e);
        return false;
    }
    // A bill with no code is not saved, and false comes back without a message.
    if (CurrentCode.isEmpty())
        return false;
    try {
        storeHeader(CurrentCode);
        // the lines shown belong to the bill shown, whatever code they were begun under
        ClientDataSetD->checkBrowseMode();
        // Example: a line begun while CurrentCode was A1 and saved once the code is A2 has its
        // DetailKeyField rewritten to A2 and posted.
        for (int r = 0; r < ClientDataSetD->rowCount(); ++r) {
            if (ClientDataSetD->valueAt(r, DetailKeyField).toString() != CurrentCode) {
                ClientDataSetD->moveTo(r);
                ClientDataSetD->setValue(DetailKeyField, CurrentCode);
                ClientDataSetD->post();
            }
        }
        saveHeaderAndDetails();
    } catch (const db::DbError &e) {
        // nothing was stored: the typed controls and the lines stay as the user left them
        ShowError(QStringLiteral("单据保存出错！\r错误信息是"), e);
        return false;
    }
    // The saved bill is shown again, then Action_Insert starts a new bill, so the window ends on
    // an empty header ready for the next one.
    if (QueryH->isEmpty())
        ClearRecord(true);
    else
        LocateRecord(QueryH->value(KeyField).toString());
    ShowInfo(QStringLiteral("单据保存成功！"));
    Action_Insert->trigger();
    return true;
}

void TBaseMasterDetailDBForm::deleteBill()
{
    RequireRight(this, Right::Delete, QStringLiteral("删除"));
    // Nothing is deleted unless the cursor row is the bill shown; a new bill, or a cursor that has
    // moved elsewhere, gets the same message.
    if (!QueryH->isOpen() || QueryH->isEmpty() || CurrentCode.isEmpty()) {
        ShowInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (QueryH->value(KeyField).toString() != CurrentCode) {
        ShowInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (isCheckedBill()) {
        ShowInfo(QStringLiteral("单据已经审核，不能再删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        return;
    RunGuarded([this] {
        db::Database &db = TDM::connection();
        try {
            // the lines go with their bill, in the same transaction
            db::Transaction t(db);
            // approved meanwhile by another client: the flag shown is stale, the database's holds
            if (db.tableInfo(TableName).column(QStringLiteral("Checked"))
                && db.exec(QStringLiteral("Update %1 Set Checked=Checked Where %2=? And Checked=0").arg(TableName, KeyField),
                           {CurrentCode})
                       != 1)
                throw db::DbError(QStringLiteral("单据已经审核，不能再删除！"));
            // The lines are deleted by SQL under their bill code, then the header through QueryH,
            // and commit runs only after both.
            db.exec(QStringLiteral("Delete From %1 Where %2=?").arg(DetailTable, DetailKeyField), {CurrentCode});
            QueryH->remove();
            QueryH->applyUpdates();
            t.commit();
        } catch (...) {
            // On any failure the header is reread at the code shown, so QueryH no longer holds the
            // removed row, and the exception goes on to the enclosing RunGuarded.
            reopenHeader(CurrentCode);
            throw;
        }
        // After a delete the form moves to the row the cursor now rests on, or to a new bill when
        // no row is left.
        if (QueryH->isEmpty())
            newBill();
        else
            LocateRecord(QueryH->value(KeyField).toString());
    });
}

void TBaseMasterDetailDBForm::SetCheckedState(bool checked)
{
    TBillFormCore::SetCheckedState(checked);
    // The grid follows the same read-only rule as the header controls.
    DBGridH->setEditable(!checked);
}

// ------------------------------------------------------------- TBaseBillDBForm

TBaseBillDBForm::TBaseBillDBForm(QWidget *parent) : TBillFormCore(parent)
{
    // Here Refresh rereads the header with no code to locate.
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { SaveRecord(); }); });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deleteBill(); }); });
    connect(Action_Refresh, &QAction::triggered, this, [this] { RunGuarded([this] { reopenHeader(QVariant()); }); });
}

void TBaseBillDBForm::SaveRecord()
{
    try {
        // takeTypedCode runs inside the try, so a DbError from its locate is reported as a save
        // failure.
        if (!takeTypedCode() || CurrentCode.isEmpty())
            return;
        storeHeader(CurrentCode);
        saveHeaderAndDetails();
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("保存失败！提示信息是："), e);
        return;
    }
    ShowInfo(QStringLiteral("保存成功！"));
    Action_Insert->trigger();
}

void TBaseBillDBForm::deleteBill()
{
    RequireRight(this, Right::Delete, QStringLiteral("删除"));
    // Only an open, non-empty header is required, and the row removed is the cursor row.
    if (!QueryH->isOpen() || QueryH->isEmpty()) {
        ShowSystemInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        return;
    RunGuarded([this] {
        QueryH->remove();
        try {
            QueryH->applyUpdates();
        } catch (...) {
            // A failed apply cancels the pending removal, so the dataset matches the database
            // again, and the error is rethrown.
            QueryH->cancelUpdates();
            throw;
        }
        if (QueryH->isEmpty())
            ClearRecord(true);
        else
            LocateRecord(QueryH->value(KeyField).toString());
    });
}

} // namespace qorvan
