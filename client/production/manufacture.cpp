/*
 * Runs the production order window on top of the shared style-order form: it names its own seven
 * tables and adds a production date, three memo pages and a cup-code editor for the quantity grid.
 * The header query holds only the orders passed to holdOrders, so every move to an order first
 * narrows that clause, then reopens the header, then lets the base form locate the record. Prior
 * and next ask the database for the neighbouring bill code instead of walking a loaded list.
 * Printing gathers the shown order into NoticeData, writes it as a spreadsheet file and opens that
 * file with the desktop's program.
 */
#include "manufacture.h"
#include "currentuser.h"
#include "dm.h"
#include "common.h"
#include "messages.h"
#include "print/spreadsheet.h"
#include "seldialogs.h"
#include "sizecolumns.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>

namespace qorvan::production {

namespace {

// Field of the quantity grid's cup column; when the model has no such column, no cup editor is
// installed.
const QString kCupCode = QStringLiteral("CupCode");

// The cup column offers the style's cups; the text stays free.
class CupDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the form's list, not a copy, so an editor opened after loadCupChoices
    // offers the cups of the style shown at that moment.
    CupDelegate(const QStringList *cups, QObject *parent) : QStyledItemDelegate(parent), m_cups(cups) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        // Editable, so a cup that is not in the style's list can still be typed.
        box->setEditable(true);
        box->addItems(*m_cups);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Sets the edit text instead of picking an item, so a stored value that is not among the
        // offered cups is shown unchanged.
        static_cast<QComboBox *>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText().trimmed());
    }

private:
    const QStringList *m_cups;
};

} // namespace

const StyleOrderTables &manufactureTables()
{
    // Built once, on the first call, and shared by every form that asks for it.
    static const StyleOrderTables t{QStringLiteral("TMfrManufacture"),
                                    QStringLiteral("TMfrManufactureCSQty"),
                                    QStringLiteral("TMfrManufactureSizeRequire"),
                                    QStringLiteral("TMfrManufacturePattern"),
                                    QStringLiteral("TMfrManufactureCSQtyItemCode"),
                                    QStringLiteral("TMfrManufactureSizeRequireItemCode"),
                                    QStringLiteral("TMfrManufacturePatternItemCode")};
    return t;
}

TMfrManufactureForm::TMfrManufactureForm(QWidget *parent) : TStyleOrderForm(manufactureTables(), parent)
{
    setWindowTitle(QStringLiteral("生产制单"));
    Action_Preview->setVisible(false);
    Date_Manufacture = new TDateEdit(PanelH);
    Date_Manufacture->setObjectName(QStringLiteral("Date_Manufacture"));
    addHeaderField(QStringLiteral("生产日期"), Date_Manufacture);
    PageControl->setTabText(PageControl->indexOf(TabSheet_Pattern), QStringLiteral("图料"));
    Memo_FactureMain = addMemoPage("Memo_FactureMain", QStringLiteral("制作说明"), QStringLiteral("FactureMain"));
    Memo_PackageDesc = addMemoPage("Memo_PackageDesc", QStringLiteral("包装说明"), QStringLiteral("PackageDesc"));
    Memo_AssistantMaterial = addMemoPage("Memo_AssistantMaterial", QStringLiteral("辅料"), QStringLiteral("AssistantMaterial"));
    connect(Action_Print, &QAction::triggered, this, [this] { printNotice(); });
    // Drops every slot this form had on the action's triggered signal before connecting its own,
    // so a step runs only once, through the database lookup.
    for (QAction *a : {Action_Prior, Action_Next}) {
        QObject::disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this, a] { RunGuarded([this, a] { stepOrder(a == Action_Next); }); });
    }
    // The clause starts from an empty code list; LocateRecord and SaveRecord later replace it with
    // the codes they need.
    holdOrders({});
}

void TMfrManufactureForm::InitDataSets()
{
    TStyleOrderForm::InitDataSets();
    Fields.date(Date_Manufacture, QStringLiteral("ManufactureDate"));
    if (const int c = Panel_Qty->Model->columnOfField(kCupCode); c >= 0)
        Panel_Qty->Grid->view()->setItemDelegateForColumn(c, new CupDelegate(&m_cups, this));
}

bool TMfrManufactureForm::selectBill(QString &code)
{
    return SelectManufacture(code);
}

void TMfrManufactureForm::holdOrders(const QStringList &codes)
{
    // Replaces the whole clause each time, so earlier held codes are dropped.
    WhereClause = InList(QStringLiteral("BillCode"), codes);
}

// The order matters: the clause is narrowed to this code before the header is reopened, so the
// base locate searches a set that holds only this order. The cups are read afterwards, from the
// style code the edit shows at that point.
void TMfrManufactureForm::LocateRecord(const QString &code)
{
    holdOrders({code});
    reopenHeader(QVariant());
    TStyleOrderForm::LocateRecord(code);
    loadCupChoices();
}

void TMfrManufactureForm::loadCupChoices()
{
    // Cleared first, so an empty style or a style with no cup row leaves no cups from the previous
    // order.
    m_cups.clear();
    const QString style = Edit_StyleCode->text().trimmed();
    if (style.isEmpty())
        return;
    db::DataSet cups;
    cups.open(TDM::connection(), QStringLiteral("Select * from TStyleCupCode Where StyleCode=?"), {style});
    if (cups.isEmpty())
        return;
    // Reads CupCode1 to CupCode8 of the row the set opens on and skips blanks, so A, blank, B
    // gives the list A, B.
    for (int n = 1; n <= 8; ++n) {
        const QString cup = cups.value(QStringLiteral("CupCode%1").arg(n)).toString().trimmed();
        if (!cup.isEmpty())
            m_cups << cup;
    }
}

