/*
 * Style list and style edit windows. The list shows TStyle rows, with the class name looked up
 * from the class code. The edit form binds its header fields to TStyle and keeps cup codes and
 * sizes as one row per style in TStyleCupCode and TStyleSize; fillBoxes reads these rows and
 * writeBoxes writes them. Colours and patterns are held in two detail data sets shown in grid
 * panels, with a picture panel on the pattern set. LocateRecord loads all of these for a style
 * code, and SaveDetails queues colours, the box rows and then patterns into the caller's save
 * unit.
 */
#include "styles.h"
#include "db/query.h"
#include "dm.h"
#include "messages.h"
#include "db/saveunit.h"
#include "settings.h"
#include "sizecolumns.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qorvan::masterdata {

namespace {

const QString kStyle = QStringLiteral("TStyle");
const QString kStyleCode = QStringLiteral("StyleCode");
const QString kItemCode = QStringLiteral("ItemCode");
const QString kPattern = QStringLiteral("StylePattern");

// Keeps typing within the column's width.
void limitToColumn(QLineEdit *edit, db::Database &db, const QString &table, const QString &field)
{
    // A missing column, or a width of zero or less, leaves the edit without a length limit.
    if (const db::ColumnInfo *c = db.tableInfo(table).column(field); c && c->width > 0)
        edit->setMaxLength(c->width);
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// ------------------------------------------------------------- TStyleListForm

TStyleListForm::TStyleListForm(QWidget *parent) : TBaseListDBForm(parent, MakeLookupModel)
{
    setWindowTitle(QStringLiteral("款式"));
}

void TStyleListForm::InitDataSets()
{
    TBaseListDBForm::InitDataSets();
    TableName = kStyle;
    KeyField = kStyleCode;
    EditFormClass = QStringLiteral("TStyleEditForm");
    // The static_cast depends on DataSourceH being a LookupModel, which the constructor requests
    // by passing MakeLookupModel to the base.
    auto *model = static_cast<LookupModel *>(DataSourceH);
    model->setColumns({Column("StyleCode", "款式编号", 110), Column("StyleName", "款式名称", 200),
                       Column("StyleClassCode", "分类编号", 90), Column("StyleClassName", "分类名称", 120),
                       Column("Unit", "单位", 60)});
    // Each row's StyleClassName is shown by looking up its StyleClassCode in choices read once
    // here from TStyleClass.
    model->addLookup(QStringLiteral("StyleClassName"), QStringLiteral("StyleClassCode"),
                       readChoices(TDM::connection(), QStringLiteral("Select StyleClassCode,StyleClassName From TStyleClass"),
                                   QStringLiteral("StyleClassCode"), QStringLiteral("StyleClassName")));
}

// ------------------------------------------------------------- TStyleEditForm

TStyleEditForm::TStyleEditForm(QWidget *parent) : TBaseEditDBForm(parent)
{
    setWindowTitle(QStringLiteral("款式"));
    // Both detail sets have the form as QObject parent, so they are destroyed with it.
    ClientDataSet_StyleColor = new db::DataSet(this);
    ClientDataSet_StyleColor->setObjectName(QStringLiteral("ClientDataSet_StyleColor"));
    ClientDataSet_StylePattern = new db::DataSet(this);
    ClientDataSet_StylePattern->setObjectName(QStringLiteral("ClientDataSet_StylePattern"));

    auto *layout = new QVBoxLayout(PanelD);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildHeader());
    PageControl = new QTabWidget(PanelD);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // 8 cup boxes in rows of 4, and kSizeCount size boxes in rows of 6. buildBoxes fills the
    // lists; the loops below then give each box its name.
    TabSheet_CupCode = buildBoxes(QStringLiteral("罩杯%1"), 8, 4, LabeledEdit_CupCode);
    TabSheet_CupCode->setObjectName(QStringLiteral("TabSheet_CupCode"));
    TabSheet_Size = buildBoxes(QStringLiteral("尺码%1"), kSizeCount, 6, LabeledEdit_Size);
    TabSheet_Size->setObjectName(QStringLiteral("TabSheet_Size"));
    for (int i = 0; i < LabeledEdit_CupCode.size(); ++i)
        LabeledEdit_CupCode[i]->setObjectName(QStringLiteral("LabeledEdit_CupCode%1").arg(i + 1));
    for (int i = 0; i < LabeledEdit_Size.size(); ++i)
        LabeledEdit_Size[i]->setObjectName(QStringLiteral("LabeledEdit_Size%1").arg(i + 1));
    // colours and pictures: detail grids saved with the style
    TabSheet_Color = new QWidget(PageControl);
    TabSheet_Color->setObjectName(QStringLiteral("TabSheet_Color"));
    Panel_Color = new TDetailGridPanel(ClientDataSet_StyleColor, QStringLiteral("Color"), QStringLiteral("颜色"), TabSheet_Color);
    (new QVBoxLayout(TabSheet_Color))->addWidget(Panel_Color);
    // The grid is created by the panel; the form only keeps a pointer to it and renames it.
    DBGrid_StyleColor = Panel_Color->Grid;
    DBGrid_StyleColor->setObjectName(QStringLiteral("DBGrid_StyleColor"));
    TabSheet_Pattern = new QWidget(PageControl);
    TabSheet_Pattern->setObjectName(QStringLiteral("TabSheet_Pattern"));
    Panel_Pattern = new TDetailGridPanel(ClientDataSet_StylePattern, QStringLiteral("Pattern"), QStringLiteral("图样"),
                                         TabSheet_Pattern);
    DBGrid_StylePattern = Panel_Pattern->Grid;
    DBGrid_StylePattern->setObjectName(QStringLiteral("DBGrid_StylePattern"));
    // The picture panel shares the pattern data set, showing its StylePattern field for the
    // current pattern row beside the pattern grid.
    Panel_Picture = new TPicturePanel(ClientDataSet_StylePattern, QStringLiteral("StylePattern"), TabSheet_Pattern);
    Image_StylePattern = Panel_Picture->Image;
    Image_StylePattern->setObjectName(QStringLiteral("Image_StylePattern"));
    CheckBox_Stretch = Panel_Picture->CheckBox_Stretch;
    auto *patternLayout = new QHBoxLayout(TabSheet_Pattern);
    // Grid and picture share the tab width in a 2:3 ratio.
    patternLayout->addWidget(Panel_Pattern, 2);
    patternLayout->addWidget(Panel_Picture, 3);
    for (TDetailGridPanel *p : {Panel_Color, Panel_Pattern})
        p->setMissingOwnerText(QStringLiteral("请先输入款式编号！"));
    PageControl->addTab(TabSheet_CupCode, QStringLiteral("罩杯"));
    PageControl->addTab(TabSheet_Size, QStringLiteral("款式尺码"));
    PageControl->addTab(TabSheet_Color, QStringLiteral("款式颜色"));
    PageControl->addTab(TabSheet_Pattern, QStringLiteral("款式图样"));
    layout->addWidget(PageControl, 1);
    addDetailSet(ClientDataSet_StyleColor);
    addDetailSet(ClientDataSet_StylePattern);

    // A new colour row gets ItemOrder from the row count, the style code being edited, and an
    // ItemCode from the TStyleColorItemCode serial. ItemCode is the key the colour set writes back
    // by, as set in LocateRecord.
    Panel_Color->onNewRow([this](db::DataSet &ds) {
        ds.setValue(QStringLiteral("ItemOrder"), ds.rowCount());
        ds.setValue(kStyleCode, CurrentCode);
        ds.setValue(kItemCode, GetSerial(QStringLiteral("TStyleColorItemCode")));
    });
    Panel_Pattern->onNewRow([this](db::DataSet &ds) {
        // Pattern codes are the row count as text, which is why the pattern query below sorts them
        // textually.
        ds.setValue(QStringLiteral("StylePatternCode"), QString::number(ds.rowCount()));
        ds.setValue(kStyleCode, CurrentCode);
        ds.setValue(kItemCode, GetSerial(QStringLiteral("TStylePatternItemCode")));
    });
}

QWidget *TStyleEditForm::buildHeader()
{
    auto *w = new QWidget(PanelD);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    Edit_StyleCode = new QLineEdit(w);
    Edit_StyleCode->setObjectName(QStringLiteral("Edit_StyleCode"));
    ComboBox_StyleClass = new QComboBox(w);
    ComboBox_StyleClass->setObjectName(QStringLiteral("ComboBox_StyleClass"));
    Edit_StyleName = new QLineEdit(w);
    Edit_StyleName->setObjectName(QStringLiteral("Edit_StyleName"));
    Edit_Unit = new QLineEdit(w);
    Edit_Unit->setObjectName(QStringLiteral("Edit_Unit"));
    Memo_Remark = new QPlainTextEdit(w);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    // Three lines of the current font plus 12 pixels.
    Memo_Remark->setFixedHeight(Memo_Remark->fontMetrics().height() * 3 + 12);
    g->addWidget(label("Label_StyleCode", QStringLiteral("款式编号"), w), 0, 0);
    g->addWidget(Edit_StyleCode, 0, 1);
    g->addWidget(label("Label_StyleClass", QStringLiteral("款式分类"), w), 0, 2);
    g->addWidget(ComboBox_StyleClass, 0, 3);
    g->addWidget(label("Label_StyleName", QStringLiteral("款式名称"), w), 1, 0);
    g->addWidget(Edit_StyleName, 1, 1);
    g->addWidget(label("Label_Unit", QStringLiteral("单    位"), w), 1, 2);
    g->addWidget(Edit_Unit, 1, 3);
    g->addWidget(label("Label_Remark", QStringLiteral("款式说明"), w), 2, 0, Qt::AlignTop);
    g->addWidget(Memo_Remark, 2, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return w;
}

QWidget *TStyleEditForm::buildBoxes(const QString &captionPattern, int count, int perRow, QList<QLineEdit *> &boxes)
{
    auto *page = new QWidget(PageControl);
    auto *g = new QGridLayout(page);
    // Box i sits in column i % perRow, with its caption on the even row 2*(i/perRow) and the box
    // on the odd row below. Example: count 8, perRow 4 puts i = 5 with its caption in row 2, its
    // box in row 3, column 1.
    for (int i = 0; i < count; ++i) {
        // a labelled edit: the caption above its box
        auto *l = new QLabel(captionPattern.arg(i + 1), page);
        auto *e = new QLineEdit(page);
        l->setBuddy(e);
        g->addWidget(l, (i / perRow) * 2, i % perRow);
        g->addWidget(e, (i / perRow) * 2 + 1, i % perRow);
        boxes << e;
    }
    // With 8 boxes in rows of 4 there are 2 pairs of rows (0-3), so row 4 stretches and keeps the
    // boxes at the top. Rounding up counts a partly filled last row.
    g->setRowStretch(2 * ((count + perRow - 1) / perRow), 1);
    return page;
}

void TStyleEditForm::InitDataSets()
{
    TBaseEditDBForm::InitDataSets();
    TableName = kStyle;
    KeyField = kStyleCode;
    BindKeyEdit(Edit_StyleCode);
    Fields.text(Edit_StyleCode, kStyleCode);
    Fields.text(Edit_StyleName, QStringLiteral("StyleName"));
    Fields.code(ComboBox_StyleClass, QStringLiteral("StyleClassCode"));
    Fields.text(Edit_Unit, QStringLiteral("Unit"));
    Fields.memo(Memo_Remark, QStringLiteral("Remark"));
    db::Database &conn = TDM::connection();
    // Header edits are capped by TStyle's column widths, and each box by its own table's column.
    // Size boxes take their column name from sizeField for the 1-based index.
    Fields.limitWidths(conn, kStyle);
    for (int i = 0; i < LabeledEdit_CupCode.size(); ++i)
        limitToColumn(LabeledEdit_CupCode[i], conn, QStringLiteral("TStyleCupCode"), QStringLiteral("CupCode%1").arg(i + 1));
    for (int i = 0; i < LabeledEdit_Size.size(); ++i)
        limitToColumn(LabeledEdit_Size[i], conn, QStringLiteral("TStyleSize"), sizeField(i + 1));

    Panel_Color->Model->setColumns({Column("ItemOrder", "序号", 50, true), Column("ColorCode", "颜色编号", 100, true),
                                    Column("ColorName", "颜色名称", 160)});
    // The colour grid shows ColorName by looking up ColorCode in TColor's choices, which also
    // carry ColorValue.
    Panel_Color->Model->addLookup(QStringLiteral("ColorName"), QStringLiteral("ColorCode"),
                                  readChoices(conn, QStringLiteral("Select * from TColor"), QStringLiteral("ColorCode"),
                                              QStringLiteral("ColorName"), QStringLiteral("ColorValue")));
    Panel_Pattern->Model->setColumns({Column("StylePatternCode", "编号", 50, true), Column("StylePatternName", "图样名称", 150)});

    // Cleared first so the class tree is filled into an empty combo each time InitDataSets runs.
    ComboBox_StyleClass->clear();
    FillCodeTree(ComboBox_StyleClass, QStringLiteral("TStyleClass"), QStringLiteral("StyleClassCode"), 1, QString(),
                 QStringLiteral("ParentStyleClassCode"), QStringLiteral("StyleClassName"));
    PageControl->setCurrentIndex(0);
}

void TStyleEditForm::showEvent(QShowEvent *e)
{
    TBaseEditDBForm::showEvent(e);
    // The cup tab is visible only when FactoryType in the SYSTEM section reads 1. A missing value
    // defaults to 0, which hides that tab and opens the size tab instead.
    const bool cups = ReadSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"),
                                  QStringLiteral("FactoryType"), QStringLiteral("0"))
                      == QLatin1String("1");
    PageControl->setTabVisible(PageControl->indexOf(TabSheet_CupCode), cups);
    PageControl->setCurrentWidget(cups ? TabSheet_CupCode : TabSheet_Size);
}

void TStyleEditForm::LocateRecord(const QString &code)
{
    TBaseEditDBForm::LocateRecord(code);
    // Both details are closed first, so a blank code leaves them closed instead of showing the
    // previous style's rows.
    ClientDataSet_StyleColor->close();
    ClientDataSet_StylePattern->close();
    if (code.isEmpty())
        return;
    db::Database &conn = TDM::connection();
    ClientDataSet_StyleColor->open(conn, QStringLiteral("Select * From TStyleColor Where StyleCode=? Order By ItemOrder"), {code});
    // Colour rows are written back to TStyleColor keyed on ItemCode, the serial given to each new
    // row.
    ClientDataSet_StyleColor->setUpdateTable(QStringLiteral("TStyleColor"), {kItemCode});
    // fillBoxes queries by CurrentCode, not by the code argument.
    fillBoxes(QStringLiteral("TStyleCupCode"), QStringLiteral("CupCode%1"), LabeledEdit_CupCode);
    fillBoxes(QStringLiteral("TStyleSize"), QStringLiteral("Size%1"), LabeledEdit_Size);
    // codes as text: a tenth picture ("10") comes between "1" and "2"
    ClientDataSet_StylePattern->open(conn, QStringLiteral("Select * From TStylePattern Where StyleCode=? Order By StylePatternCode"),
                                     {code});
    ClientDataSet_StylePattern->setUpdateTable(QStringLiteral("TStylePattern"), {kItemCode});
}

void TStyleEditForm::fillBoxes(const QString &table, const QString &fieldPattern, const QList<QLineEdit *> &boxes)
{
    db::Query q(TDM::connection());
    q.exec(QStringLiteral("Select * From %1 Where StyleCode=?").arg(table), {CurrentCode});
    // Only the first matching row is read. With none, every box is cleared so the previous style's
    // values do not remain.
    const bool found = q.next();
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(found ? q.value(fieldPattern.arg(i + 1)).toString() : QString());
}

void TStyleEditForm::writeBoxes(const QString &table, const QString &fieldPattern, const QList<QLineEdit *> &boxes)
{
    // the style's one row: changed when it exists, added when not
    db::Database &conn = TDM::connection();
    // Example with two boxes: the update reads "Set Size1=?, Size2=? Where StyleCode=?", taking
    // the trimmed box texts and then the style code as parameters.
    QStringList fields, marks;
    QVariantList values;
    for (int i = 0; i < boxes.size(); ++i) {
        fields << fieldPattern.arg(i + 1);
        marks << QStringLiteral("?");
        values << boxes[i]->text().trimmed();
    }
    // The value exec returns is taken as the number of rows changed; zero means the style has no
    // row yet, so one is inserted.
    const int changed = conn.exec(QStringLiteral("Update %1 Set %2=? Where StyleCode=?")
                                      .arg(table, fields.join(QStringLiteral("=?, "))),
                                  values + QVariantList{CurrentCode});
    // The insert lists StyleCode first, so its value leads the parameter list.
    if (changed == 0)
        conn.exec(QStringLiteral("Insert Into %1 (StyleCode, %2) Values (?, %3)")
                      .arg(table, fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                  QVariantList{CurrentCode} + values);
}

void TStyleEditForm::SaveRecord()
{
    // A code of only spaces counts as blank, and the throw stops the save before the base writes
    // anything.
    if (Edit_StyleCode->text().trimmed().isEmpty())
        throw db::DbError(QStringLiteral("款式编号不能为空！"));
    TBaseEditDBForm::SaveRecord();
}

void TStyleEditForm::SaveDetails(db::SaveUnit &unit)
{
    // Order within the unit: colour rows, then the cup-code and size rows as one step, then
    // pattern rows.
    unit.add(ClientDataSet_StyleColor);
    unit.add([this] {
        writeBoxes(QStringLiteral("TStyleCupCode"), QStringLiteral("CupCode%1"), LabeledEdit_CupCode);
        writeBoxes(QStringLiteral("TStyleSize"), QStringLiteral("Size%1"), LabeledEdit_Size);
    });
    unit.add(ClientDataSet_StylePattern);
}

} // namespace qorvan::masterdata
