/*
 * The grid used by data windows: a table view over a DataSetModel, with a filter strip above it
 * and a sum footer below it, both kept under the columns by ColumnStrip. TDBGrid::setModel does
 * the wiring. Moving the view's current row moves the data set's cursor. The cursor's changes and
 * resets move the view back through followCursor. Row edits queue a single refresh of the sums.
 * Around a model reset, column widths are saved and then put back, and the strips are rebuilt.
 * GridView closes open or pending editors when the model says its rows will change. NumberDelegate
 * limits the editors of number fields and paints plain single-line text from cached layouts.
 */
#include "dbgrid.h"
#include "db/values.h"
#include "messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QInputDialog>
#include <QShortcut>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qorvan {

// A row of widgets kept under the grid's columns.
class ColumnStrip : public QWidget {
public:
    ColumnStrip(QTableView *view, QWidget *parent) : QWidget(parent), m_view(view)
    {
        // The strip is one text line tall plus 10 pixels of padding.
        setFixedHeight(fontMetrics().height() + 10);
        // Any resize, move or relayout of a header section, and any horizontal scroll, puts each
        // cell back under its column.
        auto *h = view->horizontalHeader();
        connect(h, &QHeaderView::sectionResized, this, [this] { place(); });
        connect(h, &QHeaderView::sectionMoved, this, [this] { place(); });
        connect(h, &QHeaderView::geometriesChanged, this, [this] { place(); });
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    }
    // Cell c sits under column c, and a null entry leaves that column empty. The old widgets are
    // not deleted here; rebuildStrips deletes them before calling this.
    void setCells(const QList<QWidget *> &cells)
    {
        m_cells = cells;
        place();
    }
    void place()
    {
        const auto *h = m_view->horizontalHeader();
        // sectionViewportPosition is measured from the viewport, so the vertical header (when
        // shown) and the frame are added. Example: a 30 px header, a 1 px frame and a section at
        // 100 put the cell at x 131.
        const int offset = m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
        for (int c = 0; c < m_cells.size(); ++c) {
            QWidget *w = m_cells[c];
            if (!w)
                continue;
            // A hidden column hides its cell, and a hidden cell is not repositioned.
            const bool shown = !h->isSectionHidden(c);
            w->setVisible(shown);
            if (shown)
                w->setGeometry(offset + m_view->frameWidth() + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    QTableView *m_view;
    QList<QWidget *> m_cells;
};

// The column header. The view asks for its size hint on every layout of
// its rows, and the hint measures every caption: it is kept until the
// captions, the columns, the font or the style change.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // A change in the number of sections or in the sort indicator can change the header's
        // measured size, so the cached hint is dropped.
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { m_hint = {}; });
        connect(this, &QHeaderView::sortIndicatorChanged, this, [this] { m_hint = {}; });
    }
    QSize sizeHint() const override
    {
        // An invalid QSize means nothing is cached yet; m_hint is mutable so this const method can
        // fill it.
        if (!m_hint.isValid())
            m_hint = QHeaderView::sizeHint();
        return m_hint;
    }
    void setModel(QAbstractItemModel *model) override
    {
        // Signals from the old model must not clear the hint once the header has moved to the new
        // one.
        if (this->model())
            disconnect(this->model(), nullptr, this, nullptr);
        QHeaderView::setModel(model);
        m_hint = {};
        if (!model)
            return;
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { m_hint = {}; });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_hint = {}; });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_hint = {}; });
    }

protected:
    // a row selected repaints the whole header otherwise, though it shows no selection
    QRegion visualRegionForSelection(const QItemSelection &selection) const override
    {
        // TDBGrid turns highlighting off, so selection changes give an empty region and the header
        // is not repainted.
        return highlightSections() ? QHeaderView::visualRegionForSelection(selection) : QRegion();
    }
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
            // Fonts, styles and polishing change how wide the captions measure; the event still
            // goes on to the base class.
            m_hint = {};
            break;
        default:
            break;
        }
        return QHeaderView::event(e);
    }

private:
    mutable QSize m_hint;
};

// The grid's table view. A click on a cell that is already selected opens
// its editor only after the double-click interval; rows inserted, removed or
// reset meanwhile must not receive that editor, nor one left open.
class GridView : public QTableView {
public:
    explicit GridView(QWidget *parent) : QTableView(parent)
    {
        // Swaps the default horizontal header for the caching one, with sections that can be
        // clicked.
        auto *header = new GridHeader(this);
        header->setSectionsClickable(true);
        setHorizontalHeader(header);
    }

