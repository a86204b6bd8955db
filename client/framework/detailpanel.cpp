/*
 * Builds two detail-editing widgets over a db::DataSet. TDetailGridPanel puts insert and delete
 * buttons, plus up and down buttons once setOrderField names a field, above an editable TDBGrid
 * backed by a LookupModel. Every button action first calls rows(), which throws DbError while the
 * data set is closed, and each action runs inside RunGuarded. Defaults for new rows come from the
 * callback given to onNewRow, and they apply both to rows added by the button and to rows the grid
 * appends by itself. TPicturePanel stores a file's raw bytes in one blob field of the current row,
 * redraws its PictureBox whenever the data set resets or moves, and opens an enlarged view on a
 * left click.
 */
#include "detailpanel.h"
#include "messages.h"
#include "pictures.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qorvan {

namespace {

// Creates a push button owned by parent and carrying the given object name; TDetailGridPanel
// builds these names from its role.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// One filter list serves both the import and the save-as dialogs: a combined entry for all picture
// suffixes comes first, then one entry per type, separated by ;; as Qt's filter syntax requires.
QString pictureFilters()
{
    return QStringLiteral("图片 (*.jpg *.jpeg *.bmp);;JPEG (*.jpg *.jpeg);;位图 (*.bmp)");
}

} // namespace

// ----------------------------------------------------------- TDetailGridPanel

TDetailGridPanel::TDetailGridPanel(db::DataSet *ds, const QString &role, const QString &noun, QWidget *parent)
    : QWidget(parent), m_ds(ds)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    // Object names embed the role. For example, role Item gives BitBtn_ItemInsert and DBGrid_Item,
    // so two panels on one window get distinct control names.
    BitBtn_Insert = button(QStringLiteral("BitBtn_%1Insert").arg(role), QStringLiteral("新增") + noun, this);
    BitBtn_Delete = button(QStringLiteral("BitBtn_%1Delete").arg(role), QStringLiteral("删除") + noun, this);
    BitBtn_Up = button(QStringLiteral("BitBtn_%1Up").arg(role), QStringLiteral("上移"), this);
    BitBtn_Down = button(QStringLiteral("BitBtn_%1Down").arg(role), QStringLiteral("下移"), this);
    // Up and down stay hidden until setOrderField gives them a field to renumber.
    BitBtn_Up->hide();
    BitBtn_Down->hide();
    for (QPushButton *b : {BitBtn_Insert, BitBtn_Delete, BitBtn_Up, BitBtn_Down})
        bar->addWidget(b);
    bar->addStretch();
    Grid = new TDBGrid(this);
    Grid->setObjectName(QStringLiteral("DBGrid_") + role);
    Grid->setEditable(true);
    Model = new LookupModel(ds, this);
    Grid->setModel(Model);
    setUpGrid(Grid->view(), {});
    v->addLayout(bar);
    v->addWidget(Grid, 1);
    // Every button wraps its action in RunGuarded; those actions throw DbError from rows() while
    // the data set is closed.
    connect(BitBtn_Insert, &QPushButton::clicked, this, [this] { RunGuarded([this] { addRow(); }); });
    connect(BitBtn_Delete, &QPushButton::clicked, this, [this] { RunGuarded([this] { deleteRow(); }); });
    connect(BitBtn_Up, &QPushButton::clicked, this, [this] { RunGuarded([this] { moveRow(-1); }); });
    connect(BitBtn_Down, &QPushButton::clicked, this, [this] { RunGuarded([this] { moveRow(1); }); });
    // a new row from the grid itself (a key press past the last row) gets its defaults too
    onNewRecord(ds, this, [this](db::DataSet &d) {
        // m_fill stays empty until onNewRow is called. The check keeps an empty std::function from
        // being invoked, which would throw std::bad_function_call.
        if (m_fill)
            m_fill(d);
    });
}

// Gate for every grid action. It returns the data set only while it is open; otherwise it throws
// DbError with the text from setMissingOwnerText, or a default prompt when none was set.
db::DataSet &TDetailGridPanel::rows()
{
    if (!m_ds->isOpen())
        throw db::DbError(m_missingOwner.isEmpty() ? QStringLiteral("请先输入编号！") : m_missingOwner);
    return *m_ds;
}

void TDetailGridPanel::setOrderField(const QString &field)
{
    // An empty field turns ordering off: addRow skips numbering and moveRow returns at once.
    m_orderField = field;
    BitBtn_Up->setVisible(!field.isEmpty());
    BitBtn_Down->setVisible(!field.isEmpty());
}

