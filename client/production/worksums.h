#pragma once
#include "dbforms.h"
#include "print/reportprinter.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace qorvan::production {

// What the three work summaries share: the date range and the code lists
// they filter by, and printing through the report printer.
class TWorkSumForm : public TBaseStatForm {
    Q_OBJECT
public:
    explicit TWorkSumForm(bool pagePrint, QWidget *parent = nullptr);

    QDateEdit *Date_From, *Date_To;
    QLineEdit *Edit_WorkClass, *Edit_Employee, *Edit_BillCode, *Edit_StyleCode;
    QToolButton *Button_WorkClass, *Button_Employee, *Button_BillCode, *Button_StyleCode;
    QCheckBox *CheckBox_PagePrint = nullptr;   // 分页打印
    QAction *Action_PagePrint = nullptr;

    // The condition over the range and the typed lists, every value bound;
    // alias prefixes the columns ("v.").
    Where Conditions(const QString &alias) const;
    // What 打印 previews.
    virtual Report BuildReport() const = 0;
    void QueryData() override = 0;

protected:
    // A report of a data set's rows, one section per employee when paged.
    Report ReportOf(const db::DataSet &ds, const QString &title, const QStringList &fields,
                    const QList<ReportColumn> &columns, bool paged) const;
    void openResult(db::DataSet &ds, const QString &sql, const Where &w);
};

// 工人做工统计
class TWorkSumByEmployeeForm : public TWorkSumForm {
    Q_OBJECT
public:
    explicit TWorkSumByEmployeeForm(QWidget *parent = nullptr);
    void QueryData() override;
    Report BuildReport() const override;
};

// 工人做工按生产单工序统计: 汇总 and 明细 from one 查询
class TWorkSumByEmployeeBillProcessForm : public TWorkSumForm {
    Q_OBJECT
public:
    explicit TWorkSumByEmployeeBillProcessForm(QWidget *parent = nullptr);
    QTabWidget *PageControl;
    TDBGrid *DBGrid_Detail;
    db::DataSet *ClientDataSet_Detail;
    db::DataSetModel *DataSource_Detail;
    void QueryData() override;
    Report BuildReport() const override;
};

// 工人做工按扎号跟踪
class TPieceWorkDetailEmployeeForm : public TWorkSumForm {
    Q_OBJECT
public:
    explicit TPieceWorkDetailEmployeeForm(QWidget *parent = nullptr);
    void QueryData() override;
    Report BuildReport() const override;
};

} // namespace qorvan::production
