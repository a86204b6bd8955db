/*
 * Holds the base classes of the database windows and the dialog that opens record editors.
 * TBaseDBForm initializes once, on the first show or an explicit call. TBaseRecordDBForm edits one
 * header row of QueryH, picked by a key editor, and saves it together with its registered detail
 * sets in one SaveUnit. TBaseEditDBForm is a modal record editor that EditRecordDialog creates,
 * initializes, positions and runs. TBaseGridDBForm builds a toolbar, grid, dataset and model; its
 * list subclass edits through EditRecordDialog, and its main subclass edits in the grid. Action
 * handlers run their work through RunGuarded.
 */
#include "dbforms.h"
#include "datrix.h"
#include "db/saveunit.h"
#include "dm.h"
#include "formregistry.h"
#include "gridexport.h"
#include "messages.h"
#include "print/preview.h"
#include "rights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan {

// ---------------------------------------------------------------- TBaseDBForm

TBaseDBForm::TBaseDBForm(QWidget *parent) : TBaseForm(parent) {}

void TBaseDBForm::initialize()
{
    if (m_initialized)
        return;
    // The flag is set before any work, so if InitDataSets or openData throws, later calls and
    // shows do not retry.
    m_initialized = true;
    InitDataSets();
    // Datasets are set up before openData opens them, and rights are applied only after the
    // actions and data exist.
    openData();
    DisableRefusedActions(this);
}

void TBaseDBForm::showEvent(QShowEvent *e)
{
    // EditRecordDialog calls initialize before exec, so this show finds the flag set and skips the
    // work.
    if (!m_initialized)
        RunGuarded([this] { initialize(); });
    TBaseForm::showEvent(e);
}

// The form owns the action. Callers in this file pass no bar and place the action themselves.
QAction *TBaseDBForm::addAction(QToolBar *bar, const char *name, const QString &text)
{
    auto *a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (bar)
        bar->addAction(a);
    return a;
}

// ---------------------------------------------------------- TBaseRecordDBForm

TBaseRecordDBForm::TBaseRecordDBForm(QWidget *parent) : TBaseDBForm(parent)
{
    QueryH = new db::DataSet(this);
    QueryH->setObjectName(QStringLiteral("QueryH"));
}

void TBaseRecordDBForm::BindKeyEdit(QLineEdit *edit)
{
    KeyEdit = edit;
    // keyEditExit compares against CurrentCode, so leaving the editor with the code already shown
    // does not reload the record.
    connect(edit, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { keyEditExit(); }); });
}

void TBaseRecordDBForm::keyEditExit()
{
    if (KeyEdit && KeyEdit->text() != CurrentCode)
        LocateRecord(KeyEdit->text());
}

void TBaseRecordDBForm::ClearRecord(bool empty)
{
    Fields.clear(KeyEdit);
    // With empty false the key text stays, so an unknown code the user typed becomes the key of a
    // new record.
    if (empty && KeyEdit)
        KeyEdit->clear();
}

void TBaseRecordDBForm::ShowRecord()
{
    Fields.show(*QueryH);
}

void TBaseRecordDBForm::StoreRecord()
{
    Fields.store(*QueryH);
}

void TBaseRecordDBForm::beginHeaderRow()
{
    QueryH->append();
}

void TBaseRecordDBForm::storeHeader(const QString &code)
{
    // locate also moves the cursor onto the existing row, which edit then opens. The right checked
    // depends on whether the key already exists.
    const bool stored = !QueryH->isEmpty() && QueryH->locate(KeyField, code);
    if (stored)
        RequireRight(this, Right::Alter, QStringLiteral("修改"));
    else
        RequireRight(this, Right::AddNew, QStringLiteral("新增"));
    if (stored)
        QueryH->edit();
    else
        beginHeaderRow();
    // The key is written after StoreRecord, so the code argument overrides any key value the
    // fields stored. On any failure the pending edit or append is cancelled and the error passed
    // on.
    try {
        StoreRecord();
        QueryH->setValue(KeyField, code);
        QueryH->post();
    } catch (...) {
        QueryH->cancel();
        throw;
    }
}

