/*
 * Shows the progress dictionaries above the steps of the current dictionary, and keeps two data
 * sets in step with each other. ClientDataSetH holds the dictionaries and ClientDataSetD holds
 * every step; a filter on the dictionary code decides which steps the lower grid shows. Whichever
 * grid last took focus receives insert, delete, print and the other commands. Insert, delete, save
 * and copy check the form's right each time they are triggered. Save posts both lists through one
 * db::SaveUnit. A stored dictionary is deleted straight in the database, and only when no bill in
 * kBillTables names it. The copy dialog copies a name row and its steps inside one transaction.
 */
#include "scheduleitems.h"
#include "db/saveunit.h"
#include "dm.h"
#include "messages.h"
#include "print/preview.h"
#include "rights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorvan::schedule {

namespace {

const QString kScheduleCode = QStringLiteral("ScheduleCode");
const QString kItemCode = QStringLiteral("ItemCode");
const QString kSteps = QStringLiteral("TScheduleItem");

// The tables whose bills name a dictionary in ScheduleCode.
const char *const kBillTables[] = {"TTemplate", "TMfrManufacture"};

// Codes are compared and stored without surrounding blanks. A null variant gives an empty string,
// which the callers treat as no code.
QString trimmed(const QVariant &v)
{
    return v.toString().trimmed();
}

// The step code after the highest numeric one shown: "001", "002", …
QString nextStepCode(const db::DataSet &steps)
{
    // Codes that are not numeric convert to 0 and so never raise the top. With steps 001, 002 and
    // 003 shown the result is "004"; with no rows shown it is "001".
    int top = 0;
    for (int r = 0; r < steps.rowCount(); ++r)
        top = std::max(top, steps.valueAt(r, kItemCode).toString().toInt());
    // The number is padded to at least three digits, so 4 becomes "004" while 1000 stays "1000".
    return QStringLiteral("%1").arg(top + 1, 3, 10, QLatin1Char('0'));
}

} // namespace

// ------------------------------------------------------------- NewRowKeyModel

NewRowKeyModel::NewRowKeyModel(db::DataSet *ds, const QStringList &keyFields, QObject *parent)
    : db::DataSetModel(ds, parent), m_keys(keyFields)
{
}

// Key columns become read-only on every row whose status is not Inserted, so a stored key cannot
// be retyped; all other columns keep the base flags.
Qt::ItemFlags NewRowKeyModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = db::DataSetModel::flags(index);
    const int field = fieldOfColumn(index.column());
    // An invalid index, a column with no field (negative), or a missing data set keeps the base
    // flags unchanged. Key names match without regard to case.
    if (index.isValid() && field >= 0 && dataSet()
        && m_keys.contains(dataSet()->field(field).name, Qt::CaseInsensitive)
        && dataSet()->rowStatus(index.row()) != db::DataSet::RowStatus::Inserted)
        f &= ~Qt::ItemIsEditable;
    return f;
}

// ---------------------------------------------------------- TScheduleItemForm

