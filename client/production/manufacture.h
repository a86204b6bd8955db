#pragma once
#include "productionnotice.h"
#include "styleorderform.h"

namespace qorvan::production {

// "生产制单": a production order, laid out as a template with its own
// production date, the order's process sheet and a printed notice.
class TMfrManufactureForm : public TStyleOrderForm {
    Q_OBJECT
public:
    explicit TMfrManufactureForm(QWidget *parent = nullptr);

    TDateEdit *Date_Manufacture;
    QPlainTextEdit *Memo_FactureMain, *Memo_PackageDesc, *Memo_AssistantMaterial;

    void LocateRecord(const QString &code) override;
    void ClearRecord(bool empty) override;
    void SaveRecord() override;
    // 上移 / 下移: the neighbouring order by code.
    void stepOrder(bool forward);

    // The cup codes the quantity grid offers for the style shown.
    const QStringList &cupChoices() const { return m_cups; }
    // The order as shown, ready for the notice.
    NoticeData noticeData() const;
    // Writes the notice into dir under a name of its own; its path.
    QString writeNotice(const QString &dir) const;
    // 打印: the notice written and opened with the desktop's program.
    void printNotice();

protected:
    void InitDataSets() override;
    bool selectBill(QString &code) override;

private:
    void loadCupChoices();
    // The header list holds the orders named, never the whole table.
    void holdOrders(const QStringList &codes);
    QStringList m_cups;
};

const StyleOrderTables &manufactureTables();

// The production order before or after code (the first or the last when
// code is empty); empty when there is none.
QString NeighbourManufacture(const QString &code, bool forward);

} // namespace qorvan::production
