/*
 * Work statistics windows that filter registered work by a date range and by code lists for work
 * class, employee, production order and style. TWorkSumForm builds the filter panel and turns it
 * into a single Where through Conditions. It also replaces the inherited print action with a
 * report that each subclass's BuildReport makes through ReportOf. Each of the three subclasses
 * sets its grid columns and a QueryData that opens ClientDataSetH from those conditions; the
 * bill-process form opens a detail set too. Printing needs a query first, since the print handler
 * refuses while ClientDataSetH is closed.
 */
#include "worksums.h"
#include "codelist.h"
#include "dm.h"
#include "messages.h"
#include "rights.h"
#include "seldialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan::production {

namespace {

// The names of the worker (also one who has left) and of the work class.
const QString kNames = QStringLiteral(
    " Left Join TEmployee e On e.EmployeeCode = v.EmployeeCode"
    " Left Join TLeaveEmployee l On l.EmployeeCode = v.EmployeeCode"
    " Left Join TWorkClass w On w.WorkClassCode = v.WorkClassCode");
// Takes the name from the current employee table first, then from the left-employee table. The
// left joins keep work whose worker or class is missing, with empty names.
const QString kEmployeeName = QStringLiteral("Coalesce(e.EmployeeName, l.EmployeeName) As EmployeeName");

db::ColumnDef money(const char *field, const char *caption, int width)
{
    // Money fields show four decimals.
    db::ColumnDef c = Column(field, caption, width, true);
    c.decimals = 4;
    return c;
}

Where joined(const QList<Where> &parts)
{
    Where w;
    QStringList texts;
    for (const Where &p : parts) {
        if (p.isEmpty())
            continue;
        texts << p.text;
        // Binds are appended in the same order as the texts, so positional ? marks stay matched to
        // their values. A date part plus one code list gives "dates And codes", bound as from, to
        // + 1, then the codes.
        w.binds += p.binds;
    }
    // The kept parts are joined by And; with nothing kept the text is empty.
    w.text = texts.join(QStringLiteral(" And "));
    return w;
}

} // namespace

TWorkSumForm::TWorkSumForm(bool pagePrint, QWidget *parent) : TBaseStatForm(parent)
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_Filter"));
    auto *g = new QGridLayout(panel);
    const QDate today = QDate::currentDate();
    // The default range runs from the first of the current month to today.
    Date_From = new QDateEdit(QDate(today.year(), today.month(), 1), panel);
    Date_To = new QDateEdit(today, panel);
    for (QDateEdit *d : {Date_From, Date_To}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    Date_From->setObjectName(QStringLiteral("Date_From"));
    Date_To->setObjectName(QStringLiteral("Date_To"));
    g->addWidget(new QLabel(QStringLiteral("统计时间"), panel), 0, 0);
    g->addWidget(Date_From, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("到"), panel), 0, 2);
    g->addWidget(Date_To, 0, 3);
    // Puts a label, an edit and a pick button in three neighbouring columns of one grid row.
    auto box = [&](const char *name, const char *caption, int row, int col, QToolButton *&button) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), panel), row, col);
        auto *e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        g->addWidget(e, row, col + 1);
        button = new QToolButton(panel);
        button->setText(QStringLiteral("…"));
        // The button name is the edit name with its five-character prefix dropped, so
        // "Edit_WorkClass" gives "Button_WorkClass".
        button->setObjectName(QStringLiteral("Button_") + QString::fromLatin1(name).mid(5));
        g->addWidget(button, row, col + 2);
        return e;
    };
    Edit_WorkClass = box("Edit_WorkClass", "班组编号", 1, 0, Button_WorkClass);
    Edit_Employee = box("Edit_Employee", "员工编号", 1, 3, Button_Employee);
    Edit_BillCode = box("Edit_BillCode", "生产单号", 2, 0, Button_BillCode);
    Edit_StyleCode = box("Edit_StyleCode", "款式编号", 2, 3, Button_StyleCode);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    // Only forms built with pagePrint true have CheckBox_PagePrint; the subclasses that read it in
    // BuildReport pass true.
    if (pagePrint) {
        CheckBox_PagePrint = new QCheckBox(QStringLiteral("分页打印"), panel);
        CheckBox_PagePrint->setObjectName(QStringLiteral("CheckBox_PagePrint"));
        g->addWidget(CheckBox_PagePrint, 0, 4);
    }
    // The filter panel goes in at position 1 of the inherited vertical layout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, panel);
    DBGridH->setEditable(false);

    connect(Button_WorkClass, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QStringList codes;
            if (SelectWorkClasses(codes))
                Edit_WorkClass->setText(JoinCodeList(codes));
        });
    });
    connect(Button_Employee, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QStringList codes;
            if (SelectEmployees(codes))
                Edit_Employee->setText(JoinCodeList(codes));
        });
    });
    connect(Button_BillCode, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QString code;
            if (SelectManufacture(code))
                Edit_BillCode->setText(JoinCodeList({code}));
        });
    });
    connect(Button_StyleCode, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QString code;
            if (SelectStyleCode(code))
                Edit_StyleCode->setText(JoinCodeList({code}));
        });
    });
    // 打印: the report printer, not the grid as shown
    disconnect(Action_Print, &QAction::triggered, this, nullptr);
    // Checks the print right first, then checks that a query has opened the result set.
    connect(Action_Print, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            RequireRight(this, Right::Print, QStringLiteral("打印"));
            if (!ClientDataSetH->isOpen()) {
                ShowInfo(QStringLiteral("请先查询！"));
                return;
            }
            PreviewReport(BuildReport(), this);
        });
    });
}