TScheduleItemForm::TScheduleItemForm(QWidget *parent)
    : TBaseMainDBForm(parent, [](db::DataSet *ds, QObject *owner) -> db::DataSetModel * {
          // This is the dictionary list's model: only ScheduleCode is locked on rows that are
          // already stored.
          return new NewRowKeyModel(ds, {QStringLiteral("ScheduleCode")}, owner);
      })
{
    setWindowTitle(QStringLiteral("生产进度字典"));
    ClientDataSetD = new db::DataSet(this);
    ClientDataSetD->setObjectName(QStringLiteral("ClientDataSetD"));
    // Steps lock both parts of their key, the dictionary code and the item code, once the row is
    // stored.
    DataSourceD = new NewRowKeyModel(ClientDataSetD, {kScheduleCode, kItemCode}, this);
    DataSourceD->setObjectName(QStringLiteral("DataSourceD"));
    DBGridD = new TDBGrid(this);
    DBGridD->setObjectName(QStringLiteral("DBGridD"));
    DBGridD->setEditable(true);
    // the dictionaries above their steps
    auto *body = static_cast<QVBoxLayout *>(layout());
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter"));
    // DBGridH is moved out of the base layout into a vertical splitter. The dictionaries get one
    // share of the height and the steps get two.
    body->removeWidget(DBGridH);
    split->addWidget(DBGridH);
    split->addWidget(DBGridD);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    body->addWidget(split, 1);
    // Focus on either grid's view is watched in eventFilter, which sets which list takes the
    // commands.
    for (TDBGrid *g : {DBGridH, DBGridD})
        g->view()->installEventFilter(this);

    Action_Copy = addAction(nullptr, "Action_Copy", QStringLiteral("复制"));
    ToolBar->insertAction(Action_Refresh, Action_Copy);
    ToolBar->insertSeparator(Action_Refresh);
    // the commands act on the active list
    for (QAction *a : {Action_Insert, Action_Delete, Action_Save, Action_Cancel, Action_Refresh, Action_Print})
        QObject::disconnect(a, &QAction::triggered, this, nullptr);
    // the code that writes asks for the right, whatever enabled the button
    auto allowed = [this](Right right, const QString &what, const std::function<void()> &command) {
        // The right is checked when the action fires, not when this lambda is built, so a rights
        // check changed later still applies. A refusal only shows RefusedText and runs nothing.
        return [this, right, what, command] {
            if (!MayUse(QStringLiteral("TScheduleItemForm"), right))
                ShowInfo(RefusedText(what));
            else
                RunGuarded(command);
        };
    };
    connect(Action_Insert, &QAction::triggered, this, allowed(Right::AddNew, QStringLiteral("新增"), [this] { insertItem(); }));
    connect(Action_Delete, &QAction::triggered, this, allowed(Right::Delete, QStringLiteral("删除"), [this] { deleteItem(); }));
    connect(Action_Save, &QAction::triggered, this, allowed(Right::Alter, QStringLiteral("保存"), [this] { saveAll(); }));
    // Cancel and refresh need no right; like the guarded commands above, they run through
    // RunGuarded.
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancelAll(); }); });
    connect(Action_Refresh, &QAction::triggered, this, [this] { RunGuarded([this] { refreshAll(); }); });
    connect(Action_Copy, &QAction::triggered, this, allowed(Right::AddNew, QStringLiteral("复制"), [this] { copyCurrent(); }));
    connect(Action_Print, &QAction::triggered, this, [this] {
        try {
            // Prints the grid that last had focus. A std::exception from the preview is shown as a
            // message instead of leaving the slot.
            PreviewGrid((m_stepsActive ? DBGridD : DBGridH)->view(), windowTitle(), this);
        } catch (const std::exception &e) {
            ShowInfo(QString::fromLocal8Bit(e.what()));
        }
    });

    // another dictionary shows its steps; a row being inserted waits for its post
    connect(ClientDataSetH, &db::DataSet::currentChanged, this, [this] {
        // While a new dictionary is being inserted its code is not yet posted, so the step filter
        // waits. The stateChanged handler below applies the filter once the row is back in Browse.
        if (ClientDataSetH->state() != db::DataSet::State::Insert)
            showStepsOf(currentScheduleCode());
    });
    connect(ClientDataSetH, &db::DataSet::stateChanged, this, [this] {
        if (ClientDataSetH->state() == db::DataSet::State::Browse)
            showStepsOf(currentScheduleCode());
    });
    // A blank dictionary code is refused with DbError before the post. Otherwise the trimmed code
    // is stored, so " 002 " is posted as "002".
    ClientDataSetH->beforePost = [](db::DataSet &ds) {
        if (trimmed(ds.value(kScheduleCode)).isEmpty())
            throw db::DbError(QStringLiteral("字典类型编号不能为空！"));
        ds.setValue(kScheduleCode, trimmed(ds.value(kScheduleCode)));
    };
    // Same rule for steps: a blank item code throws, and this surfaces as the save error in
    // saveAll.
    ClientDataSetD->beforePost = [](db::DataSet &ds) {
        if (trimmed(ds.value(kItemCode)).isEmpty())
            throw db::DbError(QStringLiteral("序号不能为空！"));
        ds.setValue(kItemCode, trimmed(ds.value(kItemCode)));
    };
    // Each new step takes the current dictionary's code, the next number after the highest step
    // shown, and Visible set to 1. With 001 to 003 shown, the new step becomes 004.
    onNewRecord(ClientDataSetD, this, [this](db::DataSet &ds) {
        ds.setValue(kScheduleCode, currentScheduleCode());
        ds.setValue(kItemCode, nextStepCode(ds));
        ds.setValue(QStringLiteral("Visible"), 1);
    });
}

