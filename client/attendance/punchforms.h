#pragma once
#include "codetableform.h"
#include "dbforms.h"

#include <QDateTime>
#include <array>
#include <functional>
#include <optional>
#include <QQueue>

class QCheckBox;
class QComboBox;
class QTableWidget;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTimer;

namespace qorvan {
class PictureBox;
class TDBGrid;
namespace db {
class DataSet;
class DataSetModel;
} // namespace db
} // namespace qorvan

namespace qorvan::attendance {

// ---- data --------------------------------------------------------------

// A punch appended for the employee with this code, at the database
// server's time; nothing (and no row) when no employee has the code.
struct CardPunch {
    QString itemCode;
    QDateTime time;
    QVariantMap employee;   // the VEmployee record
};
std::optional<CardPunch> AppendCardPunch(db::Database &db, const QString &code, const QString &atdType);

// ---- card-reader input -----------------------------------------------------

// Keystrokes of a card reader into a line edit: a code is taken on Enter or
// on the reader's end character, never on a change of the text, and codes
// that come while the last one is handled wait their turn.
class TCardInput : public QObject {
    Q_OBJECT
public:
    TCardInput(QLineEdit *edit, std::function<void(const QString &)> handle, QObject *parent = nullptr);
    void setEndCharacter(QChar c) { m_end = c; }
    void take();   // Enter: the text is a code

private:
    void enqueue(const QString &code);
    QLineEdit *m_edit;
    std::function<void(const QString &)> m_handle;
    QChar m_end;
    QQueue<QString> m_queue;
    bool m_busy = false;
};

// 收集考勤原始数据: the kiosk at the door.
class TAtdReceiveOriginalDataForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TAtdReceiveOriginalDataForm(QWidget *parent = nullptr);
    QLineEdit *Edit_Code;          // outside the visible area, keeps the focus
    TCardInput *CardInput;
    QLabel *Label_Date, *Label_Time, *Label_PunchTime, *Label_Status;
    QComboBox *ComboBox_AtdType;
    PictureBox *Image_Picture;
    QMap<QString, QLabel *> FieldLabels;   // by VEmployee field

    void identify(const QString &code);

protected:
    void InitDataSets() override;
    bool enterPressed(QWidget *focus) override;
    void showEvent(QShowEvent *e) override;

private:
    void tick();
    QTimer *m_clock;
};

// 考勤原始数据编辑: employees left, their punches of a date range right.
class TAtdOriginalDataEditForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TAtdOriginalDataEditForm(QWidget *parent = nullptr);
    QComboBox *ComboBox_WorkClass, *ComboBox_AtdType;
    QDateEdit *DateEdit_From, *DateEdit_To;
    QDateTimeEdit *DateTimeEdit_AtdTime;
    QAction *Action_Query, *Action_Edit, *Action_Insert, *Action_Delete, *Action_Save, *Action_Cancel, *Action_Close;
    TDBGrid *DBGridEmployee, *DBGridH;
    db::DataSet *QueryEmployee, *QueryH;

    void query();
    void editPunch();     // 修改
    void insertPunch();   // 插入
    void deletePunch();   // 删除
    bool save();
    void cancel();
    void showEmployee();
    void showPunch();

protected:
    void InitDataSets() override;

private:
    QString employeeFilter() const;
    db::DataSetModel *m_employees, *m_punches;
};

// 考勤数据批量录入: day rows for many employees at once from their shifts.
struct PreparedDay {
    QString employee, name, workClass;
    QDate date;
    std::array<QString, 8> times;   // "yyyy-MM-dd HH:mm:ss" or empty
};
// Adds a row per ticked employee not yet listed for date, the ticked slots
// filled with that day's shift times (empty without roster).
void AddPreparedDays(db::Database &db, QList<PreparedDay> &rows, const QList<QStringList> &employees, const QDate &date,
                     const std::array<bool, 8> &ticked);
// Writes the rows in one transaction: a new day row, or the non-empty slots
// into the stored one.
void SavePreparedDays(db::Database &db, const QList<PreparedDay> &rows);

class TAtdDataInputForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TAtdDataInputForm(QWidget *parent = nullptr);
    QDateEdit *DateEdit_AtdDate;
    QList<QCheckBox *> CheckBox_Slots;
    QComboBox *ComboBox_WorkClass;
    QAction *Action_Add, *Action_Delete, *Action_Save, *Action_Cancel, *Action_Close;
    QTableWidget *Grid_Employees, *Grid_Rows;
    QList<PreparedDay> Rows;

    void add();
    void removeRow();
    bool save();
    void cancel();
    void filterWorkClass();

protected:
    void InitDataSets() override;

private:
    void showRows();
};

// 考勤设备: the punch terminals.
class TAtdDeviceForm : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TAtdDeviceForm(QWidget *parent = nullptr);
};

} // namespace qorvan::attendance
