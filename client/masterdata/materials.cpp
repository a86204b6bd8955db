/*
 * Implements the material list and the material edit window, whose header holds units, a
 * conversion rate, a waste rate and stock limits, and whose tab holds a grid of the material's
 * colours. Text, code and check fields are bound through Fields, but the unit boxes and number
 * boxes are moved by hand: ShowRecord fills them with numberText, and StoreRecord reads them back
 * with numberValue. Colour rows live in a detail data set. LocateRecord reopens that set for each
 * material, and SaveRecord stamps the final material code on every colour row before the base save
 * runs.
 */
#include "materials.h"
#include "db/query.h"
#include "db/values.h"
#include "dm.h"
#include "messages.h"
#include "namedcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qorvan::masterdata {

namespace {

const QString kMaterial = QStringLiteral("TMaterial");
const QString kMaterialCode = QStringLiteral("MaterialCode");
const QString kItemCode = QStringLiteral("ItemCode");
const QString kItemOrder = QStringLiteral("ItemOrder");
const QString kWasteRate = QStringLiteral("WasteRate");

// The list shows the waste rate as a percentage.
class MaterialListModel : public LookupModel {
public:
    using LookupModel::LookupModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant v = LookupModel::data(index, role);
        // Only the display text of the waste-rate column gets the sign, so 5 shows as "5%" while
        // edit and sort roles keep the raw value. A NULL rate stays blank rather than showing a
        // lone "%".
        if (role == Qt::DisplayRole && index.isValid() && columns().value(index.column()).field == kWasteRate
            && !v.toString().isEmpty())
            return v.toString() + QLatin1Char('%');
        return v;
    }
};

QLineEdit *numberBox(const char *name, QWidget *parent)
{
    auto *e = NamedLineEdit(name, parent);
    auto *v = new QDoubleValidator(e);
    // The C locale makes the validator accept '.' as the decimal point whatever the system locale
    // is. This matches numberValue, which parses with QLocale::c(). StandardNotation rejects
    // exponent forms such as "1e3".
    v->setLocale(QLocale::c());
    v->setNotation(QDoubleValidator::StandardNotation);
    e->setValidator(v);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QComboBox *unitBox(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    // The list can be typed into, but typed units are not added to the drop-down. The list is
    // refilled from the table after each save.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A number box's text as a value: empty stores NULL; anything else must be a number.
QVariant numberValue(const QLineEdit *box, const QString &caption)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok)
        throw db::DbError(QStringLiteral("“%1”不是有效的数字：%2").arg(caption, text));
    return v;
}

QString numberText(const QVariant &v)
{
    // This is the inverse of numberValue: a NULL column shows as an empty box, and any other value
    // goes to db::displayText as a double.
    return v.isNull() ? QString() : db::displayText(v.toDouble(), -1);
}

} // namespace

// ---------------------------------------------------------- TMaterialListForm

TMaterialListForm::TMaterialListForm(QWidget *parent)
    : TBaseListDBForm(parent, [](db::DataSet *ds, QObject *owner) -> db::DataSetModel * {
          // The factory makes the base list use MaterialListModel, so the waste-rate column gets
          // its percent sign.
          return new MaterialListModel(ds, owner);
      })
{
    setWindowTitle(QStringLiteral("物料"));
}

void TMaterialListForm::InitDataSets()
{
    TBaseListDBForm::InitDataSets();
    TableName = kMaterial;
    KeyField = kMaterialCode;
    EditFormClass = QStringLiteral("TMaterialEditForm");
    auto *model = static_cast<LookupModel *>(DataSourceH);
    model->setColumns({Column("MaterialCode", "物料编号", 100), Column("MaterialName", "物料名称", 180),
                       Column("MaterialClassCode", "分类编号", 80), Column("MaterialClassName", "分类名称", 100),
                       Column("MaterialSpec", "物料规格", 100), Column("WasteRate", "损耗率", 60),
                       Column("PackUnit", "包装单位", 70), Column("UnitRate", "换算系数", 70),
                       Column("MaterialUnit", "基本单位", 70)});
    // The class-name column is filled from TMaterialClass by looking up each row's
    // MaterialClassCode. The choices are read once, when the data sets are set up.
    model->addLookup(QStringLiteral("MaterialClassName"), QStringLiteral("MaterialClassCode"),
                     readChoices(TDM::connection(), QStringLiteral("Select MaterialClassCode,MaterialClassName from TMaterialClass"),
                                 QStringLiteral("MaterialClassCode"), QStringLiteral("MaterialClassName")));
}

