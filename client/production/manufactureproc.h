#pragma once
#include "dbforms.h"

class QLineEdit;
class QToolButton;

namespace qorvan {
class TDateEdit;
}

namespace qorvan::production {

// Workshop processes are numbered 001 … 099, finishing processes 101 … 199.
enum class ProcessKind { Workshop, Finishing };

// The code a new process of the kind takes among the used ones: the one after
// the highest, or, when the top of the range is taken, the lowest free one;
// empty when every code of the range is taken. Codes of a deleted process are
// thus not handed out again while a higher one is free.
QString NextProcessCode(ProcessKind kind, const QStringList &used);
// A typed process code as stored: shorter texts left-padded with "0"; empty
// with why in reason when it cannot be a code of the kind.
QString NormalizedProcessCode(ProcessKind kind, const QString &typed, QString *reason);

// The piece rates kept in step: a dozen price gives the unit price (4
// decimals), a unit price the dozen price, unless they agree within 0.0001.
struct PiecePrices {
    QVariant dozen, unit;
};
PiecePrices CoupledPrices(const QString &changedField, const PiecePrices &p);

// The processes and piece rates of one production order, of one kind.
class TMfrManufactureProcForm : public TBaseDBForm {
    Q_OBJECT
public:
    TMfrManufactureProcForm(ProcessKind kind, bool withPrices, QWidget *parent = nullptr);

    QToolBar *ToolBar;
    QAction *Action_Close, *Action_Add, *Action_Delete, *Action_Save, *Action_Cancel, *Action_Prior, *Action_Next,
        *Action_Refresh, *Action_Copy, *Action_Print;
    QLineEdit *Edit_BillCode, *Edit_CompanyCode, *Edit_CompanyName, *Edit_StyleCode, *Edit_StyleName;
    QToolButton *Button_BillCode;
    TDateEdit *Date_Manufacture;
    TDBGrid *DBGridD;
    db::DataSet *ClientDataSet_Proc;
    db::DataSetModel *DataSource_Proc;

    const QString &currentCode() const { return m_code; }
    ProcessKind kind() const { return m_kind; }

    // Shows the order and its processes of this window's kind; an order that
    // does not exist clears the header and shows none.
    void Load(const QString &code);
    void moveOrder(bool forward);   // 上移 / 下移
    void refresh();                 // 刷新
    bool save();                    // 保存
    void cancel();                  // 取消
    // 添加: one new row per chosen process of the process table.
    void addProcesses(const QStringList &processCodes);
    void deleteProcess();           // 删除, after asking
    // Sets a cell as typing does, with the rules of codes, prices and the
    // finishing mark; false when the value is refused.
    bool setCell(int row, const QString &field, const QVariant &value);

protected:
    void InitDataSets() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void clearHeader();
    void chooseOrder();
    QStringList usedCodes() const;

    const ProcessKind m_kind;
    const bool m_prices;
    QString m_code;
    bool m_loaded = false;   // the code is an order that exists
};

// "尾部工序工价"
class TMfrManufactureProc1Form : public TMfrManufactureProcForm {
    Q_OBJECT
public:
    explicit TMfrManufactureProc1Form(QWidget *parent = nullptr);
};

// "车间工序工价"
class TMfrManufactureProc00Form : public TMfrManufactureProcForm {
    Q_OBJECT
public:
    explicit TMfrManufactureProc00Form(QWidget *parent = nullptr);
};

// "车间工序": the workshop processes without their rates.
class TMfrManufactureProc0Form : public TMfrManufactureProcForm {
    Q_OBJECT
public:
    explicit TMfrManufactureProc0Form(QWidget *parent = nullptr);
};

} // namespace qorvan::production
