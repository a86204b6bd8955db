#pragma once
#include "dbforms.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSet>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolBar;
class QHBoxLayout;
class QVBoxLayout;

namespace qorvan::attendance {

constexpr int kMaxDays = 31;
using DayCodes = std::array<QString, kMaxDays>;

// "一" … "日" by the date's ISO weekday.
QString WeekdayName(const QDate &day);
// The first day of a valid YYYYMM month; an invalid date otherwise.
QDate FirstDayOf(const QString &month);
// Every shift code of TAtdClassOrder.
QSet<QString> ShiftCodes(db::Database &db);

// One line of a roster grid: an employee (code, name, work class) or a work
// class (code, name) with the shift of each day.
struct RosterRow {
    QString itemCode;    // work-class roster: its stored key; empty until saved
    QString code;
    QString name;
    QString workClass;
    DayCodes days;
};

// Days from … to (texts as typed, 1-based, inclusive, cut to the month) get
// code. Nothing when a box is blank or not a number, or to < from; returns
// whether a day changed.
bool QuickFill(DayCodes &days, const QString &from, const QString &to, const QString &code, int daysInMonth);
// Every row takes the days of its work class's roster (none: empty days); a
// filled day is kept unless overwrite.
void AutoArrange(QList<RosterRow> &rows, const QHash<QString, DayCodes> &classRosters, int daysInMonth, bool overwrite);

// The employees a month lists: those in service, and those who left on or
// after its first day; by code. progress(i, n) is told as rows are read.
using Progress = std::function<void(int done, int total)>;
QList<RosterRow> ListedEmployees(db::Database &db, const QString &month);
// Puts each stored day of the month into the row of its employee.
void LoadEmployeeMonth(db::Database &db, const QString &month, QList<RosterRow> &rows, const Progress &progress = {});
struct SaveCounts {
    int inserted = 0;
    int updated = 0;
};
// Writes every day of every row for the month as one transaction: a stored
// (employee, date) is updated when its shift differs, a missing one inserted
// with an ItemCode of "TAtdEmployeeArrangeItemCode". Throws on failure, with
// nothing written.
SaveCounts SaveEmployeeMonth(db::Database &db, const QString &month, const QList<RosterRow> &rows,
                             const Progress &progress = {});
// Deletes the month's stored rows of table (one of the two roster tables).
int DeleteRosterMonth(db::Database &db, const QString &table, const QString &month);

// The stored work-class rosters of a month, by work class.
QHash<QString, DayCodes> WorkClassRosters(db::Database &db, const QString &month);
// The month's rows, or one unsaved row per work class when none is stored.
QList<RosterRow> LoadWorkClassMonth(db::Database &db, const QString &month);
// Inserts the unsaved rows and updates the others, as one transaction; the
// new keys reach rows only after the commit.
void SaveWorkClassMonth(db::Database &db, const QString &month, QList<RosterRow> &rows);

// The grid of a roster: some fixed columns, then day 1 … 31 titled with
// weekday and day on two lines, weekends grey. Day cells take existing shift
// codes or nothing.
class RosterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Employees, WorkClasses };
    RosterModel(Kind kind, QObject *parent = nullptr);

    int fixedColumns() const { return 3; }
    void setMonth(const QString &month);   // titles and weekend colours
    const QString &month() const { return m_month; }
    int days() const { return m_days; }
    void setShiftCodes(const QSet<QString> &codes) { m_shifts = codes; }
    void setRows(QList<RosterRow> rows);
    QList<RosterRow> &rows() { return m_rows; }
    void rowChanged(int row);
    bool isModified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString fixedValue(const RosterRow &r, int column) const;
    Kind m_kind;
    QString m_language;   // of the titles, as the window opened
    QString m_month;
    int m_days = kMaxDays;
    QDate m_first;
    QSet<QString> m_shifts;
    QList<RosterRow> m_rows;
    bool m_modified = false;
};

// The work classes as a filter list: "<全部>" (no code) first, then each class.
void FillWorkClassFilter(QComboBox *list);

// What both roster windows are: the month box, "日期从 … 到 … 排 … 班" with
// its quick fill, the day grid with frozen first columns, and 删除 保存 取消 关闭.
class TAtdRosterForm : public TBaseDBForm {
    Q_OBJECT
public:
    QLineEdit *Edit_ArrangeMonth, *Edit_DateFrom, *Edit_DateTo, *Edit_WorkClassCode;
    QAction *Action_Delete, *Action_Save, *Action_Cancel, *Action_Close;
    QTableView *DBGridH;
    RosterModel *Model;

    void quickFill();      // the current row, days from … to
    const QString &loadedMonth() const { return m_month; }

protected:
    TAtdRosterForm(RosterModel::Kind kind, QWidget *parent);
    // After a subclass put its own boxes into HeaderRow: the range boxes, the grid.
    void finishLayout();
    // A cell still being typed in reaches the model.
    void commitEditor();
    // The question before a month is deleted; false when there is none or No.
    bool askDeleteMonth() const;
    // Enter in the month box loads the month instead of moving on.
    bool enterPressed(QWidget *focus) override;

    QVBoxLayout *Layout;
    QToolBar *ToolBar;
    QHBoxLayout *HeaderRow;
    QString m_month;
};

class TAtdWorkClassArrangeForm : public TAtdRosterForm {
    Q_OBJECT
public:
    explicit TAtdWorkClassArrangeForm(QWidget *parent = nullptr);
    QPushButton *BitBtn_OK;

    void loadMonth();      // 确定
    void deleteMonth();    // 删除
    bool save();           // 保存
    void cancel();         // 取消: the stored rows again

protected:
    void InitDataSets() override;
};

class TAtdEmployeeArrangeForm : public TAtdRosterForm {
    Q_OBJECT
public:
    explicit TAtdEmployeeArrangeForm(QWidget *parent = nullptr);
    QComboBox *ComboBox_WorkClass;
    QCheckBox *CheckBox_Cover;
    QAction *Action_Query, *Action_Auto;
    QProgressBar *ProgressBar;

    void query();          // 查询
    void autoArrange();    // 自动排班
    bool save();           // 保存
    void deleteMonth();    // 删除
    void cancel();         // 取消
    void filterWorkClass();

protected:
    void InitDataSets() override;

private:
    Progress progress();
    QString m_shownMonth;   // the text put back when a month is refused
};

} // namespace qorvan::attendance
