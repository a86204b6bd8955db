#pragma once
#include "detailpanel.h"
#include "dbforms.h"

class QCheckBox;
class QComboBox;
class QTabWidget;

namespace qorvan::masterdata {

class TMaterialListForm : public TBaseListDBForm {
    Q_OBJECT
public:
    explicit TMaterialListForm(QWidget *parent = nullptr);

protected:
    void InitDataSets() override;
    void openData() override;
};

// One material with its units, rates, limits and colours; the colours are
// saved with it, in one transaction.
class TMaterialEditForm : public TBaseEditDBForm {
    Q_OBJECT
public:
    explicit TMaterialEditForm(QWidget *parent = nullptr);

    QLineEdit *Edit_MaterialCode, *Edit_MaterialName, *Edit_MaterialSpec;
    QComboBox *ComboBox_MaterialClass, *ComboBox_PackUnit, *ComboBox_MaterialUnit;
    QLineEdit *Edit_UnitRate, *Edit_WasteRate, *Edit_MaxQty, *Edit_MinQty;
    QCheckBox *CheckBox_Stopped;
    QTabWidget *PageControl;
    QWidget *TabSheet_Color;
    db::DataSet *ClientDataSet_MaterialColor;
    TDetailGridPanel *Panel_Color;
    TDBGrid *DBGrid_MaterialColor;

    void LocateRecord(const QString &code) override;
    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void SaveRecord() override;
    void deleteColour();   // 删除: asks, then marks the row; 保存 writes it

protected:
    void InitDataSets() override;

private:
    QWidget *buildHeader();
};

} // namespace qorvan::masterdata