Where TWorkSumForm::Conditions(const QString &alias) const
{
    // Throws before any SQL runs. The alias prefixes every column, so "v." gives v.RegisterDate.
    if (Date_From->date() > Date_To->date())
        throw db::DbError(QStringLiteral("统计时间的起始日期不能晚于结束日期！"));
    // both end dates included: up to the day after the last
    return joined({Where(alias + QStringLiteral("RegisterDate >= ? And ") + alias + QStringLiteral("RegisterDate < ?"),
                         {Date_From->date(), Date_To->date().addDays(1)}),
                   InCodeList(alias + QStringLiteral("WorkClassCode"), Edit_WorkClass->text()),
                   InCodeList(alias + QStringLiteral("EmployeeCode"), Edit_Employee->text()),
                   InCodeList(alias + QStringLiteral("BillCode"), Edit_BillCode->text()),
                   InCodeList(alias + QStringLiteral("StyleCode"), Edit_StyleCode->text())});
}

void TWorkSumForm::openResult(db::DataSet &ds, const QString &sql, const Where &w)
{
    // Closes and reopens with the condition's binds; sql must already contain w.text so the ?
    // marks line up.
    ds.close();
    ds.open(TDM::connection(), sql, w.binds);
}

Report TWorkSumForm::ReportOf(const db::DataSet &ds, const QString &title, const QStringList &fields,
                              const QList<ReportColumn> &columns, bool paged) const
{
    Report r;
    r.title = title;
    r.columns = columns;
    r.footerFields = {{QStringLiteral("统计时间"), Date_From->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 到 ")
                                                     + Date_To->date().toString(QStringLiteral("yyyy-MM-dd"))}};
    // More than eight columns turns the page to landscape. Of the reports here, only the
    // five-column employee report stays portrait.
    if (columns.size() > 8)
        r.orientation = QPageLayout::Landscape;
    // The report rows match ds row by row, which the paging loop relies on when it reads ds at the
    // same index.
    const QList<QVariantList> rows = ReportRows(ds, fields);
    // Without paging, all rows go into one section.
    if (!paged) {
        r.section().rows = rows;
        return r;
    }
    // one page (or more) per employee; the rows come ordered by employee
    QString current;
    ReportSection *s = nullptr;
    for (int i = 0; i < rows.size(); ++i) {
        const QString employee = ds.valueAt(i, QStringLiteral("EmployeeCode")).toString();
        // A new section opens whenever the employee code changes. Because every query here orders
        // by EmployeeCode first, each employee gets one section, headed by code and name.
        if (!s || employee != current) {
            current = employee;
            s = &r.addSection({{QStringLiteral("员工编号"), employee},
                               {QStringLiteral("员工名称"), ds.valueAt(i, QStringLiteral("EmployeeName")).toString()}});
        }
        s->rows << rows[i];
    }
    return r;
}