void TBaseRecordDBForm::addDetailSet(db::DataSet *ds)
{
    // Duplicates are ignored so a detail set is not added to the SaveUnit twice.
    if (!m_details.contains(ds))
        m_details.append(ds);
}

void TBaseRecordDBForm::SaveDetails(db::SaveUnit &unit)
{
    for (db::DataSet *ds : m_details)
        unit.add(ds);
}

void TBaseRecordDBForm::saveHeaderAndDetails()
{
    db::SaveUnit unit(*QueryH->database());
    // The header goes into the unit before its details.
    unit.add(QueryH);
    SaveDetails(unit);
    try {
        unit.run();
    } catch (...) {
        // On failure all unsaved header changes are discarded; the detail sets are not touched
        // here.
        QueryH->cancel();
        QueryH->cancelUpdates();
        throw;
    }
}

// ------------------------------------------------------------ TBaseEditDBForm

TBaseEditDBForm::TBaseEditDBForm(QWidget *parent) : TBaseRecordDBForm(parent)
{
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);   // EditRecordDialog reads Modified afterwards
    auto *layout = new QVBoxLayout(this);
    PanelD = new QWidget(this);
    PanelD->setObjectName(QStringLiteral("PanelD"));
    PanelCtrl = new QFrame(this);
    PanelCtrl->setObjectName(QStringLiteral("PanelCtrl"));
    PanelCtrl->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(PanelD, 1);
    layout->addWidget(PanelCtrl);
    auto *bar = new QHBoxLayout(PanelCtrl);
    // Buttons only trigger their actions, so all handling lives on the actions.
    auto button = [&](const char *name, QAction *action) {
        auto *b = new QPushButton(action->text(), PanelCtrl);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        bar->addWidget(b);
        return b;
    };
    Action_Prior = addAction(nullptr, "Action_Prior", QStringLiteral("上移"));
    Action_Next = addAction(nullptr, "Action_Next", QStringLiteral("下移"));
    Action_Save = addAction(nullptr, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = addAction(nullptr, "Action_Cancel", QStringLiteral("取消"));
    Action_Insert = addAction(nullptr, "Action_Insert", QStringLiteral("新增"));
    BitBtn_Prior = button("BitBtn_Prior", Action_Prior);
    BitBtn_Next = button("BitBtn_Next", Action_Next);
    bar->addStretch();
    BitBtn_Insert = button("BitBtn_Insert", Action_Insert);
    BitBtn_Save = button("BitBtn_Save", Action_Save);
    BitBtn_Cancel = button("BitBtn_Cancel", Action_Cancel);
    // Only EditRecordDialog shows the Insert button, and only when it opens for a new record.
    BitBtn_Insert->setVisible(false);

    connect(Action_Prior, &QAction::triggered, this, [this] { RunGuarded([this] { move(false); }); });
    connect(Action_Next, &QAction::triggered, this, [this] { RunGuarded([this] { move(true); }); });
    // The dialog closes only when RunGuarded reports that the save succeeded; a failed save leaves
    // it open with the input intact.
    connect(Action_Save, &QAction::triggered, this, [this] {
        if (RunGuarded([this] { SaveRecord(); }))
            accept();
    });
    // Saves, then blanks the fields but keeps the key text, and focuses the key editor for the
    // next code.
    connect(Action_Insert, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            SaveRecord();
            ClearRecord(false);
            if (KeyEdit)
                KeyEdit->setFocus();
        });
    });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { reject(); }); });
}

void TBaseEditDBForm::openData()
{
    ReopenQuery(*QueryH, TableName, KeyField, WhereClause, QVariant());
    // Updates are written to TableName, with KeyField identifying the row.
    QueryH->setUpdateTable(TableName, {KeyField});
}

void TBaseEditDBForm::showEvent(QShowEvent *e)
{
    // Focus is set after the base class has run initialize.
    TBaseDBForm::showEvent(e);
    if (KeyEdit)
        KeyEdit->setFocus();
}

