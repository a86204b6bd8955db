/*
 * Builds and runs the system-parameter dialog. The company tab has eight line edits and seven
 * rest-day boxes, kept in TSysParam rows. The look-up tab has a tree of the lists in TSysLookupDB;
 * the selected list decides which items the editable grid shows. loadCompany saves what it loaded
 * into m_loaded and m_loadedRestDays. companyModified compares the boxes against that snapshot,
 * storeCompany writes the boxes and refreshes the snapshot, and done asks before changes are
 * thrown away. List and item edits go straight to the database, and both InsertWithNextNumber and
 * saveItems pick new numbers again when another client has already taken theirs.
 */
#include "sysparam.h"
#include "db/datasetmodel.h"
#include "db/query.h"
#include "dbforms.h"
#include "dbgrid.h"
#include "dm.h"
#include "lookupmodel.h"
#include "messages.h"
#include "restdays.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qorvan {

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// ParamOrder 1 … 8: the name the row carries and the box's label.
struct CompanyItem {
    const char *name;
    const char *label;
};
// Entry i belongs to ParamOrder i + 1. storeCompany pairs boxes[i] with kCompany[i], so this order
// must match the order of the constructor's boxes array and of companyBoxes.
const CompanyItem kCompany[8] = {{"CompanyName", "企业名称"}, {"Corporation", "法人代表"}, {"Tel", "联系电话"},
                                 {"Fax", "传真号码"},         {"WebSite", "网    址"},    {"Email", "EMail"},
                                 {"PostCode", "邮政编码"},    {"Address", "地    址"}};

// Each tree node keeps its list's Field_Type number under this role, while column 0 shows the
// list's description.
constexpr int kTypeRole = Qt::UserRole;

} // namespace

// attempt starts at 1, so with the default of 5 tries, insert runs at most five times. A DbError
// is thrown on when the last try fails or when taken(n) reports that n is not in the table. In
// that case the failure had some other cause, and a new number would not help.
int InsertWithNextNumber(const std::function<int()> &next, const std::function<void(int)> &insert,
                         const std::function<bool(int)> &taken, int tries)
{
    for (int attempt = 1;; ++attempt) {
        // next is called again on every try, so it sees rows other clients added in the meantime.
        // For example, insert(7) fails and taken(7) is true, so the next call returns 8.
        const int n = next();
        try {
            insert(n);
            return n;
        } catch (const db::DbError &) {
            // only a number someone else took is worth another try
            if (attempt >= tries || !taken(n))
                throw;
        }
    }
}