void TMaterialListForm::openData()
{
    TBaseListDBForm::openData();
    // Runs after the base has opened the data, once the grid columns exist. The code column is
    // hidden because the looked-up class name is shown beside it.
    DBGridH->view()->setColumnHidden(DataSourceH->columnOfField(QStringLiteral("MaterialClassCode")), true);
}

// ---------------------------------------------------------- TMaterialEditForm

TMaterialEditForm::TMaterialEditForm(QWidget *parent) : TBaseEditDBForm(parent)
{
    setWindowTitle(QStringLiteral("物料"));
    ClientDataSet_MaterialColor = new db::DataSet(this);
    ClientDataSet_MaterialColor->setObjectName(QStringLiteral("ClientDataSet_MaterialColor"));
    auto *layout = new QVBoxLayout(PanelD);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildHeader());
    PageControl = new QTabWidget(PanelD);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheet_Color = new QWidget(PageControl);
    TabSheet_Color->setObjectName(QStringLiteral("TabSheet_Color"));
    // The colour rows are edited in a detail grid bound to ClientDataSet_MaterialColor.
    Panel_Color = new TDetailGridPanel(ClientDataSet_MaterialColor, QStringLiteral("Color"), QString(), TabSheet_Color);
    Panel_Color->setMissingOwnerText(QStringLiteral("请先输入物料编号！"));
    Panel_Color->setOrderField(kItemOrder);
    Panel_Color->BitBtn_Up->hide();
    // Only adding and deleting are offered; rows keep the order given by ItemOrder at creation.
    Panel_Color->BitBtn_Down->hide();
    (new QVBoxLayout(TabSheet_Color))->addWidget(Panel_Color);
    DBGrid_MaterialColor = Panel_Color->Grid;
    DBGrid_MaterialColor->setObjectName(QStringLiteral("DBGrid_MaterialColor"));
    PageControl->addTab(TabSheet_Color, QStringLiteral("物料颜色"));
    layout->addWidget(PageControl, 1);
    // Registers the colour set as a detail of the edit form, so it is part of the form's data
    // sets.
    addDetailSet(ClientDataSet_MaterialColor);

    Panel_Color->onNewRow([this](db::DataSet &ds) {
        // ItemOrder takes the row count at the moment the row is added. CurrentCode may still be
        // empty or old here; SaveRecord fixes that. ItemCode comes from the TMaterialColorItemCode
        // serial.
        ds.setValue(kItemOrder, ds.rowCount());
        ds.setValue(kMaterialCode, CurrentCode);
        ds.setValue(kItemCode, GetSerial(QStringLiteral("TMaterialColorItemCode")));
    });
    // the row goes when the material is saved, not at once
    disconnect(Panel_Color->BitBtn_Delete, &QPushButton::clicked, nullptr, nullptr);
    // RunGuarded wraps deleteColour, so a thrown error is handled like the form's other actions.
    connect(Panel_Color->BitBtn_Delete, &QPushButton::clicked, this, [this] { RunGuarded([this] { deleteColour(); }); });
}