void TBaseEditDBForm::LocateRecord(const QString &code)
{
    // CurrentCode is set first so keyEditExit does not fire again for the same text. If the cursor
    // does not land on a row with this code, the fields are blanked and the code kept.
    CurrentCode = code;
    if (!QueryH->isEmpty())
        QueryH->locate(KeyField, code);
    if (!QueryH->isEmpty() && QueryH->value(KeyField).toString() == CurrentCode)
        ShowRecord();
    else
        ClearRecord(false);
}

void TBaseEditDBForm::SaveRecord()
{
    storeHeader(KeyEdit ? KeyEdit->text() : CurrentCode);
    saveHeaderAndDetails();
    // CurrentCode is read back from the saved row. Modified makes EditRecordDialog return true so
    // the opening list reloads.
    CurrentCode = QueryH->value(KeyField).toString();
    Modified = true;
}

void TBaseEditDBForm::move(bool forward)
{
    if (forward)
        QueryH->next();
    else
        QueryH->prior();
    // Stepping re-shows the record under the cursor through LocateRecord, which also updates
    // CurrentCode.
    if (QueryH->isEmpty())
        ClearRecord(true);
    else
        LocateRecord(QueryH->value(KeyField).toString());
}

bool EditRecordDialog(const QString &className, bool newRecord, const QVariant &key)
{
    if (!IsFormClassRegistered(className)) {
        ShowInfo(QStringLiteral("窗体类没有注册！"));
        return false;
    }
    // The unique_ptr deletes the form after exec, since the editor does not delete itself on
    // close.
    std::unique_ptr<QWidget> w(CreateFormByClassName(className, QApplication::activeWindow()));
    auto *form = qobject_cast<TBaseEditDBForm *>(w.get());
    if (!form) {
        ShowInfo(QStringLiteral("窗体类没有注册！"));
        return false;
    }
    // an editor has the rights of the data window it is opened from (in the
    // main window that is the child holding the focus, not the frame)
    QWidget *opener = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    // Walks up from the focused widget to the nearest database form, so the editor checks rights
    // against that form's class.
    while (opener && !qobject_cast<TBaseDBForm *>(opener))
        opener = opener->parentWidget();
    if (opener)
        form->setProperty("rightsClass", RightsClassOf(opener));
    // initialize runs before any clearing or locating, so QueryH is open. If any step fails, the
    // dialog is never shown.
    bool ok = RunGuarded([&] {
        form->initialize();
        if (newRecord)
            form->ClearRecord(false);
        form->BitBtn_Insert->setVisible(newRecord);
        // An empty table gives a blank record with an empty key. A non-empty key moves the cursor
        // and shows whatever row it ends on.
        if (form->QueryH->isEmpty()) {
            form->ClearRecord(true);
        } else if (key.isValid() && !key.toString().isEmpty()) {
            // an unknown key leaves the cursor, and so the record shown, where it was
            form->QueryH->locate(form->KeyField, key);
            form->LocateRecord(form->QueryH->value(form->KeyField).toString());
        }
    });
    if (!ok)
        return false;
    form->exec();
    return form->Modified;
}

// ------------------------------------------------------------ TBaseGridDBForm

GridParts BuildGridParts(QWidget *w, bool withToolBar, const ModelFactory &makeModel)
{
    GridParts p;
    p.layout = new QVBoxLayout(w);
    // No margins or spacing; the grid takes all spare height. The widget w owns every part.
    p.layout->setContentsMargins(0, 0, 0, 0);
    p.layout->setSpacing(0);
    p.toolBar = nullptr;
    if (withToolBar) {
        p.toolBar = new QToolBar(w);
        p.toolBar->setObjectName(QStringLiteral("ToolBar"));
        p.toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        p.layout->addWidget(p.toolBar);
    }
    p.grid = new TDBGrid(w);
    p.grid->setObjectName(QStringLiteral("DBGridH"));
    p.layout->addWidget(p.grid, 1);
    p.data = new db::DataSet(w);
    p.data->setObjectName(QStringLiteral("ClientDataSetH"));
    // Without a factory the model is a plain DataSetModel.
    p.model = makeModel ? makeModel(p.data, w) : new db::DataSetModel(p.data, w);
    p.model->setObjectName(QStringLiteral("DataSourceH"));
    return p;
}

