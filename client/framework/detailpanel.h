#pragma once
#include "dbgrid.h"
#include "lookupmodel.h"

#include <functional>

class QCheckBox;
class QPushButton;
class QScrollArea;

namespace qorvan {

// A detail grid with its buttons: add, delete and, when an order field is
// set, move up and down. New rows get their defaults from onNewRow; the
// grid shows look-up columns and a sum footer like any other grid.
class TDetailGridPanel : public QWidget {
    Q_OBJECT
public:
    // role names the controls (BitBtn_<role>Insert, DBGrid_<role>); noun is
    // the caption after 新增 / 删除.
    TDetailGridPanel(db::DataSet *ds, const QString &role, const QString &noun, QWidget *parent = nullptr);

    TDBGrid *Grid;
    LookupModel *Model;
    QPushButton *BitBtn_Insert, *BitBtn_Delete, *BitBtn_Up, *BitBtn_Down;
    db::DataSet *dataSet() const { return m_ds; }

    // Rows are numbered by this field (1, 2, …) and the move buttons show.
    void setOrderField(const QString &field);
    // Filled on each new row; the row exists and is in insert state.
    void onNewRow(std::function<void(db::DataSet &)> fill);
    // Add and delete refuse, saying this, while the rows have no owner yet.
    void setMissingOwnerText(const QString &text) { m_missingOwner = text; }
    void setReadOnly(bool readOnly);

    void addRow();
    void deleteRow();
    void moveRow(int delta);

private:
    db::DataSet &rows();

    db::DataSet *m_ds;
    QString m_orderField;
    QString m_missingOwner;
    std::function<void(db::DataSet &)> m_fill;
};

class PictureBox;

// The pictures of a record, one per row of a detail data set, in a blob
// field: import a JPEG or bitmap, clear, enlarge (a click), save as. The
// stored bytes are kept as they were.
class TPicturePanel : public QWidget {
    Q_OBJECT
public:
    TPicturePanel(db::DataSet *ds, const QString &blobField, QWidget *parent = nullptr);

    PictureBox *Image;
    QPushButton *Button_Import, *Button_Clear, *Button_SaveAs;
    QCheckBox *CheckBox_Stretch;

    // The file's bytes into the current row (a new row when there is none);
    // false when the file cannot be read.
    bool importFile(const QString &path);
    void clearPicture();
    bool saveAs(const QString &path) const;
    void enlarge();
    void refresh();
    void setReadOnly(bool readOnly);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void applyStretch();

    db::DataSet *m_ds;
    QString m_field;
    QScrollArea *m_area;
};

} // namespace qorvan