QWidget *TMaterialEditForm::buildHeader()
{
    auto *w = new QWidget(PanelD);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    Edit_MaterialCode = NamedLineEdit("Edit_MaterialCode", w);
    Edit_MaterialName = NamedLineEdit("Edit_MaterialName", w);
    Edit_MaterialSpec = NamedLineEdit("Edit_MaterialSpec", w);
    ComboBox_MaterialClass = new QComboBox(w);
    ComboBox_MaterialClass->setObjectName(QStringLiteral("ComboBox_MaterialClass"));
    ComboBox_MaterialUnit = unitBox("ComboBox_MaterialUnit", w);
    ComboBox_PackUnit = unitBox("ComboBox_PackUnit", w);
    Edit_UnitRate = numberBox("Edit_UnitRate", w);
    Edit_WasteRate = numberBox("Edit_WasteRate", w);
    Edit_MaxQty = numberBox("Edit_MaxQty", w);
    Edit_MinQty = numberBox("Edit_MinQty", w);
    CheckBox_Stopped = new QCheckBox(QStringLiteral("暂停使用"), w);
    CheckBox_Stopped->setObjectName(QStringLiteral("CheckBox_Stopped"));

    g->addWidget(NamedLabel("Label_MaterialCode", QStringLiteral("物料编号"), w), 0, 0);
    g->addWidget(Edit_MaterialCode, 0, 1);
    g->addWidget(NamedLabel("Label_MaterialName", QStringLiteral("物料名称"), w), 0, 2);
    g->addWidget(Edit_MaterialName, 0, 3);
    g->addWidget(NamedLabel("Label_MaterialSpec", QStringLiteral("规    格"), w), 1, 0);
    g->addWidget(Edit_MaterialSpec, 1, 1);
    g->addWidget(NamedLabel("Label_MaterialClass", QStringLiteral("物料分类"), w), 1, 2);
    g->addWidget(ComboBox_MaterialClass, 1, 3);
    g->addWidget(NamedLabel("Label_MaterialUnit", QStringLiteral("基本单位"), w), 2, 0);
    g->addWidget(ComboBox_MaterialUnit, 2, 1);
    // the pack unit reads as an equation: 1 pack = rate × base unit
    g->addWidget(NamedLabel("Label_PackUnit", QStringLiteral("包装单位"), w), 2, 2);
    g->addWidget(ComboBox_PackUnit, 2, 3);
    g->addWidget(NamedLabel("Label_UnitRate", QStringLiteral("换算系数"), w), 3, 0);
    auto *equation = new QHBoxLayout;
    auto *packUnit = NamedLabel("Label_RatePackUnit", QString(), w);
    equation->addWidget(packUnit);
    equation->addWidget(NamedLabel("Label_Equals", QStringLiteral("＝"), w));
    equation->addWidget(Edit_UnitRate, 2);
    equation->addWidget(NamedLabel("Label_Times", QStringLiteral("×"), w));
    auto *baseUnit = NamedLabel("Label_BaseUnit", QString(), w);
    equation->addWidget(baseUnit, 1);
    // The equation labels follow the unit boxes as they change. For example, pack unit "box", rate
    // 12 and base unit "pcs" read "1 box ＝ 12 × pcs".
    connect(ComboBox_MaterialUnit, &QComboBox::currentTextChanged, baseUnit, &QLabel::setText);
    connect(ComboBox_PackUnit, &QComboBox::currentTextChanged, packUnit, [packUnit](const QString &unit) {
        // An empty pack unit blanks the label instead of showing "1 " alone.
        packUnit->setText(unit.isEmpty() ? QString() : QStringLiteral("1 ") + unit);
    });
    g->addLayout(equation, 3, 1);
    g->addWidget(NamedLabel("Label_WasteRate", QStringLiteral("损 耗 率"), w), 3, 2);
    auto *waste = new QHBoxLayout;
    waste->addWidget(Edit_WasteRate, 1);
    waste->addWidget(NamedLabel("Label_Percent", QStringLiteral("％"), w));
    g->addLayout(waste, 3, 3);
    g->addWidget(NamedLabel("Label_MaxQty", QStringLiteral("库存上限"), w), 4, 0);
    g->addWidget(Edit_MaxQty, 4, 1);
    g->addWidget(NamedLabel("Label_MinQty", QStringLiteral("库存下限"), w), 4, 2);
    g->addWidget(Edit_MinQty, 4, 3);
    g->addWidget(CheckBox_Stopped, 5, 1);
    // Only the edit columns 1 and 3 stretch; the label columns keep their natural width.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return w;
}