// ------------------------------------------------------ TWorkSumByEmployeeForm

TWorkSumByEmployeeForm::TWorkSumByEmployeeForm(QWidget *parent) : TWorkSumForm(false, parent)
{
    setWindowTitle(QStringLiteral("工人做工统计"));
    DataSourceH->setColumns({Column("EmployeeCode", "员工编号", 80, true), Column("EmployeeName", "员工名称", 90, true),
                             Column("WorkClassCode", "班组编号", 70, true), Column("WorkClassName", "班组名称", 90, true),
                             money("Amount", "金额", 100)});
    // The grid totals Amount.
    DBGridH->setSumFields({QStringLiteral("Amount")});
}

void TWorkSumByEmployeeForm::QueryData()
{
    // Gives one row per employee and work class, so a worker registered under two classes gets two
    // rows. The name columns appear in Group By because they are selected without an aggregate.
    const Where w = Conditions(QStringLiteral("v."));
    ShowBusyInfo();
    // the work class is the one the work was registered under, as filtered
    openResult(*ClientDataSetH,
               QStringLiteral("Select v.EmployeeCode, ") + kEmployeeName
                   + QStringLiteral(", v.WorkClassCode, w.WorkClassName, Sum(v.Qty * v.UnitPrice) As Amount From VMfrWork v")
                   + kNames + QStringLiteral(" Where ") + w.text
                   + QStringLiteral(" Group By v.EmployeeCode, e.EmployeeName, l.EmployeeName, v.WorkClassCode, w.WorkClassName"
                                    " Order By v.EmployeeCode, v.WorkClassCode"),
               w);
    HideBusyInfo();
}

Report TWorkSumByEmployeeForm::BuildReport() const
{
    // Fields and report columns are paired by position.
    return ReportOf(*ClientDataSetH, windowTitle(),
                    {QStringLiteral("EmployeeCode"), QStringLiteral("EmployeeName"), QStringLiteral("WorkClassCode"),
                     QStringLiteral("WorkClassName"), QStringLiteral("Amount")},
                    {{QStringLiteral("员工编号"), 30}, {QStringLiteral("员工名称"), 0}, {QStringLiteral("班组编号"), 25},
                     {QStringLiteral("班组名称"), 0}, {QStringLiteral("金额"), 35, 1, Qt::AlignRight, 4, true}},
                    false);
}

// ------------------------------------------- TWorkSumByEmployeeBillProcessForm

TWorkSumByEmployeeBillProcessForm::TWorkSumByEmployeeBillProcessForm(QWidget *parent) : TWorkSumForm(true, parent)
{
    setWindowTitle(QStringLiteral("工人做工按生产单工序统计"));
    // The summary grid moves into the first tab, and the tab widget takes its old place in the
    // layout.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *lay = static_cast<QVBoxLayout *>(layout());
    // The grid's index is kept so the tab widget can be inserted exactly where the grid was.
    const int at = lay->indexOf(DBGridH);
    lay->removeWidget(DBGridH);
    PageControl->addTab(DBGridH, QStringLiteral("汇总"));
    ClientDataSet_Detail = new db::DataSet(this);
    ClientDataSet_Detail->setObjectName(QStringLiteral("ClientDataSet_Detail"));
    DataSource_Detail = new db::DataSetModel(ClientDataSet_Detail, this);
    DBGrid_Detail = new TDBGrid(PageControl);
    DBGrid_Detail->setObjectName(QStringLiteral("DBGrid_Detail"));
    DBGrid_Detail->setModel(DataSource_Detail);
    DBGrid_Detail->setEditable(false);
    PageControl->addTab(DBGrid_Detail, QStringLiteral("明细"));
    lay->insertWidget(at, PageControl, 1);
    const QList<db::ColumnDef> cols{Column("EmployeeCode", "员工编号", 70, true), Column("EmployeeName", "员工名称", 80, true),
                                    Column("WorkClassCode", "班组编号", 60, true), Column("BillCode", "生产单号", 90, true),
                                    Column("StyleCode", "款号", 80, true),       Column("ProcessCode", "工序号", 50, true),
                                    Column("Qty", "数量", 60, true),             money("UnitPrice", "单价", 70),
                                    money("Amount", "金额", 90)};
    DataSourceH->setColumns(cols);
    // The detail grid has the summary columns plus the registration date.
    DataSource_Detail->setColumns(cols + QList<db::ColumnDef>{Column("RegisterDate", "日期", 80, true)});
    // Both grids total Qty and Amount.
    for (TDBGrid *grid : {DBGridH, DBGrid_Detail})
        grid->setSumFields({QStringLiteral("Qty"), QStringLiteral("Amount")});
}