QString NeighbourManufacture(const QString &code, bool forward)
{
    // one neighbour by key, never the whole list of orders
    db::Database &conn = TDM::connection();
    // An empty code asks for the first (Min) or the last (Max) bill code. Otherwise it asks for
    // the nearest code above or below, in the database's own ordering of the text. No such row
    // gives a null value, which becomes an empty string.
    const QVariant next =
        code.isEmpty()
            ? conn.scalar(forward ? QStringLiteral("Select Min(BillCode) From TMfrManufacture")
                                  : QStringLiteral("Select Max(BillCode) From TMfrManufacture"))
            : conn.scalar(forward ? QStringLiteral("Select Min(BillCode) From TMfrManufacture Where BillCode > ?")
                                  : QStringLiteral("Select Max(BillCode) From TMfrManufacture Where BillCode < ?"),
                          {code});
    return next.toString();
}

void TMfrManufactureForm::stepOrder(bool forward)
{
    // At either end nothing is found, so the shown order stays.
    if (const QString next = NeighbourManufacture(CurrentCode, forward); !next.isEmpty())
        LocateRecord(next);
}

void TMfrManufactureForm::SaveRecord()
{
    // a stored order typed over the one shown is found, and shown, before anything is saved
    const QString typed = KeyEdit ? KeyEdit->text().trimmed() : QString();
    // Only a typed code that differs from the current one, while the header is open, triggers the
    // count query; an empty key edit goes straight to the base save.
    if (!typed.isEmpty() && typed != CurrentCode && QueryH->isOpen()
        && TDM::connection().scalar(QStringLiteral("Select Count(*) From TMfrManufacture Where BillCode = ?"), {typed}).toInt() > 0) {
        // Both codes are held, so the reopened header contains the current order and the stored
        // one that was typed.
        holdOrders({CurrentCode, typed});
        reopenHeader(CurrentCode);
    }
    TStyleOrderForm::SaveRecord();
}

void TMfrManufactureForm::ClearRecord(bool empty)
{
    TStyleOrderForm::ClearRecord(empty);
    // The base clear runs first; the production date is then reset to today's date.
    Date_Manufacture->setDate(QDate::currentDate());
}

NoticeData TMfrManufactureForm::noticeData() const
{
    NoticeData d;
    d.companyName = CurrentUser().CompanyName;
    d.customerName = Edit_CompanyName->text();
    d.billCode = Edit_BillCode->text();
    d.styleCode = Edit_StyleCode->text();
    d.styleName = Edit_StyleName->text();
    d.quantity = Edit_Qty->text();
    d.productionDate = Date_Manufacture->date();
    d.deliveryDate = Date_Delivery->date();
    d.factureMain = Memo_FactureMain->toPlainText();
    d.packageDesc = Memo_PackageDesc->toPlainText();
    d.assistantMaterial = Memo_AssistantMaterial->toPlainText();
    // every shown size, also those after a hidden one
    QList<int> shown;
    const db::DataSetModel *model = Panel_Qty->Model;
    for (int n = 1; n <= kSizeCount; ++n) {
        const int c = model->columnOfField(sizeField(n));
        if (c >= 0 && !Panel_Qty->Grid->view()->isColumnHidden(c)) {
            shown << n;
            d.sizes << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
    }
    const int colourColumn = model->columnOfField(QStringLiteral("ColorName"));
    const db::DataSet &rows = *ClientDataSet_Qty;
    // With the quantity set closed, the notice still gets its header and sizes, but no rows.
    if (!rows.isOpen())
        return d;
    for (int r = 0; r < rows.rowCount(); ++r) {
        NoticeData::Row row;
        // Takes the colour as the grid displays it, using row r of the model for row r of the set.
        // When there is no colour column or the shown text is empty, it falls back to the stored
        // ColorCode.
        row.colour = colourColumn >= 0 ? model->index(r, colourColumn).data().toString() : QString();
        if (row.colour.isEmpty())
            row.colour = rows.valueAt(r, QStringLiteral("ColorCode")).toString();
        for (int n : shown)
            row.quantities << rows.valueAt(r, sizeField(n)).toInt();
        d.rows << row;
    }
    return d;
}

QString TMfrManufactureForm::writeNotice(const QString &dir) const
{
    const QString path = FreshNoticePath(dir, Edit_BillCode->text());
    WriteProductionNotice(noticeData(), path);
    return path;
}

void TMfrManufactureForm::printNotice()
{
    const QString failed = QStringLiteral("初始化Excel失败，可能没有装Excel或者其他错误，请重起再试");
    // Uses the documents folder, or the temporary folder when there is none or it cannot be
    // created.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    // A false result from OpenWithDesktop and a SpreadsheetError show the same message; the
    // exception case also adds the error's text.
    try {
        if (!OpenWithDesktop(writeNotice(dir)))
            ShowInfo(failed);
    } catch (const SpreadsheetError &e) {
        ShowInfo(failed, e.text());
    }
}

} // namespace qorvan::production
