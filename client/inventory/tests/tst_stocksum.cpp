/*
 * Checks the two stock summary forms against a small ledger that initTestCase writes straight into
 * TStorageDetail, so every expected figure can be traced by hand. Each test opens a form through
 * CreateFormByClassName, may set one filter box, triggers Action_Query and reads the result rows
 * back out of ClientDataSetH. A RecordingSink collects any message the form shows, and the tests
 * expect none. The last test calls splitCodeList directly, the parser behind the code-list boxes.
 */
#include "inventoryfixture.h"
#include "mrpdata.h"
#include "stocksumforms.h"
#include "db/database.h"

#include <QtTest>

using namespace qorvan;
using namespace qorvan::inventory;

// The stock summaries against a ledger worked out by hand: receipts, an
// issue, a transfer, a conversion between units, and a material whose
// quantities cancel out; every filter box bound, % and _ taken literally.
class TstStockSum : public QObject {
    Q_OBJECT
    test::WindowFixture m;

    db::Database &db() { return m.db(); }

    // The form is built from its registered class name and shown before it is returned;
    // byWareHouse chooses between the two summary classes.
    TStorageSumForm *open(bool byWareHouse)
    {
        auto *f = qobject_cast<TStorageSumForm *>(CreateFormByClassName(
            byWareHouse ? QStringLiteral("TStorageSumByWareHouseMaterialUnitForm") : QStringLiteral("TStorageSumByMaterialUnitForm")));
        f->show();
        return f;
    }

