/*
 * Manages employee records: a list of current staff with a department and work-class tree, a
 * read-only list of staff who left, and an editor with a photograph and free-text pages. Both
 * lists use setUpEmployeeGrid, which loads the light columns and shows names through look-ups. The
 * editor binds each widget to a TEmployee field and reads the photograph by key for each record
 * shown. It writes the photograph back only when it changed. readIdNumber checks an ID number and
 * derives its details; leaveEmployee moves an employee to TLeaveEmployee in one transaction.
 */
#include "employees.h"
#include "currentuser.h"
#include "db/query.h"
#include "db/saveunit.h"
#include "dm.h"
#include "filedialogs.h"
#include "lookupmodel.h"
#include "messages.h"
#include "showform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qorvan::masterdata {

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kEmployee = QStringLiteral("TEmployee");
const QString kLeaveEmployee = QStringLiteral("TLeaveEmployee");
const QString kCode = QStringLiteral("EmployeeCode");

// Columns a list never loads: they are read by key when an employee is shown.
bool heavyColumn(const QString &name)
{
    // Names are matched without regard to case, so a column named "PICTURE" or "remark" counts as
    // heavy.
    static const QStringList heavy = {QStringLiteral("Picture"), QStringLiteral("Resume"),
                                      QStringLiteral("RewardsAndPunishment"), QStringLiteral("MedicalTreatment"),
                                      QStringLiteral("SocialInsurance"), QStringLiteral("Remark")};
    for (const QString &h : heavy)
        if (h.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool asciiDigit(QChar c)
{
    // Only ASCII 0–9 count, unlike QChar::isDigit, which also accepts other Unicode digits.
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// A list's grid: read-only tick columns, look-up names, the loaded columns.
void setUpEmployeeGrid(TBaseListDBForm *form, const QString &table)
{
    form->TableName = table;
    form->KeyField = kCode;
    // The list loads every column except the heavy ones.
    form->ListFields = employeeListFields(TDM::connection(), table);
    // The cast relies on DataSourceH being a LookupModel, which both list forms request by passing
    // MakeLookupModel to their base.
    auto *m = static_cast<LookupModel *>(form->DataSourceH);
    m->setColumns(employeeColumns());
    db::Database &conn = TDM::connection();
    // Each look-up reads its whole choice table at this call, not once per row.
    m->addLookup(QStringLiteral("FactoryName"), QStringLiteral("FactoryCode"),
                 readChoices(conn, QStringLiteral("Select * from TFactory"), QStringLiteral("FactoryCode"),
                             QStringLiteral("FactoryName")));
    m->addLookup(QStringLiteral("WorkClassName"), QStringLiteral("WorkClassCode"),
                 readChoices(conn, QStringLiteral("Select * from TWorkClass"), QStringLiteral("WorkClassCode"),
                             QStringLiteral("WorkClassName")));
    // the department through the work class, read once with the work classes
    m->addLookup(QStringLiteral("DepartmentName"), QStringLiteral("WorkClassCode"),
                 readChoices(conn, QStringLiteral("Select * from VWorkClass"), QStringLiteral("WorkClassCode"),
                             QStringLiteral("DepartmentName")));
    m->addLookup(QStringLiteral("PayrollTypeName"), QStringLiteral("PayrollTypeCode"),
                 readChoices(conn, QStringLiteral("Select * from TPrPayrollType"), QStringLiteral("PayrollTypeCode"),
                             QStringLiteral("PayrollTypeName")));
}

} // namespace

// ------------------------------------------------------------ ID numbers

IdNumber readIdNumber(const QString &text)
{
    IdNumber r;
    QString n = text.trimmed();
    // A 15-character number is widened to 18 characters: the first six, then "19", then the next
    // nine, then a closing "0". For example, six place digits, "800101" and three more become the
    // same place digits, "19800101", those three, and "0". Every 15-character number therefore
    // gets a 19xx birth year.
    if (n.size() == 15)
        n = n.left(6) + QStringLiteral("19") + n.mid(6, 9) + QStringLiteral("0");
    if (n.size() != 18) {
        r.error = u8("身份证号码应为 15 位或 18 位！");
        return r;
    }
    // The first 17 characters must be ASCII digits. The message gives the 1-based position and the
    // offending character.
    for (int i = 0; i < 17; ++i) {
        if (!asciiDigit(n[i])) {
            r.error = u8("身份证号码第 %1 位“%2”不是数字！").arg(i + 1).arg(n[i]);
            return r;
        }
    }
    // The last character may be a digit or an X in either case. It is not compared with anything
    // computed from the first 17, and a lower-case x is kept as typed in number18.
    if (!asciiDigit(n[17]) && n[17].toUpper() != QLatin1Char('X')) {
        r.error = u8("身份证号码第 18 位只能是数字或 X！");
        return r;
    }
    // The birthday is read from characters 7–14 as YYYYMMDD. A date that QDate rejects, such as
    // month 13 or 30 February, or any year before 1900, is reported with the eight characters as
    // written.
    const QDate birthday(n.mid(6, 4).toInt(), n.mid(10, 2).toInt(), n.mid(12, 2).toInt());
    if (!birthday.isValid() || birthday.year() < 1900) {
        r.error = u8("身份证号码中的出生日期“%1”不是有效日期！").arg(n.mid(6, 8));
        return r;
    }
    r.number18 = n;
    // The 17th character decides sex: odd gives 男 and even gives 女.
    r.sex = (n[16].unicode() - '0') % 2 == 1 ? u8("男") : u8("女");
    r.birthday = birthday;
    // province is the first two characters as a number, and region is the first six. The editor
    // uses both to look up place names.
    r.province = n.left(2).toInt();
    r.region = n.left(6).toInt();
    return r;
}

// ------------------------------------------------------------ leaving

void leaveEmployee(db::Database &db, const QString &employeeCode, const QDate &leaveDay)
{
    // the columns both tables have, named from the live schema
    QStringList columns;
    // Only columns that both tables have by name are copied, read from the live schema, so a
    // column missing from either table is skipped.
    const db::TableInfo &leave = db.tableInfo(kLeaveEmployee);
    for (const db::ColumnInfo &c : db.tableInfo(kEmployee).columns)
        if (leave.indexOf(c.name) >= 0)
            columns.append(c.name);
    const QString list = columns.join(QStringLiteral(", "));
    // The copy, the delete and the leave day all run inside this transaction, and the throw below
    // comes before commit.
    db::Transaction t(db);
    const int copied = db.exec(QStringLiteral("INSERT INTO TLeaveEmployee (") + list + QStringLiteral(") SELECT ") + list
                                   + QStringLiteral(" FROM TEmployee WHERE EmployeeCode = ?"),
                               {employeeCode});
    // INSERT … SELECT reports how many rows it copied. Any count other than one, such as for an
    // unknown code, throws.
    if (copied != 1)
        throw db::DbError(u8("员工 %1 不存在。").arg(employeeCode));
    db.exec(QStringLiteral("DELETE FROM TEmployee WHERE EmployeeCode = ?"), {employeeCode});
    // The leave day is written on the copied row after the move, so TEmployee needs no LeaveDay
    // column for it.
    db.exec(QStringLiteral("UPDATE TLeaveEmployee SET LeaveDay = ? WHERE EmployeeCode = ?"), {leaveDay, employeeCode});
    t.commit();
}

// ------------------------------------------------------------ the lists

QList<db::ColumnDef> employeeColumns()
{
    auto tick = [](const char *field, const char *caption) {
        db::ColumnDef c = Column(field, caption, 60, true);
        c.checkBox = true;
        return c;
    };
    return {Column("EmployeeCode", "员工编号", 80), Column("EmployeeName", "员工姓名", 80), Column("Sex", "性别", 40),
            Column("FactoryName", "所属工厂", 110), Column("DepartmentName", "部门", 80), Column("WorkClassName", "班组", 80),
            Column("Headship", "职务", 70), Column("Birthday", "出生日期", 85), Column("Degree", "学历", 50),
            Column("NativePlace", "籍贯", 50), Column("JoinDay", "入职日期", 85), Column("CardNo", "卡号", 80),
            Column("PayrollTypeName", "计薪类型", 70), Column("IDNo", "身份证号", 150), Column("Tel", "联系电话", 100),
            tick("HasTempPutupCard", "有暂住证"), tick("IsMarried", "婚否"), Column("BankNo", "银行账号", 160),
            Column("RoomNo", "宿舍", 50), Column("BedNo", "床位", 50), tick("Leaved", "是否离职"),
            Column("LeaveDay", "离职日期", 85), Column("Address", "家庭地址", 180)};
}

QStringList employeeListFields(db::Database &db, const QString &table)
{
    QStringList fields;
    for (const db::ColumnInfo &c : db.tableInfo(table).columns)
        if (!heavyColumn(c.name))
            fields.append(c.name);
    return fields;
}

TEmployeeListForm::TEmployeeListForm(QWidget *parent) : TBaseListDBForm(parent, MakeLookupModel)
{
    setWindowTitle(u8("员工"));
    resize(980, 560);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    auto *split = new QSplitter(this);
    // The grid is taken out of the base layout and placed in a splitter beside the tree. The
    // stretch factor gives any extra width to the grid, and 200 + 780 starts the splitter at the
    // window's width.
    layout()->removeWidget(DBGridH);
    split->addWidget(TreeView);
    split->addWidget(DBGridH);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 780});
    // The cast assumes the base form's layout is a QVBoxLayout. Stretch 1 lets the splitter take
    // the free height.
    static_cast<QVBoxLayout *>(layout())->addWidget(split, 1);
    // The settings button becomes the leave button. A plain click opens the list of staff who
    // left, and its menu also offers N1, which makes the current employee leave.
    ToolButton_Setting->setText(u8("离职"));
    PopupMenu_Leave = new QMenu(this);
    N1 = PopupMenu_Leave->addAction(u8("离职"));
    N1->setObjectName(QStringLiteral("N1"));
    Action_LeaveEmployee = PopupMenu_Leave->addAction(u8("离职员工"));
    Action_LeaveEmployee->setObjectName(QStringLiteral("Action_LeaveEmployee"));
    ToolButton_Setting->setMenu(PopupMenu_Leave);
    ToolButton_Setting->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ToolButton_Setting, &QToolButton::clicked, Action_LeaveEmployee, &QAction::trigger);
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(Action_LeaveEmployee, &QAction::triggered, this,
            [] { RunGuarded([] { ShowFormByName(QStringLiteral("TLeaveEmployeeListForm")); }); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { RunGuarded([this, node] { TreeViewChange(node); }); });
}