// Names the dictionary table and its key, and sorts it by code. Also sets the columns of both
// grids; Visible is shown as a check box.
void TScheduleItemForm::InitDataSets()
{
    TBaseMainDBForm::InitDataSets();
    TableName = QStringLiteral("TScheduleName");
    KeyField = kScheduleCode;
    WhereClause.orderBy = kScheduleCode;
    DataSourceH->setColumns({Column("ScheduleCode", "字典类型编号", 110), Column("ScheduleName", "名称", 200)});
    db::ColumnDef visible = Column("Visible", "选用", 50);
    visible.checkBox = true;
    DataSourceD->setColumns({Column("ItemCode", "序号", 60), Column("ItemClass", "类型", 100),
                             Column("ItemName", "进度", 160), visible, Column("Remark", "说明", 260)});
}

void TScheduleItemForm::openData()
{
    TBaseMainDBForm::openData();
    // One query loads the steps of every dictionary; the grid only ever narrows them with a
    // filter.
    ClientDataSetD->open(TDM::connection(),
                         QStringLiteral("Select * From TScheduleItem Order By ScheduleCode, ItemCode"));
    // The update key is the dictionary code plus the item code, which matches the columns
    // NewRowKeyModel locks.
    ClientDataSetD->setUpdateTable(kSteps, {kScheduleCode, kItemCode});
    // The model is attached only after the data set is open, and then the filter is applied for
    // whichever dictionary is current.
    DBGridD->setModel(DataSourceD);
    showStepsOf(currentScheduleCode());
}

QString TScheduleItemForm::currentScheduleCode() const
{
    // Returns empty when the list is closed or has no rows; insertItem treats that as no
    // dictionary chosen.
    if (!ClientDataSetH->isOpen() || ClientDataSetH->isEmpty())
        return {};
    return trimmed(ClientDataSetH->value(kScheduleCode));
}

void TScheduleItemForm::showStepsOf(const QString &code)
{
    if (!ClientDataSetD->isOpen())
        return;
    RunGuarded([&] {
        // A step still being edited is posted first. The filter only hides rows, so unsaved steps
        // of other dictionaries stay in the data set and are saved along with the rest.
        ClientDataSetD->checkBrowseMode();
        // every step stays loaded, edits included; the filter only picks the dictionary's
        QString quoted = code;
        // Single quotes are doubled inside the filter literal, so code 0'2 gives ScheduleCode =
        // '0''2'.
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        ClientDataSetD->setFilter(QStringLiteral("ScheduleCode = '%1'").arg(quoted));
    });
}

bool TScheduleItemForm::eventFilter(QObject *watched, QEvent *e)
{
    // Only FocusIn changes the active list; any other event leaves the last choice in place. Every
    // event still goes on to the base filter.
    if (e->type() == QEvent::FocusIn) {
        if (watched == DBGridD->view())
            m_stepsActive = true;
        else if (watched == DBGridH->view())
            m_stepsActive = false;
    }
    return TBaseMainDBForm::eventFilter(watched, e);
}