    // Before the model's rows change: an open editor is closed unsaved, a
    // pending delayed edit is dropped.
    void dropEdits()
    {
        // A click no older than two double-click intervals may still have its delayed edit
        // pending; the flag makes edit() refuse it. Example: with a 400 ms interval, a click 500
        // ms ago sets the flag, and one 900 ms ago does not.
        if (m_clicked.isValid() && m_clicked.elapsed() <= 2 * QApplication::doubleClickInterval())
            m_dropDelayed = true;
        if (QWidget *e = openEditor())
            closeEditor(e, QAbstractItemDelegate::NoHint);
    }
    void commitOpenEditor()
    {
        if (QWidget *e = openEditor()) {
            // commitData sends the text through the delegate's setModelData before the editor
            // closes.
            commitData(e);
            closeEditor(e, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        // the delayed edit arrives as a bare edit of the current index
        if (trigger == AllEditTriggers && !event && m_clicked.isValid()) {
            // The timer is cleared either way, so only the first bare edit after a click counts as
            // the delayed one.
            m_clicked.invalidate();
            // std::exchange reads the flag and clears it at once, so one drop request refuses only
            // one delayed edit.
            if (std::exchange(m_dropDelayed, false))
                return false;
        }
        const bool started = QTableView::edit(index, trigger, event);
        // A selected-cell click that the base call accepts while the view is not yet editing has
        // its editor still to come: the clock starts and any old drop request is cleared.
        if (trigger == SelectedClicked && started && state() != EditingState) {
            m_clicked.start();
            m_dropDelayed = false;
        }
        return started;
    }

private:
    // The editor of the current index, and only while the view is in EditingState; otherwise
    // nullptr.
    QWidget *openEditor() const { return state() == EditingState ? indexWidget(currentIndex()) : nullptr; }

    QElapsedTimer m_clicked;     // since a click that may open an editor later
    // Set by dropEdits and used up by the next delayed edit.
    bool m_dropDelayed = false;
};

namespace {

enum class NumberKind { None, Whole, Decimal };

// Columns with no field, models that are not a DataSetModel, and models with no data set all give
// None, and the delegate then behaves as the plain one. Integer metatypes give Whole, Double and
// Float give Decimal, and every other type gives None.
NumberKind numberKind(const QModelIndex &index)
{
    const auto *model = qobject_cast<const db::DataSetModel *>(index.model());
    const int f = model ? model->fieldOfColumn(index.column()) : -1;
    if (f < 0 || !model->dataSet())
        return NumberKind::None;
    switch (model->dataSet()->field(f).type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return NumberKind::Whole;
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberKind::Decimal;
    default:
        return NumberKind::None;
    }
}

} // namespace

QWidget *NumberDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const NumberKind kind = numberKind(index);
    if (kind == NumberKind::None)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // A frameless, right-aligned box. Whole fields take an optional minus and up to 18 digits,
    // which always fit a qlonglong. Decimal fields take up to 15 digits, then an optional point
    // and up to 8 decimals. "-12.5" passes for a decimal field but not for a whole one.
    auto *e = new QLineEdit(parent);
    e->setFrame(false);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QRegularExpression re(kind == NumberKind::Whole ? QStringLiteral("-?\\d{0,18}")
                                                          : QStringLiteral("-?\\d{0,15}(\\.\\d{0,8})?"));
    e->setValidator(new QRegularExpressionValidator(re, e));
    return e;
}

void NumberDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (numberKind(index) == NumberKind::None) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QVariant v = index.data(Qt::EditRole);
    // The static_cast holds because createEditor made a QLineEdit for exactly these kinds. A null
    // value shows an empty box.
    static_cast<QLineEdit *>(editor)->setText(v.isNull() ? QString() : v.toString());
}

void NumberDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const NumberKind kind = numberKind(index);
    if (kind == NumberKind::None) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
    // An empty box stores a null value, which clears the field instead of writing zero.
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    bool ok = false;
    const QVariant v = kind == NumberKind::Whole ? QVariant(text.toLongLong(&ok)) : QVariant(text.toDouble(&ok));
    if (ok)   // a lone sign or point leaves the value as it was
        model->setData(index, v, Qt::EditRole);
}

void NumberDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    // one line that fits never wraps
    const QStyleOptionViewItem::ViewItemFeatures plain =
        QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate | QStyleOptionViewItem::WrapText;
    // anything but plain text in a cell without focus or editor goes the usual way
    if (!widget || (opt.features & ~plain) != 0
        || (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) || opt.direction == Qt::RightToLeft
        || opt.text.contains(QChar::LineFeed) || opt.text.contains(QChar::LineSeparator)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle *style = widget->style();
    // The text is inset on each side by the style's focus-frame margin plus one pixel.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    // The cache holds layouts for one font only. A new font, or more than 4096 entries, empties
    // it, which keeps its size bounded.
    if (opt.font != m_font || m_texts.size() > 4096) {
        m_texts.clear();
        m_font = opt.font;
    }
    auto text = m_texts.find(opt.text);
    if (text == m_texts.end()) {
        QStaticText laid(opt.text);
        // As plain text, nothing in the cell is read as markup. It is prepared once, in the cell's
        // font with no transform.
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), opt.font);
        text = m_texts.insert(opt.text, laid);
    }
    const QSizeF size = text->size();
    if (size.width() > textRect.width()) {   // cut short with an ellipsis, the usual way
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The style draws the cell's background and selection panel first.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    // A disabled cell uses the Disabled colours; an enabled cell in a window that is not active
    // uses Inactive.
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    // lines are placed in whole pixels, the text along its line in fractions, as the usual painting does
    const QRect line = QStyle::alignedRect(opt.direction, opt.displayAlignment, QSize(textRect.width(), qRound(size.height())), textRect);
    QPointF at = line.topLeft();
    // Horizontal alignment is done in fractions of a pixel. Example: with a 100 px rect and text
    // 62.4 px wide, right alignment adds 37.6.
    if (opt.displayAlignment & Qt::AlignRight)
        at.rx() += textRect.width() - size.width();
    else if (opt.displayAlignment & Qt::AlignHCenter)
        at.rx() += (textRect.width() - size.width()) / 2;
    painter->save();
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    // The clip keeps the text inside the cell's inset rect.
    painter->setClipRect(textRect, Qt::IntersectClip);
    painter->drawStaticText(at, *text);
    painter->restore();
}

TDBGrid::TDBGrid(QWidget *parent) : QWidget(parent)
{
    // The filter strip goes on top, the view in the middle taking all spare height, and the footer
    // at the bottom; both strips stay hidden until asked for.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new GridView(this);
    m_view->setItemDelegate(new NumberDelegate(m_view));
    m_view->setObjectName(QStringLiteral("DBGridHView"));
    // Rows are the font's height plus 8 pixels.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setAlternatingRowColors(true);
    m_view->setSortingEnabled(false);
    m_filterStrip = new ColumnStrip(m_view, this);
    m_filterStrip->hide();
    m_footer = new ColumnStrip(m_view, this);
    m_footer->hide();
    layout->addWidget(m_filterStrip);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    // Every grid starts read-only, with whole rows selected.
    setEditable(false);
    connect(m_view, &QTableView::doubleClicked, this, [this] { emit doubleClicked(); });
    // The standard Find key opens the search dialog.
    auto *find = new QShortcut(QKeySequence::Find, m_view);
    connect(find, &QShortcut::activated, this, &TDBGrid::showSearchDialog);
}

QTableView *TDBGrid::view() const
{
    return m_view;
}

void TDBGrid::commitEdit()
{
    m_view->commitOpenEditor();
}

bool TDBGrid::findNext(const QString &text)
{
    if (!m_model || text.isEmpty() || m_model->rowCount() == 0)
        return false;
    // With no current index, the search starts in row 0 of column 0; it compares the cells'
    // display text.
    const int column = std::max(0, m_view->currentIndex().column());
    const int rows = m_model->rowCount();
    const int start = std::max(0, m_view->currentIndex().row());
    for (int i = 1; i <= rows; ++i) {
        // The modulo wraps round and the current row is checked last. Example: 5 rows with row 3
        // current are checked in the order 4, 0, 1, 2, 3.
        const int r = (start + i) % rows;
        if (m_model->data(m_model->index(r, column)).toString().contains(text, Qt::CaseInsensitive)) {
            m_view->setCurrentIndex(m_model->index(r, column));
            return true;
        }
    }
    return false;
}

void TDBGrid::showSearchDialog()
{
    bool ok = false;
    // The dialog offers the last search. Cancel or an empty answer does nothing, and only
    // non-empty text is remembered.
    const QString text = QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容："), QLineEdit::Normal,
                                               m_lastSearch, &ok);
    if (!ok || text.isEmpty())
        return;
    m_lastSearch = text;
    if (!findNext(text))
        ShowInfo(QStringLiteral("没有找到“%1”。").arg(text));
}