void TEmployeeListForm::InitDataSets()
{
    TBaseListDBForm::InitDataSets();
    EditFormClass = QStringLiteral("TEmployeeEditForm");
    setUpEmployeeGrid(this, kEmployee);
    buildTree();
}

void TEmployeeListForm::openData()
{
    TBaseListDBForm::openData();
    setUpGrid(DBGridH->view(), {});
}

void TEmployeeListForm::buildTree()
{
    TreeView->clear();
    // The root shows the user's company name, or the CO parameter CompanyName when the user has
    // none. Its code is an empty string.
    const QString company = CurrentUser().CompanyName.isEmpty() ? GetParamValue(QStringLiteral("CO"), QStringLiteral("CompanyName"))
                                                                : CurrentUser().CompanyName;
    auto *root = new QTreeWidgetItem(TreeView, {company});
    root->setData(0, Qt::UserRole, QString());
    // departments and their work classes in one query
    db::Query q(TDM::connection());
    // The LEFT JOIN keeps departments that have no work classes, with NULL work-class columns.
    // Ordering by department code keeps each department's rows together, so a new department node
    // is made only when the code differs from the previous row's.
    q.exec(QStringLiteral("SELECT d.DepartmentCode, d.DepartmentName, w.WorkClassCode, w.WorkClassName"
                          " FROM TDepartment d LEFT JOIN TWorkClass w ON w.DepartmentCode = d.DepartmentCode"
                          " ORDER BY d.DepartmentCode, w.WorkClassCode"));
    QTreeWidgetItem *department = nullptr;
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (!department || department->data(0, Qt::UserRole).toString() != code) {
            department = new QTreeWidgetItem(root, {code + QLatin1Char(' ') + q.value(1).toString()});
            department->setData(0, Qt::UserRole, code);
        }
        // A NULL work-class code marks a department without work classes, which gets a node but no
        // children.
        if (!q.value(2).isNull()) {
            auto *wc = new QTreeWidgetItem(department, {q.value(2).toString() + QLatin1Char(' ') + q.value(3).toString()});
            wc->setData(0, Qt::UserRole, q.value(2).toString());
        }
    }
    root->setExpanded(true);
    // Making the root current fires currentItemChanged. TreeViewChange does nothing while the data
    // set is not open.
    TreeView->setCurrentItem(root);
}