void TDetailGridPanel::onNewRow(std::function<void(db::DataSet &)> fill)
{
    // Replaces any earlier callback. The constructor's lambda reads m_fill at call time, so this
    // may be set after construction.
    m_fill = std::move(fill);
}

void TDetailGridPanel::setReadOnly(bool readOnly)
{
    // The buttons are disabled as well, so read-only mode blocks add, delete and moves from the
    // bar too.
    Grid->setEditable(!readOnly);
    for (QPushButton *b : {BitBtn_Insert, BitBtn_Delete, BitBtn_Up, BitBtn_Down})
        b->setEnabled(!readOnly);
}

void TDetailGridPanel::addRow()
{
    db::DataSet &ds = rows();
    // After append the new row is the current one, so the setValue below writes into it.
    ds.append();
    if (!m_orderField.isEmpty()) {
        int top = 0;
        // The loop stops before the last index, which holds the appended row, and takes the
        // largest order value among the rest. Values 1, 2, 5 give the new row 6; with no earlier
        // rows it gets 1.
        for (int r = 0; r + 1 < ds.rowCount(); ++r)
            top = std::max(top, ds.valueAt(r, m_orderField).toInt());
        ds.setValue(m_orderField, top + 1);
    }
    // Focus moves to the grid so typing continues in the new row.
    Grid->view()->setFocus();
}

void TDetailGridPanel::deleteRow()
{
    db::DataSet &ds = rows();
    // Deleting from an empty set does nothing rather than raising an error.
    if (!ds.isEmpty())
        ds.remove();
}

void TDetailGridPanel::moveRow(int delta)
{
    db::DataSet &ds = rows();
    // from is the current row index. Moving past either end, or with no order field set, does
    // nothing.
    const int from = ds.recNo();
    const int to = from + delta;
    if (m_orderField.isEmpty() || from < 0 || to < 0 || to >= ds.rowCount())
        return;
    // Settles any pending edit of the current row first, because the loop below moves the cursor
    // and posts.
    ds.checkBrowseMode();
    // renumber in the shown order with the two rows swapped, then show them so
    QList<int> order;
    for (int r = 0; r < ds.rowCount(); ++r)
        order.append(r);
    order.swapItemsAt(from, to);
    // The row at position pos gets order value pos + 1, and only rows whose value differs are
    // written and posted. Example: three rows numbered 1, 2, 3, with row 0 moved down, give the
    // order 1, 0, 2. Row 1 then gets 1, row 0 gets 2, and row 2 keeps 3.
    for (int pos = 0; pos < order.size(); ++pos) {
        const int r = order[pos];
        if (ds.valueAt(r, m_orderField).toInt() != pos + 1) {
            ds.moveTo(r);
            ds.setValue(m_orderField, pos + 1);
            ds.post();
        }
    }
    // Re-sorting on the order field makes the display follow the new numbers. The moved row then
    // sits at index to, where the cursor is placed.
    ds.sortBy(ds.fieldIndex(m_orderField), Qt::AscendingOrder);
    ds.moveTo(to);
}

// -------------------------------------------------------------- TPicturePanel

TPicturePanel::TPicturePanel(db::DataSet *ds, const QString &blobField, QWidget *parent)
    : QWidget(parent), m_ds(ds), m_field(blobField)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // The image sits in a scroll area so that an unstretched picture larger than the panel can be
    // scrolled.
    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignCenter);
    Image = new PictureBox;
    Image->setObjectName(QStringLiteral("Image"));
    Image->setCursor(Qt::PointingHandCursor);
    // The panel filters the image's events; eventFilter turns a left-button release into
    // enlarge().
    Image->installEventFilter(this);
    m_area->setWidget(Image);
    auto *buttons = new QHBoxLayout;
    Button_Import = button(QStringLiteral("Button_Import"), QStringLiteral("导入图片"), this);
    Button_Clear = button(QStringLiteral("Button_Clear"), QStringLiteral("清除图片"), this);
    Button_SaveAs = button(QStringLiteral("Button_SaveAs"), QStringLiteral("另存为..."), this);
    CheckBox_Stretch = new QCheckBox(QStringLiteral("自动缩放"), this);
    CheckBox_Stretch->setObjectName(QStringLiteral("CheckBox_Stretch"));
    // Stretch starts on; applyStretch at the end of the constructor puts it into effect.
    CheckBox_Stretch->setChecked(true);
    buttons->addWidget(Button_Import);
    buttons->addWidget(Button_Clear);
    buttons->addWidget(Button_SaveAs);
    buttons->addStretch();
    buttons->addWidget(CheckBox_Stretch);
    v->addWidget(m_area, 1);
    v->addLayout(buttons);

    connect(Button_Import, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("导入图片"), QString(), pictureFilters());
        // A cancelled dialog returns an empty path, and then nothing happens.
        if (!path.isEmpty())
            RunGuarded([&] {
                // There are two outcomes to report. False from importFile means the file could not
                // be opened. True with no picture means the bytes were stored but PictureBox could
                // not decode them.
                if (!importFile(path))
                    ShowInfo(QStringLiteral("无法读取图片文件：%1").arg(path));
                else if (!Image->hasPicture())
                    ShowInfo(QStringLiteral("图片已导入，但无法显示：只能显示JPEG或位图。"));
            });
    });
    connect(Button_Clear, &QPushButton::clicked, this, [this] { RunGuarded([this] { clearPicture(); }); });
    connect(Button_SaveAs, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), QString(), pictureFilters());
        // saveAs also returns false when the row holds no picture bytes, and that case shows the
        // same failure message.
        if (!path.isEmpty() && !saveAs(path))
            ShowInfo(QStringLiteral("图片保存失败：%1").arg(path));
    });
    connect(CheckBox_Stretch, &QCheckBox::toggled, this, &TPicturePanel::applyStretch);
    // Any reload or cursor move redraws the picture from the new current row.
    connect(ds, &db::DataSet::reset, this, &TPicturePanel::refresh);
    connect(ds, &db::DataSet::currentChanged, this, &TPicturePanel::refresh);
    applyStretch();
}