db::ColumnDef Column(const char *field, const char *caption, int width, bool readOnly)
{
    db::ColumnDef c;
    c.field = QString::fromLatin1(field);
    // The caption is read as UTF-8 so non-Latin captions written in source literals come through.
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

db::DataSetModel *MakeLookupModel(db::DataSet *ds, QObject *owner)
{
    return new LookupModel(ds, owner);
}

TBaseGridDBForm::TBaseGridDBForm(QWidget *parent, const ModelFactory &makeModel) : TBaseDBForm(parent)
{
    // Grid windows delete themselves on close, unlike the edit dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    const GridParts p = BuildGridParts(this, true, makeModel);
    ToolBar = p.toolBar;
    DBGridH = p.grid;
    // QueryH and ClientDataSetH are the same dataset.
    ClientDataSetH = QueryH = p.data;
    DataSourceH = p.model;
    Action_Close = addAction(nullptr, "Action_Close", QStringLiteral("关闭"));
    Action_Insert = addAction(nullptr, "Action_Insert", QStringLiteral("新增"));
    Action_Delete = addAction(nullptr, "Action_Delete", QStringLiteral("删除"));
    Action_Refresh = addAction(nullptr, "Action_Refresh", QStringLiteral("刷新"));
    Action_Filter = addAction(nullptr, "Action_Filter", QStringLiteral("过滤"));
    Action_Print = addAction(nullptr, "Action_Print", QStringLiteral("打印"));
    connect(Action_Close, &QAction::triggered, this, [this] { RunGuarded([this] { close(); }); });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deleteRecord(); }); });
    connect(Action_Refresh, &QAction::triggered, this, [this] { RunGuarded([this] { refresh(); }); });
    connect(Action_Print, &QAction::triggered, this, [this] { RunGuarded([this] { printGrid(); }); });
    // 打印 also from the grid's context menu and on Ctrl+P, whatever the tool bar holds
    Action_Print->setShortcut(QKeySequence::Print);
    // Added to the form itself so Ctrl+P works whenever the focus is inside the form, even when no
    // tool bar shows the action.
    Action_Print->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QWidget::addAction(Action_Print);
    DBGridH->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridH->view()->addAction(Action_Print);
    connect(DBGridH, &TDBGrid::filterRowChanged, this, &TBaseGridDBForm::applyFilterText);
}

void TBaseGridDBForm::openData()
{
    reopen();
    // The model is attached after the first open.
    DBGridH->setModel(DataSourceH);
}

void TBaseGridDBForm::reopen()
{
    ReopenClientQuery(*ClientDataSetH, TableName, KeyField, WhereClause, ListFields);
    // The update table is set only when a key field is given.
    if (!KeyField.isEmpty())
        ClientDataSetH->setUpdateTable(TableName, {KeyField});
}

void TBaseGridDBForm::refresh()
{
    reopen();
}

