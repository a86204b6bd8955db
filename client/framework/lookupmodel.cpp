/*
 * Supplies grid models and delegates in which some columns show a name looked up from a code
 * stored in another field. readChoices turns a query into code, name and colour triples, and
 * LookupModel indexes those triples by code. Its data, setData and flags functions then answer for
 * any column that lookupOf recognises and pass every other column to DataSetModel. LookupDelegate
 * edits those columns through a combo box whose item data is the code, which round-trips through
 * the EditRole value of the model. Colours are stored as packed integers, and swatch caches one
 * small framed pixmap per colour.
 */
#include "lookupmodel.h"
#include "db/query.h"
#include "messages.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

namespace qorvan {

QList<Choice> readChoices(db::Database &db, const QString &sql, const QString &codeColumn, const QString &nameColumn,
                          const QString &colourColumn)
{
    QList<Choice> out;
    // The query runs before the column lookups, so an unknown code or name column is only detected
    // after execution; a missing colour column is tolerated and yields invalid colours.
    db::Query q(db);
    q.exec(sql);
    const int c = q.columnIndex(codeColumn), n = q.columnIndex(nameColumn);
    const int v = colourColumn.isEmpty() ? -1 : q.columnIndex(colourColumn);
    if (c < 0 || n < 0)
        throw db::DbError(QStringLiteral("字段 %1 或 %2 不存在。").arg(codeColumn, nameColumn));
    while (q.next())
        out.append({q.value(c).toString(), q.value(n).toString(), v >= 0 ? colourFromValue(q.value(v)) : QColor()});
    return out;
}

QColor colourFromValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    // The low three bytes hold red, green and blue: 255 gives pure red and 65280 gives pure green;
    // higher bits are ignored.
    const quint32 v = quint32(value.toLongLong());
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int valueFromColour(const QColor &colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QPixmap swatch(const QColor &colour)
{
    // framed, so that white shows on a white row
    static QHash<QRgb, QPixmap> cache;
    // The cache is static and keyed by RGB, so each distinct colour is painted once and kept for
    // the life of the program.
    auto it = cache.find(colour.rgb());
    if (it == cache.end()) {
        QPixmap p(14, 14);
        p.fill(colour);
        // The temporary painter ends before the insert, and its default pen draws a one-pixel
        // frame along the 14-pixel edge.
        QPainter(&p).drawRect(0, 0, 13, 13);
        it = cache.insert(colour.rgb(), p);
    }
    return *it;
}

void LookupModel::addLookup(const QString &field, const QString &codeField, const QList<Choice> &choices)
{
    Lookup l{codeField, choices, {}};
    // If a code appears twice, the later index overwrites the earlier one, so lookups resolve to
    // the last matching choice.
    for (int i = 0; i < choices.size(); ++i)
        l.byCode.insert(choices[i].code, i);
    // A model reset is used because a new look-up changes what every existing row shows in that
    // column.
    beginResetModel();
    m_lookups.insert(field.toLower(), l);
    endResetModel();
}

void LookupModel::addLookup(db::Database &db, const LookupDef &lookup)
{
    addLookup(lookup.field, lookup.codeField, readChoices(db, lookup.sql, lookup.codeColumn, lookup.nameColumn));
}

void FillLookupField(db::Database &db, db::DataSet &ds, const LookupDef &lookup)
{
    QHash<QString, QString> names;
    for (const Choice &c : readChoices(db, lookup.sql, lookup.codeColumn, lookup.nameColumn))
        names.insert(c.code, c.name);
    const int key = ds.fieldIndex(lookup.codeField);
    const int target = ds.fieldIndex(lookup.field);
    if (key < 0 || target < 0)
        return;
    for (int r = 0; r < ds.rowCount(); ++r) {
        ds.moveTo(r);
        // A code with no matching choice, or an empty code, stores an empty name; the loop leaves
        // the data set positioned on its last row.
        ds.setValue(target, names.value(ds.value(key).toString()));
    }
    // Merging the change log keeps these filled names from counting as pending edits.
    ds.mergeChangeLog();   // display values only: nothing to write
}

const LookupModel::Lookup *LookupModel::lookupOf(int column) const
{
    // A column that fieldOfColumn maps to a data-set field is never treated as a look-up; matching
    // to the lookup table ignores case because keys are stored in lower case.
    if (column < 0 || column >= columns().size() || fieldOfColumn(column) >= 0)
        return nullptr;
    const auto it = m_lookups.constFind(columns()[column].field.toLower());
    return it == m_lookups.constEnd() ? nullptr : &*it;
}

const QList<Choice> *LookupModel::choicesOf(int column) const
{
    const Lookup *l = lookupOf(column);
    return l ? &l->choices : nullptr;
}

QString LookupModel::lookupName(int row, int column) const
{
    const Lookup *l = lookupOf(column);
    if (!l)
        return {};
    const int i = l->byCode.value(dataSet()->valueAt(row, l->codeField).toString(), -1);
    return i < 0 ? QString() : l->choices[i].name;
}

QVariant LookupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (const Lookup *l = lookupOf(index.column())) {
        const QVariant code = dataSet()->valueAt(index.row(), l->codeField);
        const int i = l->byCode.value(code.toString(), -1);
        // For a look-up column, only display, edit and decoration roles answer. The edit role
        // yields the raw code, which the delegate's combo box searches for among its item data.
        switch (role) {
        case Qt::DisplayRole:
            return i < 0 ? QString() : l->choices[i].name;
        case Qt::EditRole:
            return code;
        case Qt::DecorationRole:
            return i < 0 || !l->choices[i].colour.isValid() ? QVariant() : QVariant(swatch(l->choices[i].colour));
        default:
            return {};
        }
    }
    // The colour field keeps its ordinary value from the base model and only gains a swatch as its
    // decoration.
    if (role == Qt::DecorationRole && !m_colourField.isEmpty()
        && columns()[index.column()].field.compare(m_colourField, Qt::CaseInsensitive) == 0) {
        const QColor c = colourFromValue(dataSet()->valueAt(index.row(), m_colourField));
        return c.isValid() ? QVariant(swatch(c)) : QVariant();
    }
    return db::DataSetModel::data(index, role);
}

bool LookupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const Lookup *l = index.isValid() ? lookupOf(index.column()) : nullptr;
    if (!l)
        return db::DataSetModel::setData(index, value, role);
    if (role != Qt::EditRole || columns()[index.column()].readOnly)
        return false;
    // The code is written to the current row, so the data set is first moved to the edited row.
    dataSet()->moveTo(index.row());
    dataSet()->setValue(l->codeField, value);
    return true;
}