QString TEmployeeListForm::filterForNode(int level, const QString &code)
{
    QString quoted = code;
    // Single quotes are doubled before the code is quoted, so O'K becomes 'O''K' and cannot end
    // the literal early.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    quoted = QLatin1Char('\'') + quoted + QLatin1Char('\'');
    // Only work-class nodes at level 2 give a condition. The root and any other level give an
    // empty filter text.
    if (level == 2)
        return QStringLiteral("WorkClassCode=") + quoted;
    return {};
}

void TEmployeeListForm::TreeViewChange(QTreeWidgetItem *node)
{
    if (!node || !ClientDataSetH->isOpen())
        return;
    int level = 0;
    // The level counts ancestors: 0 for the company root, 1 for a department and 2 for a work
    // class.
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++level;
    const QString code = node->data(0, Qt::UserRole).toString();
    if (level != 1) {
        applyFilterText(filterForNode(level, code));
        return;
    }
    // a department: its work classes as the tree holds them, without a query
    QStringList parts;
    for (int i = 0; i < node->childCount(); ++i)
        parts.append(filterForNode(2, node->child(i)->data(0, Qt::UserRole).toString()));
    applyFilterText(parts.isEmpty() ? QStringLiteral("1=0") : parts.join(QStringLiteral(" Or ")));
}

