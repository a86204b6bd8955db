/*
 * Declares the style list window and the style edit window. The edit form keeps the header fields,
 * a tab control whose pages hold rows of line edits for cup codes and the size run, two detail
 * grids over their own data sets for colours and patterns, and a picture panel. The picture
 * helpers hand each call straight to Panel_Picture. The private helpers take a table and a
 * field-name pattern to fill and write the rows of boxes.
 */
#pragma once
#include "detailpanel.h"
#include "dbforms.h"
#include "pictures.h"

class QComboBox;
class QPlainTextEdit;
class QTabWidget;

namespace qorvan::masterdata {

class TStyleListForm : public TBaseListDBForm {
    Q_OBJECT
public:
    explicit TStyleListForm(QWidget *parent = nullptr);

protected:
    void InitDataSets() override;
};

// One style with its cup codes, size run, colours and pictures, saved
// together in one transaction.
class TStyleEditForm : public TBaseEditDBForm {
    Q_OBJECT
public:
    explicit TStyleEditForm(QWidget *parent = nullptr);

    QLineEdit *Edit_StyleCode, *Edit_StyleName, *Edit_Unit;
    QComboBox *ComboBox_StyleClass;
    QPlainTextEdit *Memo_Remark;
    QTabWidget *PageControl;
    QWidget *TabSheet_CupCode, *TabSheet_Size, *TabSheet_Color, *TabSheet_Pattern;
    QList<QLineEdit *> LabeledEdit_CupCode;   // CupCode1 … CupCode8
    QList<QLineEdit *> LabeledEdit_Size;      // Size1 … Size24
    db::DataSet *ClientDataSet_StyleColor, *ClientDataSet_StylePattern;
    TDetailGridPanel *Panel_Color, *Panel_Pattern;
    TPicturePanel *Panel_Picture;
    TDBGrid *DBGrid_StyleColor, *DBGrid_StylePattern;
    PictureBox *Image_StylePattern;
    QCheckBox *CheckBox_Stretch;

    void LocateRecord(const QString &code) override;
    void SaveRecord() override;

    // Each picture helper dereferences Panel_Picture, so the panel must exist before any of them
    // is called.
    bool importPicture(const QString &path) { return Panel_Picture->importFile(path); }
    void clearPicture() { Panel_Picture->clearPicture(); }
    bool savePictureAs(const QString &path) const { return Panel_Picture->saveAs(path); }
    void showPictureWindow() { Panel_Picture->enlarge(); }

protected:
    void InitDataSets() override;
    void showEvent(QShowEvent *e) override;
    void SaveDetails(db::SaveUnit &unit) override;

private:
    QWidget *buildHeader();
    // Builds count editors, perRow to a row, with captions from captionPattern. The list is passed
    // by non-const reference.
    QWidget *buildBoxes(const QString &captionPattern, int count, int perRow, QList<QLineEdit *> &boxes);
    void fillBoxes(const QString &table, const QString &fieldPattern, const QList<QLineEdit *> &boxes);
    void writeBoxes(const QString &table, const QString &fieldPattern, const QList<QLineEdit *> &boxes);
};

} // namespace qorvan::masterdata