    // "warehouse material unit qty price amount" per row, sorted: the engines order units apart
    static QStringList rowsOf(TStorageSumForm *f)
    {
        // Rows are read by index up to rowCount(), so the result does not depend on the data set's
        // current row.
        db::DataSet &d = *f->ClientDataSetH;
        QStringList out;
        for (int r = 0; r < d.rowCount(); ++r) {
            QStringList row;
            // The per-warehouse summary is checked on quantity only. Price and amount are added
            // only for the summary by material and unit.
            if (f->ByWareHouse)
                row << d.valueAt(r, QStringLiteral("WareHouseCode")).toString();
            row << d.valueAt(r, QStringLiteral("MaterialCode")).toString() << d.valueAt(r, QStringLiteral("Unit")).toString()
                << QString::number(d.valueAt(r, QStringLiteral("MaterialQty")).toDouble());
            if (!f->ByWareHouse)
                row << QString::number(d.valueAt(r, QStringLiteral("MaterialPrice")).toDouble())
                    << QString::number(d.valueAt(r, QStringLiteral("MaterialAmount")).toDouble());
            out << row.join(QLatin1Char(' '));
        }
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        test::startInventory(m);
        db().exec(QStringLiteral("INSERT INTO TMaterialClass (MaterialClassCode, MaterialClassName) VALUES ('K1', '面料'), ('K2', '辅料')"));
        // The names and specs carry the characters the filters must take literally: P1 has '50%'
        // where P2 has '50x', and spec '1_2' where P2 has '112', so reading % or _ as a wildcard
        // would also match P2. Q3 has a doubled quote in its name and a backslash in its spec. P1
        // and Q3 are in class K1; P2 and R4 are in K2.
        db().exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode, MaterialName, MaterialSpec, MaterialClassCode, MaterialUnit) VALUES"
                                 " ('P1', '50%棉布', '1_2', 'K1', '米'), ('P2', '50x棉布', '112', 'K2', '米'),"
                                 " ('Q3', 'O''Brien扣', 'a\\b', 'K1', '粒'), ('R4', '衬布', '', 'K2', '米')"));
        // Each entry reads "BillType ItemCode WareHouse Material Unit Qty Price". P1 in metres
        // ends at 100+50−30−20−100 = 0 in W1 and at 20 in W2. The receipts average (100×10 +
        // 50×13)/150 = 11, so the metre row is worth 20 × 11 = 220. P2 ends at 10−10 = 0 and Q3 at
        // 3−1 = 2.
        const char *ledger[] = {
            "1 A1 W1 P1 米 100 10", "1 A2 W1 P1 米 50 13",           // average 11
            "3 A3 W1 P1 米 -30 11",                                   // issued
            "7 A4 W1 P1 米 -20 11", "8 A4 W2 P1 米 20 11",           // moved to W2
            "10 A5 W1 P1 米 -100 11", "9 A5 W1 P1 匹 1 1100",       // 100 metres became a bolt
            "1 A6 W1 P2 米 10 5", "3 A7 W1 P2 米 -10 5",             // bought and used up
            "1 A8 W2 Q3 粒 3 0.1", "3 A9 W2 Q3 粒 -1 0.1",
            "1 B1 W1 R4 米 0.1 7", "1 B2 W1 R4 米 0.2 7", "3 B3 W1 R4 米 -0.3 7",   // zero, give or take the last bit
        };
        for (const char *row : ledger) {
            // Fields are split on single spaces, so no field may contain one. p[0] becomes the
            // integer bill type, and p[5] and p[6] become quantity and price. BillCode and
            // ColorCode get the same fixed values on every row.
            const QStringList p = QString::fromUtf8(row).split(QLatin1Char(' '));
            db().exec(QStringLiteral("INSERT INTO TStorageDetail (BillType, ItemCode, BillCode, WareHouseCode, MaterialCode, ColorCode, Unit,"
                                     " MaterialQty, MaterialPrice) VALUES (?, ?, 'X', ?, ?, '01', ?, ?, ?)"),
                      {p[0].toInt(), p[1], p[2], p[3], p[4], p[5].toDouble(), p[6].toDouble()});
        }
    }
    void cleanupTestCase() { m.stop(); }

    void wholeLedger()
    {
        test::RecordingSink sink;
        TStorageSumForm *sum = open(false);
        sum->Action_Query->trigger();
        // With no filter, the summary by material and unit keeps only the non-zero balances: P1 in
        // metres (20 at 11), P1 in bolts (1 at 1100), and Q3 with 2 at 0.1, worth 0.2. P2 and R4
        // drop out.
        QCOMPARE(rowsOf(sum), (QStringList{"P1 匹 1 1100 1100", "P1 米 20 11 220", "Q3 粒 2 0.1 0.2"}));
        // value() reads the current row. P1 and Q3 are both in class K1, so the expected name
        // holds whichever row is current.
        QCOMPARE(sum->ClientDataSetH->value(QStringLiteral("MaterialClassName")).toString(), QStringLiteral("面料"));
        test::shot(sum, QStringLiteral("TStorageSumByMaterialUnitForm"));
        sum->close();
        TStorageSumForm *byHouse = open(true);
        byHouse->Action_Query->trigger();
        // The per-warehouse view keeps zero balances. The W1 metres of P1, P2 and R4 all show 0,
        // including R4's 0.1+0.2−0.3, and W1 also lists the bolt that the conversion produced.
        QCOMPARE(rowsOf(byHouse), (QStringList{"W1 P1 匹 1", "W1 P1 米 0", "W1 P2 米 0", "W1 R4 米 0", "W2 P1 米 20", "W2 Q3 粒 2"}));
        // Nothing was reported through the sink during either query.
        QVERIFY(sink.texts.isEmpty());
        byHouse->close();
    }

    // Each row sets one box on a fresh form, and materials is the set of codes expected. The
    // summary by material and unit drops zero balances, and the per-warehouse one keeps them. For
    // example, "50%" matches only P1, because P2 has an x where P1 has %. "W_" matches no
    // warehouse, because _ is not a wildcard.
    void filters_data()
    {
        QTest::addColumn<bool>("byWareHouse");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("materials");   // distinct, sorted
        QTest::newRow("name with %") << false << "Edit_MaterialName" << "50%" << "P1";
        QTest::newRow("name with quote") << false << "Edit_MaterialName" << "O'Brien" << "Q3";
        QTest::newRow("name with backslash") << false << "Edit_MaterialName" << "\\" << "";
        QTest::newRow("spec with _") << false << "Edit_MaterialSpec" << "1_2" << "P1";
        QTest::newRow("spec with backslash") << false << "Edit_MaterialSpec" << "a\\b" << "Q3";
        QTest::newRow("spec with quote") << true << "Edit_MaterialSpec" << "'" << "";
        QTest::newRow("unit") << false << "Edit_Unit" << "匹" << "P1";
        QTest::newRow("unit %") << false << "Edit_Unit" << "%" << "";
        QTest::newRow("unit _") << true << "Edit_Unit" << "_" << "";
        QTest::newRow("codes quoted") << false << "Edit_MaterialCode" << "'P1','Q3'" << "P1 Q3";
        // The code box takes the quoted list and also a plain comma list with spaces. P2 and R4
        // are found only because the per-warehouse form keeps their zero balances.
        QTest::newRow("codes plain") << true << "Edit_MaterialCode" << " P2 , R4 " << "P2 R4";
        // A quote inside a code stays part of that code, so this text and the class text below
        // select nothing rather than widening the condition.
        QTest::newRow("code with quote") << false << "Edit_MaterialCode" << "'P1'' OR ''1''=''1'" << "";
        QTest::newRow("code %") << false << "Edit_MaterialCode" << "%" << "";
        QTest::newRow("classes") << false << "Edit_MaterialClassCode" << "'K1'" << "P1 Q3";
        QTest::newRow("classes with quote") << true << "Edit_MaterialClassCode" << "K1') OR ('1'='1" << "";
        QTest::newRow("warehouse") << true << "Edit_WareHouseCode" << "'W2'" << "P1 Q3";
        QTest::newRow("warehouse _") << true << "Edit_WareHouseCode" << "W_" << "";
    }
    void filters()
    {
        QFETCH(bool, byWareHouse);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, materials);
        test::RecordingSink sink;
        TStorageSumForm *f = open(byWareHouse);
        auto *edit = f->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        edit->setText(text);
        f->Action_Query->trigger();
        // If any message was recorded, every one is printed in the failure text.
        QVERIFY2(sink.texts.isEmpty(), qPrintable(sink.texts.join(QLatin1Char('\n'))));
        QStringList got;
        for (int r = 0; r < f->ClientDataSetH->rowCount(); ++r)
            got << f->ClientDataSetH->valueAt(r, QStringLiteral("MaterialCode")).toString();
        // Duplicates are removed because several warehouse or unit rows can share one material
        // code.
        got.removeDuplicates();
        got.sort();
        QCOMPARE(got.join(QLatin1Char(' ')), materials);
        f->close();
    }

    // Quoted codes lose their quotes, and doubled quotes inside them are halved. Commas inside
    // quotes stay in the code. Unquoted codes are trimmed, and empty pieces are dropped. A quoted
    // empty code still counts as one code, while a blank text gives none.
    void codeLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("as the pick dialogs fill it") << "'A','B'" << QStringList{"A", "B"};
        QTest::newRow("typed plainly") << " A , B ,," << QStringList{"A", "B"};
        QTest::newRow("quote inside") << "'O''K','x'" << QStringList{"O'K", "x"};
        QTest::newRow("comma inside quotes") << "'a,b', c" << QStringList{"a,b", "c"};
        QTest::newRow("empty quoted code") << "''" << QStringList{""};
        QTest::newRow("blank") << "  " << QStringList{};
    }
    void codeLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        QCOMPARE(splitCodeList(text), codes);
    }
};

QTEST_MAIN(TstStockSum)
#include "tst_stocksum.moc"