void TEmployeeListForm::N1Click()
{
    if (!ClientDataSetH->isOpen() || ClientDataSetH->isEmpty())
        return;
    const QString code = ClientDataSetH->value(KeyField).toString();
    try {
        // A failure is shown and returns here, before the list is refreshed.
        leaveEmployee(TDM::connection(), code, QDate::currentDate());
    } catch (const db::DbError &e) {
        ShowError(u8("离职失败！\r错误提示是："), e);
        return;
    }
    RunGuarded([this] {
        // The filter text is read before refresh and applied again after it, so the tree's
        // selection stays in force.
        const QString filter = ClientDataSetH->filterText();
        refresh();
        applyFilterText(filter);
    });
    ShowInfo(u8("离职完成！"));
}

TLeaveEmployeeListForm::TLeaveEmployeeListForm(QWidget *parent) : TBaseListDBForm(parent, MakeLookupModel)
{
    setWindowTitle(u8("离职员工"));
    resize(900, 520);
    // a record of who left: nothing here adds, edits or deletes
    for (QAction *a : {Action_Insert, Action_Edit, Action_Delete})
        a->setEnabled(false);
    ToolButton_Setting->setVisible(false);
}

void TLeaveEmployeeListForm::InitDataSets()
{
    TBaseListDBForm::InitDataSets();
    // This is the same grid as the current list, over TLeaveEmployee. No tree and no edit form
    // class are set here.
    setUpEmployeeGrid(this, kLeaveEmployee);
}

void TLeaveEmployeeListForm::openData()
{
    TBaseListDBForm::openData();
    setUpGrid(DBGridH->view(), {});
}

// ------------------------------------------------------------ the editor