void TWorkSumByEmployeeBillProcessForm::QueryData()
{
    // Both queries use the same conditions. For the average, 10 pieces at 0.5 and 30 at 0.7 give
    // 26 / 40 = 0.65. The Case gives null where the quantities sum to zero, and * 1.0 keeps the
    // division from truncating on integer columns.
    const Where w = Conditions(QStringLiteral("v."));
    ShowBusyInfo();
    // the average price is what the amount and the quantity make of it
    openResult(*ClientDataSetH,
               QStringLiteral("Select v.EmployeeCode, ") + kEmployeeName
                   + QStringLiteral(", v.WorkClassCode, v.BillCode, v.StyleCode, v.ProcessCode, Sum(v.Qty) As Qty,"
                                    " Case When Sum(v.Qty) <> 0 Then Sum(v.Qty * v.UnitPrice) * 1.0 / Sum(v.Qty) End As UnitPrice,"
                                    " Sum(v.Qty * v.UnitPrice) As Amount From VMfrWork v")
                   + kNames + QStringLiteral(" Where ") + w.text
                   + QStringLiteral(" Group By v.EmployeeCode, e.EmployeeName, l.EmployeeName, v.WorkClassCode, v.BillCode,"
                                    " v.StyleCode, v.ProcessCode Order By v.EmployeeCode, v.BillCode, v.ProcessCode"),
               w);
    // The detail query gives one row per registration, ordered by date within each employee.
    openResult(*ClientDataSet_Detail,
               QStringLiteral("Select v.EmployeeCode, ") + kEmployeeName
                   + QStringLiteral(", v.WorkClassCode, v.BillCode, v.StyleCode, v.ProcessCode, v.Qty, v.UnitPrice,"
                                    " v.Qty * v.UnitPrice As Amount, v.RegisterDate From VMfrWork v")
                   + kNames + QStringLiteral(" Where ") + w.text
                   + QStringLiteral(" Order By v.EmployeeCode, v.RegisterDate, v.BillCode, v.ProcessCode"),
               w);
    HideBusyInfo();
}

Report TWorkSumByEmployeeBillProcessForm::BuildReport() const
{
    // The current tab decides both the dataset and the title that get printed.
    const bool detail = PageControl->currentWidget() == DBGrid_Detail;
    const bool paged = CheckBox_PagePrint->isChecked();
    QStringList fields{QStringLiteral("EmployeeCode"), QStringLiteral("EmployeeName"), QStringLiteral("WorkClassCode"),
                       QStringLiteral("BillCode"),     QStringLiteral("StyleCode"),    QStringLiteral("ProcessCode"),
                       QStringLiteral("Qty"),          QStringLiteral("UnitPrice"),    QStringLiteral("Amount")};
    QList<ReportColumn> columns{{QStringLiteral("员工编号"), 22},
                                {QStringLiteral("员工名称"), 0},
                                {QStringLiteral("班组编号"), 18},
                                {QStringLiteral("生产单号"), 26},
                                {QStringLiteral("款号"), 0},
                                {QStringLiteral("工序号"), 14},
                                {QStringLiteral("数量"), 18, 1, Qt::AlignRight, 0, true},
                                {QStringLiteral("单价"), 22, 1, Qt::AlignRight, 4, false},
                                {QStringLiteral("金额"), 28, 1, Qt::AlignRight, 4, true}};
    // The detail report adds a date, which makes ten columns.
    if (detail) {
        fields << QStringLiteral("RegisterDate");
        columns << ReportColumn{QStringLiteral("日期"), 24};
    }
    return ReportOf(detail ? *ClientDataSet_Detail : *ClientDataSetH,
                    detail ? QStringLiteral("工人做工按生产单工序明细") : QStringLiteral("工人做工按生产单工序汇总"), fields,
                    columns, paged);
}

