#pragma once
#include "db/dataset.h"

#include <QDateEdit>
#include <QList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace qorvan {

// A date box that can be empty: the empty state shows blank and stores NULL.
class TDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);
    bool isEmpty() const { return date() == minimumDate(); }
    void clearDate() { setDate(minimumDate()); }
    QVariant value() const;                 // NULL when empty
    void setValue(const QVariant &v);       // NULL or invalid: empty

protected:
    void keyPressEvent(QKeyEvent *e) override;   // Delete / Backspace on a whole selection empties it
};

// Ties edit controls to fields of a data set's current row, so that a
// window's ClearRecord, ShowRecord and StoreRecord need no code of its own.
// Text fields store '' for an empty box, never NULL.
class TFieldBinder {
public:
    void text(QLineEdit *edit, const QString &field);
    void memo(QPlainTextEdit *edit, const QString &field);
    // A code–name drop-down filled by FillCodeNameList or FillCodeTree; no
    // choice stores ''.
    void code(QComboBox *list, const QString &field);
    void date(TDateEdit *edit, const QString &field);
    void check(QCheckBox *box, const QString &field);   // 0 or 1
    void number(QDoubleSpinBox *box, const QString &field);

    void clear(const QWidget *except = nullptr) const;
    void show(const db::DataSet &ds) const;
    void store(db::DataSet &ds) const;
    // Typing in text boxes stops at the width of their columns in table.
    void limitWidths(db::Database &db, const QString &table) const;
    void setReadOnly(bool readOnly) const;
    QStringList fields() const;

private:
    enum class Kind { Text, Memo, Code, Date, Check, Number };
    struct Binding {
        Kind kind;
        QWidget *widget;
        QString field;
    };
    QList<Binding> m_bindings;
};

} // namespace qorvan
