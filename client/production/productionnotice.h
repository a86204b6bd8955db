#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qorvan::production {

// What the production notice shows of one order.
struct NoticeData {
    QString companyName;   // the factory, in the page header
    QString customerName, billCode, styleCode, styleName, quantity;
    QDate productionDate, deliveryDate;
    QStringList sizes;     // titles of the shown size columns
    struct Row {
        QString colour;
        QList<int> quantities;   // one per size
    };
    QList<Row> rows;
    QString factureMain, packageDesc, assistantMaterial;
};

// Where the notice puts its blocks; rows and columns count from 0. The
// colour grid and the sheet grow with the sizes and colours, so that the
// notes and the signatures never sit on the grid.
struct NoticeLayout {
    int sumColumn;     // "小计"
    int notesColumn;   // first column of the notes block (8 columns wide)
    int lastRow;       // last row of the grid and notes
    int signatureRow;
    static NoticeLayout of(int sizeCount, int rowCount);
};

// Writes the notice as a workbook at path; throws SpreadsheetError.
void WriteProductionNotice(const NoticeData &d, const QString &path);

// A file name in dir that no earlier notice has taken.
QString FreshNoticePath(const QString &dir, const QString &billCode);

} // namespace qorvan::production
