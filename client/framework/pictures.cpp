/*
 * Shows, stores and enlarges pictures held as raw bytes in a data-set field. PictureBox keeps the
 * original bytes, their detected format and the decoded image, and draws a copy scaled to its
 * size. StoreImageToField and LoadImageFromField move those bytes between a box and a field.
 * TShowImageForm is a single shared window, reached through instance, that shows a box's picture
 * at full size and can save the original bytes to a file.
 */
#include "pictures.h"
#include "filedialogs.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qorvan {

QImage decodePicture(const QByteArray &bytes, QByteArray *format)
{
    // Only JPEG and BMP are tried, in that order; any other data gives a null image and leaves
    // format untouched.
    for (const char *f : {"JPEG", "BMP"}) {
        QImage img;
        if (img.loadFromData(bytes, f)) {
            if (format)
                *format = f;
            return img;
        }
    }
    return {};
}

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(16, 16);
    setFrameShape(QFrame::StyledPanel);
}

bool PictureBox::setBytes(const QByteArray &bytes)
{
    QByteArray fmt;
    const QImage img = decodePicture(bytes, &fmt);
    // Undecodable bytes clear any earlier picture, so the box never keeps stale bytes.
    if (img.isNull()) {
        clearPicture();
        return false;
    }
    m_image = img;
    m_bytes = bytes;
    m_format = fmt;
    rescale();
    return true;
}

bool PictureBox::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return setBytes(f.readAll());
}

void PictureBox::clearPicture()
{
    m_image = QImage();
    m_bytes.clear();
    m_format.clear();
    clear();
}

void PictureBox::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    rescale();
}

void PictureBox::rescale()
{
    if (m_image.isNull())
        return;
    // Scaling always starts from the full stored image, so repeated resizes do not lose quality.
    setPixmap(QPixmap::fromImage(m_image.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void StoreImageToField(const PictureBox *picture, db::DataSet &dataSet, const QString &field)
{
    if (!picture->hasPicture())
        dataSet.setValue(field, QVariant(QMetaType::fromType<QByteArray>()));
    else
        dataSet.setValue(field, picture->bytes());
}

void LoadImageFromField(PictureBox *picture, const db::DataSet &dataSet, const QString &field)
{
    // The box is cleared first, so a null or undecodable field leaves it empty.
    picture->clearPicture();
    const QVariant v = dataSet.value(field);
    if (!v.isNull())
        picture->setBytes(v.toByteArray());
}

namespace {
// QPointer turns null when the window deletes itself on close, and instance then builds a new one.
QPointer<TShowImageForm> g_imageForm;
}

TShowImageForm::TShowImageForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TShowImageForm"));
    setWindowTitle(QStringLiteral("图片显示"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    m_label = new QLabel(scroll);
    m_label->setAlignment(Qt::AlignCenter);
    scroll->setWidget(m_label);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        QAction *save = menu.addAction(QStringLiteral("图片另存为..."));
        if (menu.exec(mapToGlobal(pos)) != save)
            return;
        // The offered filter follows the format of the bytes, because savePictureAs writes them
        // unchanged.
        const QString filter = m_format == "BMP" ? QStringLiteral("位图 (*.bmp)") : QStringLiteral("JPEG 图片 (*.jpg *.jpeg)");
        const QString path = GetSaveFileName(this, QStringLiteral("图片另存为"), QString(), filter);
        if (!path.isEmpty())
            savePictureAs(path);
    });
    move(8, 8);
    resize(640, 480);
}

TShowImageForm *TShowImageForm::instance(bool create)
{
    if (!g_imageForm && create)
        g_imageForm = new TShowImageForm;
    return g_imageForm;
}

void TShowImageForm::showPicture(const PictureBox *picture)
{
    m_bytes = picture->bytes();
    m_format = picture->format();
    m_label->setPixmap(QPixmap::fromImage(picture->image()));
}

bool TShowImageForm::savePictureAs(const QString &path) const
{
    QFile f(path);
    if (m_bytes.isEmpty() || !f.open(QIODevice::WriteOnly))
        return false;
    // Saving reports false when no bytes are held, the file cannot be opened, or fewer bytes were
    // written than held.
    return f.write(m_bytes) == m_bytes.size();
}

void ShowImageWindow(const PictureBox *picture)
{
    // The one shared window is reused and brought to the front, replacing whatever picture it
    // showed before.
    TShowImageForm *form = TShowImageForm::instance(true);
    form->showPicture(picture);
    form->show();
    form->raise();
    form->activateWindow();
}

} // namespace qorvan
