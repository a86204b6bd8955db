#pragma once
#include "board.h"
#include "fieldbinder.h"
#include "seldialogs.h"

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace qorvan::schedule {

// One progress row of a bill as the step editor writes it.
struct ProgressEntry {
    QString billCode;
    QString itemCode;
    QVariant planDate;       // NULL: no plan date
    QVariant completeDate;   // NULL: not completed
    QString remark;
    QString employeeCode;
    BillKind kind = BillKind::Template;
};
// Changes the bill's row of the step, or adds it, in one transaction. The
// plan date is written only when writePlan is set (administrators); an
// empty completion date clears the stored one.
void writeProgressRow(db::Database &db, const ProgressEntry &e, bool writePlan);

// "生产进度": plan and completion date, remark and who filled it in.
class TScheduleEditForm : public TBaseDialogForm {
    Q_OBJECT
public:
    TScheduleEditForm(const QString &itemCode, const QString &itemName, const QString &billCode,
                      QWidget *parent = nullptr, BillKind kind = BillKind::Template);
    QLineEdit *Edit_ItemName, *Edit_EmployeeCode;
    TDateEdit *Date_Plan, *Date_Complete;
    QPlainTextEdit *Memo_Remark;
    QPushButton *BitBtn_SendMessage;

    bool save();          // 确定: true when the row was written
    void sendMessage();   // 发送消息 with the remark

private:
    QString m_item, m_bill;
    BillKind m_kind;
};
// True when the step's row was saved.
bool EditScheduleItem(const QString &itemCode, const QString &itemName, const QString &billCode,
                      BillKind kind = BillKind::Template);

// "进度打印选择": the visible steps of a dictionary, all ticked at first.
class TScheduleSelForm : public TBaseSelMultiDataDialogForm {
    Q_OBJECT
public:
    explicit TScheduleSelForm(const QString &scheduleCode, QWidget *parent = nullptr);
    QPushButton *BitBtn_All, *BitBtn_None;
};
// OK gives true and the ticked step codes (none ticked: an empty list).
bool SelectScheduleItems(const QString &scheduleCode, QStringList &itemCodes);

// "计划时间选择": a plan date taken from the bills' progress rows, written
// onto the steps of this bill that the user ticks.
class TSelectDateForm : public TBaseSelMultiDataDialogForm {
    Q_OBJECT
public:
    TSelectDateForm(const QString &billCode, const QString &scheduleCode, QWidget *parent = nullptr,
                    BillKind kind = BillKind::Template);
    QLineEdit *Edit_BillCode;
    TDBGrid *DBGridH;               // the plan dates to choose from
    db::DataSet *ClientDataSetH;
    db::DataSetModel *DataSourceH;

    bool apply();   // OK: true when dates were written

private:
    QString m_bill;
    BillKind m_kind;
};
// True when plan dates of the bill were changed.
bool CopyPlanDate(const QString &billCode, const QString &scheduleCode = {}, BillKind kind = BillKind::Template);

// "数据导出Excel": a wait box that closes itself at its timer's first tick.
class TExportDateForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TExportDateForm(QWidget *parent = nullptr);
    QLabel *Label_Info;
    QTimer *Timer;

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace qorvan::schedule