TEmployeeEditForm::TEmployeeEditForm(QWidget *parent) : TBaseEditDBForm(parent)
{
    setWindowTitle(u8("员工档案"));
    resize(760, 520);
    // QueryWorkClass is opened in InitDataSets and read by ComboBox_WorkClassChange to show the
    // department.
    QueryWorkClass = new db::DataSet(this);
    auto *outer = new QVBoxLayout(PanelD);
    outer->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(PanelD);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(PageControl);
    auto *page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabSheet_Base"));
    PageControl->addTab(page, u8("基本资料"));
    auto *g = new QGridLayout(page);
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto combo = [&](const char *name, bool editable) {
        auto *c = new QComboBox(page);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        return c;
    };
    auto date = [&](const char *name) {
        auto *d = new TDateEdit(page);
        d->setObjectName(QString::fromLatin1(name));
        return d;
    };
    // Each row holds two caption-and-widget pairs: col 0 uses grid columns 0–1, and col 1 uses
    // columns 2–3. The check boxes sit in column 3 of row 9, and the photograph fills column 4
    // across rows 0–9.
    auto place = [&](int row, int col, const char *caption, QWidget *w) {
        g->addWidget(new QLabel(u8(caption), page), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    place(0, 0, "工    号", Edit_EmployeeCode = edit("Edit_EmployeeCode"));
    place(0, 1, "员工名称", Edit_EmployeeName = edit("Edit_EmployeeName"));
    // Sex, headship, degree and native place are editable combos, which lets InitDataSets bind
    // their lineEdit(). The factory, work-class and payroll combos are not editable and are bound
    // by code.
    place(1, 0, "性    别", ComboBox_Sex = combo("ComboBox_Sex", true));
    place(1, 1, "出生日期", Date_Birthday = date("Date_Birthday"));
    place(2, 0, "所属工厂", ComboBox_FactoryCode = combo("ComboBox_FactoryCode", false));
    place(2, 1, "所属班组", ComboBox_WorkClassCode = combo("ComboBox_WorkClassCode", false));
    place(3, 0, "所属部门", Edit_Department = edit("Edit_Department"));
    place(3, 1, "职    务", ComboBox_Headship = combo("ComboBox_Headship", true));
    place(4, 0, "学    历", ComboBox_Degree = combo("ComboBox_Degree", true));
    place(4, 1, "籍    贯", ComboBox_NativePlace = combo("ComboBox_NativePlace", true));
    place(5, 0, "入职日期", Date_JoinDay = date("Date_JoinDay"));
    place(5, 1, "考勤卡号", Edit_CardNo = edit("Edit_CardNo"));
    place(6, 0, "计薪类型", ComboBox_PayrollTypeCode = combo("ComboBox_PayrollTypeCode", false));
    place(6, 1, "身份证号", Edit_IDNo = edit("Edit_IDNo"));
    place(7, 0, "联系电话", Edit_Tel = edit("Edit_Tel"));
    place(7, 1, "银行账号", Edit_BankNo = edit("Edit_BankNo"));
    place(8, 0, "房    号", Edit_RoomNo = edit("Edit_RoomNo"));
    place(8, 1, "床    号", Edit_BedNo = edit("Edit_BedNo"));
    place(9, 0, "家庭地址", Edit_Address = edit("Edit_Address"));
    // The department field is read-only because it follows the chosen work class.
    Edit_Department->setReadOnly(true);
    auto *checks = new QHBoxLayout;
    CheckBox_HasTempPutupCard = new QCheckBox(u8("有暂住证"), page);
    CheckBox_IsMarried = new QCheckBox(u8("婚否"), page);
    CheckBox_Stopped = new QCheckBox(u8("停用"), page);
    CheckBox_HasTempPutupCard->setObjectName(QStringLiteral("CheckBox_HasTempPutupCard"));
    CheckBox_IsMarried->setObjectName(QStringLiteral("CheckBox_IsMarried"));
    CheckBox_Stopped->setObjectName(QStringLiteral("CheckBox_Stopped"));
    checks->addWidget(CheckBox_HasTempPutupCard);
    checks->addWidget(CheckBox_IsMarried);
    checks->addWidget(CheckBox_Stopped);
    g->addLayout(checks, 9, 3);
    // the photograph with its three buttons
    auto *photo = new QVBoxLayout;
    ImagePicture = new PictureBox(page);
    ImagePicture->setObjectName(QStringLiteral("ImagePicture"));
    ImagePicture->setMinimumSize(150, 190);
    ImagePicture->setFrameShape(QFrame::StyledPanel);
    photo->addWidget(ImagePicture, 1);
    auto *buttons = new QHBoxLayout;
    SpeedButton2 = new QPushButton(u8("载入"), page);
    SpeedButton3 = new QPushButton(u8("另存"), page);
    SpeedButton4 = new QPushButton(u8("清除"), page);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton3);
    buttons->addWidget(SpeedButton4);
    photo->addLayout(buttons);
    g->addLayout(photo, 0, 4, 10, 1);
    auto memoPage = [&](const char *caption, const char *name) {
        auto *m = new QPlainTextEdit(PageControl);
        m->setObjectName(QString::fromLatin1(name));
        PageControl->addTab(m, u8(caption));
        return m;
    };
    Memo_Resume = memoPage("个人简历", "Memo_Resume");
    Memo_RewardsAndPunishment = memoPage("奖惩记录", "Memo_RewardsAndPunishment");
    Memo_MedicalTreatment = memoPage("医疗记录", "Memo_MedicalTreatment");
    Memo_SocialInsurance = memoPage("社保情况", "Memo_SocialInsurance");
    Memo_Remark = memoPage("备注", "Memo_Remark");

    connect(ComboBox_WorkClassCode, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { ComboBox_WorkClassChange(); }); });
    connect(Edit_IDNo, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { Edit_IDNoExit(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          u8("图片 (*.jpg *.jpeg *.bmp);;JPEG (*.jpg *.jpeg);;Bitmap (*.bmp)"));
        // The picture is marked changed only if the file was read; an unreadable file gives a
        // message.
        if (!path.isEmpty() && !loadPicture(path))
            ShowInfo(u8("无法读取图片文件！"));
    });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] {
        // Saving does nothing when there is no picture. The file filter follows the picture's
        // format, BMP or else JPEG, and the bytes are written as held. A failed open or a short
        // write gives a message.
        if (!ImagePicture->hasPicture())
            return;
        const QString path = QFileDialog::getSaveFileName(this, QString(), QString(),
                                                          ImagePicture->format() == "BMP" ? u8("Bitmap (*.bmp)")
                                                                                          : u8("JPEG (*.jpg)"));
        if (!path.isEmpty()) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(ImagePicture->bytes()) != ImagePicture->bytes().size())
                ShowInfo(u8("无法保存图片文件！"));
        }
    });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { clearPicture(); });
    // The filter catches clicks on the photograph.
    ImagePicture->installEventFilter(this);
}