TSysParamForm::TSysParamForm(QWidget *parent) : TBaseDialogForm(parent)
{
    setWindowTitle(u8("系统参数"));
    // The form frees itself when it closes, so callers must not keep a pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 460);
    auto *outer = new QVBoxLayout(PanelD);
    PageControl = new QTabWidget(PanelD);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(PageControl);

    auto *company = new QWidget(PageControl);
    company->setObjectName(QStringLiteral("TabSheet_Company"));
    auto *form = new QFormLayout(company);
    // Holds the addresses of the member pointers so the loop can create each edit and store it in
    // its member. The order matches kCompany and names.
    QLineEdit **boxes[8] = {&Edit_CompanyName, &Edit_Corporation, &Edit_Tel,      &Edit_Fax,
                            &Edit_WebSite,     &Edit_Email,       &Edit_PostCode, &Edit_Address};
    static const char *const names[8] = {"Edit_CompanyName", "Edit_Corporation", "Edit_Tel",      "Edit_Fax",
                                         "Edit_WebSite",     "Edit_Email",       "Edit_PostCode", "Edit_Address"};
    for (int i = 0; i < 8; ++i) {
        *boxes[i] = new QLineEdit(company);
        (*boxes[i])->setObjectName(QString::fromLatin1(names[i]));
        (*boxes[i])->setMaxLength(50);   // ParamValue's width
        form->addRow(u8(kCompany[i].label), *boxes[i]);
    }
    auto *week = new QHBoxLayout;
    static const char *const dayNames[7] = {"一", "二", "三", "四", "五", "六", "日"};
    // d runs from 1 to 7, so CheckBox_RestDays[d - 1] is day d. loadCompany and checkedRestDays
    // depend on that index.
    for (int d = 1; d <= 7; ++d) {
        auto *box = new QCheckBox(u8(dayNames[d - 1]), company);
        box->setObjectName(QStringLiteral("CheckBox_RestDay%1").arg(d));
        week->addWidget(box);
        CheckBox_RestDays << box;
    }
    week->addStretch(1);
    form->addRow(u8("休息日"), week);
    PageControl->addTab(company, u8("企业资料"));

    auto *other = new QSplitter(PageControl);
    other->setObjectName(QStringLiteral("TabSheet_Other"));
    TreeView = new QTreeWidget(other);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    // Shows the three list actions as the tree's right-click menu; the grid view does the same
    // with its two item actions.
    TreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
    Action_AddList = new QAction(u8("添加"), this);
    Action_RenameList = new QAction(u8("重命名"), this);
    Action_DeleteList = new QAction(u8("删除"), this);
    TreeView->addActions({Action_AddList, Action_RenameList, Action_DeleteList});
    DBGridD = new TDBGrid(other);
    DBGridD->setObjectName(QStringLiteral("DBGridD"));
    ClientDataSetD = new db::DataSet(this);
    ClientDataSetD->setObjectName(QStringLiteral("ClientDataSetD"));
    auto *model = new db::DataSetModel(ClientDataSetD, this);
    model->setColumns({Column("Item_No", "项目编号", 80, true), Column("Description", "项目描述", 260)});
    DBGridD->setModel(model);
    DBGridD->setEditable(true);
    DBGridD->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    Action_SaveItem = new QAction(u8("保存"), this);
    Action_DeleteItem = new QAction(u8("删除"), this);
    DBGridD->view()->addActions({Action_SaveItem, Action_DeleteItem});
    other->addWidget(TreeView);
    other->addWidget(DBGridD);
    other->setStretchFactor(1, 1);
    PageControl->addTab(other, u8("其它设定"));

    // The default accept is replaced so that OK stores the company data first. If storeCompany
    // throws, RunGuarded returns false and the dialog stays open. On success, done receives
    // Accepted and does not ask.
    disconnect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] {
        if (RunGuarded([this] { storeCompany(); }))
            accept();
    });
    connect(Action_AddList, &QAction::triggered, this, [this] { RunGuarded([this] { addList(); }); });
    connect(Action_RenameList, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem *node = TreeView->currentItem()) {
            // Marks that the next itemChanged comes from the user's edit. Code that sets the text
            // wraps it in a QSignalBlocker, so only the edit started here reaches renameList.
            m_renaming = true;
            TreeView->editItem(node);
        }
    });
    connect(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node) {
        if (!m_renaming)
            return;
        // The flag is cleared before renameList runs, so a second itemChanged cannot start another
        // rename.
        m_renaming = false;
        RunGuarded([this, node] { renameList(node, node->text(0)); });
    });
    connect(Action_DeleteList, &QAction::triggered, this, [this] { RunGuarded([this] { deleteList(TreeView->currentItem()); }); });
    // showList reloads the grid for the new node; a null node just clears it.
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) { showList(node); });
    connect(Action_SaveItem, &QAction::triggered, this, [this] { RunGuarded([this] { saveItems(); }); });
    connect(Action_DeleteItem, &QAction::triggered, this, [this] { RunGuarded([this] { deleteItem(); }); });
    // a new item belongs to the list shown and takes the next number of it
    onNewRecord(ClientDataSetD, this, [this](db::DataSet &ds) {
        QTreeWidgetItem *node = TreeView->currentItem();
        // With no list selected there is no Field_Type to give the row, so the new row is refused
        // by throwing.
        if (!node)
            throw db::DbError(u8("请先选择一个列表！"));
        const int type = node->data(0, kTypeRole).toInt();
        // Starts from the database maximum (a list with no rows gives 0). The loop then raises it
        // above any unsaved rows. Example: the database maximum is 4 and the grid holds an unsaved
        // 5, so the new item gets 6.
        int top = TDM::connection()
                      .scalar(QStringLiteral("SELECT MAX(Item_No) FROM TSysLookupDB WHERE Field_Type = ?"), {type})
                      .toInt();
        for (int r = 0; r < ds.rowCount(); ++r)
            top = std::max(top, ds.valueAt(r, QStringLiteral("Item_No")).toInt());
        ds.setValue(QStringLiteral("Field_Type"), type);
        ds.setValue(QStringLiteral("Field_TypeDescription"), node->text(0));
        ds.setValue(QStringLiteral("Item_No"), top + 1);
    });

    // Loading runs after the signals are connected. A database failure leaves the boxes or the
    // tree empty, but the form still opens.
    RunGuarded([this] {
        loadCompany();
        loadLists();
    });
}

