#pragma once
#include "baseform.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace qorvan {
class TDBGrid;
class TScanInput;
namespace db {
class Database;
class DataSet;
class DataSetModel;
}
}

namespace qorvan::production {

// A ticket code: nine digits of the system bundle number, three of the process.
struct TicketCode {
    QString code, sysBundleNo, processCode;
    bool valid = false;   // twelve digits
};
// Shorter texts are padded with zeros on the left to twelve characters.
TicketCode ParseTicketCode(const QString &text);
// Manual rows carry this in place of a system bundle number.
inline const QString kManualBundle = QStringLiteral("-1");

// What a ticket pays: its bundle, order, quantity and the process's rate.
struct TicketInfo {
    QString billCode, styleCode;
    int qty = 0;
    QVariant unitPrice;
};
// One indexed query over bundle, bed, order and process; none when the
// bundle is unknown or its order has no such process.
std::optional<TicketInfo> LookUpTicket(db::Database &db, const QString &sysBundleNo, const QString &processCode);
// Whether the ticket is stored already (the unique ticket index).
bool TicketRegistered(db::Database &db, const QString &sysBundleNo, const QString &processCode);
// The rate of a process of an order, per piece or per dozen; 0 without it.
QVariant GetProcessPrice(db::Database &db, const QString &billCode, const QString &processCode, bool perDozen = false);
// Whether work was registered on any bundle of the cutting bed.
bool BedHasRegisteredWork(db::Database &db, const QString &bedCode);

// What the three registration windows share: the employee list, the date,
// the rows of that employee and day held until 保存.
class TMfrWorkRegForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TMfrWorkRegForm(QWidget *parent = nullptr);

    QToolBar *ToolBar;
    QAction *Action_Close, *Action_Save, *Action_Cancel, *Action_DeleteLine;
    db::DataSet *Query_Employee, *ClientDataSet_Work;
    db::DataSetModel *DataSource_Employee, *DataSource_Work;
    TDBGrid *DBGrid_Employee, *DBGrid_Work;
    QLineEdit *Edit_EmployeeCode, *Edit_Search, *Edit_Qty;
    QToolButton *Button_Employee;
    QDateEdit *Date_Register;
    QLabel *Label_Notice;

    // The employee whose rows are open; empty: none.
    const QString &employee() const { return m_employee; }
    QDate registerDate() const;
    // Enter in the employee box: the typed code, looked up in the list.
    void employeeEntered();
    // Opens the rows of an employee (after asking about unsaved rows); false
    // when the clerk kept the rows of the one before.
    bool chooseEmployee(const QString &code);
    // 保存, 取消, 删除行
    // afterwards the window starts over, unless a switch of employee or day goes on
    bool saveRows(bool reset = true);
    void cancelRows();
    void deleteLine();
    bool hasUnsavedRows() const;
    // Enter in 登记数量
    virtual void quantityEntered() = 0;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool enterPressed(QWidget *focus) override;
    // The table and what its rows read like for this window.
    virtual QString workTable() const = 0;
    virtual QString listCondition() const { return {}; }   // " And …" from code
    virtual QString qtyField() const = 0;
    virtual QList<QWidget *> entryBoxes() const = 0;
    virtual void afterLoad() {}
    virtual void writeRows();   // inside the save's transaction, the new rows numbered
    // Unsaved rows that others stored meanwhile, dropped; what to tell.
    virtual QStringList dropTakenRows() { return {}; }
    // Puts the unsaved rows in the order they are to be written in.
    virtual void orderNewRows() {}
    void numberNewRows();
    virtual void resetEntry();
    // A new row for the chosen employee and date, ItemCode to be given at 保存.
    void appendRow(const QVariantMap &values);
    void notice(const QString &text, bool refused);
    void loadEmployeeWork();
    QString workClass() const { return m_workClass; }
    void requireEmployee();
    int quantityTyped(int most) const;   // throws for a bad number
    QVBoxLayout *entryLayout() const { return m_entry; }
    QString m_employee, m_workClass;

private:
    void buildEmployeeList();
    void searchChanged(const QString &text);
    void dateChanged();
    // Unsaved rows: saved, dropped or kept after asking; false to stay.
    bool settleUnsaved();
    void reset();
    QDate m_date;
    bool m_switching = false;
    int m_tempNo = 0;
    QVBoxLayout *m_entry;
};

// 计件工票登记
class TMfrPieceWorkRegByTicketForm : public TMfrWorkRegForm {
    Q_OBJECT
public:
    explicit TMfrPieceWorkRegByTicketForm(QWidget *parent = nullptr);
    QLineEdit *Edit_Ticket;
    QLabel *Label_LastCode;
    QListWidget *List_Refused;
    TScanInput *Scanner;

    // One scanned or typed code: checked, looked up and appended, or refused.
    void RegisterTicket(const QString &text);
    void quantityEntered() override;
    bool listed(const QString &sysBundleNo, const QString &processCode) const
    {
        return m_listed.contains(sysBundleNo + QLatin1Char('|') + processCode);
    }

protected:
    QString workTable() const override { return QStringLiteral("TMfrPieceWork"); }
    QString listCondition() const override;
    QString qtyField() const override { return QStringLiteral("ReceiveQty"); }
    QList<QWidget *> entryBoxes() const override;
    void afterLoad() override;
    void writeRows() override;
    QStringList dropTakenRows() override;
    void orderNewRows() override;
    void resetEntry() override;

private:
    void refuse(const QString &text);
    QHash<QString, QString> m_listed;   // "SysBundleNo|ProcessCode" → ItemCode
    friend class TMfrWorkRegForm;
};

// 计件手工登记 and 计时登记: order, style and process typed.
class TMfrTypedWorkForm : public TMfrWorkRegForm {
    Q_OBJECT
public:
    explicit TMfrTypedWorkForm(bool withPrice, QWidget *parent = nullptr);
    QLineEdit *Edit_BillCode, *Edit_StyleCode, *Edit_ProcessCode, *Edit_UnitPrice;

protected:
    QList<QWidget *> entryBoxes() const override;
    void afterLoad() override;
    void typed(QString &bill, QString &style, QString &process) const;
};

class TMfrPieceWorkRegByManualForm : public TMfrTypedWorkForm {
    Q_OBJECT
public:
    explicit TMfrPieceWorkRegByManualForm(QWidget *parent = nullptr);
    void quantityEntered() override;

protected:
    QString workTable() const override { return QStringLiteral("TMfrPieceWork"); }
    QString listCondition() const override;
    QString qtyField() const override { return QStringLiteral("ReceiveQty"); }
};

class TMfrTimeWorkRegForm : public TMfrTypedWorkForm {
    Q_OBJECT
public:
    explicit TMfrTimeWorkRegForm(QWidget *parent = nullptr);
    void quantityEntered() override;

protected:
    QString workTable() const override { return QStringLiteral("TMfrTimeWork"); }
    QString qtyField() const override { return QStringLiteral("Qty"); }
};

} // namespace qorvan::production