void TScheduleItemForm::insertItem()
{
    // With the dictionary list active, the base inserts a new dictionary row.
    if (!m_stepsActive) {
        insertRow();
        return;
    }
    // A dictionary still being edited or inserted is posted first, so its code is known before a
    // step is added. With no code, the step is refused.
    ClientDataSetH->checkBrowseMode();
    if (currentScheduleCode().isEmpty()) {
        ShowInfo(QStringLiteral("请先选择进度字典！"));
        return;
    }
    // append() triggers the onNewRecord defaults set up in the constructor.
    ClientDataSetD->append();
    DBGridD->view()->setFocus();
}

// Posts both lists first. Returns true, after a message, when either list still holds unsaved
// changes, so callers stop before reloading from the database would drop those changes.
bool TScheduleItemForm::refuseWhileModified()
{
    ClientDataSetH->checkBrowseMode();
    ClientDataSetD->checkBrowseMode();
    if (!ClientDataSetH->hasChanges() && !ClientDataSetD->hasChanges())
        return false;
    ShowInfo(QStringLiteral("数据已经修改，请先保存或取消修改！"));
    return true;
}

void TScheduleItemForm::deleteItem()
{
    // Which list is active decides what is deleted. A step, or a dictionary row not yet stored, is
    // only removed from its data set and is written by the next save. A stored dictionary goes to
    // deleteDictionary and is removed from the database.
    db::DataSet *ds = m_stepsActive ? ClientDataSetD : ClientDataSetH;
    if (!ds->isOpen() || ds->isEmpty()) {
        ShowSystemInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (m_stepsActive || ds->rowStatus(ds->recNo()) == db::DataSet::RowStatus::Inserted) {
        // a step, or a dictionary not yet stored: gone with the next 保存
        if (!AskYesNo(QStringLiteral("你确定要删除数据吗？")))
            return;
        // Removing an unsaved dictionary first removes every step the filter shows, which means
        // every step under its code.
        if (!m_stepsActive)
            while (!ClientDataSetD->isEmpty())
                ClientDataSetD->remove();
        ds->remove();
        return;
    }
    deleteDictionary();
}

void TScheduleItemForm::deleteDictionary()
{
    // Refused while anything is unsaved, because the reload at the end would throw those changes
    // away.
    if (refuseWhileModified())
        return;
    const QString code = currentScheduleCode();
    db::Database &db = TDM::connection();
    // The bills are checked before asking, so the user learns which bills hold the dictionary. The
    // list is joined with "、" in the order billsUsingSchedule returns it.
    const QStringList bills = billsUsingSchedule(db, code);
    if (!bills.isEmpty()) {
        ShowInfo(QStringLiteral("进度字典“%1”正被以下单据使用，不能删除：\n%2").arg(code, bills.join(QStringLiteral("、"))));
        return;
    }
    if (!AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        return;
    {
        // The check is repeated inside the transaction. A late bill returns before commit;
        // otherwise the steps are deleted first, then the name row.
        db::Transaction t(db);
        // a bill saved meanwhile by another workstation still wins
        const QStringList late = billsUsingSchedule(db, code);
        if (!late.isEmpty()) {
            ShowInfo(QStringLiteral("进度字典“%1”正被以下单据使用，不能删除：\n%2").arg(code, late.join(QStringLiteral("、"))));
            return;
        }
        db.exec(QStringLiteral("Delete From TScheduleItem Where ScheduleCode=?"), {code});
        db.exec(QStringLiteral("Delete From TScheduleName Where ScheduleCode=?"), {code});
        t.commit();
    }
    // Reloads both lists from the database, so the deleted dictionary and its steps disappear from
    // the form.
    reopen();
    ClientDataSetD->refresh();
    showStepsOf(currentScheduleCode());
}

bool TScheduleItemForm::saveAll()
{
    try {
        // an editor still open in a grid holds the last typed value
        for (TDBGrid *g : {DBGridH, DBGridD})
            if (QWidget *w = QApplication::focusWidget(); w && g->view()->isAncestorOf(w))
                g->view()->setFocus();
        // Moving focus to the view itself closes an open cell editor, so its value reaches the
        // data set; then both lists are posted.
        ClientDataSetH->checkBrowseMode();
        ClientDataSetD->checkBrowseMode();
        db::SaveUnit unit(TDM::connection());
        // Dictionaries are added to the unit before steps.
        unit.add(ClientDataSetH).add(ClientDataSetD);
        unit.run();
        return true;
    } catch (const db::DbError &e) {
        // A DbError, including one thrown by beforePost, is shown against the active list's model
        // and gives false; nothing is marked as saved.
        ShowError(QStringLiteral("保存失败！\r错误提示是："), e, m_stepsActive ? DataSourceD : DataSourceH);
        return false;
    }
}

void TScheduleItemForm::cancelAll()
{
    // Steps are cancelled before dictionaries. For each list the current edit is dropped first,
    // then every cached update. Finally the filter is reapplied for whichever dictionary is
    // current afterwards.
    ClientDataSetD->cancel();
    ClientDataSetD->cancelUpdates();
    ClientDataSetH->cancel();
    ClientDataSetH->cancelUpdates();
    showStepsOf(currentScheduleCode());
}

void TScheduleItemForm::refreshAll()
{
    if (refuseWhileModified())
        return;
    // The current code is kept before the reload so the cursor can be put back on it.
    const QString code = currentScheduleCode();
    reopen();
    if (!code.isEmpty())
        ClientDataSetH->locate(kScheduleCode, code);
    ClientDataSetD->refresh();
    showStepsOf(currentScheduleCode());
}

void TScheduleItemForm::copyCurrent()
{
    if (refuseWhileModified())
        return;
    // After a copy both lists are reloaded; refuseWhileModified has just made sure this loses
    // nothing.
    if (CopySchedule(currentScheduleCode()))
        refreshAll();
}

void TScheduleItemForm::closeEvent(QCloseEvent *e)
{
    // unsaved edits of either list are not thrown away without asking
    auto pending = [](const db::DataSet *ds) {
        // A row still in Edit or Insert counts as pending even before it is posted.
        return ds->hasChanges() || ds->state() == db::DataSet::State::Edit || ds->state() == db::DataSet::State::Insert;
    };
    if ((pending(ClientDataSetH) || pending(ClientDataSetD)) && !AskYesNo(QStringLiteral("数据已经修改，是否放弃修改并关闭？"))) {
        // When the user declines, ignoring the event keeps the form open.
        e->ignore();
        return;
    }
    // Once the user agrees, pending edits are dropped before the base close runs.
    for (db::DataSet *ds : {ClientDataSetD, ClientDataSetH}) {
        ds->cancel();
        ds->cancelUpdates();
    }
    TBaseMainDBForm::closeEvent(e);
}

// ---------------------------------------------------------- TScheduleCopyForm

TScheduleCopyForm::TScheduleCopyForm(const QString &source, QWidget *parent) : TBaseDialogForm(parent)
{
    setWindowTitle(QStringLiteral("复制进度字典"));
    auto *form = new QFormLayout(PanelD);
    Edit_Source = new QLineEdit(source, PanelD);
    Edit_Source->setObjectName(QStringLiteral("Edit_Source"));
    Edit_Target = new QLineEdit(PanelD);
    Edit_Target->setObjectName(QStringLiteral("Edit_Target"));
    // Both boxes are limited to the width of the ScheduleCode column, when the connection reports
    // one above zero.
    for (QLineEdit *e : {Edit_Source, Edit_Target})
        if (const db::ColumnInfo *c = TDM::connection().tableInfo(QStringLiteral("TScheduleName")).column(kScheduleCode);
            c && c->width > 0)
            e->setMaxLength(c->width);
    form->addRow(QStringLiteral("要复制的进度编号"), Edit_Source);
    form->addRow(QStringLiteral("复制成的进度编号"), Edit_Target);
    Edit_Target->setFocus();
    // The base OK handler is disconnected, so the dialog accepts only when copy() succeeds; after
    // a refusal it stays open.
    QObject::disconnect(BitBtn_OK, &QPushButton::clicked, this, nullptr);
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] {
        if (copy())
            accept();
    });
}