bool TPicturePanel::importFile(const QString &path)
{
    // Unlike clearPicture and saveAs, which quietly do nothing on a closed data set, importing
    // into one is an error.
    if (!m_ds->isOpen())
        throw db::DbError(QStringLiteral("请先输入编号！"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // kept as they are, even bytes we cannot show: they were chosen on purpose
    const QByteArray bytes = f.readAll();
    // With no rows yet, a row is appended to hold the picture; otherwise the current row's picture
    // is overwritten.
    if (m_ds->isEmpty())
        m_ds->append();
    m_ds->setValue(m_field, bytes);
    // Posted at once rather than left in edit state; refresh then shows the stored bytes.
    m_ds->post();
    refresh();
    return true;
}

void TPicturePanel::clearPicture()
{
    if (!m_ds->isOpen() || m_ds->isEmpty())
        return;
    // Stores a null QVariant of type QByteArray, so the field becomes NULL rather than an empty
    // array.
    m_ds->setValue(m_field, QVariant(QMetaType::fromType<QByteArray>()));
    m_ds->post();
    refresh();
}

bool TPicturePanel::saveAs(const QString &path) const
{
    if (!m_ds->isOpen() || m_ds->isEmpty())
        return false;
    const QByteArray bytes = m_ds->value(m_field).toByteArray();
    QFile f(path);
    // An empty or null blob returns false before the file is opened, so no empty file is created.
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly))
        return false;
    // Success needs every byte to be written; a short write returns false.
    return f.write(bytes) == bytes.size();
}

void TPicturePanel::enlarge()
{
    if (Image->hasPicture())
        ShowImageWindow(Image);
}

void TPicturePanel::refresh()
{
    // A closed or empty data set clears the box; otherwise the blob is decoded through
    // LoadImageFromField.
    if (m_ds->isOpen() && !m_ds->isEmpty())
        LoadImageFromField(Image, *m_ds, m_field);
    else
        Image->clearPicture();
    // Runs again because the unstretched size depends on the picture just loaded.
    applyStretch();
}

void TPicturePanel::setReadOnly(bool readOnly)
{
    // Save as stays enabled in read-only mode, since it only reads the field.
    Button_Import->setEnabled(!readOnly);
    Button_Clear->setEnabled(!readOnly);
}

void TPicturePanel::applyStretch()
{
    // stretched: the box fills the area; otherwise the picture at its own size
    const bool stretch = CheckBox_Stretch->isChecked() || !Image->hasPicture();
    m_area->setWidgetResizable(stretch);
    if (!stretch) {
        // Unstretched, the box takes the image size plus the frame on both sides. A 640×480 image
        // with a 1-pixel frame gives 642×482.
        const int frame = 2 * Image->frameWidth();
        Image->resize(Image->image().size() + QSize(frame, frame));
    }
}

bool TPicturePanel::eventFilter(QObject *watched, QEvent *e)
{
    // A left-button release, not a press, triggers enlarge. Returning true consumes the event so
    // PictureBox does not handle it as well.
    if (watched == Image && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        enlarge();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qorvan