QList<QLineEdit *> TSysParamForm::companyBoxes() const
{
    // The same order as kCompany, so index i stands for ParamOrder i + 1.
    return {Edit_CompanyName, Edit_Corporation, Edit_Tel, Edit_Fax, Edit_WebSite, Edit_Email, Edit_PostCode, Edit_Address};
}

void TSysParamForm::loadCompany()
{
    const QList<QLineEdit *> boxes = companyBoxes();
    // The boxes are cleared first, so an order with no row shows empty rather than older text.
    for (QLineEdit *b : boxes)
        b->clear();
    db::Query q(TDM::connection());
    // BETWEEN 1 AND 8 keeps value(0) - 1 within 0 to 7, the valid indexes of boxes. If two rows
    // share an order, the later one wins.
    q.exec(QStringLiteral("SELECT ParamOrder, ParamValue FROM TSysParam WHERE ParamType = 'CO'"
                          " AND ParamOrder BETWEEN 1 AND 8"));
    while (q.next())
        boxes[q.value(0).toInt() - 1]->setText(q.value(1).toString());
    // The snapshot is taken from the boxes after they are filled, so companyModified compares
    // against exactly what was shown.
    m_loaded.clear();
    for (QLineEdit *b : boxes)
        m_loaded.append(b->text());
    m_loadedRestDays = ReadRestDays(TDM::connection());
    for (int d = 1; d <= 7; ++d)
        CheckBox_RestDays[d - 1]->setChecked(m_loadedRestDays.contains(d));
}

QSet<int> TSysParamForm::checkedRestDays() const
{
    QSet<int> days;
    for (int d = 1; d <= 7; ++d)
        if (CheckBox_RestDays[d - 1]->isChecked())
            days.insert(d);
    return days;
}

bool TSysParamForm::companyModified() const
{
    // A rest-day change alone counts as a modification.
    if (checkedRestDays() != m_loadedRestDays)
        return true;
    const QList<QLineEdit *> boxes = companyBoxes();
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i]->text() != m_loaded.value(i))
            return true;
    return false;
}

void TSysParamForm::storeCompany()
{
    db::Database &conn = TDM::connection();
    const QList<QLineEdit *> boxes = companyBoxes();
    // All eight rows and the rest days are committed together. The snapshot is refreshed only
    // after the commit, so after a failure companyModified still reports the changes.
    db::Transaction t(conn);
    for (int i = 0; i < boxes.size(); ++i) {
        const int order = i + 1;
        const QString value = boxes[i]->text();
        const QString name = QString::fromLatin1(kCompany[i].name);
        // First the row with this order is updated. If there is none, the row with this name gets
        // the value and its order repaired. Only if neither exists is a new row inserted.
        if (conn.exec(QStringLiteral("UPDATE TSysParam SET ParamValue = ? WHERE ParamType = 'CO' AND ParamOrder = ?"),
                      {value, order}) > 0)
            continue;
        // a missing row is made, not dropped: a fresh database has none
        if (conn.exec(QStringLiteral("UPDATE TSysParam SET ParamValue = ?, ParamOrder = ? WHERE ParamType = 'CO'"
                                     " AND ParamName = ?"),
                      {value, order, name}) > 0)
            continue;
        conn.exec(QStringLiteral("INSERT INTO TSysParam (ParamType, ParamName, ParamDesc, ParamValue, ParamOrder)"
                                 " VALUES ('CO', ?, ?, ?, ?)"),
                  {name, u8(kCompany[i].label).remove(QLatin1Char(' ')), value, order});
    }
    const QSet<int> rest = checkedRestDays();
    // The rest days are written only when the checked set differs from what was loaded.
    if (rest != m_loadedRestDays)
        WriteRestDays(conn, rest);
    t.commit();
    m_loaded.clear();
    for (QLineEdit *b : boxes)
        m_loaded.append(b->text());
    m_loadedRestDays = rest;
}