void TDBGrid::setEditable(bool on)
{
    // Editable grids select single cells and read-only grids select whole rows; only one selection
    // is allowed either way.
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // no editor on a mere change of the current cell: a model reset under an
    // open editor would hand its text to another row
    m_view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                     | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

void TDBGrid::setModel(db::DataSetModel *model)
{
    m_model = model;
    m_view->setModel(model);
    // one place for every grid: no editor survives a change of the rows
    connect(model, &db::DataSetModel::aboutToChangeRows, m_view, [v = m_view] { v->dropEdits(); });
    db::DataSet *ds = model->dataSet();
    // The cursor moves only when its row differs, so the move coming back through followCursor
    // does not loop.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [ds](const QModelIndex &current) {
                if (current.isValid() && ds->recNo() != current.row())
                    ds->moveTo(current.row());
            });
    connect(ds, &db::DataSet::currentChanged, this, &TDBGrid::followCursor);
    // After a reset the sums are worked out at once and the view goes to the cursor's row. A model
    // that has been destroyed gives -1, which showCursor ignores.
    connect(ds, &db::DataSet::reset, this, [this] {
        updateSums();
        followCursor(m_model ? m_model->dataSet()->recNo() : -1);
    });
    // Row edits and removals go through sumsLater, so a burst of them adds up the sums only once.
    connect(ds, &db::DataSet::rowChanged, this, &TDBGrid::sumsLater);
    connect(ds, &db::DataSet::rowRemoved, this, &TDBGrid::sumsLater);
    // a reset lays the header out afresh: widths are kept across reloads
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Saves field names and widths in column order, to be matched in applyColumnWidths.
        m_widthsFor.clear();
        m_widths.clear();
        for (int c = 0; c < m_model->columns().size(); ++c) {
            m_widthsFor << m_model->columns()[c].field;
            m_widths << m_view->columnWidth(c);
        }
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        rebuildStrips();
    });
    // A new model has no saved widths, so it takes the widths defined for its columns.
    m_widthsFor.clear();
    m_widths.clear();
    applyColumnWidths();
    rebuildStrips();
    followCursor(ds->recNo());
}

void TDBGrid::applyColumnWidths()
{
    // the same columns as before the reset keep what they had (and what the
    // user dragged); other columns take their defined widths
    const QList<db::ColumnDef> &cols = m_model->columns();
    QStringList fields;
    for (const db::ColumnDef &c : cols)
        fields << c.field;
    // Saved widths apply only when the fields are the same and in the same order; adding one
    // column makes every column take its defined width. A width of zero or less leaves the column
    // as the view laid it out.
    const bool same = fields == m_widthsFor;
    for (int c = 0; c < cols.size(); ++c) {
        if (same && m_widths.value(c) > 0)
            m_view->setColumnWidth(c, m_widths[c]);
        else if (cols[c].width > 0)
            m_view->setColumnWidth(c, cols[c].width);
    }
}

void TDBGrid::followCursor(int row)
{
    if (m_followLater) {
        // At most one call is queued. It reads the cursor when it runs and ignores row, so 200
        // quick moves end in one move to the last row.
        if (!std::exchange(m_followPosted, true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_followPosted = false;
                    if (m_model)
                        showCursor(m_model->dataSet()->recNo());
                },
                Qt::QueuedConnection);
        return;
    }
    showCursor(row);
}

void TDBGrid::showCursor(int row)
{
    // Rows out of range are ignored. The current column is kept, or column 0 when there is no
    // current index.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex cur = m_view->currentIndex();
    // Nothing is done when the view is already on that row, which saves a fresh select and scroll.
    if (cur.row() != row)
        m_view->setCurrentIndex(m_model->index(row, cur.isValid() ? cur.column() : 0));
}

void TDBGrid::setFilterRowVisible(bool on)
{
    m_filterStrip->setVisible(on);
}

void TDBGrid::setSumFields(const QStringList &fields)
{
    m_sumFields = fields;
    // The footer is shown only when there are sum fields.
    m_footer->setVisible(!fields.isEmpty());
    rebuildStrips();
}