void TMaterialEditForm::InitDataSets()
{
    TBaseEditDBForm::InitDataSets();
    TableName = kMaterial;
    KeyField = kMaterialCode;
    // The code edit is bound as the key edit. The unit boxes and number boxes are left out of
    // Fields and moved by hand in ShowRecord and StoreRecord.
    BindKeyEdit(Edit_MaterialCode);
    Fields.text(Edit_MaterialCode, kMaterialCode);
    Fields.text(Edit_MaterialName, QStringLiteral("MaterialName"));
    Fields.text(Edit_MaterialSpec, QStringLiteral("MaterialSpec"));
    Fields.code(ComboBox_MaterialClass, QStringLiteral("MaterialClassCode"));
    Fields.check(CheckBox_Stopped, QStringLiteral("Stopped"));
    db::Database &conn = TDM::connection();
    // Limits the bound edits to the TMaterial column widths. The unit boxes are not in Fields, so
    // they get their limits separately just below.
    Fields.limitWidths(conn, kMaterial);
    for (auto [box, field] : {std::pair{ComboBox_MaterialUnit, "MaterialUnit"}, std::pair{ComboBox_PackUnit, "PackUnit"}}) {
        LimitToColumn(box->lineEdit(), conn, kMaterial, QString::fromLatin1(field));
        FillDistinctValues(box, kMaterial, QString::fromLatin1(field));
        // FillDistinctValues would otherwise leave the first unit selected. With no selection, a
        // new record starts with empty units.
        box->setCurrentIndex(-1);   // offered, not chosen
    }
    // Cleared before filling, so calling InitDataSets again does not duplicate the class entries.
    ComboBox_MaterialClass->clear();
    FillCodeTree(ComboBox_MaterialClass, QStringLiteral("TMaterialClass"), QStringLiteral("MaterialClassCode"), 1, QString(),
                 QStringLiteral("ParentMaterialClassCode"), QStringLiteral("MaterialClassName"));

    Panel_Color->Model->setColumns({Column("ItemOrder", "序号", 50, true), Column("ColorCode", "色号", 100),
                                    Column("ColorName", "颜色", 160)});
    // The colour name is looked up from ColorCode, with ColorValue read as a third column of the
    // choices.
    Panel_Color->Model->addLookup(QStringLiteral("ColorName"), QStringLiteral("ColorCode"),
                                  readChoices(conn, QStringLiteral("Select * from TColor"), QStringLiteral("ColorCode"),
                                              QStringLiteral("ColorName"), QStringLiteral("ColorValue")));
    PageControl->setCurrentIndex(0);
}

void TMaterialEditForm::ClearRecord(bool empty)
{
    // The base clears the bound fields first. The defaults for a new material are rate 1, and 0
    // for waste and both stock limits.
    TBaseEditDBForm::ClearRecord(empty);
    ComboBox_MaterialUnit->setCurrentText(QString());
    ComboBox_PackUnit->setCurrentText(QString());
    Edit_UnitRate->setText(QStringLiteral("1"));
    Edit_WasteRate->setText(QStringLiteral("0"));
    Edit_MaxQty->setText(QStringLiteral("0"));
    Edit_MinQty->setText(QStringLiteral("0"));
}

void TMaterialEditForm::ShowRecord()
{
    TBaseEditDBForm::ShowRecord();
    ComboBox_MaterialUnit->setCurrentText(QueryH->value(QStringLiteral("MaterialUnit")).toString());
    ComboBox_PackUnit->setCurrentText(QueryH->value(QStringLiteral("PackUnit")).toString());
    Edit_UnitRate->setText(numberText(QueryH->value(QStringLiteral("UnitRate"))));
    Edit_WasteRate->setText(numberText(QueryH->value(kWasteRate)));
    Edit_MaxQty->setText(numberText(QueryH->value(QStringLiteral("MaxQty"))));
    Edit_MinQty->setText(numberText(QueryH->value(QStringLiteral("MinQty"))));
}

