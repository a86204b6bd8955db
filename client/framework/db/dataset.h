#pragma once
#include "database.h"
#include "filter.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace qorvan::db {

// The value to bind for column c of a field: refuses, naming the field, a
// text longer than the column or a value not of its kind (whole number,
// number, date); empty text in such a column is NULL.
QVariant fitColumn(const ColumnInfo &c, const QString &field, const QVariant &v);

struct FieldDef {
    QString name;
    QMetaType::Type type = QMetaType::QString;
};

// A client-side data set: the rows of one query held in memory, a cursor,
// editing with a change log, and a client filter. The change log is written
// back in one transaction, by key, or discarded. Windows' QueryH,
// ClientDataSetH and their detail kin are all instances of it.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class RowStatus { Unchanged, Modified, Inserted };

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // Loading
    void open(Database &db, const QString &sql, const QVariantList &binds = {});
    void refresh();                   // the same SQL again, cursor back on its key row
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    Database *database() const { return m_db; }
    const QString &sql() const { return m_sql; }
    const QVariantList &binds() const { return m_binds; }

    // Where applyUpdates writes; key fields identify rows.
    void setUpdateTable(const QString &table, const QStringList &keyFields);
    const QString &updateTable() const { return m_table; }
    const QStringList &keyFields() const { return m_keys; }

    // Fields
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &field(int i) const { return m_fields[size_t(i)]; }
    int fieldIndex(const QString &name) const;    // ignores letter case; -1 when none
    QStringList fieldNames() const;
    // A client-only field (a look-up or calculated column); rows get NULL.
    void addField(const QString &name, QMetaType::Type type);

    // Visible rows and the cursor (positions count visible rows)
    int rowCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_cursor; }          // -1 when empty
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // Values of the current row, or of any visible row
    QVariant value(const QString &field) const;
    QVariant value(int field) const { return valueAt(m_cursor, field); }
    QVariant valueAt(int row, int field) const;
    QVariant valueAt(int row, const QString &field) const;
    void setValue(const QString &field, const QVariant &v);
    void setValue(int field, const QVariant &v);
    // A value of any visible row, the cursor staying where it is (pending
    // edits are posted first); logged as an edit of that row.
    void setValueAt(int row, int field, const QVariant &v);
    RowStatus rowStatus(int row) const;

    // Editing
    State state() const { return m_state; }
    // Between an "about to" signal and its change.
    bool isChanging() const { return m_changing; }
    void edit();
    void append();
    // Appends a row already holding these values and posts it: the views
    // are told of the new row once, not once per value.
    void appendRecord(const QList<std::pair<QString, QVariant>> &values);
    void insert();
    void post();
    void cancel();
    void remove();
    // Deletes the current row from the update table at once, by its key, in
    // a transaction of its own; every other change stays in the log. A row
    // not yet written is only dropped. On failure nothing changes.
    void deleteCurrent();
    void checkBrowseMode();           // posts a pending edit
    std::function<void(DataSet &)> beforePost;   // may throw to refuse the post

    // Change log
    bool hasChanges() const;
    int changeCount() const;
    // Writes the change log in one transaction, or inside the caller's. The
    // log is merged, and keys the database filled are taken over, only once
    // the outermost transaction has committed; on a rollback everything
    // stays as it was, ready for the next try.
    void applyUpdates();
    void applyUpdates(const QString &table, const QStringList &keyFields);
    void cancelUpdates();
    void mergeChangeLog();            // forget the log: rows as they are now are "unchanged"

    // Client filter; throws FilterError for a malformed text.
    void setFilter(const QString &text);
    const QString &filterText() const { return m_filterText; }
    // Sorting of visible rows by one field; the order holds until the next refresh.
    void sortBy(int field, Qt::SortOrder order);

signals:
    // Each change of the visible rows is announced before it is made (the
    // "about to" signals) and told once it is in, as item models need.
    void aboutToReset();
    void reset();
    void aboutToInsertRow(int row);
    void aboutToRemoveRow(int row);
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void stateChanged();

private:
    struct Row {
        std::vector<QVariant> values;
        std::vector<QVariant> original;   // values as loaded, kept once modified
        RowStatus status = RowStatus::Unchanged;
        bool deleted = false;             // kept until applied so that cancel can restore it
        const std::vector<QVariant> &keyValues() const { return original.empty() ? values : original; }
    };

    void load(Database &db);
    template <class F> void resetWith(F change);
    void rebuildView();
    void insertRow(int viewPos, Row &&row);
    void setCursor(int row);
    Row &current();
    void requireOpen() const;
    void requireRow() const;
    void beginInsertAt(int viewPos);
    void compact();
    QString keyWhere(const TableInfo &ti, QVariantList &binds, const Row &r) const;
    const TableInfo &checkedTable(const QString &table, const QStringList &keyFields);

    Database *m_db = nullptr;
    QString m_sql;
    QVariantList m_binds;
    QString m_table;
    QStringList m_keys;
    std::vector<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex;   // lower-case name → index
    mutable QHash<QString, int> m_asked;   // name as asked → index, -1 none
    std::vector<Row> m_rows;
    std::vector<int> m_view;            // visible rows, in order
    std::vector<FieldDef> m_extraFields;  // client-only fields, kept across reloads
    int m_cursor = -1;
    bool m_bof = true, m_eof = true;
    State m_state = State::Inactive;
    std::vector<QVariant> m_editBuffer;
    QString m_filterText;
    Filter m_filter;
    quint64 m_generation = 0;        // changes when the rows are replaced
    bool m_awaitingCommit = false;   // written, the transaction still open
    bool m_changing = false;         // between an "about to" signal and its change
};

} // namespace qorvan::db
