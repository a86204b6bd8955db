#pragma once
#include "dbforms.h"

#include <QHash>

class QToolButton;

namespace qorvan::inventory {

class NotifyingLookupModel;

// The bill of materials of one style at a time: its material lines, and the
// usage of the current line per garment colour and size. Usage rows are
// written only when a usage changes, and saved with the lines.
class TBOMForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TBOMForm(QWidget *parent = nullptr);

    QToolBar *ToolBar;
    QAction *Action_Close, *Action_InsertLine, *Action_DeleteLine, *Action_CopyBOM, *Action_Save, *Action_Cancel, *Action_Prior,
        *Action_Next, *Action_Refresh;
    QLineEdit *Edit_StyleCode, *Edit_StyleName;
    QToolButton *SpeedButton_SelStyle;
    TDBGrid *DBGridD, *DBGridCS;
    db::DataSet *QueryH;            // the styles
    db::DataSet *ClientDataSetD;    // the style's lines (TBOM)
    db::DataSet *ClientDataSetCS;   // the style's usage rows (TBOMCS)
    db::DataSet *ClientDataSetCSD;  // working grid: one row per style colour, the current line's usage
    NotifyingLookupModel *DataSourceD, *DataSourceCSD;
    QString CurrentStyle;
    QStringList SizeRun;

    void loadStyle(const QString &code);
    bool styleLoaded() const;
    void addLine(const QString &materialCode);
    void deleteLine();
    void copyFrom(const QString &sourceStyle);
    bool save();
    void cancel();
    void move(bool forward);
    void refresh();
    bool hasPendingChanges() const;

    // The line's MaterialQty into every shown size of every style colour.
    void spread(int lineRow);
    // A usage typed into the working grid, written through to its usage row.
    void writeThrough(int colourRow, const QString &sizeField);

protected:
    void closeEvent(QCloseEvent *e) override;
    void InitDataSets() override;
    void openData() override;

private:
    void insertLineCommand();
    void pickLineMaterial();
    void copyCommand();
    void showLineUsage();
    int usageRow(const QString &lineItem, const QString &colour) const;
    int ensureUsageRow(const QString &lineItem, const QString &colour);
    void indexUsageRows();
    void setUsageSizes(int csRow, const std::function<QVariant(int position)> &valueOf);
    QString currentLine() const;
    QHash<QString, int> m_usageIndex;   // line item + colour → row of ClientDataSetCS
};

} // namespace qorvan::inventory