void TDBGrid::rebuildStrips()
{
    if (!m_model)
        return;
    const int n = m_model->columnCount();
    // Filter boxes are made again only when the number of columns changes, so typed filters
    // survive a reload with the same number of columns. Sum labels are always made again.
    if (m_filters.size() != n) {
        qDeleteAll(m_filters);
        m_filters.clear();
        QList<QWidget *> cells;
        for (int c = 0; c < n; ++c) {
            auto *e = new QLineEdit(m_filterStrip);
            e->setPlaceholderText(QStringLiteral("过滤"));
            // Leaving or confirming any box sends the whole filter row's text.
            connect(e, &QLineEdit::editingFinished, this, [this] { emit filterRowChanged(filterRowText()); });
            m_filters << e;
            cells << e;
        }
        m_filterStrip->setCells(cells);
    }
    qDeleteAll(m_sums);
    m_sums.clear();
    QList<QWidget *> cells;
    for (int c = 0; c < n; ++c) {
        QLabel *l = nullptr;
        const QString field = m_model->columns()[c].field;
        // Field names are matched with letter case ignored.
        for (const QString &f : m_sumFields)
            if (f.compare(field, Qt::CaseInsensitive) == 0) {
                l = new QLabel(m_footer);
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                l->setFrameShape(QFrame::Panel);
                l->setFrameShadow(QFrame::Sunken);
            }
        // Null entries are kept so that index c still matches column c.
        m_sums << l;
        cells << l;
    }
    m_footer->setCells(cells);
    updateSums();
}

QString TDBGrid::sumText(const QString &field) const
{
    if (!m_model)
        return {};
    const db::DataSet *ds = m_model->dataSet();
    // A field that is not in the data set gives an empty text.
    const int f = ds->fieldIndex(field);
    if (f < 0)
        return {};
    // The count field counts values whose text is not empty. Example: "A1", "", "B2" gives "2".
    if (field.compare(m_countField, Qt::CaseInsensitive) == 0) {
        int n = 0;
        for (int r = 0; r < ds->rowCount(); ++r)
            n += ds->valueAt(r, f).toString().isEmpty() ? 0 : 1;
        return QString::number(n);
    }
    double sum = 0;
    // Values that are not numbers add 0. The sum is formatted with the column's decimals, or -1
    // when the field has no column.
    for (int r = 0; r < ds->rowCount(); ++r)
        sum += ds->valueAt(r, f).toDouble();
    const int col = m_model->columnOfField(field);
    const int decimals = col >= 0 ? m_model->columns()[col].decimals : -1;
    return db::displayText(sum, decimals);
}

void TDBGrid::sumsLater()
{
    // a save renumbering 200 rows changes each: the sums over all rows are
    // added up once, when the window next gets to it
    if (m_sumsPending || std::none_of(m_sums.begin(), m_sums.end(), [](QLabel *l) { return l; }))
        return;
    m_sumsPending = true;
    QMetaObject::invokeMethod(this, &TDBGrid::updateSums, Qt::QueuedConnection);
}

void TDBGrid::updateSums()
{
    // The flag is cleared first, so changes made later can queue another refresh.
    m_sumsPending = false;
    if (!m_model)
        return;
    for (int c = 0; c < m_sums.size(); ++c)
        if (m_sums[c])
            m_sums[c]->setText(sumText(m_model->columns()[c].field));
}

void TDBGrid::setFilterExpression(int column, const QString &expression)
{
    // Columns out of range are ignored. setText does not fire editingFinished, so no
    // filterRowChanged is sent.
    if (column >= 0 && column < m_filters.size())
        m_filters[column]->setText(expression);
}

QString TDBGrid::filterRowText() const
{
    QStringList parts;
    for (int c = 0; c < m_filters.size(); ++c) {
        const QString e = m_filters[c]->text().trimmed();
        // Empty boxes and hidden columns add nothing.
        if (e.isEmpty() || m_view->isColumnHidden(c))
            continue;
        const QString field = m_model->columns()[c].field;
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("!")};
        const QString lower = e.toLower();
        const bool hasOperator = std::any_of(ops.begin(), ops.end(), [&](const QString &o) { return e.startsWith(o); })
                                 || lower.startsWith(QLatin1String("like ")) || lower.startsWith(QLatin1String("not like "))
                                 || lower.startsWith(QLatin1String("is "));
        if (hasOperator) {
            // A space goes in only before an expression that starts with a letter: Qty with ">5"
            // gives "Qty>5", and Name with "like 'A%'" gives "Name like 'A%'".
            parts << field + (e.front().isLetter() ? QStringLiteral(" ") : QString()) + e;
        } else {
            QString v = e;
            // A bare value is quoted, with its single quotes doubled: O'Neil becomes Name =
            // 'O''Neil'.
            v.replace(QLatin1Char('\''), QLatin1String("''"));
            parts << field + QStringLiteral(" = '") + v + QLatin1Char('\'');
        }
    }
    return parts.join(QStringLiteral(" And "));
}

} // namespace qorvan