void TBaseGridDBForm::deleteRecord()
{
    RequireRight(this, Right::Delete, QStringLiteral("删除"));
    // The Delete right is checked before looking at the data.
    if (!ClientDataSetH->isOpen() || ClientDataSetH->isEmpty()) {
        ShowSystemInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        return;
    // that row only: other rows' unsaved edits are neither saved nor lost
    RunGuarded([this] { ClientDataSetH->deleteCurrent(); });
}

void TBaseGridDBForm::printGrid()
{
    RequireRight(this, Right::Print, QStringLiteral("打印"));
    try {
        PreviewGrid(DBGridH->view(), windowTitle(), this);
    } catch (const std::exception &e) {
        // Print failures of standard exceptions are shown as information, read in the local 8-bit
        // encoding.
        ShowInfo(QString::fromLocal8Bit(e.what()));
    }
}

void TBaseGridDBForm::applyFilterText(const QString &text)
{
    RunGuarded([&] {
        // The filter is always reset first, so an empty text leaves no filter and a new text
        // replaces the old one.
        ClientDataSetH->setFilter(QString());
        if (!text.isEmpty())
            ClientDataSetH->setFilter(text);
    });
}

// ------------------------------------------------------------ TBaseListDBForm

TBaseListDBForm::TBaseListDBForm(QWidget *parent, const ModelFactory &makeModel)
    : TBaseGridDBForm(parent, makeModel)
{
    Action_Edit = addAction(nullptr, "Action_Edit", QStringLiteral("编辑"));
    Action_Preview = addAction(nullptr, "Action_Preview", QStringLiteral("预览"));
    Action_Preview->setEnabled(false);
    // 关闭 | 新增 编辑 删除 | 刷新 | 过滤 | 汇出 | 设置
    ToolBar->addAction(Action_Close);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Insert);
    ToolBar->addAction(Action_Edit);
    ToolBar->addAction(Action_Delete);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Refresh);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Filter);
    ToolBar->addSeparator();
    PopupMenu_Export = new QMenu(this);
    PopupMenu_Export->setObjectName(QStringLiteral("PopupMenu_Export"));
    EXCEL1 = PopupMenu_Export->addAction(QStringLiteral("汇出成EXCEL文件(*.xls)"));
    EXCEL1->setObjectName(QStringLiteral("EXCEL1"));
    txt1 = PopupMenu_Export->addAction(QStringLiteral("汇出成文本文件（*.txt）"));
    txt1->setObjectName(QStringLiteral("txt1"));
    htm1 = PopupMenu_Export->addAction(QStringLiteral("汇出成超文本文件（*.htm）"));
    htm1->setObjectName(QStringLiteral("htm1"));
    ToolButton_Print = new QToolButton(ToolBar);
    ToolButton_Print->setObjectName(QStringLiteral("ToolButton_Print"));
    ToolButton_Print->setText(QStringLiteral("汇出"));
    ToolButton_Print->setMenu(PopupMenu_Export);
    ToolButton_Print->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addWidget(ToolButton_Print);
    ToolBar->addSeparator();
    ToolButton_Setting = new QToolButton(ToolBar);
    ToolButton_Setting->setObjectName(QStringLiteral("ToolButton_Setting"));
    ToolButton_Setting->setText(QStringLiteral("设置"));
    ToolBar->addWidget(ToolButton_Setting);

    connect(Action_Insert, &QAction::triggered, this, [this] { RunGuarded([this] { insertRecord(); }); });
    connect(Action_Edit, &QAction::triggered, this, [this] { RunGuarded([this] { editRecord(); }); });
    connect(Action_Filter, &QAction::triggered, this, [this] { RunGuarded([this] { filterByWizard(); }); });
    connect(DBGridH, &TDBGrid::doubleClicked, Action_Edit, &QAction::trigger);
    // Tags 1 to 3 stand for xls, txt and htm, both as ExportKind and, minus one, as the index into
    // the save dialog's name filters.
    for (auto [item, tag] : {std::pair{EXCEL1, 1}, std::pair{txt1, 2}, std::pair{htm1, 3}})
        connect(item, &QAction::triggered, this, [this, tag] { RunGuarded([this, tag] { exportByMenu(tag); }); });
}

void TBaseListDBForm::insertRecord()
{
    RequireRight(this, Right::AddNew, QStringLiteral("新增"));
    // The list reloads only when the editor reports a save.
    if (EditRecordDialog(EditFormClass, true))
        reopen();
}

void TBaseListDBForm::editRecord()
{
    const bool any = ClientDataSetH->isOpen() && !ClientDataSetH->isEmpty();
    // With no rows no key is passed, and the editor opens on whatever record its own query puts
    // first.
    if (EditRecordDialog(EditFormClass, false, any ? ClientDataSetH->value(KeyField) : QVariant()))
        reopen();
}