bool TEmployeeEditForm::eventFilter(QObject *watched, QEvent *e)
{
    // a click on the photograph shows it large
    if (watched == ImagePicture && e->type() == QEvent::MouseButtonRelease && ImagePicture->hasPicture()) {
        ShowImageWindow(ImagePicture);
        return true;
    }
    return TBaseEditDBForm::eventFilter(watched, e);
}

void TEmployeeEditForm::InitDataSets()
{
    TBaseEditDBForm::InitDataSets();
    TableName = kEmployee;
    KeyField = kCode;
    BindKeyEdit(Edit_EmployeeCode);
    // The code combos are filled from their tables, and the four free-text combos from values
    // already stored in TEmployee.
    FillCodeNameList(ComboBox_FactoryCode, QStringLiteral("TFactory"), QStringLiteral("FactoryCode"), Where(),
                     QStringLiteral("FactoryName"));
    FillCodeNameList(ComboBox_WorkClassCode, QStringLiteral("TWorkClass"), QStringLiteral("WorkClassCode"), Where(),
                     QStringLiteral("WorkClassName"));
    FillCodeNameList(ComboBox_PayrollTypeCode, QStringLiteral("TPrPayrollType"), QStringLiteral("PayrollTypeCode"),
                     Where(), QStringLiteral("PayrollTypeName"));
    FillDistinctValues(ComboBox_Sex, kEmployee, QStringLiteral("Sex"));
    FillDistinctValues(ComboBox_Headship, kEmployee, QStringLiteral("HeadShip"));
    FillDistinctValues(ComboBox_Degree, kEmployee, QStringLiteral("Degree"));
    FillDistinctValues(ComboBox_NativePlace, kEmployee, QStringLiteral("NativePlace"));
    QueryWorkClass->open(TDM::connection(), QStringLiteral("Select * From VWorkClass"));
    Fields.text(Edit_EmployeeCode, kCode);
    Fields.text(Edit_EmployeeName, QStringLiteral("EmployeeName"));
    // The combo is editable, so lineEdit() is not null; a non-editable QComboBox has no line edit.
    Fields.text(ComboBox_Sex->lineEdit(), QStringLiteral("Sex"));
    Fields.code(ComboBox_FactoryCode, QStringLiteral("FactoryCode"));
    Fields.code(ComboBox_WorkClassCode, QStringLiteral("WorkClassCode"));
    Fields.text(ComboBox_Headship->lineEdit(), QStringLiteral("Headship"));
    Fields.date(Date_Birthday, QStringLiteral("Birthday"));
    Fields.text(ComboBox_Degree->lineEdit(), QStringLiteral("Degree"));
    Fields.text(ComboBox_NativePlace->lineEdit(), QStringLiteral("NativePlace"));
    Fields.date(Date_JoinDay, QStringLiteral("JoinDay"));
    Fields.text(Edit_CardNo, QStringLiteral("CardNo"));
    Fields.code(ComboBox_PayrollTypeCode, QStringLiteral("PayrollTypeCode"));
    Fields.text(Edit_IDNo, QStringLiteral("IDNo"));
    Fields.text(Edit_Tel, QStringLiteral("Tel"));
    Fields.check(CheckBox_HasTempPutupCard, QStringLiteral("HasTempPutupCard"));
    Fields.check(CheckBox_IsMarried, QStringLiteral("IsMarried"));
    Fields.check(CheckBox_Stopped, QStringLiteral("Stopped"));
    Fields.text(Edit_BankNo, QStringLiteral("BankNo"));
    Fields.text(Edit_RoomNo, QStringLiteral("RoomNo"));
    Fields.text(Edit_BedNo, QStringLiteral("BedNo"));
    Fields.text(Edit_Address, QStringLiteral("Address"));
    Fields.memo(Memo_Resume, QStringLiteral("Resume"));
    Fields.memo(Memo_RewardsAndPunishment, QStringLiteral("RewardsAndPunishment"));
    Fields.memo(Memo_MedicalTreatment, QStringLiteral("MedicalTreatment"));
    Fields.memo(Memo_SocialInsurance, QStringLiteral("SocialInsurance"));
    Fields.memo(Memo_Remark, QStringLiteral("Remark"));
    Fields.limitWidths(TDM::connection(), TableName);
    PageControl->setCurrentIndex(0);
}