void TSysParamForm::done(int r)
{
    // The question is asked only on close or cancel with unsaved changes. OK has already stored
    // the data before calling accept.
    if (r != QDialog::Accepted && companyModified()) {
        switch (AskYesNoCancel(u8("数据已修改，是否保存？"))) {
        case QMessageBox::Yes:
            // If saving fails, the dialog is not closed, so the user can correct the data.
            if (!RunGuarded([this] { storeCompany(); }))
                return;
            break;
        case QMessageBox::No:
            break;
        default:
            return;   // the window stays open
        }
    }
    TBaseDialogForm::done(r);
}

// ------------------------------------------------------------ look-up lists

void TSysParamForm::loadLists()
{
    TreeView->clear();
    db::Query q(TDM::connection());
    // DISTINCT covers both columns, so a type whose rows carry different descriptions appears once
    // per description.
    q.exec(QStringLiteral("SELECT DISTINCT Field_Type, Field_TypeDescription FROM TSysLookupDB ORDER BY Field_Type"));
    while (q.next()) {
        auto *node = new QTreeWidgetItem({q.value(1).toString()});
        node->setData(0, kTypeRole, q.value(0).toInt());
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        // Each node is put at the top, so the ascending query shows the lists in descending
        // Field_Type order.
        TreeView->insertTopLevelItem(0, node);
    }
}

void TSysParamForm::addList()
{
    db::Database &conn = TDM::connection();
    // A list with an empty description counts as new and not yet named, and only one may exist at
    // a time.
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_TypeDescription = ''")).toInt() > 0) {
        ShowInfo(u8("重复节点名!"));
        return;
    }
    // A list exists only through its rows, so it is created with a placeholder item 1. Its type is
    // MAX + 1; an empty table gives 1.
    const int type = InsertWithNextNumber(
        [&] { return conn.scalar(QStringLiteral("SELECT MAX(Field_Type) FROM TSysLookupDB")).toInt() + 1; },
        [&](int n) {
            conn.exec(QStringLiteral("INSERT INTO TSysLookupDB (Field_Type, Field_TypeDescription, Item_No, Description)"
                                     " VALUES (?, '', 1, '')"),
                      {n});
        },
        [&](int n) {
            return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_Type = ?"), {n}).toInt() > 0;
        });
    // The empty text matches the empty description stored. Making it current loads its single
    // placeholder item into the grid.
    auto *node = new QTreeWidgetItem({QString()});
    node->setData(0, kTypeRole, type);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    TreeView->insertTopLevelItem(0, node);
    TreeView->setCurrentItem(node);
}

bool TSysParamForm::renameList(QTreeWidgetItem *node, const QString &newName)
{
    if (!node)
        return false;
    db::Database &conn = TDM::connection();
    const int type = node->data(0, kTypeRole).toInt();
    // All rows of a type share one description, so MAX simply reads it from the database rather
    // than from the edited node.
    const QString old = conn.scalar(QStringLiteral("SELECT MAX(Field_TypeDescription) FROM TSysLookupDB WHERE Field_Type = ?"),
                                    {type})
                            .toString();
    const QString name = newName.trimmed();
    // keepOld restores the tree text without raising itemChanged again.
    auto keepOld = [&] {
        const QSignalBlocker block(TreeView);
        node->setText(0, old);
    };
    // An unchanged name, after trimming, counts as success and writes nothing.
    if (name == old) {
        keepOld();
        return true;
    }
    // An empty name, or a name another type already uses, is refused and the old text put back.
    if (name.isEmpty()
        || conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_TypeDescription = ? AND Field_Type <> ?"),
                       {name, type})
                   .toInt()
               > 0) {
        keepOld();
        ShowInfo(u8("重复记录,请重新命名!"));
        return false;
    }
    // Every row of the type is renamed, since each row carries the description.
    conn.exec(QStringLiteral("UPDATE TSysLookupDB SET Field_TypeDescription = ? WHERE Field_Type = ?"), {name, type});
    {
        const QSignalBlocker block(TreeView);
        node->setText(0, name);
    }
    // The grid is reloaded so its rows show the new Field_TypeDescription.
    showList(node);
    return true;
}