void TBaseListDBForm::filterByWizard()
{
    // Room for 8192 characters plus a terminator. The zero fill makes an untouched buffer read as
    // an empty text.
    char16_t buffer[8192 + 1] = {};
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    const QByteArray conn = TDM::connection().connectionName().toUtf8();
    // The table name is cut to 255 characters before being passed.
    const QByteArray group = TableName.left(255).toUtf8();
    LoadDatrix(app, conn.constData(), group.constData(), buffer, 8192);
    // cancelling the wizard gives an empty text, and so no filter at all
    applyFilterText(QString::fromUtf16(buffer));
}

QString TBaseListDBForm::exportTo(const QString &path, int tag)
{
    const QString file = exportFileName(path, ExportKind(tag));
    exportGrid(DBGridH->view(), file, ExportKind(tag));
    return file;
}

void TBaseListDBForm::exportByMenu(int tag)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("xls (*.xls)"), QStringLiteral("txt (*.txt)"), QStringLiteral("htm (*.htm)")});
    // value() gives an empty filter for a tag out of range.
    dialog.selectNameFilter(dialog.nameFilters().value(tag - 1));
    dialog.selectFile(windowTitle());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The filter the user ends on wins: switching to txt gives index 1, so chosen is 2. indexOf's
    // -1 gives 0, which falls back to the menu's tag.
    const int chosen = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    exportTo(dialog.selectedFiles().first(), chosen > 0 ? chosen : tag);
}

// ------------------------------------------------------------ TBaseMainDBForm

TBaseMainDBForm::TBaseMainDBForm(QWidget *parent, const ModelFactory &makeModel)
    : TBaseGridDBForm(parent, makeModel)
{
    QueryEdit = new db::DataSet(this);
    QueryEdit->setObjectName(QStringLiteral("QueryEdit"));
    Action_Save = addAction(nullptr, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = addAction(nullptr, "Action_Cancel", QStringLiteral("取消"));
    Action_Filter->setEnabled(false);   // no handler in code tables
    // Code tables are edited directly in the grid.
    DBGridH->setEditable(true);
    // 关闭 | 新增 删除 | 保存 取消 | 刷新 | 打印
    ToolBar->addAction(Action_Close);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Insert);
    ToolBar->addAction(Action_Delete);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Save);
    ToolBar->addAction(Action_Cancel);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Refresh);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Print);
    connect(Action_Insert, &QAction::triggered, this, [this] { RunGuarded([this] { insertRow(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancelEdits(); }); });
}

void TBaseMainDBForm::insertRow()
{
    RequireRight(this, Right::AddNew, QStringLiteral("新增"));
    DBGridH->commitEdit();   // what was typed goes to its own row first
    ClientDataSetH->insert();
    QTableView *v = DBGridH->view();
    v->setFocus();
    // the cursor goes to the first column of the new row that takes typing
    const int row = v->currentIndex().isValid() ? v->currentIndex().row() : ClientDataSetH->recNo();
    for (int c = 0; v->model() && c < v->model()->columnCount(); ++c) {
        const QModelIndex i = v->model()->index(row, c);
        // The first visible column that can be typed in or checked gets the cursor. If no column
        // qualifies, the cursor stays where it was.
        if (!v->isColumnHidden(c) && (i.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) {
            v->setCurrentIndex(i);
            break;
        }
    }
}

bool TBaseMainDBForm::save()
{
    try {
        // an editor still open in the grid holds the last typed value:
        // taking the focus back to the grid hands it over
        if (QWidget *w = QApplication::focusWidget(); w && DBGridH->view()->isAncestorOf(w))
            DBGridH->view()->setFocus();
        ClientDataSetH->checkBrowseMode();
        // Every inserted or modified row has its right checked before applyUpdates writes
        // anything.
        for (int row = 0; row < ClientDataSetH->rowCount(); ++row) {
            const auto status = ClientDataSetH->rowStatus(row);
            if (status == db::DataSet::RowStatus::Inserted)
                RequireRight(this, Right::AddNew, QStringLiteral("新增"));
            else if (status == db::DataSet::RowStatus::Modified)
                RequireRight(this, Right::Alter, QStringLiteral("修改"));
        }
        ClientDataSetH->applyUpdates();
        return true;
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("保存失败！\r错误提示是："), e, DataSourceH);
        return false;
    }
}