void TMaterialEditForm::StoreRecord()
{
    // bills divide by the rate: an empty or zero rate would break them later
    const QVariant rate = numberValue(Edit_UnitRate, QStringLiteral("换算系数"));
    // The check runs before the base StoreRecord, so an invalid rate stops the save before any
    // field is written to QueryH. For example, "" and "0" throw here, and "abc" already throws in
    // numberValue.
    if (rate.isNull() || rate.toDouble() <= 0)
        throw db::DbError(QStringLiteral("换算系数必须大于0：一个包装单位至少含有一些基本单位。"));
    TBaseEditDBForm::StoreRecord();
    QueryH->setValue(QStringLiteral("MaterialUnit"), ComboBox_MaterialUnit->currentText().trimmed());
    QueryH->setValue(QStringLiteral("PackUnit"), ComboBox_PackUnit->currentText().trimmed());
    QueryH->setValue(QStringLiteral("UnitRate"), rate);
    // Unlike the rate, the waste rate and stock limits may be left empty and are then stored as
    // NULL.
    QueryH->setValue(kWasteRate, numberValue(Edit_WasteRate, QStringLiteral("损 耗 率")));
    QueryH->setValue(QStringLiteral("MaxQty"), numberValue(Edit_MaxQty, QStringLiteral("库存上限")));
    QueryH->setValue(QStringLiteral("MinQty"), numberValue(Edit_MinQty, QStringLiteral("库存下限")));
}

void TMaterialEditForm::LocateRecord(const QString &code)
{
    TBaseEditDBForm::LocateRecord(code);
    // Closing the set first keeps the previous material's colours from remaining. An empty code,
    // as for a new record, leaves the set closed.
    ClientDataSet_MaterialColor->close();
    if (code.isEmpty())
        return;
    ClientDataSet_MaterialColor->open(TDM::connection(),
                                      QStringLiteral("Select * From TMaterialColor Where MaterialCode=? Order By ItemOrder"), {code});
    // Colour row changes are written to TMaterialColor, keyed by ItemCode. The material code can
    // therefore be rewritten without losing the row's identity.
    ClientDataSet_MaterialColor->setUpdateTable(QStringLiteral("TMaterialColor"), {kItemCode});
}

void TMaterialEditForm::SaveRecord()
{
    const QString code = Edit_MaterialCode->text().trimmed();
    // Checked before touching the colour rows, so an empty code never gets stamped onto them.
    if (code.isEmpty())
        throw db::DbError(QStringLiteral("物料编号不能为空！"));
    // colours begun before the code was settled belong to the material saved
    db::DataSet &colours = *ClientDataSet_MaterialColor;
    if (colours.isOpen()) {
        // Posts any colour row still being edited, so the loop sees its values and setValue works
        // on browse-mode rows.
        colours.checkBrowseMode();
        for (int r = 0; r < colours.rowCount(); ++r) {
            // Only rows whose code differs are changed. These are typically rows added while
            // CurrentCode was empty or held a code that was then edited.
            if (colours.valueAt(r, kMaterialCode).toString() != code) {
                colours.moveTo(r);
                colours.setValue(kMaterialCode, code);
                colours.post();
            }
        }
    }
    // The base save runs after the colour rows carry the final code.
    TBaseEditDBForm::SaveRecord();
    // the units typed are offered from now on
    for (auto [box, field] : {std::pair{ComboBox_MaterialUnit, "MaterialUnit"}, std::pair{ComboBox_PackUnit, "PackUnit"}}) {
        const QString typed = box->currentText();
        // Refilling the list resets the box text. The typed unit is therefore saved first and put
        // back afterwards.
        FillDistinctValues(box, kMaterial, QString::fromLatin1(field));
        box->setCurrentText(typed);
    }
}

void TMaterialEditForm::deleteColour()
{
    db::DataSet &colours = *ClientDataSet_MaterialColor;
    // A closed set, for a material not yet located, is treated like an empty one.
    if (!colours.isOpen() || colours.isEmpty()) {
        ShowSystemInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        colours.remove();
}

} // namespace qorvan::masterdata