// ------------------------------------------------ TPieceWorkDetailEmployeeForm

TPieceWorkDetailEmployeeForm::TPieceWorkDetailEmployeeForm(QWidget *parent) : TWorkSumForm(true, parent)
{
    setWindowTitle(QStringLiteral("工人做工按扎号跟踪"));
    DataSourceH->setColumns({Column("EmployeeCode", "员工编号", 70, true), Column("EmployeeName", "员工名称", 80, true),
                             Column("WorkClassCode", "班组编号", 60, true), Column("WorkClassName", "班组名称", 80, true),
                             Column("BillCode", "生产单号", 90, true), Column("StyleCode", "款号", 80, true),
                             Column("SysBundleNo", "系统扎号", 80, true), Column("ProcessCode", "工序编号", 60, true),
                             Column("RegisterDate", "日期", 80, true), Column("ReceiveQty", "数量", 60, true)});
    // The grid totals the received quantity.
    DBGridH->setSumFields({QStringLiteral("ReceiveQty")});
}

void TPieceWorkDetailEmployeeForm::QueryData()
{
    // TMfrPieceWork is aliased v so that Conditions and kNames apply to it unchanged.
    const Where w = Conditions(QStringLiteral("v."));
    ShowBusyInfo();
    // One row per piece-work record with no grouping, ordered by employee first so paged printing
    // gives one section each.
    openResult(*ClientDataSetH,
               QStringLiteral("Select v.EmployeeCode, ") + kEmployeeName
                   + QStringLiteral(", v.WorkClassCode, w.WorkClassName, v.BillCode, v.StyleCode, v.SysBundleNo, v.ProcessCode,"
                                    " v.RegisterDate, v.ReceiveQty From TMfrPieceWork v")
                   + kNames + QStringLiteral(" Where ") + w.text
                   + QStringLiteral(" Order By v.EmployeeCode, v.SysBundleNo, v.ProcessCode"),
               w);
    HideBusyInfo();
}

Report TPieceWorkDetailEmployeeForm::BuildReport() const
{
    // Paging follows the checkbox, which this form has because it passes pagePrint true.
    return ReportOf(*ClientDataSetH, windowTitle(),
                    {QStringLiteral("EmployeeCode"), QStringLiteral("EmployeeName"), QStringLiteral("WorkClassCode"),
                     QStringLiteral("WorkClassName"), QStringLiteral("BillCode"), QStringLiteral("StyleCode"),
                     QStringLiteral("SysBundleNo"), QStringLiteral("ProcessCode"), QStringLiteral("RegisterDate"),
                     QStringLiteral("ReceiveQty")},
                    {{QStringLiteral("员工编号"), 22},
                     {QStringLiteral("员工名称"), 0},
                     {QStringLiteral("班组编号"), 18},
                     {QStringLiteral("班组名称"), 0},
                     {QStringLiteral("生产单号"), 26},
                     {QStringLiteral("款号"), 0},
                     {QStringLiteral("系统扎号"), 22},
                     {QStringLiteral("工序编号"), 16},
                     {QStringLiteral("日期"), 24},
                     {QStringLiteral("数量"), 16, 1, Qt::AlignRight, 0, true}},
                    CheckBox_PagePrint->isChecked());
}

} // namespace qorvan::production