Qt::ItemFlags LookupModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = db::DataSetModel::flags(index);
    if (lookupOf(index.column()) && !columns()[index.column()].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

// ------------------------------------------------------------- LookupDelegate

namespace {

const QList<Choice> *choicesAt(const QModelIndex &index)
{
    // qobject_cast fails for any model that is not a LookupModel itself, including a proxy placed
    // in between, and then the delegate falls back to NumberDelegate.
    const auto *model = qobject_cast<const LookupModel *>(index.model());
    return model ? model->choicesOf(index.column()) : nullptr;
}

} // namespace

QWidget *LookupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QList<Choice> *choices = choicesAt(index);
    if (!choices)
        return NumberDelegate::createEditor(parent, option, index);
    auto *box = new QComboBox(parent);
    for (const Choice &c : *choices) {
        if (c.colour.isValid())
            box->addItem(QIcon(swatch(c.colour)), c.name, c.code);
        else
            box->addItem(c.name, c.code);
    }
    return box;
}

void LookupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor); box && choicesAt(index)) {
        // findData returns -1 when the stored code is not among the choices, leaving the box with
        // no selection.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toString()));
        return;
    }
    NumberDelegate::setEditorData(editor, index);
}

void LookupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor); box && choicesAt(index)) {
        // With no selection, the stored code is left as it was rather than cleared.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
        return;
    }
    NumberDelegate::setModelData(editor, model, index);
}

// ----------------------------------------------------------- EllipsisDelegate

QRect EllipsisDelegate::buttonRect(const QRect &cell)
{
    // For a cell 100 wide and 20 high at x 0, w is min(24, 50) = 24 and the button spans x 76 to
    // 99. A cell 30 wide gets w = 15.
    const int w = std::min(cell.height() + 4, cell.width() / 2);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void EllipsisDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only the focused cell shows the button.
    if (!(option.state & QStyle::State_HasFocus)) {
        LookupDelegate::paint(painter, option, index);
        return;
    }
    // the value keeps clear of the button
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    QStyleOptionViewItem cell = option;
    // The text rectangle ends one pixel left of the button.
    cell.rect.setRight(button.rect.left() - 1);
    LookupDelegate::paint(painter, cell, index);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

bool EllipsisDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // A release inside the button of the focused cell is consumed here and never reaches the base
    // delegate.
    if (event->type() == QEvent::MouseButtonRelease && (option.state & QStyle::State_HasFocus)
        && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        emit buttonClicked(index);
        return true;
    }
    return LookupDelegate::editorEvent(event, model, option, index);
}

void setUpGrid(QTableView *view, const QStringList &hiddenFields)
{
    // An existing LookupDelegate, or a subclass such as EllipsisDelegate, is kept; otherwise a new
    // one owned by the view is installed.
    if (!qobject_cast<LookupDelegate *>(view->itemDelegate()))
        view->setItemDelegate(new LookupDelegate(view));
    const auto *model = qobject_cast<const db::DataSetModel *>(view->model());
    if (!model)
        return;
    for (const QString &f : hiddenFields)
        view->setColumnHidden(model->columnOfField(f), true);
}

void onNewRecord(db::DataSet *ds, QObject *context, std::function<void(db::DataSet &)> fill)
{
    // a data set enters the insert state only when a row is begun
    QObject::connect(ds, &db::DataSet::stateChanged, context, [ds, fill = std::move(fill)] {
        if (ds->state() == db::DataSet::State::Insert)
            RunGuarded([&] { fill(*ds); });
    });
}

} // namespace qorvan
