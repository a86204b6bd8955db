/*
 * Tests ticket printing for cut bundles: how a production order's processes pair into ticket rows,
 * how ticket codes increment, and how a cutting bed loads into rows. It also covers Code 93 bar
 * geometry, PDF output and the print window. Pure functions are checked through data tables, and
 * loaders run against orders and beds seeded once in initTestCase. everyTicketScans renders the
 * sheet to PDF, rasterises it with pdftoppm and decodes it with zbarimg; both tools must be on
 * PATH or the test fails. All output lands under m_out.
 */
#include "formfixture.h"
#include "print/preview.h"
#include "recordingsink.h"
#include "tickets.h"
#include "typing.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::production;
using namespace qorvan::test;

// Lets QTest::addColumn and QFETCH carry a process list.
Q_DECLARE_METATYPE(QList<qorvan::production::TicketProcess>)

namespace {

// Joins each pair as "left|right", so a row with an empty right half reads like "005|".
QStringList pairsText(const QList<std::pair<QString, QString>> &pairs)
{
    QStringList out;
    for (const auto &[l, r] : pairs)
        out << l + QLatin1Char('|') + r;
    return out;
}

// Formats ticket rows the same way, using their left and right codes.
QStringList rowsText(const QList<TicketRow> &rows)
{
    QStringList out;
    for (const TicketRow &r : rows)
        out << r.leftCode() + QLatin1Char('|') + r.rightCode();
    return out;
}

// What a program runs, or empty with the reason in why.
QString run(const QString &program, const QStringList &args, QString *why)
{
    // Waits up to 120000 ms, two minutes. A process that fails to start also makes waitForFinished
    // return false, which sets why. Only stdout is read, as Latin-1, and the exit code is not
    // checked. On success why is left untouched.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        *why = program + QStringLiteral(" did not finish");
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}

} // namespace

// m_out is a temporary directory that holds the PDF and PNG files the tests write.
class TstTickets : public QObject {
    Q_OBJECT
    test::FormFixture m;
    QTemporaryDir m_out;
    db::Database &db() { return m.db(); }

    // Writes one TMfrCutBed row with BedSequence '2', plus one detail row per bundle: 20 pieces of
    // one colour in size M. SysBundleNo is firstSys+i padded to nine digits, so 7000 gives
    // "000007000" and 7001 gives "000007001". BundleNo counts from 1.
    void storeBed(const QString &bed, const QString &order, int bundles, qint64 firstSys)
    {
        db().exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode, BedSequence) VALUES (?, ?, 'STA', '2')"),
                  {bed, order});
        for (int i = 0; i < bundles; ++i)
            db().exec(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, ColorName, SizeName, Qty)"
                                     " VALUES (?, ?, ?, ?, '大红', 'M', 20)"),
                      {bed + QString::number(i), bed, QStringLiteral("%1").arg(firstSys + i, 9, 10, QLatin1Char('0')), i + 1});
    }
    // Writes an order header plus one process row per code. ProcessType is "1" when the code
    // starts with '1' and "0" otherwise. IsEnd and IsNotPrint are set only on the codes passed as
    // end and notPrinted.
    void storeProcesses(const QString &order, const QStringList &codes, const QString &end = {},
                        const QString &notPrinted = {})
    {
        db().exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode, ScheduleCode) VALUES (?, 'STA', 'S1')"), {order});
        for (const QString &c : codes)
            db().exec(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, ProcessName, ProcessType, IsEnd, IsNotPrint)"
                                     " VALUES (?, ?, ?, ?, ?, ?)"),
                      {order, c, QStringLiteral("工序") + c, c.left(1) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"),
                       c == end ? 1 : 0, c == notPrinted ? 1 : 0});
    }