void TEmployeeEditForm::openData()
{
    // every column but the photograph, which is read by key when shown
    QueryH->close();
    // The Picture column is left out by name, ignoring case. The other columns follow the table's
    // schema, and setUpdateTable names the table and key that rows are written back to.
    QueryH->open(TDM::connection(), QStringLiteral("Select ")
                                        + [this] {
                                              QStringList cols;
                                              for (const db::ColumnInfo &c : TDM::connection().tableInfo(TableName).columns)
                                                  if (c.name.compare(QLatin1String("Picture"), Qt::CaseInsensitive) != 0)
                                                      cols.append(c.name);
                                              return cols.join(QStringLiteral(", "));
                                          }()
                                        + QStringLiteral(" From TEmployee Order By EmployeeCode"));
    QueryH->setUpdateTable(TableName, {KeyField});
}

void TEmployeeEditForm::ClearRecord(bool empty)
{
    TBaseEditDBForm::ClearRecord(empty);
    // Index -1 clears each code combo's selection rather than picking its first entry.
    ComboBox_FactoryCode->setCurrentIndex(-1);
    ComboBox_WorkClassCode->setCurrentIndex(-1);
    ComboBox_PayrollTypeCode->setCurrentIndex(-1);
    Edit_Department->clear();
    // A cleared record starts with no picture and nothing pending, so SaveDetails writes no
    // picture for it.
    ImagePicture->clearPicture();
    m_pictureChanged = false;
}

void TEmployeeEditForm::ShowRecord()
{
    TBaseEditDBForm::ShowRecord();
    db::Query q(TDM::connection());
    // The photograph is read by key for each record shown, because openData leaves it out of
    // QueryH.
    q.exec(QStringLiteral("SELECT Picture FROM TEmployee WHERE EmployeeCode = ?"), {QueryH->value(KeyField)});
    // The picture is cleared first, so a record without a photograph does not keep the previous
    // record's photograph.
    ImagePicture->clearPicture();
    if (q.next() && !q.value(0).isNull())
        ImagePicture->setBytes(q.value(0).toByteArray());
    m_pictureChanged = false;
    // This refreshes the department text for the shown work class.
    ComboBox_WorkClassChange();
}

