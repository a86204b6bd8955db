#pragma once
#include "db/datasetmodel.h"
#include "dbgrid.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;

namespace qorvan {

// One row a look-up column can point to.
struct Choice {
    QString code;
    QString name;
    QColor colour;   // invalid: no swatch
};

// A look-up column: it shows the name, from the rows of sql (SQL text from
// the code, never typed), of the code stored in codeField.
struct LookupDef {
    QString field;
    QString codeField;
    QString sql;
    QString codeColumn;
    QString nameColumn;
};

// Reads code and name (and, when colourColumn is given, a stored colour
// value) from the rows of a code-table query.
QList<Choice> readChoices(db::Database &db, const QString &sql, const QString &codeColumn, const QString &nameColumn,
                          const QString &colourColumn = {});

// A stored colour value: red in the low byte, green in the second, blue in
// the third.
QColor colourFromValue(const QVariant &value);
int valueFromColour(const QColor &colour);
// A small framed square of the colour, as grids and drop-downs show it.
QPixmap swatch(const QColor &colour);

// The grid model of master-data windows: the data set's fields, plus
// look-up columns that are not stored but show the name of the row a stored
// code points to, and colour columns painted with their colour.
class LookupModel : public db::DataSetModel {
    Q_OBJECT
public:
    using db::DataSetModel::DataSetModel;

    // The column named field shows the name of the choice whose code is in
    // codeField; editing it stores the chosen code there.
    void addLookup(const QString &field, const QString &codeField, const QList<Choice> &choices);
    void addLookup(db::Database &db, const LookupDef &lookup);
    // The column of this field shows a swatch of its stored colour value.
    void setColourField(const QString &field) { m_colourField = field; }

    const QList<Choice> *choicesOf(int column) const;   // nullptr: no look-up column
    QString lookupName(int row, int column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Lookup {
        QString codeField;
        QList<Choice> choices;
        QHash<QString, int> byCode;
    };
    const Lookup *lookupOf(int column) const;

    QHash<QString, Lookup> m_lookups;   // lower-case field → look-up
    QString m_colourField;
};

// Edits look-up columns with a drop-down of the names; other columns as usual.
class LookupDelegate : public NumberDelegate {
    Q_OBJECT
public:
    using NumberDelegate::NumberDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// A column with an ellipsis button at the right of the current cell.
class EllipsisDelegate : public LookupDelegate {
    Q_OBJECT
public:
    using LookupDelegate::LookupDelegate;
    static QRect buttonRect(const QRect &cell);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void buttonClicked(const QModelIndex &index);
};

// Pick lists filter and search by the looked-up name too: there the name is
// copied into a client-only field of each row (nothing to write).
void FillLookupField(db::Database &db, db::DataSet &ds, const LookupDef &lookup);

// Gives the view the look-up delegate and hides the columns of the given fields.
void setUpGrid(QTableView *view, const QStringList &hiddenFields);

// Runs fill on the row a data set has just begun to insert (the new-record
// event); a failure is shown and leaves the row as it is.
void onNewRecord(db::DataSet *ds, QObject *context, std::function<void(db::DataSet &)> fill);

} // namespace qorvan
