#pragma once
#include "billforms.h"
#include "bundles.h"

#include <QHash>

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qorvan {
class TDateEdit;
class TDetailGridPanel;
class LookupModel;
}

namespace qorvan::production {

// "裁床单": a bed of a production order, the sizes on its marker, the colours
// spread and the bundles generated from them, saved in one transaction.
class TMfrCutBedForm : public TBaseBillDBForm {
    Q_OBJECT
public:
    explicit TMfrCutBedForm(QWidget *parent = nullptr);

    QLineEdit *Edit_BillCode, *Edit_MfrBillCode, *Edit_StyleCode, *Edit_StyleName, *Edit_BedSequence, *Edit_Qty,
        *Edit_Creater, *Edit_Checker;
    QToolButton *Button_BillCode, *Button_MfrBillCode, *Button_BedSequence;
    TDateEdit *Date_CutBed, *Date_Finish, *Date_Check;
    QTabWidget *PageControl;
    db::DataSet *ClientDataSet_Size, *ClientDataSet_Layer, *ClientDataSet_Detail, *ClientDataSet_OrderQty,
        *Query_StyleColor, *Query_StyleSize;
    TDetailGridPanel *Panel_Size, *Panel_Layer;
    TDBGrid *DBGrid_Detail, *DBGrid_OrderQty, *DBGrid_StyleColor, *DBGrid_StyleSize;
    QPushButton *BitBtn_GenerateDetail, *BitBtn_AddColor, *BitBtn_AddAllColors, *BitBtn_DeleteColor,
        *BitBtn_DeleteAllColors, *BitBtn_AddSize, *BitBtn_AddAllSizes, *BitBtn_DeleteSize, *BitBtn_DeleteAllSizes;
    QLabel *Label_DetailSum;

    void LocateRecord(const QString &code) override;
    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void SaveRecord() override;

    // 生产裁床明细
    void GenerateBundles();
    // leaving 生产单号: its style, when the order exists
    void takeOrder();
    void nextBedSequence();
    void LoadBedStyle(const QString &style);
    void addColours(bool all);
    void addSizes(bool all);
    void deleteRows(db::DataSet *ds, bool all);
    int bedQty() const { return m_sum; }

protected:
    void InitDataSets() override;
    void SaveDetails(db::SaveUnit &unit) override;

private:
    void addFromStyle(db::DataSet &from, db::DataSet &rows, const QString &serialGroup, const QStringList &fields,
                      const QVariantMap &defaults, bool all);
    void keepSum();
    void recountSum();
    void showSum();
    QList<BedSize> sizes() const;
    QList<BedLayer> layers() const;
    void refuseClashingBundleNos();
    QString m_style;
    QHash<QString, QString> m_colourNames;
    QHash<QString, int> m_rowQty;   // bundle ItemCode → its Qty in m_sum
    int m_sum = 0;
    bool m_bulk = false;
};

// The bed number after the largest of the other beds of an order.
QString NextBedSequence(db::Database &db, const QString &mfrBillCode, const QString &bedCode);

} // namespace qorvan::production