void TSysParamForm::deleteList(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (!AskYesNo(u8("你确定要删除数据吗？")))
        return;
    // This deletes every item of the list, which deletes the list itself; the tree node is then
    // freed.
    TDM::connection().exec(QStringLiteral("DELETE FROM TSysLookupDB WHERE Field_Type = ?"), {node->data(0, kTypeRole).toInt()});
    delete node;
    showList(TreeView->currentItem());
}

void TSysParamForm::showList(QTreeWidgetItem *node)
{
    // The dataset is closed first, so a null node or a failed open leaves the grid empty rather
    // than showing the previous list.
    ClientDataSetD->close();
    if (!node)
        return;
    try {
        ClientDataSetD->open(TDM::connection(),
                             QStringLiteral("SELECT * FROM TSysLookupDB WHERE Field_Type = ? ORDER BY Item_No"),
                             {node->data(0, kTypeRole).toInt()});
        // Gives the table and the two key columns that identify a row when edits are written back.
        ClientDataSetD->setUpdateTable(QStringLiteral("TSysLookupDB"), {QStringLiteral("Field_Type"), QStringLiteral("Item_No")});
    } catch (const db::DbError &) {
        // the list is left empty; the tree still works
        ClientDataSetD->close();
    }
}

void TSysParamForm::saveItems()
{
    if (!ClientDataSetD->isOpen())
        return;
    db::Database &conn = TDM::connection();
    // Posts a row still being edited, so its values are included in applyUpdates.
    ClientDataSetD->checkBrowseMode();
    for (int attempt = 1;; ++attempt) {
        try {
            ClientDataSetD->applyUpdates();
            return;
        } catch (const db::DbError &) {
            // new items whose numbers another client took get the next free ones
            const int type = ClientDataSetD->value(QStringLiteral("Field_Type")).toInt();
            int top = conn.scalar(QStringLiteral("SELECT MAX(Item_No) FROM TSysLookupDB WHERE Field_Type = ?"), {type}).toInt();
            bool renumbered = false;
            const int keep = ClientDataSetD->recNo();
            for (int r = 0; r < ClientDataSetD->rowCount(); ++r) {
                if (ClientDataSetD->rowStatus(r) != db::DataSet::RowStatus::Inserted)
                    continue;
                const int n = ClientDataSetD->valueAt(r, QStringLiteral("Item_No")).toInt();
                // Only inserted rows whose number now exists in the database are renumbered,
                // starting from the database maximum. Example: the maximum is 9 after another
                // client saved 8 and 9, so unsaved rows 8 and 9 become 10 and 11.
                if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_Type = ? AND Item_No = ?"),
                                {type, n})
                        .toInt()
                    == 0)
                    continue;
                ClientDataSetD->moveTo(r);
                ClientDataSetD->edit();
                ClientDataSetD->setValue(QStringLiteral("Item_No"), ++top);
                ClientDataSetD->post();
                renumbered = true;
            }
            // The cursor goes back to the row that was current before renumbering.
            ClientDataSetD->moveTo(keep);
            // The error is thrown on when nothing was renumbered (it had another cause) or after
            // five attempts.
            if (!renumbered || attempt >= 5)
                throw;
        }
    }
}

void TSysParamForm::deleteItem()
{
    if (!ClientDataSetD->isOpen() || ClientDataSetD->isEmpty())
        return;
    // The last item cannot go, because a list exists only through its rows; deleting it would
    // delete the list.
    if (ClientDataSetD->rowCount() <= 1) {
        ShowInfo(u8("列表的最后一个项目不能删除！"));
        return;
    }
    ClientDataSetD->remove();
    try {
        ClientDataSetD->applyUpdates();
    } catch (...) {
        // cancelUpdates drops the pending changes, the removal among them, so the grid matches the
        // database again before the error is thrown on.
        ClientDataSetD->cancelUpdates();
        throw;
    }
}

} // namespace qorvan
