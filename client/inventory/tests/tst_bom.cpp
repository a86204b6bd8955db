/*
 * Tests of the BOM window. Each slot opens a TBOMForm on a style code through openOn and drives it
 * as a clerk would: adding and deleting lines, typing into the grid models, saving and copying. It
 * then reads the TBOM lines and TBOMCS usage rows back with SQL. sizesOf turns one usage row's 24
 * size columns into short text, so an expected spread can be written as "2.5 2.5 - 2.5".
 * initTestCase has to run first: it starts the inventory area and stores the materials, the
 * colours and the styles S5, SGAP, SNOCOL and SNOSIZE that the slots open, while
 * scrollingWritesNothing and copyBom add styles of their own.
 */
#include "bomform.h"
#include "inventoryfixture.h"
#include "notifyingmodel.h"
#include "db/database.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::inventory;

namespace {

// "1 1 1 1 1 - - …" : the 24 sizes of a usage row, "-" for NULL, trailing NULLs left off
QString sizesOf(db::Database &db, const QString &where, const QVariantList &binds)
{
    db::DataSet d;
    QStringList cols;
    // Builds the column list Size1 … Size24 for the single query below.
    for (int n = 1; n <= 24; ++n)
        cols << QStringLiteral("Size%1").arg(n);
    d.open(db, QStringLiteral("SELECT %1 FROM TBOMCS WHERE %2").arg(cols.join(QLatin1Char(',')), where), binds);
    // Anything but exactly one matching row comes back as text such as "0 rows" or "2 rows", so a
    // missing or doubled usage row fails the comparison visibly instead of reading values from no
    // row.
    if (d.rowCount() != 1)
        return QStringLiteral("%1 rows").arg(d.rowCount());
    QStringList out;
    for (int n = 0; n < 24; ++n)
        out << (d.value(n).isNull() ? QStringLiteral("-") : QString::number(d.value(n).toDouble()));
    // Trailing NULLs are dropped: a row with Size1–Size5 set to 1 and the rest NULL reads "1 1 1 1
    // 1", and a row with every size NULL reads as the empty string.
    while (!out.isEmpty() && out.last() == QLatin1String("-"))
        out.removeLast();
    return out.join(QLatin1Char(' '));
}

} // namespace

// The BOM window: the usage spread, what scrolling, deleting and saving
// write, and the copy of another style's BOM.
class TstBom : public QObject {
    Q_OBJECT
    test::WindowFixture m;

    db::Database &db() { return m.db(); }

    // Null when TBOMForm is not registered; otherwise the style code is typed in and
    // editingFinished emitted, which is what loads the style into the window.
    TBOMForm *open(const QString &style) { return test::openOn(QStringLiteral("TBOMForm"), &TBOMForm::Edit_StyleCode, style); }