void TEmployeeEditForm::StoreRecord()
{
    TBaseEditDBForm::StoreRecord();
    // no choice is NULL, not the empty code
    for (const char *f : {"FactoryCode", "WorkClassCode", "PayrollTypeCode"}) {
        const QString field = QString::fromLatin1(f);
        if (QueryH->value(field).toString().isEmpty())
            QueryH->setValue(field, QVariant(QMetaType::fromType<QString>()));
    }
}

void TEmployeeEditForm::SaveDetails(db::SaveUnit &unit)
{
    TBaseEditDBForm::SaveDetails(unit);
    // A picture is written only after it has been loaded or cleared.
    if (!m_pictureChanged)
        return;
    // The code and bytes are captured now, so the queued update writes the picture as it was when
    // the save began. With no picture, the typed null QByteArray writes NULL.
    const QString code = KeyEdit->text();
    const QVariant bytes = ImagePicture->hasPicture() ? QVariant(ImagePicture->bytes())
                                                      : QVariant(QMetaType::fromType<QByteArray>());
    unit.add([this, code, bytes] {
        db::Database &conn = TDM::connection();
        conn.exec(QStringLiteral("UPDATE TEmployee SET Picture = ? WHERE EmployeeCode = ?"), {bytes, code});
        // The changed flag is cleared from onCommit rather than at once, so it stays set until
        // that callback runs.
        conn.onCommit([this] { m_pictureChanged = false; });
    });
}

void TEmployeeEditForm::ComboBox_WorkClassChange()
{
    const QString code = CodeNameAt(ComboBox_WorkClassCode, ComboBox_WorkClassCode->currentIndex()).Code;
    // No selection, or an empty code, clears the department.
    if (ComboBox_WorkClassCode->currentIndex() < 0 || code.isEmpty()) {
        Edit_Department->clear();
        return;
    }
    // The department shows as "DepartmentCode DepartmentName" of the work class. A closed query or
    // an unknown code leaves it blank.
    if (QueryWorkClass->isOpen() && QueryWorkClass->locate(QStringLiteral("WorkClassCode"), code))
        Edit_Department->setText(QueryWorkClass->value(QStringLiteral("DepartmentCode")).toString() + QLatin1Char(' ')
                                 + QueryWorkClass->value(QStringLiteral("DepartmentName")).toString());
    else
        Edit_Department->clear();
}

void TEmployeeEditForm::Edit_IDNoExit()
{
    const QString text = Edit_IDNo->text().trimmed();
    // Other lengths are ignored here without a message.
    if (text.size() != 15 && text.size() != 18)
        return;
    const IdNumber id = readIdNumber(text);
    if (!id.error.isEmpty()) {
        ShowInfo(id.error);
        return;
    }
    // A valid number overwrites sex, birthday, native place and address, whatever was entered
    // before.
    ComboBox_Sex->setCurrentText(id.sex);
    Date_Birthday->setValue(id.birthday);
    db::Database &conn = TDM::connection();
    const QString lookup = QStringLiteral("SELECT Description FROM TSysLookupDB WHERE Field_Type = ? AND Item_No = ?"
                                          " ORDER BY Description");
    // Native place and address come from TSysLookupDB by field type, using the province number and
    // the region number as item numbers.
    ComboBox_NativePlace->setCurrentText(conn.scalar(lookup, {8, id.province}).toString());
    Edit_Address->setText(conn.scalar(lookup, {7, id.region}).toString());
}

bool TEmployeeEditForm::loadPicture(const QString &path)
{
    // The flag is set only when the file loaded, so a failed load leaves any earlier picture state
    // alone.
    if (!ImagePicture->loadFile(path))
        return false;
    m_pictureChanged = true;
    return true;
}

void TEmployeeEditForm::clearPicture()
{
    ImagePicture->clearPicture();
    // Clearing counts as a change, so the next save writes NULL to Picture.
    m_pictureChanged = true;
}

} // namespace qorvan::masterdata