private slots:
    // M5 has five plain processes and M5E the same five with 005 as the end. MG has gaps, ends at
    // 004, skips 102 when printing and has 101 to 103 of type 1. Beds C5 and C5E have two bundles
    // from 7000 and 7100, and CG has one bundle from 7200.
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        QVERIFY(m_out.isValid());
        m.start();
        db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('STA', '女衬衫')"));
        storeProcesses(QStringLiteral("M5"), {"001", "002", "003", "004", "005"});
        storeProcesses(QStringLiteral("M5E"), {"001", "002", "003", "004", "005"}, QStringLiteral("005"));
        storeProcesses(QStringLiteral("MG"), {"001", "003", "004", "007", "101", "102", "103"}, QStringLiteral("004"),
                       QStringLiteral("102"));
        storeBed(QStringLiteral("C5"), QStringLiteral("M5"), 2, 7000);
        storeBed(QStringLiteral("C5E"), QStringLiteral("M5E"), 2, 7100);
        storeBed(QStringLiteral("CG"), QStringLiteral("MG"), 1, 7200);
    }
    void cleanupTestCase() { m.stop(); }

    // Each process is given as code, type and an optional end flag. Codes are sorted before
    // pairing. A process marked as end closes its row when it would start one, as "003|" shows,
    // but may fill a right half, as in "001|002". A change of type starts a new row, and a
    // leftover process gets an empty right half.
    void pairing_data()
    {
        QTest::addColumn<QList<TicketProcess>>("processes");
        QTest::addColumn<QStringList>("pairs");
        QTest::newRow("usual codes") << QList<TicketProcess>{{"001", "0"}, {"002", "0"}, {"003", "0"}, {"004", "0"}, {"005", "0"}}
                                     << QStringList{"001|002", "003|004", "005|"};
        QTest::newRow("finishing process ends its row")
            << QList<TicketProcess>{{"001", "0"}, {"002", "0"}, {"003", "0", true}, {"004", "0"}, {"005", "0"}}
            << QStringList{"001|002", "003|", "004|005"};
        QTest::newRow("gaps print every process once")
            << QList<TicketProcess>{{"001", "0"}, {"003", "0"}, {"004", "0"}, {"009", "0"}} << QStringList{"001|003", "004|009"};
        QTest::newRow("out of order") << QList<TicketProcess>{{"004", "0"}, {"001", "0"}, {"003", "0"}, {"002", "0"}}
                                      << QStringList{"001|002", "003|004"};
        QTest::newRow("workshop and finishing never share a row")
            << QList<TicketProcess>{{"001", "0"}, {"002", "0"}, {"003", "0"}, {"101", "1"}, {"102", "1"}}
            << QStringList{"001|002", "003|", "101|102"};
        QTest::newRow("last is the end") << QList<TicketProcess>{{"001", "0"}, {"002", "0", true}} << QStringList{"001|002"};
        QTest::newRow("none") << QList<TicketProcess>{} << QStringList{};
    }
    void pairing()
    {
        QFETCH(QList<TicketProcess>, processes);
        QFETCH(QStringList, pairs);
        QCOMPARE(pairsText(PairProcesses(processes)), pairs);
    }

    // The code increments as a decimal number that keeps its twelve-digit width and carries:
    // ...009 becomes ...010 and ...099 becomes ...100.
    void nextTicketCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("next");
        QTest::newRow("003") << "000001200003" << "000001200004";
        QTest::newRow("009") << "000000007009" << "000000007010";
        QTest::newRow("099") << "000000007099" << "000000007100";
    }
    void nextTicketCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, next);
        QCOMPARE(NextTicketCode(code), next);
    }

    // The rows of a bed as printed: every bundle with every pair; the
    // finishing process keeps its row's right half empty; processes marked
    // not to print and unticked ones are left out.
    void ticketRows_data()
    {
        // A code is the bundle's nine-digit SysBundleNo followed by the three-digit process code,
        // so bundle 000007001 with process 003 gives 000007001003. For CG the pairs are 001|003,
        // then 004 alone as the end, then 007 alone before the type change, then 101|103 once 102
        // is dropped.
        QTest::addColumn<QString>("bed");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("two bundles, five processes")
            << "C5" << QStringList{"000007000001|000007000002", "000007000003|000007000004", "000007000005|",
                                   "000007001001|000007001002", "000007001003|000007001004", "000007001005|"};
        QTest::newRow("005 finishing") << "C5E" << QStringList{"000007100001|000007100002", "000007100003|000007100004", "000007100005|",
                                                               "000007101001|000007101002", "000007101003|000007101004", "000007101005|"};
        QTest::newRow("gaps, an end and a process not printed")
            << "CG" << QStringList{"000007200001|000007200003", "000007200004|", "000007200007|", "000007200101|000007200103"};
        QTest::newRow("no such bed") << "none" << QStringList{};
    }
    // LoadTicketRows is called without a TicketChoice here.
    void ticketRows()
    {
        QFETCH(QString, bed);
        QFETCH(QStringList, rows);
        QCOMPARE(rowsText(LoadTicketRows(db(), bed)), rows);
    }

    // Ticks only C5's second bundle and processes 001, 003 and 004, which pair into 001|003 and
    // 004 alone. Each row also carries the order code, bed sequence, bundle number, quantity and
    // colour.
    void ticksLeaveRowsOut()
    {
        TicketChoice c;
        c.allBundles = c.allProcesses = false;
        c.sysBundleNos = {QStringLiteral("000007001")};
        c.processCodes = {QStringLiteral("001"), QStringLiteral("003"), QStringLiteral("004")};
        const QList<TicketRow> rows = LoadTicketRows(db(), QStringLiteral("C5"), c);
        QCOMPARE(rowsText(rows), (QStringList{"000007001001|000007001003", "000007001004|"}));
        QCOMPARE(rows[0].billCode, QStringLiteral("M5"));
        QCOMPARE(rows[0].bedSequence, QStringLiteral("2"));
        QCOMPARE(rows[0].bundleNo, 2);
        QCOMPARE(rows[0].qty, 20);
        QCOMPARE(rows[0].colorName, QStringLiteral("大红"));
    }

    void code93Symbol()
    {
        // start, twelve characters, two check characters, stop and the closing bar
        const BarcodeBars b = Code93Bars(QStringLiteral("000001200003"));
        // Each character takes 9 modules, so 16 characters give 144, and one more for the closing
        // bar makes 145. Three bars per character give 48, plus the closing bar makes 49. Bars are
        // (start, width) pairs in modules, running from 0 to modules.
        QCOMPARE(b.modules, 16 * 9 + 1);
        QCOMPARE(b.bars.size(), 16 * 3 + 1);
        QCOMPARE(b.bars.first().first, 0);
        QCOMPARE(b.bars.last().first + b.bars.last().second, b.modules);
        // Text Code 93 cannot encode, and empty text, both throw db::DbError.
        QVERIFY_THROWS_EXCEPTION(db::DbError, Code93Bars(QStringLiteral("工票")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, Code93Bars(QString()));
    }

    // The symbol stays vectors in the PDF: no picture is embedded, whatever
    // the printer's resolution.
    void barsAreVectors()
    {
        // The inner scope destroys the painter and then the writer, which finishes the PDF before
        // it is read back. A raster image would appear as an "/Subtype /Image" object.
        const QString pdf = m_out.filePath(QStringLiteral("vector.pdf"));
        {
            QPdfWriter w(pdf);
            w.setResolution(1200);
            QPainter p(&w);
            DrawBarcode(p, Code93Bars(QStringLiteral("000000001001")), QPointF(10, 10), 0.3, 9);
        }
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains("/Subtype /Image"));
        QVERIFY(bytes.size() > 0);
    }

    // An independent reader decodes every bar code of the rendered pages at
    // 300 dpi: each text is its ticket code, none missing and none extra.
    void everyTicketScans()
    {
        // A missing tool fails the test rather than skipping it.
        for (const QString tool : {QStringLiteral("pdftoppm"), QStringLiteral("zbarimg")})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QFAIL(qPrintable(tool + QStringLiteral(" is missing (scripts/deps.sh installs it)")));
        // C5E gives 6 rows, CG 4 and C5 6, so 16 rows in all. At 10 rows per page that makes the 2
        // pages checked below.
        QList<TicketRow> rows = LoadTicketRows(db(), QStringLiteral("C5E"));
        rows += LoadTicketRows(db(), QStringLiteral("CG"));
        rows += LoadTicketRows(db(), QStringLiteral("C5"));
        const TTicketReportForm sheet(rows, QStringLiteral("C5"));
        QVERIFY(rows.size() > 10);   // more than a page
        test::RecordingSink sink;
        const QString pdf = m_out.filePath(QStringLiteral("tickets.pdf"));
        QVERIFY(PrintPagesToPdf(sheet, pdf));
        const int pages = PdfPageCount(sheet);
        QCOMPARE(pages, 2);
        const int perPage = sheet.rowsPerPage(TTicketReportForm::ticketLayout());
        QCOMPARE(perPage, 10);
        QString why;
        // Renders every page at 300 dpi in grey as PNG files whose names start with "page".
        // Sorting them by name gives page order.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                                         pdf, m_out.filePath(QStringLiteral("page"))},
            &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QStringList images = QDir(m_out.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
        QCOMPARE(images.size(), pages);
        for (int page = 0; page < pages; ++page) {
            QStringList expected;
            // Page 1 covers rows 10 to 15. Each row adds its left code, and its right code only
            // when the right code is not empty.
            for (int i = page * perPage; i < std::min<qsizetype>((page + 1) * perPage, rows.size()); ++i) {
                expected << rows[i].leftCode();
                if (!rows[i].rightCode().isEmpty())
                    expected << rows[i].rightCode();
            }
            // All symbologies are disabled except Code 93, and --raw prints one decoded text per
            // line. Both lists are sorted, because position on the page does not matter but
            // duplicates and gaps still do.
            const QString out = run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                                                QStringLiteral("-Sdisable"), QStringLiteral("-Scode93.enable"),
                                                                m_out.filePath(images[page])},
                                    &why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QStringList decoded = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            decoded.sort();
            expected.sort();
            QCOMPARE(decoded, expected);
        }
    }

    // The window: a bed's bundles and printable processes, all ticked;
    // unticking leaves them out of the sheet.
    void windowTicksAndBed()
    {
        // Print with no bed loaded shows no message and builds no report.
        test::RecordingSink sink;
        auto f = std::make_unique<TMfrPrintTicketForm>();
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        QCOMPARE(f->windowTitle(), QStringLiteral("打印工票"));
        f->Action_Print->trigger();   // no bed: nothing at all
        QVERIFY(sink.texts.isEmpty());
        QVERIFY(!f->report());
        // Typing bed CG fills the order, style and bed sequence, and loads its one bundle.
        typeCode(f->Edit_BillCode, QStringLiteral("CG"));
        QCOMPARE(f->Edit_MfrBillCode->text(), QStringLiteral("MG"));
        QCOMPARE(f->Edit_StyleName->text(), QStringLiteral("女衬衫"));
        QCOMPARE(f->Edit_BedSequence->text(), QStringLiteral("2"));
        QCOMPARE(f->ClientDataSet_Bundle->rowCount(), 1);
        // Unticking row 1, which is 003 in code order, re-pairs the processes. 001 now pairs with
        // 004, the end process as a right half, then 007 stands alone and 101 pairs with 103.
        QCOMPARE(f->ClientDataSet_Proc->rowCount(), 6);   // 102 is not printed
        f->ClientDataSet_Proc->moveTo(1);                 // 003
        f->ClientDataSet_Proc->edit();
        f->ClientDataSet_Proc->setValue(QStringLiteral("Selected"), 0);
        f->ClientDataSet_Proc->post();
        QCOMPARE(rowsText(f->report()->rows()), (QStringList{"000007200001|000007200004", "000007200007|", "000007200101|000007200103"}));
        // An unknown bed code clears the header, closes the bundle set and drops the report.
        typeCode(f->Edit_BillCode, QStringLiteral("nothing"));
        QVERIFY(f->Edit_MfrBillCode->text().isEmpty());
        QVERIFY(!f->ClientDataSet_Bundle->isOpen());
        QVERIFY(!f->report());
    }
};

QTEST_MAIN(TstTickets)
#include "tst_tickets.moc"
