#pragma once
#include "dbforms.h"
#include "lookupmodel.h"
#include "pictures.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;

namespace qorvan::masterdata {

class TStyleListForm : public TBaseListDBForm {
    Q_OBJECT
public:
    explicit TStyleListForm(QWidget *parent = nullptr);

protected:
    void InitDataSets() override;

private:
    LookupModel *m_model;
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
    TDBGrid *DBGrid_StyleColor, *DBGrid_StylePattern;
    PictureBox *Image_StylePattern;
    QCheckBox *CheckBox_Stretch;
    QPushButton *SpeedButton3, *SpeedButton4, *bt_Saveas;

    void LocateRecord(const QString &code) override;
    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void SaveRecord() override;

    // The file's bytes into the current picture row (a new row when there is
    // none), kept as they are even when they are no picture we can show.
    bool importPicture(const QString &path);
    void clearPicture();
    bool savePictureAs(const QString &path) const;   // the stored bytes
    void showPictureWindow();

protected:
    void InitDataSets() override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *buildHeader();
    QWidget *buildBoxes(const QString &captionPattern, int count, int perRow, QList<QLineEdit *> &boxes);
    QWidget *buildDetailGrid(QWidget *parent, const QString &role, const QString &noun, db::DataSet *ds, TDBGrid *&grid);
    QWidget *buildColorPage();
    QWidget *buildPatternPage();
    void fillBoxes(const QString &table, const QString &fieldPattern, const QList<QLineEdit *> &boxes);
    void writeBoxes(const QString &table, const QString &fieldPattern, const QList<QLineEdit *> &boxes);
    void refreshPicture();
    void applyStretch();

    LookupModel *m_colorModel, *m_patternModel;
    QScrollArea *m_pictureArea;
};

} // namespace qorvan::masterdata
