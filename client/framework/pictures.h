#pragma once
#include "db/dataset.h"

#include <QLabel>

namespace qorvan {

// A picture control that keeps the bytes it was given, so that a stored JPEG
// stays a JPEG and a bitmap a bitmap.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    bool hasPicture() const { return !m_image.isNull(); }
    const QImage &image() const { return m_image; }
    const QByteArray &bytes() const { return m_bytes; }
    const QByteArray &format() const { return m_format; }   // "JPEG" or "BMP"
    // JPEG first, then bitmap; false (and empty) when neither reads.
    bool setBytes(const QByteArray &bytes);
    bool loadFile(const QString &path);
    void clearPicture();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void rescale();
    QImage m_image;
    QByteArray m_bytes;
    QByteArray m_format;
};

// Reads a picture trying JPEG, then bitmap; a null image when neither works.
QImage decodePicture(const QByteArray &bytes, QByteArray *format = nullptr);

void StoreImageToField(const PictureBox *picture, db::DataSet &dataSet, const QString &field);
void LoadImageFromField(PictureBox *picture, const db::DataSet &dataSet, const QString &field);

// The single picture window "图片显示".
class TShowImageForm : public QWidget {
    Q_OBJECT
public:
    static TShowImageForm *instance(bool create);
    void showPicture(const PictureBox *picture);
    bool savePictureAs(const QString &path) const;   // the bytes as stored

private:
    explicit TShowImageForm(QWidget *parent = nullptr);
    QLabel *m_label;
    QByteArray m_bytes;
    QByteArray m_format;
};

void ShowImageWindow(const PictureBox *picture);

} // namespace qorvan
