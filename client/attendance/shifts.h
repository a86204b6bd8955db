#pragma once
#include "codetableform.h"
#include "dbforms.h"

#include <QAbstractTableModel>

class QTableView;

namespace qorvan::attendance {

// A time of day as typed ("8:00", "08:00:00", "0800") in the one stored form
// "HH:MM:SS"; empty stays empty; ok is false for anything else.
QString NormalizeTime(const QString &text, bool *ok);

// The four periods of the shift under the cursor of a shift data set, as
// four rows; an edited cell goes straight into the shift's row (posted, sent
// on 保存).
class PeriodModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PeriodModel(db::DataSet *shifts, QObject *parent = nullptr);
    static QString fieldOf(int period, int column);   // "Period2ClockInTime"; column 0 has none

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool hasShift() const;
    void refresh();
    db::DataSet *m_shifts;
    QString m_language;   // of the titles, as the window opened
};

class TAtdClassOrderForm : public TBaseMainDBForm {
    Q_OBJECT
public:
    explicit TAtdClassOrderForm(QWidget *parent = nullptr);
    QTableView *DBGridPeriod;
    PeriodModel *PeriodSource;

protected:
    void InitDataSets() override;
};

class TAtdHolidayForm : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TAtdHolidayForm(QWidget *parent = nullptr);

protected:
    void InitDataSets() override;
};

} // namespace qorvan::attendance
