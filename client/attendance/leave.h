/*
 * Declares the leave and overtime-plan screens as list and edit forms built on TBaseListDBForm and
 * TBaseEditDBForm, plus ParseDateTime for reading time text. Each edit form overrides the base
 * record hooks (ClearRecord, ShowRecord, StoreRecord, SaveRecord) and InitDataSets, and exposes
 * its widgets as public members. The overtime plan form holds two data sets, the plan's employees
 * and every employee, and moves rows between them through its add and remove methods. It also
 * overrides SaveDetails, which receives a db::SaveUnit.
 */
#pragma once
#include "dbforms.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace qorvan::attendance {

// "YYYY-MM-DD HH:NN:SS" (seconds may be left out); invalid when not such a time.
QDateTime ParseDateTime(const QString &text);

class TAtdLeaveListForm : public TBaseListDBForm {
    Q_OBJECT
public:
    explicit TAtdLeaveListForm(QWidget *parent = nullptr);

protected:
    void InitDataSets() override;
};

class TAtdLeaveEditForm : public TBaseEditDBForm {
    Q_OBJECT
public:
    explicit TAtdLeaveEditForm(QWidget *parent = nullptr);
    // The widgets are public members, so code outside the form can read or fill them directly.
    QLineEdit *Edit_ItemCode, *Edit_EmployeeCode, *Edit_Title, *Edit_BeginTime, *Edit_EndTime;
    QComboBox *ComboBox_EmployeeName, *ComboBox_LeaveType;
    QToolButton *Button_Employee;
    QPlainTextEdit *Memo_Remark;

    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void SaveRecord() override;
    void pickEmployee();

protected:
    void InitDataSets() override;

private:
    void showEmployeeName();
};

class TAtdOverTimePlanListForm : public TBaseListDBForm {
    Q_OBJECT
public:
    explicit TAtdOverTimePlanListForm(QWidget *parent = nullptr);

protected:
    void InitDataSets() override;
};

class TAtdOverTimePlanEditForm : public TBaseEditDBForm {
    Q_OBJECT
public:
    explicit TAtdOverTimePlanEditForm(QWidget *parent = nullptr);
    QLineEdit *Edit_BillCode, *Edit_Title, *Edit_BeginTime, *Edit_EndTime;
    QPlainTextEdit *Memo_Remark;
    QComboBox *ComboBox_WorkClass;
    QTableView *DBGridD, *DBGridEmployee;
    db::DataSet *ClientDataSet_Employee;   // the plan's employees
    db::DataSet *Query_Employee;           // every employee
    QPushButton *Button_Add, *Button_AddAll, *Button_Remove, *Button_RemoveAll;

    void LocateRecord(const QString &code) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void ClearRecord(bool empty) override;
    void SaveRecord() override;

    // The employee on row (of the whole list) joins the plan unless listed.
    bool addEmployee(int row);
    int addShown();          // every employee the filter shows; returns how many joined
    void removeCurrent();
    void removeAll();
    void filterWorkClass();

protected:
    void InitDataSets() override;
    void SaveDetails(db::SaveUnit &unit) override;
};

} // namespace qorvan::attendance
