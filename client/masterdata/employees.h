#pragma once
#include "dbforms.h"
#include "pictures.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qorvan::masterdata {

// What a resident ID number tells: its 18-character form, sex, birthday and
// the province and region codes the look-up lists are keyed by.
struct IdNumber {
    QString error;     // empty when read; otherwise the clerk's message
    QString number18;
    QString sex;       // "男" or "女"
    QDate birthday;
    int province = 0;  // characters 1–2
    int region = 0;    // characters 1–6
};
// 15 characters are widened to 18 first. Never throws.
IdNumber readIdNumber(const QString &text);

// Moves one employee to TLeaveEmployee with the leave day, in one
// transaction; throws DbError and leaves everything as it was on failure.
void leaveEmployee(db::Database &db, const QString &employeeCode, const QDate &leaveDay);

// The employee grid's columns and the columns it loads (no picture or memo).
QList<db::ColumnDef> employeeColumns();
QStringList employeeListFields(db::Database &db, const QString &table);

class TEmployeeListForm : public TBaseListDBForm {
    Q_OBJECT
public:
    explicit TEmployeeListForm(QWidget *parent = nullptr);

    QTreeWidget *TreeView;
    QMenu *PopupMenu_Leave;
    QAction *N1, *Action_LeaveEmployee;

    void N1Click();                 // the selected employee leaves
    void TreeViewChange(QTreeWidgetItem *node);
    // The filter of a work-class node (level 2); the root has none.
    static QString filterForNode(int level, const QString &code);

protected:
    void InitDataSets() override;
    void openData() override;

private:
    void buildTree();
};

class TLeaveEmployeeListForm : public TBaseListDBForm {
    Q_OBJECT
public:
    explicit TLeaveEmployeeListForm(QWidget *parent = nullptr);

protected:
    void InitDataSets() override;
    void openData() override;
};

class TEmployeeEditForm : public TBaseEditDBForm {
    Q_OBJECT
public:
    explicit TEmployeeEditForm(QWidget *parent = nullptr);

    QTabWidget *PageControl;
    QLineEdit *Edit_EmployeeCode, *Edit_EmployeeName, *Edit_CardNo, *Edit_IDNo, *Edit_Tel, *Edit_BankNo, *Edit_RoomNo,
        *Edit_BedNo, *Edit_Address, *Edit_Department;
    QComboBox *ComboBox_Sex, *ComboBox_Headship, *ComboBox_Degree, *ComboBox_NativePlace, *ComboBox_FactoryCode,
        *ComboBox_WorkClassCode, *ComboBox_PayrollTypeCode;
    TDateEdit *Date_Birthday, *Date_JoinDay;
    QCheckBox *CheckBox_HasTempPutupCard, *CheckBox_IsMarried, *CheckBox_Stopped;
    PictureBox *ImagePicture;
    QPushButton *SpeedButton2, *SpeedButton3, *SpeedButton4;
    QPlainTextEdit *Memo_Resume, *Memo_RewardsAndPunishment, *Memo_MedicalTreatment, *Memo_SocialInsurance, *Memo_Remark;

    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void ComboBox_WorkClassChange();
    void Edit_IDNoExit();
    bool loadPicture(const QString &path);
    void clearPicture();

protected:
    void InitDataSets() override;
    void openData() override;
    void SaveDetails(db::SaveUnit &unit) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    db::DataSet *QueryWorkClass;
    bool m_pictureChanged = false;
};

} // namespace qorvan::masterdata
