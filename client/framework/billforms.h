#pragma once
#include "dbforms.h"

class QVBoxLayout;

namespace qorvan {

// What both bill windows share: one bill at a time, stepped through the
// header table, with the states new / stored / checked.
class TBillFormCore : public TBaseRecordDBForm {
    Q_OBJECT
public:
    explicit TBillFormCore(QWidget *parent = nullptr);

    QToolBar *ToolBar;
    QFrame *PanelH;       // header controls
    QWidget *PanelD;      // lines or other content
    QFrame *PanelInfo;
    db::DataSetModel *DataSourceH;
    QAction *Action_Close, *Action_Insert, *Action_Delete, *Action_Save, *Action_Cancel, *Action_Prior, *Action_Next,
        *Action_DoCheck, *Action_Refresh, *Action_Query, *Action_Preview, *Action_Print, *Action_InsertLine,
        *Action_DeleteLine;

    void LocateRecord(const QString &code) override;
    // Marks the shown bill checked: Checked, Checker, CheckDate, then shows it again.
    virtual void CheckBill();
    // Read-only when checked: the header controls, the lines, and the commands that change them.
    virtual void SetCheckedState(bool checked);

    bool isStoredBill() const;      // the current header row is the bill shown
    bool isCheckedBill() const;
    void newBill();                 // 新增
    void cancelBill();              // 取消
    void moveBill(bool forward);    // 上移 / 下移
    void doCheck();                 // 审核

protected:
    void openData() override;
    void locateHeader(const QString &code);
    void beginHeaderRow() override;   // a new header row, its Creater filled in
    // Before a save: the code typed into KeyEdit is taken first. False when
    // that showed another bill, so that nothing is saved under a code the
    // user did not mean.
    bool takeTypedCode();
    void reopenHeader(const QVariant &locate);
    virtual void afterLocate(const QString &code) { Q_UNUSED(code); }
    QVBoxLayout *m_body;
};

// A header in edit controls and its lines in an editable grid, saved in one
// transaction.
class TBaseMasterDetailDBForm : public TBillFormCore {
    Q_OBJECT
public:
    explicit TBaseMasterDetailDBForm(QWidget *parent = nullptr);

    QString DetailItemField = QStringLiteral("ItemCode");
    QString DetailTable;
    QString DetailKeyField = QStringLiteral("BillCode");
    TDBGrid *DBGridH;
    db::DataSet *QueryD;
    db::DataSet *ClientDataSetD;    // the same rows as QueryD
    db::DataSetModel *DataSourceD;

    bool saveBill();                // 保存; false when nothing was stored
    void deleteBill();              // 删除, the lines with the header
    void insertLine();              // refused while the bill has no code
    void deleteLine();
    void SetCheckedState(bool checked) override;

protected:
    void openData() override;   // the (empty) lines are there from the start
    void afterLocate(const QString &code) override;
};

// A header-only bill; subclasses do the rest.
class TBaseBillDBForm : public TBillFormCore {
    Q_OBJECT
public:
    explicit TBaseBillDBForm(QWidget *parent = nullptr);
    virtual void SaveRecord();
    void deleteBill();
};

} // namespace qorvan
