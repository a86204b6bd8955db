/*
 * Tests the cutting-bed window and its bundle helpers: generation and counting, nine-digit system
 * bundle text, running out of system numbers, saving and reloading beds, bed sequence numbers,
 * all-or-nothing saves, deletion and the running total. The same executable, started with
 * --bed-worker, acts as a separate client. clientsTakeDisjointBlocks starts three such clients and
 * checks that every system bundle number they store is distinct. Colours, a style and three orders
 * are inserted once, and each test slot starts with TMfrCutBed emptied.
 */
#include "bundles.h"
#include "cutbed.h"
#include "db/error.h"
#include "db/procedures.h"
#include "formfixture.h"
#include "recordingsink.h"
#include "sizecolumns.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QSet>
#include <QTextStream>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::production;
using namespace qorvan::test;

// Lets QTest::addColumn and QFETCH carry these lists as data columns.
Q_DECLARE_METATYPE(QList<qorvan::production::BedSize>)
Q_DECLARE_METATYPE(QList<qorvan::production::BedLayer>)

namespace {

// A second client: beds of its own, one generation each, saved in one
// transaction; prints the system numbers it stored, one a line.
//   tst_cutbed --bed-worker <udl text> <prefix> <beds>
int bedWorker(const QStringList &a)
{
    // Any database error ends the worker with exit code 1 and writes its text to stderr, which the
    // parent shows through QVERIFY2.
    try {
        db::Database conn(db::ConnectionInfo::parse(a[2]));
        // Moduli 2 and 1 and two colours give (2 + 1) × 2 = 6 bundles per bed, the 6 that
        // clientsTakeDisjointBlocks multiplies by.
        const QList<BedSize> sizes{{QStringLiteral("Size1"), QStringLiteral("S"), 1, 2}, {QStringLiteral("Size2"), QStringLiteral("M"), 1, 1}};
        const QList<BedLayer> layers{{QStringLiteral("R"), QStringLiteral("大红"), 10}, {QStringLiteral("B"), QStringLiteral("藏青"), 5}};
        QTextStream out(stdout);
        for (int i = 0; i < a[4].toInt(); ++i) {
            const QString bed = a[3] + QString::number(i);
            // The block of system numbers is taken before the transaction begins. BundleCount
            // sizes the block so each bundle gets one number from it.
            const QList<Bundle> bundles = MakeBundles(sizes, layers, 1, TakeSysBundleBlock(conn, BundleCount(sizes, layers)));
            conn.begin();
            // a[3] is the prefix, so beds are named prefix plus index, such as W0-0 to W0-14.
            // Workers therefore never share a BillCode, and the parent finds all their beds with
            // LIKE 'W%'.
            conn.exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode) VALUES (?, 'W')"), {bed});
            int item = 0;
            // ItemCode is the bed code, a dash and a running number, so it is unique across beds
            // and workers.
            for (const Bundle &b : bundles)
                conn.exec(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, Qty)"
                                         " VALUES (?, ?, ?, ?, ?)"),
                          {bed + QLatin1Char('-') + QString::number(++item), bed, b.sysBundleNo, b.bundleNo, b.qty});
            conn.commit();
            // Numbers are printed only after commit, so every number the parent reads was stored.
            for (const Bundle &b : bundles)
                out << b.sysBundleNo << '\n';
        }
    } catch (const db::DbError &e) {
        QTextStream(stderr) << e.text() << ' ' << e.details() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

// The fixture m owns the database connection between initTestCase and cleanupTestCase. Windows are
// created per test and owned by the unique_ptr that typeBed or showWindow returns.
class TstCutBed : public QObject {
    Q_OBJECT
    test::FormFixture m;
    db::Database &db() { return m.db(); }
    // Returns one number from a query. It is used for COUNT(*) and also for single values such as
    // Qty or MAX(BundleNo).
    int count(const QString &sql, const QVariantList &binds = {}) { return m.count(sql, binds); }

    // A bed typed in the window: its order, sizes (all of the style's, each
    // with the given modulus) and colours (each with the given layers).
    std::unique_ptr<TMfrCutBedForm> typeBed(const QString &bed, const QString &order, int modulus, int layers)
    {
        auto f = showWindow<TMfrCutBedForm>();
        typeCode(f->Edit_BillCode, bed);
        typeCode(f->Edit_MfrBillCode, order);
        f->addSizes(true);
        f->addColours(true);
        // Every size row gets the same modulus. For example, STA's three sizes with modulus 2
        // later give two rounds per size and colour.
        for (int r = 0; r < f->ClientDataSet_Size->rowCount(); ++r) {
            f->ClientDataSet_Size->moveTo(r);
            f->ClientDataSet_Size->edit();
            f->ClientDataSet_Size->setValue(QStringLiteral("Modulus"), modulus);
            f->ClientDataSet_Size->post();
        }
        for (int r = 0; r < f->ClientDataSet_Layer->rowCount(); ++r) {
            f->ClientDataSet_Layer->moveTo(r);
            f->ClientDataSet_Layer->edit();
            f->ClientDataSet_Layer->setValue(QStringLiteral("Qty"), layers);
            f->ClientDataSet_Layer->post();
        }
        return f;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start([] { registerStyleSizeProcedure(); });
        db().exec(QStringLiteral("INSERT INTO TColor (ColorCode, ColorName, ColorValue) VALUES ('R', '大红', 255), ('B', '藏青', 6697728)"));
        db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('STA', '女衬衫')"));
        db().exec(QStringLiteral("INSERT INTO TStyleSize (StyleCode, Size1, Size2, Size3) VALUES ('STA', 'S', 'M', 'L')"));
        db().exec(QStringLiteral("INSERT INTO TStyleColor (ItemCode, ItemOrder, StyleCode, ColorCode) VALUES"
                                 " ('1', 1, 'STA', 'R'), ('2', 2, 'STA', 'B')"));
        // Order M'3 contains a quote, so bedNumberSkipsNumbersInUse also checks that
        // NextBedSequence copes with such a code.
        for (const char *order : {"M1", "M2", "M'3"})
            db().exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode, ScheduleCode) VALUES (?, 'STA', 'S1')"),
                      {QString::fromUtf8(order)});
    }
    void cleanupTestCase() { m.stop(); }
    // Only beds are cleared between tests; the colours, style and orders from initTestCase stay.
    void init() { db().exec(QStringLiteral("DELETE FROM TMfrCutBed")); }

    void generation_data()
    {
        QTest::addColumn<QList<BedSize>>("sizes");
        QTest::addColumn<QList<BedLayer>>("layers");
        QTest::addColumn<int>("firstNo");
        QTest::addColumn<QStringList>("expected");   // "BundleNo size colour qty sysno"
        const BedLayer red{QStringLiteral("R"), QStringLiteral("red"), 20}, blue{QStringLiteral("B"), QStringLiteral("blue"), 15};
        // M has modulus 2 and L has 1, so M gets two rounds of one bundle per colour, then L one
        // round. Bundle numbers run 1 to 6, and system numbers run upward from the block start
        // 1200, padded to nine digits.
        QTest::newRow("sizes x modulus x layers") << QList<BedSize>{{"S2", "M", 1, 2}, {"S3", "L", 1, 1}} << QList<BedLayer>{red, blue} << 1
                                                 << QStringList{"1 M red 20 000001200", "2 M blue 15 000001201", "3 M red 20 000001202",
                                                                "4 M blue 15 000001203", "5 L red 20 000001204", "6 L blue 15 000001205"};
        // firstNo 13 moves only the bundle number; the system number still starts at the block
        // start.
        QTest::newRow("continues after earlier bundles") << QList<BedSize>{{"S1", "S", 1, 1}} << QList<BedLayer>{red} << 13
                                                        << QStringList{"13 S red 20 000001200"};
        // Sizes with modulus 0 or -1 yield no bundle, and BundleCount must agree on a total of
        // one.
        QTest::newRow("modulus 0 and below yield nothing") << QList<BedSize>{{"S1", "S", 1, 0}, {"S2", "M", 1, -1}, {"S3", "L", 1, 1}}
                                                          << QList<BedLayer>{blue} << 1 << QStringList{"1 L blue 15 000001200"};
        // A bundle qty of 2 with 20 layers gives a qty of 40.
        QTest::newRow("bundle qty times layers") << QList<BedSize>{{"S1", "S", 2, 1}} << QList<BedLayer>{{"R", "red", 20}} << 1
                                                << QStringList{"1 S red 40 000001200"};
        // With no colours there is no bundle whatever the modulus, and the count is 0.
        QTest::newRow("no layers") << QList<BedSize>{{"S1", "S", 1, 3}} << QList<BedLayer>{} << 1 << QStringList{};
    }
    void generation()
    {
        QFETCH(QList<BedSize>, sizes);
        QFETCH(QList<BedLayer>, layers);
        QFETCH(int, firstNo);
        QFETCH(QStringList, expected);
        const QList<Bundle> bundles = MakeBundles(sizes, layers, firstNo, 1200);
        QStringList got;
        for (const Bundle &b : bundles)
            got << QStringLiteral("%1 %2 %3 %4 %5").arg(b.bundleNo).arg(b.sizeName, b.colorName).arg(b.qty).arg(b.sysBundleNo);
        QCOMPARE(got, expected);
        // BundleCount must equal what MakeBundles produces, since bedWorker sizes its number block
        // with it.
        QCOMPARE(BundleCount(sizes, layers), expected.size());
    }

    void sysBundleText_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text");   // empty: refused
        QTest::newRow("padded") << qint64(12345) << QStringLiteral("000012345");
        QTest::newRow("first") << qint64(1) << QStringLiteral("000000001");
        QTest::newRow("last") << qint64(999999999) << QStringLiteral("999999999");
        // 1000000000 needs ten digits, so it must throw rather than be cut to nine.
        QTest::newRow("ten digits") << qint64(1000000000) << QString();
    }
    void sysBundleText()
    {
        QFETCH(qint64, number);
        QFETCH(QString, text);
        if (text.isEmpty())
            QVERIFY_THROWS_EXCEPTION(db::DbError, SysBundleText(number));
        else
            QCOMPARE(SysBundleText(number), text);
    }

    // A block that would pass nine digits is refused as a whole, also in
    // the window, where the bundles shown stay as they were.
    void runningOutIsRefused()
    {
        test::RecordingSink sink;
        // The UPDATE and the conditional INSERT together set the SysBundleNo serial to 999999990
        // whether or not its row exists yet.
        db().exec(QStringLiteral("UPDATE TSysSerial SET SerialValue = 999999990 WHERE SerialGroup = 'SysBundleNo'"));
        db().exec(QStringLiteral("INSERT INTO TSysSerial (SerialGroup, SerialValue) SELECT 'SysBundleNo', 999999990"
                                 " WHERE NOT EXISTS (SELECT 1 FROM TSysSerial WHERE SerialGroup = 'SysBundleNo')"));
        // Only 999999991 to 999999999 are left. A block of nine takes them all and returns the
        // first, and a further block of one is then refused.
        QCOMPARE(TakeSysBundleBlock(db(), 9), qint64(999999991));
        QVERIFY_THROWS_EXCEPTION(db::DbError, TakeSysBundleBlock(db(), 1));
        auto f = typeBed(QStringLiteral("B-OUT"), QStringLiteral("M1"), 1, 1);
        // The window hits the same exhausted serial: it shows the message and leaves the bundle
        // grid empty.
        f->BitBtn_GenerateDetail->click();
        QVERIFY2(sink.last().contains(QStringLiteral("系统扎号已用完")), qPrintable(sink.last()));
        QCOMPARE(f->ClientDataSet_Detail->rowCount(), 0);
        // The serial is set back low so later tests can take blocks again.
        db().exec(QStringLiteral("UPDATE TSysSerial SET SerialValue = 5000 WHERE SerialGroup = 'SysBundleNo'"));
    }

    // The window: generated, saved in one go, shown again; the next bed of
    // the order continues the bundle numbers and takes the next bed number.
    void bedSavedAndNextBedContinues()
    {
        test::RecordingSink sink;
        {
            // STA has three sizes. Modulus 2 and two colours give 3 × 2 × 2 = 12 bundles of 10, a
            // total of 120.
            auto f = typeBed(QStringLiteral("B1"), QStringLiteral("M1"), 2, 10);
            QCOMPARE(f->Edit_StyleCode->text(), QStringLiteral("STA"));
            QCOMPARE(f->Edit_StyleName->text(), QStringLiteral("女衬衫"));
            // No earlier bed of M1 exists, so the bed sequence offered is 1.
            f->Button_BedSequence->click();
            QCOMPARE(f->Edit_BedSequence->text(), QStringLiteral("1"));
            f->BitBtn_GenerateDetail->click();
            QCOMPARE(f->ClientDataSet_Detail->rowCount(), 3 * 2 * 2);   // sizes x modulus x colours
            QCOMPARE(f->Edit_Qty->text(), QStringLiteral("120"));
            f->Action_Save->trigger();
            QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        }
        QCOMPARE(count(QStringLiteral("SELECT Qty FROM TMfrCutBed WHERE BillCode = 'B1'")), 120);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrCutBedSize WHERE BillCode = 'B1'")), 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrCutBedLayer WHERE BillCode = 'B1'")), 2);
        // Bundle numbers over all of M1's beds end at 12, so the next bed of M1 must start at 13.
        QCOMPARE(count(QStringLiteral("SELECT MAX(BundleNo) FROM VMfrCutBedDetail WHERE MfrBillCode = 'M1'")), 12);
        // Bed B2 has three sizes × modulus 1 × two colours = 6 bundles of 5, a total of 30.
        auto f = typeBed(QStringLiteral("B2"), QStringLiteral("M1"), 1, 5);
        f->Button_BedSequence->click();
        QCOMPARE(f->Edit_BedSequence->text(), QStringLiteral("2"));
        f->BitBtn_GenerateDetail->click();
        QCOMPARE(f->ClientDataSet_Detail->valueAt(0, QStringLiteral("BundleNo")).toInt(), 13);
        // regenerating replaces the bundles, with new numbers
        const QString firstSys = f->ClientDataSet_Detail->valueAt(0, QStringLiteral("SysBundleNo")).toString();
        f->BitBtn_GenerateDetail->click();
        QCOMPARE(f->ClientDataSet_Detail->rowCount(), 6);
        // Both values are nine zero-padded digits, so text order is numeric order: regeneration
        // took a later block.
        QVERIFY(f->ClientDataSet_Detail->valueAt(0, QStringLiteral("SysBundleNo")).toString() > firstSys);
        QCOMPARE(f->Edit_Qty->text(), QStringLiteral("30"));
        f->Action_Save->trigger();
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        // A fresh window loads B2 from the database, so the numbers 13 to 18 come from what was
        // saved, not from the window's memory.
        auto again = showWindow<TMfrCutBedForm>();
        typeCode(again->Edit_BillCode, QStringLiteral("B2"));
        QCOMPARE(again->Edit_Qty->text(), QStringLiteral("30"));
        QCOMPARE(column(*again->ClientDataSet_Detail, QStringLiteral("BundleNo")),
                 (QStringList{"13", "14", "15", "16", "17", "18"}));
    }

    // With bed 2 of three deleted, 床次 offers 4, never a number in use.
    void bedNumberSkipsNumbersInUse()
    {
        // Bed sequences are stored as text. M'3 has beds 1 and 3; M2's bed 7 belongs to another
        // order and must not count.
        db().exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode, BedSequence) VALUES"
                                 " ('X1', 'M''3', '1'), ('X3', 'M''3', '3'), ('Y1', 'M2', '7')"));
        // The offer is one past the highest in use, so 4, not the gap at 2.
        QCOMPARE(NextBedSequence(db(), QStringLiteral("M'3"), QString()), QStringLiteral("4"));
        // Passing X3 as the bed being edited leaves only 1 in use, so the offer is 2.
        QCOMPARE(NextBedSequence(db(), QStringLiteral("M'3"), QStringLiteral("X3")), QStringLiteral("2"));
        QCOMPARE(NextBedSequence(db(), QStringLiteral("none"), QString()), QStringLiteral("1"));
        test::RecordingSink sink;
        auto f = showWindow<TMfrCutBedForm>();
        // With no order typed, the sequence button and generation each show the same prompt once
        // and do nothing else.
        f->Button_BedSequence->click();
        QCOMPARE(sink.texts, QStringList{QStringLiteral("请输入生产单号！")});
        f->BitBtn_GenerateDetail->click();
        QCOMPARE(sink.texts.size(), 2);
        QCOMPARE(sink.last(), QStringLiteral("请输入生产单号！"));
    }

    // A bundle the database refuses in the middle of the save: no header,
    // size, layer or bundle row is written, and the window keeps them all.
    void failedSaveWritesNothing()
    {
        test::RecordingSink sink;
        db().exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode) VALUES ('OTHER', 'M2')"));
        // Another bed already holds system number 000000042. Giving one of the new bundles that
        // number makes the detail insert fail partway through the save.
        db().exec(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, Qty)"
                                 " VALUES ('o1', 'OTHER', '000000042', 900, 1)"));
        auto f = typeBed(QStringLiteral("B-FAIL"), QStringLiteral("M1"), 1, 3);
        f->BitBtn_GenerateDetail->click();
        db::DataSet &rows = *f->ClientDataSet_Detail;
        // A middle row is changed, so other rows of the same save come before or after it. The
        // checks below expect none of them written.
        rows.moveTo(3);
        rows.edit();
        rows.setValue(QStringLiteral("SysBundleNo"), QStringLiteral("000000042"));
        rows.post();
        f->Action_Save->trigger();
        QVERIFY2(sink.last().startsWith(QStringLiteral("保存失败！提示信息是：")), qPrintable(sink.last()));
        for (const char *table : {"TMfrCutBedSize", "TMfrCutBedLayer", "TMfrCutBedDetail"})
            QCOMPARE(m.rows(QString::fromLatin1(table), QStringLiteral("BillCode = 'B-FAIL'")), 0);
        QCOMPARE(m.rows(QStringLiteral("TMfrCutBed"), QStringLiteral("BillCode = 'B-FAIL'")), 0);
        // The window still holds all six bundles and three sizes for another try.
        QCOMPARE(rows.rowCount(), 6);
        QCOMPARE(f->ClientDataSet_Size->rowCount(), 3);
    }

    // Two windows generate beds of one order before either saves: the
    // second save would repeat bundle numbers and is refused.
    void twoBedsOfOneOrderNeverShareBundleNos()
    {
        test::RecordingSink sink;
        // Both windows generate before either saves, so both number M2's bundles from 1.
        auto a = typeBed(QStringLiteral("BA"), QStringLiteral("M2"), 1, 2);
        auto b = typeBed(QStringLiteral("BB"), QStringLiteral("M2"), 1, 2);
        a->BitBtn_GenerateDetail->click();
        b->BitBtn_GenerateDetail->click();
        a->Action_Save->trigger();
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        b->Action_Save->trigger();
        // The second save is refused as a whole; BB's header row is also absent.
        QVERIFY2(sink.last().contains(QStringLiteral("扎号已被本生产单的其他裁床使用")), qPrintable(sink.last()));
        QCOMPARE(m.rows(QStringLiteral("TMfrCutBed"), QStringLiteral("BillCode = 'BB'")), 0);
        // generated again, it follows the saved bed
        b->BitBtn_GenerateDetail->click();
        // BA took bundle numbers 1 to 6, so BB, generated again, starts at 7.
        QCOMPARE(b->ClientDataSet_Detail->valueAt(0, QStringLiteral("BundleNo")).toInt(), 7);
        b->Action_Save->trigger();
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
    }

    void deletingABedDeletesItsBundles()
    {
        test::RecordingSink sink;
        auto f = typeBed(QStringLiteral("B-DEL"), QStringLiteral("M1"), 1, 1);
        f->BitBtn_GenerateDetail->click();
        f->Action_Save->trigger();
        // Three sizes × modulus 1 × two colours give six bundle rows.
        QCOMPARE(m.rows(QStringLiteral("TMfrCutBedDetail"), QStringLiteral("BillCode = 'B-DEL'")), 6);
        typeCode(f->Edit_BillCode, QStringLiteral("B-DEL"));
        // deleteBill asks for confirmation; the queued Yes answers it.
        sink.answers.enqueue(QMessageBox::Yes);
        f->deleteBill();
        for (const char *table : {"TMfrCutBed", "TMfrCutBedSize", "TMfrCutBedLayer", "TMfrCutBedDetail"})
            QCOMPARE(m.rows(QString::fromLatin1(table), QStringLiteral("BillCode = 'B-DEL'")), 0);
    }

    // The total follows edits and deletions of single bundles.
    void totalFollowsTheBundles()
    {
        test::RecordingSink sink;
        auto f = typeBed(QStringLiteral("B-SUM"), QStringLiteral("M1"), 1, 4);
        f->BitBtn_GenerateDetail->click();
        // Three sizes × two colours with 4 layers give six bundles of 4, a total of 24.
        QCOMPARE(f->bedQty(), 24);
        db::DataSet &rows = *f->ClientDataSet_Detail;
        rows.moveTo(2);
        rows.edit();
        rows.setValue(QStringLiteral("Qty"), 10);
        rows.post();
        // Raising row 2 from 4 to 10 adds 6, giving 30. Removing row 0, which held 4, then leaves
        // 26.
        QCOMPARE(f->Edit_Qty->text(), QStringLiteral("30"));
        rows.moveTo(0);
        rows.remove();
        QCOMPARE(f->Edit_Qty->text(), QStringLiteral("26"));
        QCOMPARE(f->Label_DetailSum->text(), QStringLiteral("合计数量：26"));
        f->Action_Save->trigger();
        QCOMPARE(count(QStringLiteral("SELECT Qty FROM TMfrCutBed WHERE BillCode = 'B-SUM'")), 26);
    }

    // Clients generating and saving beds at the same time take disjoint
    // blocks of system numbers; none is stored twice.
    void clientsTakeDisjointBlocks()
    {
        // The connection text each worker uses to open a connection of its own.
        const QString udl = m.testDb->info().toText().trimmed();
        const int beds = 15;
        QList<QProcess *> procs;
        for (int p = 0; p < 3; ++p) {
            auto *proc = new QProcess(this);
            // Runs this same executable. main sees --bed-worker and runs bedWorker instead of the
            // tests.
            proc->start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--bed-worker"), udl, QStringLiteral("W%1-").arg(p), QString::number(beds)});
            procs << proc;
        }
        QSet<QString> seen;
        for (QProcess *proc : procs) {
            // Each worker gets up to two minutes. A non-zero exit shows the worker's stderr as the
            // failure text.
            QVERIFY(proc->waitForFinished(120000));
            QVERIFY2(proc->exitCode() == 0, proc->readAllStandardError().constData());
            for (const QByteArray &l : proc->readAllStandardOutput().split('\n')) {
                if (l.isEmpty())
                    continue;
                // A number printed twice, by two workers or by one, fails at once and names that
                // number.
                QVERIFY2(!seen.contains(QString::fromLatin1(l)), l.constData());
                seen.insert(QString::fromLatin1(l));
            }
        }
        // Three workers × 15 beds × 6 bundles. The stored distinct count must match too, so
        // nothing printed was lost or stored twice.
        QCOMPARE(seen.size(), 3 * beds * 6);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT SysBundleNo) FROM TMfrCutBedDetail WHERE BillCode LIKE 'W%'")),
                 3 * beds * 6);
    }
};

int main(int argc, char **argv)
{
    // The worker branch needs exactly five arguments: program, flag, connection text, prefix and
    // bed count. Otherwise it exits with 2 without touching the database.
    if (argc > 1 && qstrcmp(argv[1], "--bed-worker") == 0) {
        QCoreApplication app(argc, argv);
        const QStringList a = app.arguments();
        return a.size() == 5 ? bedWorker(a) : 2;
    }
    // The tests show widgets, so they need QApplication rather than the worker's QCoreApplication.
    QApplication app(argc, argv);
    TstCutBed t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cutbed.moc"
