#pragma once
#include "atddata.h"
#include "dbforms.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace qorvan {
class TDBGrid;
namespace db {
class DataSet;
class DataSetModel;
} // namespace db
} // namespace qorvan

namespace qorvan::attendance {

// A progress bar with "停止" for long work; progress() feeds a run and keeps
// the window answering.
class TRunPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRunPanel(QWidget *parent = nullptr);
    QProgressBar *ProgressBar;
    QPushButton *BitBtn_Stop;
    RunProgress start();
    void finish();
    bool stopped() const { return m_stop; }

private:
    bool m_stop = false;
};

// Shows what a run did and every line it collected, in one box.
void ShowRunResult(const QString &what, const RunResult &r);

// 考勤原始数据登帐: the punches of a date range, and 登帐.
class TAtdOriginalDataPostForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TAtdOriginalDataPostForm(QWidget *parent = nullptr);
    QDateEdit *DateEdit_From, *DateEdit_To;
    QAction *Action_Query, *Action_Post, *Action_Close;
    TDBGrid *DBGridH;
    db::DataSet *QueryH;
    TRunPanel *RunPanel;

    void query();    // 查询
    void post();     // 登帐

protected:
    void InitDataSets() override;

private:
    db::DataSetModel *m_model;
    QDate m_from, m_to;   // the range loaded, to exclusive
};

// 考勤数据计算: a month's employees and their day rows.
class TAtdDataEditForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TAtdDataEditForm(QWidget *parent = nullptr);
    QLineEdit *Edit_Month;
    QComboBox *ComboBox_WorkClass;
    QAction *Action_Query, *Action_Calc, *Action_CalcAll, *Action_Save, *Action_Cancel, *Action_Sum, *Action_Close;
    TDBGrid *DBGridEmployee, *DBGridH;
    db::DataSet *QueryEmployee, *QueryH;
    TRunPanel *RunPanel;

    void query();     // 查询
    void calc();      // 计算: the modified rows
    void calcAll();   // 计算全部: the month, in memory, stored at once
    bool save();      // 保存
    void cancel();    // 取消
    void sum();       // 汇总考勤
    void showEmployee();
    void filterWorkClass();

protected:
    void InitDataSets() override;

private:
    db::DataSetModel *m_employees, *m_rows;
    QString m_month, m_shownMonth;
    bool m_calculating = false;
};

} // namespace qorvan::attendance