void TBaseMainDBForm::cancelEdits()
{
    // Ends the edit in progress, then discards every cached change.
    ClientDataSetH->cancel();
    ClientDataSetH->cancelUpdates();
}

void TBaseMainDBForm::closeEvent(QCloseEvent *e)
{
    // unsaved edits are not thrown away without asking
    if (ClientDataSetH->hasChanges() && !AskYesNo(QStringLiteral("数据已经修改，是否放弃修改并关闭？"))) {
        e->ignore();
        return;
    }
    TBaseGridDBForm::closeEvent(e);
}

// -------------------------------------------------------------- TBaseStatForm

TBaseStatForm::TBaseStatForm(QWidget *parent) : TBaseForm(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    const GridParts p = BuildGridParts(this, true);
    ToolBar = p.toolBar;
    DBGridH = p.grid;
    ClientDataSetH = QueryH = p.data;
    DataSourceH = p.model;
    Panel_Info = new QFrame(this);
    Panel_Info->setObjectName(QStringLiteral("Panel_Info"));
    Panel_Info->setFrameShape(QFrame::Box);
    auto *info = new QHBoxLayout(Panel_Info);
    Animate = new QLabel(QStringLiteral("⌛"), Panel_Info);
    Animate->setObjectName(QStringLiteral("Animate"));
    auto *text = new QLabel(QStringLiteral("系统正在查询统计，请稍候……"), Panel_Info);
    text->setObjectName(QStringLiteral("Label_Info"));
    info->addWidget(Animate);
    info->addWidget(text);
    Panel_Info->hide();
    // Index 1 puts the busy panel between the tool bar and the grid.
    p.layout->insertWidget(1, Panel_Info);
    DBGridH->setModel(DataSourceH);
    // Unlike addAction, these actions go straight onto the tool bar.
    auto add = [&](const char *name, const char *caption) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        ToolBar->addAction(a);
        return a;
    };
    Action_Close = add("Action_Close", "关闭");
    ToolBar->addSeparator();
    Action_Prior = add("Action_Prior", "上移");
    Action_Next = add("Action_Next", "下移");
    ToolBar->addSeparator();
    Action_Query = add("Action_Query", "查询");
    Action_Filter = add("Action_Filter", "过滤");
    Action_Preview = add("Action_Preview", "预览");
    Action_Print = add("Action_Print", "打印");
    Action_Filter->setEnabled(false);
    Action_Preview->setEnabled(false);
    connect(Action_Close, &QAction::triggered, this, [this] { RunGuarded([this] { close(); }); });
    connect(Action_Print, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            RequireRight(this, Right::Print, QStringLiteral("打印"));
            PreviewGrid(DBGridH->view(), windowTitle(), this);
        });
    });
    connect(Action_Prior, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (ClientDataSetH->isOpen())
                ClientDataSetH->prior();
        });
    });
    connect(Action_Next, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (ClientDataSetH->isOpen())
                ClientDataSetH->next();
        });
    });
    connect(Action_Query, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            try {
                QueryData();
            } catch (...) {
                // The busy panel is hidden before the error is passed on, so it does not stay up
                // after a failed query.
                HideBusyInfo();
                throw;
            }
        });
    });
}

void TBaseStatForm::showEvent(QShowEvent *e)
{
    // Only InitDataSets runs on first show; data is loaded when the query action runs. The flag is
    // set first, so a failure is not retried.
    if (!m_initialized) {
        m_initialized = true;
        RunGuarded([this] { InitDataSets(); });
    }
    TBaseForm::showEvent(e);
}

void TBaseStatForm::ShowBusyInfo()
{
    Panel_Info->show();
    // The immediate repaint makes the panel appear before a long query blocks the event loop.
    Panel_Info->repaint();
}

void TBaseStatForm::HideBusyInfo()
{
    Panel_Info->hide();
}

} // namespace qorvan
