#pragma once
#include "dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>

namespace qorvan::db {

// How a grid shows one field of a data set.
struct ColumnDef {
    QString field;
    QString caption;          // empty: the field name
    int width = 0;            // pixels; 0: the view decides
    int decimals = -1;        // numbers: fixed decimals; -1 as stored
    bool readOnly = false;
    bool checkBox = false;    // a 0/1 column shown as a tick
};

// The one table model of every grid: rows are the data set's visible rows,
// columns its fields or the given column descs. Selecting a row in a view
// that follows currentRowChanged moves the data set's cursor.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *ds, QObject *parent = nullptr);
    void setColumns(const QList<ColumnDef> &columns);   // empty: every field
    void setCaption(int column, const QString &caption);
    // Pick lists paint every other record (the 1st, 3rd, …) in this colour.
    void setOddRowColour(const QColor &c) { m_oddRow = c; }
    const QList<ColumnDef> &columns() const { return m_columns; }
    int fieldOfColumn(int column) const;                 // -1 when the field is missing
    int columnOfField(const QString &field) const;
    DataSet *dataSet() const { return m_ds; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    // Before rows are inserted, removed or reset, ahead of the view's own
    // handling: a view drops its cell editors here, since the view would
    // otherwise hand an open editor's text to a row while it changes.
    void aboutToChangeRows();

private:
    void rebind();

    QPointer<DataSet> m_ds;
    QList<ColumnDef> m_given;
    QList<ColumnDef> m_columns;
    QList<int> m_fieldOf;
    QColor m_oddRow;
};

} // namespace qorvan::db
