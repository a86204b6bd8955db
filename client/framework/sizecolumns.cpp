/*
 * Maps a style's size run onto the Size1 … Size24 columns of colour-by-size grids. readSizeRun
 * reads the trimmed texts of one TStyleSize row, applySizeColumns retitles and hides grid columns
 * from that list, and shownSizeFields names the positions that hold a size. SizeColumnDefs builds
 * the columns a grid starts with, and PStyleSize returns the same run as rows. The run list is
 * positional throughout: index n-1 holds position n.
 */
#include "sizecolumns.h"
#include "dbgrid.h"
#include "db/procedures.h"
#include "db/query.h"

#include <QTableView>

namespace qorvan {

QString sizeField(int position)
{
    return QStringLiteral("Size") + QString::number(position);
}

QStringList readSizeRun(db::Database &db, const QString &styleCode)
{
    // The list starts with kSizeCount empty strings, so every position can be indexed even when no
    // row matches.
    QStringList run(kSizeCount);
    db::Query q(db);
    q.exec(QStringLiteral("Select * from TStyleSize Where StyleCode=?"), {styleCode});
    // Only the first matching row is read; with no row the run stays all empty.
    if (q.next())
        for (int n = 1; n <= kSizeCount; ++n)
            run[n - 1] = q.value(sizeField(n)).toString().trimmed();
    return run;
}

void applySizeColumns(TDBGrid *grid, const QStringList &run)
{
    db::DataSetModel *model = grid->model();
    if (!model)
        return;
    for (int n = 1; n <= kSizeCount; ++n) {
        const int column = model->columnOfField(sizeField(n));
        // A grid that binds only some SizeN fields skips the others.
        if (column < 0)
            continue;
        // value() gives an empty string past the end of the list, so a shorter run hides the
        // remaining columns.
        const QString size = run.value(n - 1);
        model->setCaption(column, size.isEmpty() ? sizeField(n) : size);
        grid->view()->setColumnHidden(column, size.isEmpty());
    }
}

QStringList applySizeColumns(TDBGrid *grid, db::Database &db, const QString &styleCode)
{
    const QStringList run = readSizeRun(db, styleCode);
    applySizeColumns(grid, run);
    return run;
}

QStringList shownSizeFields(const QStringList &run)
{
    QStringList fields;
    for (int n = 1; n <= kSizeCount; ++n)
        if (!run.value(n - 1).isEmpty())
            fields << sizeField(n);
    return fields;
}

void registerStyleSizeProcedure()
{
    db::registerProcedure(QStringLiteral("PStyleSize"), [](db::Database &db, const QVariantList &args, db::DataSet &result) {
        // one branch per position, each with the style code bound
        QStringList branches;
        QVariantList binds;
        for (int n = 1; n <= kSizeCount; ++n) {
            // For position 3 this yields "Select 'Size3' AS SizeCode, TRIM(Size3) AS SizeName, 3
            // AS Pos …"; positions whose trimmed text is empty give no row.
            branches << QStringLiteral("Select '%1' AS SizeCode, TRIM(%1) AS SizeName, %2 AS Pos From TStyleSize"
                                       " Where StyleCode=? And TRIM(%1) <> ''")
                            .arg(sizeField(n))
                            .arg(n);
            // Each branch has its own placeholder, so the style code is bound once per branch, in
            // branch order.
            binds << args.value(0).toString();
        }
        result.open(db,
                    QStringLiteral("Select SizeCode, SizeName From (") + branches.join(QStringLiteral(" Union All "))
                        + QStringLiteral(") s Order By Pos"),
                    binds);
    });
}

QList<db::ColumnDef> SizeColumnDefs(int width)
{
    QList<db::ColumnDef> cols;
    for (int n = 1; n <= kSizeCount; ++n) {
        db::ColumnDef c;
        c.field = sizeField(n);
        c.caption = c.field;
        c.width = width;
        cols << c;
    }
    return cols;
}

} // namespace qorvan
