#pragma once
#include "db/datasetmodel.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

class QLineEdit;
class QLabel;

namespace qorvan {

class ColumnStrip;
class GridView;

// Edits a cell of a number field in a box that takes only a number (whole
// fields: digits, others: a decimal); other cells as usual. Every grid's
// delegate is one of these.
//
// A cell of one line of plain text that fits is painted from a laid-out
// text kept for it: laying the text out afresh for each cell painted cost
// more than all the rest of a grid's painting.
class NumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    mutable QHash<QString, QStaticText> m_texts;   // laid out in m_font
    mutable QFont m_font;
};

// The grid of data windows: a table view over a DataSetModel that follows
// the data set's cursor, with an optional filter row above and a sum footer
// below, both aligned to the columns.
class TDBGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    void setModel(db::DataSetModel *model);
    db::DataSetModel *model() const { return m_model; }
    QTableView *view() const;

    void setEditable(bool on);                 // off: whole rows are selected
    // The view's current row follows the data set's cursor once the window
    // gets to it, not at each move: a burst of rows added (scans) selects and
    // scrolls the view once. Off by default: windows that read the view's
    // current row right after moving the cursor need it at once.
    void setFollowLater(bool on) { m_followLater = on; }
    void setFilterRowVisible(bool on);
    void setSumFields(const QStringList &fields);
    // A summed text column (a code) counts its filled lines instead.
    void setCountField(const QString &field) { m_countField = field; }
    QString sumText(const QString &field) const;   // what the footer shows

    // The filter row as one client filter text: for every column with an
    // expression, the field name followed by it, joined by " And ". A bare
    // value is compared for equality.
    QString filterRowText() const;

    // The search dialog (Ctrl+F): the next row, after the current one and
    // round again, whose cell in the current column contains the text,
    // letter case ignored. False when none does.
    bool findNext(const QString &text);
    void showSearchDialog();
    void setFilterExpression(int column, const QString &expression);
    // Hands the text of an open cell editor to the data set and closes it.
    void commitEdit();

signals:
    void filterRowChanged(const QString &text);
    void doubleClicked();

private:
    void rebuildStrips();
    void updateSums();
    void sumsLater();
    void followCursor(int row);
    void showCursor(int row);
    void applyColumnWidths();

    GridView *m_view;
    ColumnStrip *m_filterStrip;
    ColumnStrip *m_footer;
    QPointer<db::DataSetModel> m_model;
    QList<QLineEdit *> m_filters;
    QList<QLabel *> m_sums;
    QString m_countField;
    bool m_sumsPending = false;
    bool m_followLater = false;
    bool m_followPosted = false;
    QStringList m_sumFields;
    QString m_lastSearch;
    QStringList m_widthsFor;   // the columns shown before a reset, and their widths
    QList<int> m_widths;
};

} // namespace qorvan
