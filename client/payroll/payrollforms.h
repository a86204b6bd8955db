#pragma once
#include "baseform.h"
#include "dbforms.h"
#include "payrollrun.h"
#include "rights.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace qorvan {
class TDBGrid;
struct Report;
namespace db {
class DataSet;
class DataSetModel;
} // namespace db
} // namespace qorvan

namespace qorvan::payroll {

// 选择员工: ticks employees, or whole work classes, into a list of
// selections shown one line each.
class TSelMutlEmployeeForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TSelMutlEmployeeForm(QWidget *parent = nullptr);

    QRadioButton *RadioButton_InService, *RadioButton_Left;
    QComboBox *ComboBox_WorkClass;
    TDBGrid *DBGrid;
    db::DataSet *QueryEmployee;
    QPushButton *BitBtn_SelectAll, *BitBtn_SelectNone, *BitBtn_Select, *BitBtn_Delete;
    QListWidget *ListBox_SelectEmployeeDisplay;
    // in parallel with the display lines
    QList<EmployeeSelection> Selections;

    EmployeeKind employeeKind() const;
    void setEmployeeKind(EmployeeKind kind);
    // Everybody the lines name together.
    EmployeeSelection selection() const;

    void loadEmployees();
    void filterWorkClass();
    void tickAll(bool on);
    void choose();          // 选择
    void removeLine();      // 删除

private:
    db::DataSetModel *m_model;
};

// 选择要计算工资的员工: the selection and the month.
class TPrCountSalaryGetEmployeeForm : public TSelMutlEmployeeForm {
    Q_OBJECT
public:
    explicit TPrCountSalaryGetEmployeeForm(QWidget *parent = nullptr);
    QLineEdit *Edit_YearMonth;

protected:
    void done(int r) override;
};

// 工资录入: a month's payroll, typed items edited by hand, and 计算工资.
class TPrPayrollForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TPrPayrollForm(QWidget *parent = nullptr);

    QLineEdit *Edit_YearMonth;
    QComboBox *ComboBox_WorkClass, *ComboBox_EmployeeType;
    QAction *Action_Close, *Action_Query, *Action_Save, *Action_Cancel, *Action_Refresh, *Action_Delete, *Action_Preview,
        *Action_Print, *Action_CountInService, *Action_CountLeft;
    QToolButton *ToolButton_Count;
    QTabWidget *PageControl;
    TDBGrid *DBGrid;
    db::DataSet *QueryPayroll;
    QPlainTextEdit *Memo_Info;

    EmployeeKind employeeKind() const;
    void query();      // 查询
    void refresh();    // 刷新
    bool save();       // 保存
    void cancel();     // 取消
    // 计算工资 for in-service or left employees.
    void countSalary(EmployeeKind kind);
    // 删除: the loaded month's rows shown (employee type and work class), after asking.
    void deleteMonth();
    // 预览 / 打印: the rows shown as a report, items with their totals.
    Report report() const;
    void preview();
    const QString &loadedMonth() const { return m_month; }

protected:
    void InitDataSets() override;

private:
    void load(const QString &month, const QString &workClass);
    bool mayDropChanges();
    // The payroll right and the window's right; false (the user told) when
    // no month is loaded.
    bool monthLoadedFor(Right right, const QString &what);
    QString m_month;
    db::DataSetModel *m_model;
};

} // namespace qorvan::payroll
