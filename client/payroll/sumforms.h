#pragma once
#include "dbforms.h"
#include "monthsums.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace qorvan {
class TDBGrid;
namespace db {
class DataSet;
class DataSetModel;
} // namespace db
} // namespace qorvan

namespace qorvan::payroll {

// A month's sums per employee: the computed list beside the stored one.
// "过帐" puts the computed rows in place of the stored month in memory;
// "保存" replaces the month in the database in one transaction.
class TPrDataSumForm : public TBaseDBForm {
    Q_OBJECT
public:
    QLineEdit *Edit_YearMonth;
    QComboBox *ComboBox_WorkClass;
    QAction *Action_Close, *Action_Query, *Action_Post, *Action_Save, *Action_Cancel;
    QTabWidget *PageControl;
    TDBGrid *DBGridComputed, *DBGridStored;
    db::DataSet *QueryComputed, *QueryStored;

    void query();          // 查询
    void post();           // 过帐
    bool save();           // 保存
    void cancel();         // 取消
    void filterWorkClass();
    const QString &month() const { return m_month; }

protected:
    struct Column {
        const char *field, *caption;
        int decimals;
    };
    TPrDataSumForm(QWidget *parent, const QString &title, const QString &table, const QString &computedPage,
                   const QString &storedPage, const QList<Column> &columns);
    void InitDataSets() override;
    virtual QList<SumRow> compute(const QString &month) = 0;
    virtual void store(const QString &month, const QList<SumRow> &rows) = 0;

private:
    void fillNames(db::DataSet &ds);
    QString m_table;
    QStringList m_sumColumns;
    QString m_month;
    QHash<QString, QPair<QString, QString>> m_employees;   // code → name, work class
    db::DataSetModel *m_computedModel, *m_storedModel;
};

// 考勤数据汇总过帐
class TPrAtdDataSumForm : public TPrDataSumForm {
    Q_OBJECT
public:
    explicit TPrAtdDataSumForm(QWidget *parent = nullptr);

protected:
    QList<SumRow> compute(const QString &month) override;
    void store(const QString &month, const QList<SumRow> &rows) override;
};

// 做工数据汇总过帐
class TPrMfrDataSumForm : public TPrDataSumForm {
    Q_OBJECT
public:
    explicit TPrMfrDataSumForm(QWidget *parent = nullptr);

protected:
    QList<SumRow> compute(const QString &month) override;
    void store(const QString &month, const QList<SumRow> &rows) override;
};

} // namespace qorvan::payroll
