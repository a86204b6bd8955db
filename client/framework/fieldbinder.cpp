/*
 * Supplies TDateEdit, a date box whose minimum date stands for empty, and TFieldBinder, which
 * records kind, widget and field triples and walks them to clear, show or store a data set's
 * current row. The kind chosen at registration decides which widget cast and which conversion each
 * pass applies, so each widget must be registered through the method that matches its class. store
 * passes every string through db::storedText before setValue. Code lists map between list index
 * and code through IndexOfCode and CodeNameAt.
 */
#include "fieldbinder.h"
#include "common.h"
#include "db/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qorvan {

// ------------------------------------------------------------------ TDateEdit

TDateEdit::TDateEdit(QWidget *parent) : QDateEdit(parent)
{
    // the minimum stands for "no date" and shows as blank
    setMinimumDate(QDate(1900, 1, 1));
    // The special-value text is shown whenever the date equals the minimum, and that is how the
    // empty state appears blank.
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The box starts out empty.
    clearDate();
}

QVariant TDateEdit::value() const
{
    // Empty gives a null QVariant typed as QDate, so the field receives NULL rather than the
    // minimum date.
    return isEmpty() ? QVariant(QMetaType::fromType<QDate>()) : QVariant(date());
}

void TDateEdit::setValue(const QVariant &v)
{
    const QDate d = v.isNull() ? QDate() : v.toDate();
    // Dates at or before the minimum also become empty, so a stored 1900-01-01 shows blank.
    if (d.isValid() && d > minimumDate())
        setDate(d);
    else
        clearDate();
}

void TDateEdit::keyPressEvent(QKeyEvent *e)
{
    // Only Delete or Backspace with no modifier, pressed while the box is empty or its whole text
    // is selected, clears the date. Any other case edits a section as usual.
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && e->modifiers() == Qt::NoModifier
        && (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        clearDate();
        return;
    }
    // A digit typed into a blank box first sets today's date, so the digit edits a real date
    // instead of the minimum.
    if (isEmpty() && e->text().size() == 1 && e->text().at(0).isDigit())
        setDate(QDate::currentDate());   // typing into a blank box starts from today
    QDateEdit::keyPressEvent(e);
}

// --------------------------------------------------------------- TFieldBinder

void TFieldBinder::text(QLineEdit *edit, const QString &field) { m_bindings.append({Kind::Text, edit, field}); }
void TFieldBinder::memo(QPlainTextEdit *edit, const QString &field) { m_bindings.append({Kind::Memo, edit, field}); }
void TFieldBinder::code(QComboBox *list, const QString &field) { m_bindings.append({Kind::Code, list, field}); }
void TFieldBinder::date(TDateEdit *edit, const QString &field) { m_bindings.append({Kind::Date, edit, field}); }
void TFieldBinder::check(QCheckBox *box, const QString &field) { m_bindings.append({Kind::Check, box, field}); }
void TFieldBinder::number(QDoubleSpinBox *box, const QString &field) { m_bindings.append({Kind::Number, box, field}); }

// The binding whose widget equals except is left untouched; a null except clears every binding.
void TFieldBinder::clear(const QWidget *except) const
{
    for (const Binding &b : m_bindings) {
        if (b.widget == except)
            continue;
        switch (b.kind) {
        case Kind::Text: static_cast<QLineEdit *>(b.widget)->clear(); break;
        case Kind::Memo: static_cast<QPlainTextEdit *>(b.widget)->clear(); break;
        // Index -1 selects nothing, and store turns that into an empty code.
        case Kind::Code: static_cast<QComboBox *>(b.widget)->setCurrentIndex(-1); break;
        case Kind::Date: static_cast<TDateEdit *>(b.widget)->clearDate(); break;
        case Kind::Check: static_cast<QCheckBox *>(b.widget)->setChecked(false); break;
        case Kind::Number: static_cast<QDoubleSpinBox *>(b.widget)->setValue(0); break;
        }
    }
}

void TFieldBinder::show(const db::DataSet &ds) const
{
    for (const Binding &b : m_bindings) {
        const QVariant v = ds.value(b.field);
        switch (b.kind) {
        case Kind::Text: static_cast<QLineEdit *>(b.widget)->setText(v.toString()); break;
        case Kind::Memo: static_cast<QPlainTextEdit *>(b.widget)->setPlainText(v.toString()); break;
        case Kind::Code: {
            auto *list = static_cast<QComboBox *>(b.widget);
            // IndexOfCode finds the item whose code matches; its result becomes the current index,
            // and -1 leaves nothing selected.
            list->setCurrentIndex(IndexOfCode(list, v.toString()));
            break;
        }
        case Kind::Date: static_cast<TDateEdit *>(b.widget)->setValue(v); break;
        // Any nonzero integer checks the box.
        case Kind::Check: static_cast<QCheckBox *>(b.widget)->setChecked(v.toInt() != 0); break;
        case Kind::Number: static_cast<QDoubleSpinBox *>(b.widget)->setValue(v.toDouble()); break;
        }
    }
}

void TFieldBinder::store(db::DataSet &ds) const
{
    for (const Binding &b : m_bindings) {
        QVariant v;
        switch (b.kind) {
        case Kind::Text: v = static_cast<QLineEdit *>(b.widget)->text(); break;
        case Kind::Memo: v = static_cast<QPlainTextEdit *>(b.widget)->toPlainText(); break;
        case Kind::Code: {
            auto *list = static_cast<QComboBox *>(b.widget);
            const int i = list->currentIndex();
            // No selection stores an empty string, never NULL.
            v = i < 0 ? QString() : CodeNameAt(list, i).Code;
            break;
        }
        case Kind::Date: v = static_cast<TDateEdit *>(b.widget)->value(); break;
        case Kind::Check: v = static_cast<QCheckBox *>(b.widget)->isChecked() ? 1 : 0; break;
        case Kind::Number: v = static_cast<QDoubleSpinBox *>(b.widget)->value(); break;
        }
        // Only string values pass through db::storedText; dates, numbers and check values are
        // stored unchanged.
        if (v.typeId() == QMetaType::QString)
            v = db::storedText(v.toString());
        ds.setValue(b.field, v);
    }
}

void TFieldBinder::limitWidths(db::Database &db, const QString &table) const
{
    const db::TableInfo &ti = db.tableInfo(table);
    for (const Binding &b : m_bindings) {
        const db::ColumnInfo *c = ti.column(b.field);
        // Columns missing from the table info, or without a positive width, are skipped; only text
        // boxes receive a limit.
        if (!c || c->width <= 0)
            continue;
        if (b.kind == Kind::Text)
            static_cast<QLineEdit *>(b.widget)->setMaxLength(c->width);
    }
}

void TFieldBinder::setReadOnly(bool readOnly) const
{
    for (const Binding &b : m_bindings) {
        // Text and memo boxes stay enabled but read-only, so their text can still be selected;
        // other controls are disabled.
        if (b.kind == Kind::Text)
            static_cast<QLineEdit *>(b.widget)->setReadOnly(readOnly);
        else if (b.kind == Kind::Memo)
            static_cast<QPlainTextEdit *>(b.widget)->setReadOnly(readOnly);
        else
            b.widget->setEnabled(!readOnly);
    }
}

QStringList TFieldBinder::fields() const
{
    QStringList out;
    for (const Binding &b : m_bindings)
        out.append(b.field);
    return out;
}

} // namespace qorvan