    // Each colour gets a TStyleColor row whose ItemCode is the style code plus its 1-based
    // position, so S5 with C1 and C2 gives S51 and S52; the style name is the code with a suffix.
    void addStyle(const QString &code, const QStringList &colours, const QStringList &sizes)
    {
        db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES (?, ?)"), {code, code + QStringLiteral("款")});
        int i = 0;
        for (const QString &c : colours) {
            ++i;
            db().exec(QStringLiteral("INSERT INTO TStyleColor (ItemCode, ItemOrder, StyleCode, ColorCode) VALUES (?, ?, ?, ?)"),
                      {code + QString::number(i), i, code, c});
        }
        // A style given no sizes gets no TStyleSize row at all, which is how SNOSIZE differs from
        // a style with a size run.
        if (sizes.isEmpty())
            return;
        QStringList cols{QStringLiteral("StyleCode")};
        QVariantList vals{code};
        // Entry n of the list goes into column Size(n+1); an empty entry is still bound, so SGAP
        // keeps "110" at Size4 with nothing at Size3.
        for (int n = 0; n < sizes.size(); ++n) {
            cols << QStringLiteral("Size%1").arg(n + 1);
            vals << sizes[n];
        }
        // One "?" per column, StyleCode included, so the placeholders always match the bound
        // values.
        db().exec(QStringLiteral("INSERT INTO TStyleSize (%1) VALUES (%2)")
                      .arg(cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                  vals);
    }

    // COALESCE makes a group with no serial yet read as 0, so a before-and-after comparison also
    // works on a fresh database.
    int serial(const QString &group)
    {
        return m.count(QStringLiteral("SELECT COALESCE(MAX(SerialValue), 0) FROM TSysSerial WHERE SerialGroup = ?"), {group});
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        test::startInventory(m);
        // F1 and B1 are the materials the slots add as lines.
        db().exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode, MaterialName, MaterialUnit) VALUES ('F1', '府绸', '米'),"
                                 " ('B1', '纽扣', '粒')"));
        db().exec(QStringLiteral("INSERT INTO TColor (ColorCode, ColorName) VALUES ('C1', '白'), ('C2', '黑'), ('C3', '红')"));
        addStyle(QStringLiteral("S5"), {QStringLiteral("C1"), QStringLiteral("C2")},
                 {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("XL"), QStringLiteral("XXL")});
        // a gap in the run: position 3 has no size
        addStyle(QStringLiteral("SGAP"), {QStringLiteral("C1"), QStringLiteral("C2")},
                 {QStringLiteral("80"), QStringLiteral("90"), QString(), QStringLiteral("110")});
        // SNOCOL has sizes but no colours, so a line gets no usage rows; SNOSIZE below has colours
        // but no size run.
        addStyle(QStringLiteral("SNOCOL"), {}, {QStringLiteral("S"), QStringLiteral("M")});
        addStyle(QStringLiteral("SNOSIZE"), {QStringLiteral("C1"), QStringLiteral("C2")}, {});
    }
    void cleanupTestCase() { m.stop(); }

    // What a new line and a changed MaterialQty write for every colour, after 保存.
    void spread_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QVariant>("qty");   // invalid: the new line as added
        QTest::addColumn<int>("usageRows");
        QTest::addColumn<QString>("sizes");  // of each colour row
        // With qty invalid the line keeps what addLine gives it, and "1 1 1 1 1" is a 1 in each of
        // S5's five sizes for both colours.
        QTest::newRow("new line, five sizes") << "S5" << QVariant() << 2 << "1 1 1 1 1";
        QTest::newRow("changed to 0.35") << "S5" << QVariant(0.35) << 2 << "0.35 0.35 0.35 0.35 0.35";
        // An emptied quantity leaves each colour row with every size NULL, which sizesOf shows as
        // "".
        QTest::newRow("emptied") << "S5" << QVariant(QString()) << 2 << "";
        QTest::newRow("hidden size stays empty") << "SGAP" << QVariant(2.5) << 2 << "2.5 2.5 - 2.5";
        // With no colours nothing is written to TBOMCS, so the sizes are not checked.
        QTest::newRow("style without colours") << "SNOCOL" << QVariant(3) << 0 << "";
        // SNOSIZE still gets one usage row per colour, but with no size to fill every size stays
        // NULL.
        QTest::newRow("style without sizes") << "SNOSIZE" << QVariant(3) << 2 << "";
    }
    void spread()
    {
        QFETCH(QString, style);
        QFETCH(QVariant, qty);
        QFETCH(int, usageRows);
        QFETCH(QString, sizes);
        test::RecordingSink sink;
        // The style's stored BOM is removed first, so each data row starts with no lines and the
        // row counts below are exact.
        db().exec(QStringLiteral("DELETE FROM TBOMCS WHERE StyleCode = ?"), {style});
        db().exec(QStringLiteral("DELETE FROM TBOM WHERE StyleCode = ?"), {style});
        TBOMForm *f = open(style);
        // CurrentStyle equal to the typed code shows that the style was accepted before a line is
        // added.
        QCOMPARE(f->CurrentStyle, style);
        f->addLine(QStringLiteral("F1"));
        if (qty.isValid()) {
            // typed into the grid, as a clerk does
            const QModelIndex cell = f->DataSourceD->index(0, f->DataSourceD->columnOfField(QStringLiteral("MaterialQty")));
            // Row 0 is the only line, since the BOM was emptied above.
            QVERIFY(f->DataSourceD->setData(cell, qty, Qt::EditRole));
        }
        QVERIFY(f->save());
        // The line is stored with StyleQty 1 whatever its quantity.
        QCOMPARE(m.rows(QStringLiteral("TBOM"), QStringLiteral("StyleCode = ? AND StyleQty = 1"), {style}), 1);
        // One usage row per colour of the style: two for S5, SGAP and SNOSIZE, none for SNOCOL.
        QCOMPARE(m.rows(QStringLiteral("TBOMCS"), QStringLiteral("StyleCode = ?"), {style}), usageRows);
        // Both colour rows are compared only when usage rows exist; row 1 of the working usage
        // grid (the second colour) must then show the first figure of the spread in Size1, e.g.
        // 0.35.
        for (const QString &colour : {QStringLiteral("C1"), QStringLiteral("C2")})
            if (usageRows > 0)
                QCOMPARE(sizesOf(db(), QStringLiteral("StyleCode = ? AND ColorCode = ?"), {style, colour}), sizes);
        // the working grid shows what was stored
        if (usageRows > 0 && !sizes.isEmpty())
            QCOMPARE(f->ClientDataSetCSD->valueAt(1, QStringLiteral("Size1")).toDouble(), sizes.section(QLatin1Char(' '), 0, 0).toDouble());
        f->close();
    }

    // A spread is one change of the working grid however many colours and
    // sizes it touches.
    void spreadIsOneBatch()
    {
        test::RecordingSink sink;
        TBOMForm *f = open(QStringLiteral("S5"));
        // S5 may already hold lines from spread, so the new B1 line is addressed below as the last
        // row.
        f->addLine(QStringLiteral("B1"));
        // Counts dataChanged on the usage model; the spread must raise it once.
        QSignalSpy changes(f->DataSourceCSD, &QAbstractItemModel::dataChanged);
        const QModelIndex cell = f->DataSourceD->index(f->ClientDataSetD->rowCount() - 1,
                                                       f->DataSourceD->columnOfField(QStringLiteral("MaterialQty")));
        QVERIFY(f->DataSourceD->setData(cell, 4, Qt::EditRole));
        // Two colours by five sizes is ten cells, still reported as one change.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(f->ClientDataSetCSD->valueAt(0, QStringLiteral("Size5")).toDouble(), 4.0);
        // S5 has five sizes, so Size6 stays NULL while Size5 takes the 4.
        QVERIFY(f->ClientDataSetCSD->valueAt(0, QStringLiteral("Size6")).isNull());
        // closing asks before the unsaved line is thrown away
        sink.answers << QMessageBox::No;
        // With No queued as the answer, the window stays open and close() returns false.
        QVERIFY(!f->close());
        QCOMPARE(sink.last(), QStringLiteral("数据已经修改，是否放弃修改并关闭？"));
        // After Cancel discards the unsaved line, close() succeeds without asking.
        f->Action_Cancel->trigger();
        QVERIFY(f->close());
    }

    // Moving across lines shows their usage and writes nothing: no empty
    // usage rows, no serial numbers spent, nothing pending.
    void scrollingWritesNothing()
    {
        test::RecordingSink sink;
        // On SCR, line L1 has a stored usage row for C1 only (Size1 1.4, Size2 1.6); line L2 and
        // colour C2 have none.
        addStyle(QStringLiteral("SCR"), {QStringLiteral("C1"), QStringLiteral("C2")}, {QStringLiteral("S"), QStringLiteral("M")});
        db().exec(QStringLiteral("INSERT INTO TBOM (ItemCode, ItemOrder, StyleCode, MaterialCode, ColorCode, StyleQty, MaterialQty)"
                                 " VALUES ('L1', 1, 'SCR', 'F1', 'C1', 1, 1.5), ('L2', 2, 'SCR', 'B1', 'C1', 1, 6)"));
        db().exec(QStringLiteral("INSERT INTO TBOMCS (ItemCode, StyleCode, MasterItemCode, ColorCode, Size1, Size2)"
                                 " VALUES ('U1', 'SCR', 'L1', 'C1', 1.4, 1.6)"));
        // The serial of TBOMCS item codes before opening; showing lines must not draw a new one.
        const int serialBefore = serial(QStringLiteral("TBOMCSItemCode"));
        TBOMForm *f = open(QStringLiteral("SCR"));
        QCOMPARE(f->ClientDataSetD->rowCount(), 2);
        // Three passes over both lines, so any row written or serial drawn on a visit would add
        // up.
        for (int pass = 0; pass < 3; ++pass)
            for (int r = 0; r < 2; ++r) {
                f->ClientDataSetD->moveTo(r);
                const bool first = r == 0;
                QCOMPARE(f->ClientDataSetCSD->valueAt(0, QStringLiteral("Size2")).toDouble(), first ? 1.6 : 0.0);
                QCOMPARE(f->ClientDataSetCSD->valueAt(0, QStringLiteral("Size2")).isNull(), !first);
                // Row 1 is colour C2, with no usage under either line.
                QVERIFY(f->ClientDataSetCSD->valueAt(1, QStringLiteral("Size1")).isNull());
            }
        QVERIFY(!f->hasPendingChanges());
        // A save with nothing pending leaves the one TBOMCS row of SCR and the serial unchanged.
        QVERIFY(f->save());
        QCOMPARE(m.rows(QStringLiteral("TBOMCS"), QStringLiteral("StyleCode = 'SCR'")), 1);
        QCOMPARE(serial(QStringLiteral("TBOMCSItemCode")), serialBefore);
        // a usage typed into the working grid is written through, to a new row when there was none
        f->ClientDataSetD->moveTo(1);
        const QModelIndex cell = f->DataSourceCSD->index(1, f->DataSourceCSD->columnOfField(QStringLiteral("Size2")));
        QVERIFY(f->DataSourceCSD->setData(cell, 7, Qt::EditRole));
        QVERIFY(f->save());
        // Only Size2 is set, so sizesOf reads "- 7", and SCR now has a second TBOMCS row.
        QCOMPARE(sizesOf(db(), QStringLiteral("MasterItemCode = 'L2' AND ColorCode = 'C2'"), {}), QStringLiteral("- 7"));
        QCOMPARE(m.rows(QStringLiteral("TBOMCS"), QStringLiteral("StyleCode = 'SCR'")), 2);
        f->close();
    }

    // Deleting a line takes its usage rows with it, in the same save.
    void deletingALineDeletesItsUsage()
    {
        test::RecordingSink sink;
        TBOMForm *f = open(QStringLiteral("S5"));
        // Cancel drops any pending edit, so before counts only the stored lines of S5.
        f->Action_Cancel->trigger();
        const int before = m.rows(QStringLiteral("TBOM"), QStringLiteral("StyleCode = 'S5'"));
        f->addLine(QStringLiteral("B1"));
        QVERIFY(f->save());
        // The new line's ItemCode, read from the current line after saving.
        const QString line = f->ClientDataSetD->value(QStringLiteral("ItemCode")).toString();
        // Two usage rows, one per colour of S5.
        QCOMPARE(m.rows(QStringLiteral("TBOMCS"), QStringLiteral("MasterItemCode = ?"), {line}), 2);
        f->deleteLine();
        QVERIFY(f->save());
        // The line count is back to its earlier value, and no usage row still names the deleted
        // line.
        QCOMPARE(m.rows(QStringLiteral("TBOM"), QStringLiteral("StyleCode = 'S5'")), before);
        QCOMPARE(m.rows(QStringLiteral("TBOMCS"), QStringLiteral("MasterItemCode = ?"), {line}), 0);
        f->close();
    }

    // Lines and usage rows are one transaction: a refused usage row keeps
    // the line out of the database as well, and every edit stays on screen.
    void saveIsOneTransaction()
    {
        test::RecordingSink sink;
        TBOMForm *f = open(QStringLiteral("S5"));
        f->addLine(QStringLiteral("F1"));
        const QString line = f->ClientDataSetD->value(QStringLiteral("ItemCode")).toString();
        // another client has stored a usage row for the same line and colour meanwhile
        db().exec(QStringLiteral("INSERT INTO TBOMCS (ItemCode, StyleCode, MasterItemCode, ColorCode) VALUES ('X1', 'S5', ?, 'C2')"), {line});
        // The stored C2 row for the same line clashes with the one this save writes, so the save
        // fails and the failure message is shown.
        QVERIFY(!f->save());
        QVERIFY(sink.last().startsWith(QStringLiteral("保存失败！")));
        // The line is absent from TBOM too, so the line and its usage rows went out together.
        QCOMPARE(m.rows(QStringLiteral("TBOM"), QStringLiteral("ItemCode = ?"), {line}), 0);
        // The edits stay pending, so a later save can retry them.
        QVERIFY(f->hasPendingChanges());
        db().exec(QStringLiteral("DELETE FROM TBOMCS WHERE ItemCode = 'X1'"));
        // Once the clashing row is gone, the same pending edits save with one usage row per
        // colour.
        QVERIFY(f->save());
        QCOMPARE(m.rows(QStringLiteral("TBOMCS"), QStringLiteral("MasterItemCode = ?"), {line}), 2);
        f->close();
    }

    // 复制BOM: the other style's lines; a colour both styles have keeps its
    // usage by size, another colour takes the line's usage.
    void copyBom()
    {
        test::RecordingSink sink;
        // CPS has colour C1 only; CPT has C1 and C3, so C1 is shared and C3 is not.
        addStyle(QStringLiteral("CPS"), {QStringLiteral("C1")}, {QStringLiteral("S"), QStringLiteral("M")});
        addStyle(QStringLiteral("CPT"), {QStringLiteral("C1"), QStringLiteral("C3")}, {QStringLiteral("S"), QStringLiteral("M")});
        // The source line is for colour C2 with StyleQty 2 and MaterialQty 3, and its C1 usage is
        // 2.8 in S and 3.2 in M.
        db().exec(QStringLiteral("INSERT INTO TBOM (ItemCode, ItemOrder, StyleCode, MaterialCode, ColorCode, StyleQty, MaterialQty)"
                                 " VALUES ('CL1', 1, 'CPS', 'F1', 'C2', 2, 3)"));
        db().exec(QStringLiteral("INSERT INTO TBOMCS (ItemCode, StyleCode, MasterItemCode, ColorCode, Size1, Size2)"
                                 " VALUES ('CU1', 'CPS', 'CL1', 'C1', 2.8, 3.2)"));
        TBOMForm *f = open(QStringLiteral("CPT"));
        f->copyFrom(QStringLiteral("CPS"));
        QVERIFY(f->save());
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TBOM WHERE StyleCode = 'CPT' AND MaterialCode = 'F1' AND ColorCode = 'C2'"
                                        " AND StyleQty = 2")),
                 1);
        // The shared colour C1 keeps the source usage size by size.
        QCOMPARE(sizesOf(db(), QStringLiteral("StyleCode = 'CPT' AND ColorCode = 'C1'"), {}), QStringLiteral("2.8 3.2"));
        // C3 has no source usage, so it takes the line's MaterialQty of 3 in both of CPT's sizes.
        QCOMPARE(sizesOf(db(), QStringLiteral("StyleCode = 'CPT' AND ColorCode = 'C3'"), {}), QStringLiteral("3 3"));
        // the source is left as it was
        QCOMPARE(m.rows(QStringLiteral("TBOMCS"), QStringLiteral("StyleCode = 'CPS'")), 1);
        f->close();
    }

    // A code that names no style shows nothing, and takes no lines.
    void unknownStyle()
    {
        test::RecordingSink sink;
        // The code holds a quote and a percent sign and still matches no style: there are no lines
        // and the name stays empty.
        TBOMForm *f = open(QStringLiteral("NOPE'%"));
        QCOMPARE(f->ClientDataSetD->rowCount(), 0);
        QVERIFY(f->Edit_StyleName->text().isEmpty());
        // Inserting a line with no style loaded is refused with the message below.
        f->Action_InsertLine->trigger();
        QCOMPARE(sink.last(), QStringLiteral("请先选择款式！"));
        f->close();
    }
};

QTEST_MAIN(TstBom)
#include "tst_bom.moc"
