/*
 * Builds the stock summary window in one of two modes, overall or per warehouse, chosen once in
 * the constructor and kept in ByWareHouse. The constructor lays out filter boxes, some with pick
 * buttons. InitDataSets sets read-only grid columns to match the mode. QueryData reads the boxes
 * into a StockFilter, turns it into a condition and SQL for that mode, and reopens the data set
 * with the condition's binds.
 */
#include "stocksumforms.h"
#include "db/dataset.h"
#include "dm.h"
#include "messages.h"
#include "namedcontrols.h"
#include "seldialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan::inventory {

namespace {

// Codes as the pick dialogs give them to a box: quoted, comma-separated.
QString quotedList(const QStringList &codes)
{
    // Doubles any quote inside a code, then quotes it: the codes A and O'K give 'A','O''K'. An
    // empty list gives an empty string.
    QStringList q;
    for (QString c : codes)
        q << QLatin1Char('\'') + c.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return q.join(QLatin1Char(','));
}

} // namespace

TStorageSumForm::TStorageSumForm(bool byWareHouse, QWidget *parent) : TBaseStatForm(parent), ByWareHouse(byWareHouse)
{
    setObjectName(byWareHouse ? QStringLiteral("TStorageSumByWareHouseMaterialUnitForm") : QStringLiteral("TStorageSumByMaterialUnitForm"));
    setWindowTitle(byWareHouse ? QStringLiteral("物料分仓库存") : QStringLiteral("物料库存汇总"));
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_Filter"));
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(6, 6, 6, 4);
    // place puts three label/box pairs on each grid row. Slot 4 lands on row 1, with its label in
    // column 2 and its box in column 3.
    int slot = 0;
    auto place = [&](const char *label, QWidget *box) {
        g->addWidget(new QLabel(QString::fromUtf8(label), panel), slot / 3, (slot % 3) * 2);
        g->addWidget(box, slot / 3, (slot % 3) * 2 + 1);
        ++slot;
    };
    auto withPick = [&](const char *name, const char *button, bool (*pick)(QStringList &)) {
        auto *w = new QWidget(panel);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        QLineEdit *edit = NamedLineEdit(name, w);
        QToolButton *b = NamedPickButton(button, w);
        h->addWidget(edit, 1);
        h->addWidget(b);
        // The box text changes only when the dialog returns true with at least one code. A
        // cancelled or empty pick keeps what the user typed.
        connect(b, &QToolButton::clicked, this, [edit, pick] {
            RunGuarded([edit, pick] {
                QStringList codes;
                if (pick(codes) && !codes.isEmpty())
                    edit->setText(quotedList(codes));
            });
        });
        return std::pair{w, edit};
    };
    auto [materials, materialEdit] = withPick("Edit_MaterialCode", "SpeedButton_SelMaterial", SelectMaterials);
    Edit_MaterialCode = materialEdit;
    place("物料编号", materials);
    Edit_MaterialName = NamedLineEdit("Edit_MaterialName", panel);
    place("物料名称", Edit_MaterialName);
    Edit_MaterialSpec = NamedLineEdit("Edit_MaterialSpec", panel);
    place("物料规格", Edit_MaterialSpec);
    auto [classes, classEdit] = withPick("Edit_MaterialClassCode", "SpeedButton_SelMaterialClass", SelectMaterialClasses);
    Edit_MaterialClassCode = classEdit;
    place("物料分类", classes);
    Edit_Unit = NamedLineEdit("Edit_Unit", panel);
    place("单    位", Edit_Unit);
    // Only the per-warehouse window builds this box, and filter() checks for it before reading it.
    if (byWareHouse) {
        auto [houses, houseEdit] = withPick("Edit_WareHouseCode", "SpeedButton_SelWareHouse", SelectWareHouses);
        Edit_WareHouseCode = houseEdit;
        place("仓    库", houses);
    }
    // Only the box columns stretch; the label columns keep their natural width.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    // The filter panel goes at index 1 of the window's vertical layout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, panel);
    // This runs after every box exists, the warehouse box included. Enter in any box then starts
    // the query.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, Action_Query, &QAction::trigger);
}

void TStorageSumForm::InitDataSets()
{
    QList<db::ColumnDef> cols;
    if (ByWareHouse)
        cols << Column("WareHouseCode", "仓库", 60) << Column("WareHouseName", "仓库名称", 90);
    cols << Column("MaterialCode", "物料编号", 80) << Column("MaterialName", "物料名称", 120) << Column("MaterialSpec", "规格", 150)
         << Column("Unit", "单位", 45) << Column("MaterialClassCode", "物料分类", 70) << Column("MaterialClassName", "分类名称", 90)
         << Column("MaterialQty", "数量", 90);
    // This must follow the append so that it sets MaterialQty, which is the last column at this
    // point.
    cols.last().decimals = 2;
    // Price and amount appear only in the overall mode. Price keeps 4 decimals and amount keeps 2.
    // Amount is also the only summed field, and only in this mode.
    if (!ByWareHouse) {
        cols << Column("MaterialPrice", "单价", 80) << Column("MaterialAmount", "金额", 100);
        cols[cols.size() - 2].decimals = 4;
        cols.last().decimals = 2;
    }
    for (db::ColumnDef &c : cols)
        c.readOnly = true;
    DataSourceH->setColumns(cols);
    DBGridH->setCountField(QStringLiteral("MaterialCode"));
    DBGridH->setSumFields(ByWareHouse ? QStringList{} : QStringList{QStringLiteral("MaterialAmount")});
}

StockFilter TStorageSumForm::filter() const
{
    StockFilter f;
    f.materials = Edit_MaterialCode->text();
    f.name = Edit_MaterialName->text();
    f.spec = Edit_MaterialSpec->text();
    f.classes = Edit_MaterialClassCode->text();
    f.unit = Edit_Unit->text();
    if (Edit_WareHouseCode)
        f.wareHouses = Edit_WareHouseCode->text();
    return f;
}

void TStorageSumForm::QueryData()
{
    ShowBusyInfo();
    const Where w = stockCondition(filter(), ByWareHouse);
    // The data set is closed first so that opening it again replaces the previous result with the
    // new query's rows.
    ClientDataSetH->close();
    ClientDataSetH->open(TDM::connection(), stockSumSql(ByWareHouse, w), w.binds);
    HideBusyInfo();
}

} // namespace qorvan::inventory