bool TScheduleCopyForm::copy()
{
    // Both codes are trimmed, so a code typed as blanks counts as empty.
    const QString source = Edit_Source->text().trimmed();
    const QString target = Edit_Target->text().trimmed();
    if (source.isEmpty()) {
        ShowInfo(QStringLiteral("要复制的进度编号不可以为空！"));
        return false;
    }
    if (target.isEmpty()) {
        ShowInfo(QStringLiteral("要复制成的进度编号不可以为空！"));
        return false;
    }
    try {
        // An empty return means the dictionary was copied. Text means a refusal, shown as
        // information; a DbError is shown as an error. Either failure returns false, which keeps
        // the dialog open.
        const QString refusal = copyScheduleDictionary(TDM::connection(), source, target);
        if (!refusal.isEmpty()) {
            ShowInfo(refusal);
            return false;
        }
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("复制进度字典失败！\r错误信息是"), e);
        return false;
    }
    return true;
}

QString copyScheduleDictionary(db::Database &db, const QString &source, const QString &target)
{
    db::Transaction t(db);
    const QString count = QStringLiteral("Select Count(*) From TScheduleName Where ScheduleCode=?");
    // Only the name table decides. A target that already has a name row is refused even when it
    // has no steps, and a target equal to the source is refused as already existing.
    if (db.scalar(count, {source}).toInt() == 0)
        return QStringLiteral("要复制的进度字典不存在！");
    if (db.scalar(count, {target}).toInt() > 0)
        return QStringLiteral("要复制的进度字典已经存在！");
    // The target is cast to VARCHAR(50) for the selected column. The name row goes in before the
    // steps; if the steps insert throws, control leaves before commit.
    db.exec(QStringLiteral("Insert Into TScheduleName (ScheduleCode, ScheduleName)"
                           " Select CAST(? AS VARCHAR(50)), ScheduleName From TScheduleName Where ScheduleCode=?"),
            {target, source});
    db.exec(QStringLiteral("Insert Into TScheduleItem (ScheduleCode, ItemCode, ItemClass, ItemName, Visible, Remark)"
                           " Select CAST(? AS VARCHAR(50)), ItemCode, ItemClass, ItemName, Visible, Remark"
                           " From TScheduleItem Where ScheduleCode=?"),
            {target, source});
    t.commit();
    return {};
}

QStringList billsUsingSchedule(db::Database &db, const QString &scheduleCode)
{
    QStringList bills;
    // Tables missing from this database are skipped. The bill codes of each table are collected in
    // code order, TTemplate's first.
    for (const char *table : kBillTables) {
        const QString name = QString::fromLatin1(table);
        if (!db.hasTable(name))
            continue;
        db::DataSet ds;
        ds.open(db, QStringLiteral("Select BillCode From %1 Where ScheduleCode=? Order By BillCode").arg(name), {scheduleCode});
        for (int r = 0; r < ds.rowCount(); ++r)
            bills << ds.valueAt(r, 0).toString();
    }
    return bills;
}

bool CopySchedule(const QString &source)
{
    // The dialog runs modally, with the active window as its parent.
    TScheduleCopyForm d(source, QApplication::activeWindow());
    return d.exec() == QDialog::Accepted;
}

} // namespace qorvan::schedule
