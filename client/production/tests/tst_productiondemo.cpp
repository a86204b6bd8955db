/*
 * Loads the demo factory data into a test database once, then drives each production window as a
 * user would and checks what it shows against that data. Windows are filled by setting a bill code
 * and emitting editingFinished, then their datasets are checked for counts, lookups, rates, bundle
 * numbering, ticket lookups and sums. The shared fixture m is started in initTestCase and stopped
 * in cleanupTestCase. Each test reads the rows loaded there, so expected counts such as 4
 * templates, 3 orders and 2 beds hold only against that load. Screens are captured with test::shot
 * as the tests go.
 */
#include "cutbed.h"
#include "manufacture.h"
#include "manufactureproc.h"
#include "piecework.h"
#include "recordingsink.h"
#include "scaninput.h"
#include "db/query.h"
#include "worksums.h"
#include "progressdialogs.h"
#include "scheduleitems.h"
#include "templates.h"
#include "tickets.h"
#include "windowtest.h"
#include "db/schema.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace qorvan;


// The demo factory's templates and progress dictionaries load on both
// engines and their windows show them.
class TstProductionDemo : public QObject {
    Q_OBJECT
    test::MasterDataFixture m;

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        // Runs after m.start(), so the fixture's database exists before the demo rows go in; every
        // slot below depends on these rows.
        db::schema::loadDemo(m.db());
    }
    void cleanupTestCase() { m.stop(); }

    void templates()
    {
        production::TTemplateForm f;
        // Each form lives on the stack; with delete-on-close left on, closing it would schedule a
        // delete of an object the stack also destroys.
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.resize(1200, 700);
        f.show();
        QCOMPARE(m.count(QStringLiteral("TTemplate")), 4);
        for (const char *code : {"BD2026001", "BD2026002", "BD2026003", "BD2026004"}) {
            const QString bill = QString::fromLatin1(code);
            f.Edit_BillCode->setText(bill);
            // QLineEdit::setText does not emit editingFinished, so it is emitted by hand to make
            // the form load the bill as if the user had left the field.
            emit f.Edit_BillCode->editingFinished();
            QVERIFY2(!f.Edit_StyleName->text().isEmpty(), qPrintable(bill));
            QVERIFY2(!f.Edit_CompanyName->text().isEmpty(), qPrintable(bill));
            QVERIFY(f.ComboBox_Schedule->currentIndex() >= 0);
            QVERIFY(f.ClientDataSet_Qty->rowCount() >= 2);
            // Colour cells hold codes. Each one must resolve to a non-empty name through the panel
            // model, so a colour with no dictionary entry fails here.
            const int colour = f.Panel_Qty->Model->columnOfField(QStringLiteral("ColorName"));
            for (int r = 0; r < f.ClientDataSet_Qty->rowCount(); ++r)
                QVERIFY(!f.Panel_Qty->Model->lookupName(r, colour).isEmpty());
        }
        f.Edit_BillCode->setText(QStringLiteral("BD2026001"));
        emit f.Edit_BillCode->editingFinished();
        test::shot(&f, QStringLiteral("template-qty"));
        // The pattern tab is made current first, so the picture check and the second screenshot
        // see that page.
        f.PageControl->setCurrentWidget(f.TabSheet_Pattern);
        QVERIFY(f.Panel_Picture->Image->hasPicture());
        test::shot(&f, QStringLiteral("template-pattern"));
    }

    // Each demo order shows its quantities, and its processes in both kinds
    // with rates that agree with each other.
    void productionOrders()
    {
        production::TMfrManufactureForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.resize(1200, 700);
        f.show();
        QCOMPARE(m.count(QStringLiteral("TMfrManufacture")), 3);
        production::TMfrManufactureProc00Form w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(900, 600);
        w.show();
        production::TMfrManufactureProc1Form fin;
        fin.setAttribute(Qt::WA_DeleteOnClose, false);
        fin.show();
        for (const char *code : {"SC2026001", "SC2026002", "SC2026003"}) {
            const QString bill = QString::fromLatin1(code);
            f.Edit_BillCode->setText(bill);
            emit f.Edit_BillCode->editingFinished();
            QVERIFY2(!f.Edit_CompanyName->text().isEmpty(), qPrintable(bill));
            // Each demo order has exactly three quantity rows and at least five sizes in its
            // notice data.
            QCOMPARE(f.ClientDataSet_Qty->rowCount(), 3);
            QVERIFY(f.noticeData().sizes.size() >= 5);
            w.Load(bill);
            fin.Load(bill);
            // An order's processes are split between the two process windows, so only their sum is
            // bounded to 15–30.
            const int all = w.ClientDataSet_Proc->rowCount() + fin.ClientDataSet_Proc->rowCount();
            QVERIFY2(all >= 15 && all <= 30, qPrintable(bill));
            for (const db::DataSet *ds : {w.ClientDataSet_Proc, fin.ClientDataSet_Proc}) {
                int ends = 0;
                for (int r = 0; r < ds->rowCount(); ++r) {
                    const double dozen = ds->valueAt(r, QStringLiteral("DozenPrice")).toDouble();
                    // Per row, the unit price must equal the dozen price divided by 12 within
                    // 0.0001; for example, 1.20 per dozen needs 0.10 per unit.
                    QVERIFY(std::abs(dozen / 12 - ds->valueAt(r, QStringLiteral("UnitPrice")).toDouble()) <= 0.0001);
                    ends += ds->valueAt(r, QStringLiteral("IsEnd")).toInt();
                }
                // IsEnd is summed as 0/1, so each window must flag exactly one row as the end
                // process.
                QCOMPARE(ends, 1);
            }
        }
        test::shot(&f, QStringLiteral("manufacture-qty"));
        test::shot(&w, QStringLiteral("manufacture-proc"));
    }

    // The demo beds show their bundles; the next generation continues both
    // the order's bundle numbers and the system numbers after the demo's.
    void cutBedsAndTickets()
    {
        QCOMPARE(m.count(QStringLiteral("TMfrCutBed")), 2);
        production::TMfrCutBedForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.resize(1200, 700);
        f.show();
        // Each tuple gives a bed code, its expected bundle count and its total quantity.
        for (const auto &[code, bundles, qty] : {std::tuple{"CC2026001", 6, 105}, std::tuple{"CC2026002", 6, 120}}) {
            f.Edit_BillCode->setText(QString::fromLatin1(code));
            emit f.Edit_BillCode->editingFinished();
            QCOMPARE(f.ClientDataSet_Detail->rowCount(), bundles);
            QCOMPARE(f.Edit_Qty->text().toInt(), qty);
            QVERIFY(!f.Edit_StyleName->text().isEmpty());
            QVERIFY(f.ClientDataSet_OrderQty->rowCount() > 0);
        }
        // Index 2 is captured as the detail page and index 0 as the sizes page.
        f.PageControl->setCurrentIndex(2);
        test::shot(&f, QStringLiteral("cutbed-detail"));
        f.PageControl->setCurrentIndex(0);
        test::shot(&f, QStringLiteral("cutbed-sizes"));
        // A fresh bed, CC2026003, is tied to order SC2026001 and generates a single bundle.
        f.newBill();
        f.Edit_BillCode->setText(QStringLiteral("CC2026003"));
        emit f.Edit_BillCode->editingFinished();
        f.Edit_MfrBillCode->setText(QStringLiteral("SC2026001"));
        emit f.Edit_MfrBillCode->editingFinished();
        f.addSizes(false);
        f.addColours(false);
        f.BitBtn_GenerateDetail->click();
        QCOMPARE(f.ClientDataSet_Detail->rowCount(), 1);
        // The order already has six demo bundles, so numbering continues at 7. The two demo beds
        // hold 6 + 6 = 12 system numbers, so the next one is 13, padded to nine digits.
        QCOMPARE(f.ClientDataSet_Detail->valueAt(0, QStringLiteral("BundleNo")).toInt(), 7);
        QCOMPARE(f.ClientDataSet_Detail->valueAt(0, QStringLiteral("SysBundleNo")).toString(), QStringLiteral("000000013"));

        production::TMfrPrintTicketForm t;
        t.setAttribute(Qt::WA_DeleteOnClose, false);
        t.resize(1000, 600);
        t.show();
        t.LoadBed(QStringLiteral("CC2026001"));
        QCOMPARE(t.ClientDataSet_Bundle->rowCount(), 6);
        QCOMPARE(t.ClientDataSet_Proc->rowCount(), 18);   // 001, 015 and 105 are not printed
        test::shot(&t, QStringLiteral("tickets-window"));
        const auto sheet = t.report();
        QVERIFY(sheet);
        // Per bundle, processes 002–014 (13 codes) pair into 7 rows with 014 alone, and 101–106
        // less 105 fill 3 rows; 13 + 5 matches the 18 processes above, giving 6 × 10 rows.
        QCOMPARE(sheet->rows().size(), 6 * (7 + 3));   // 002|003 … 014|, 101|102, 103|104, 106|
        // A page image is written only when QORVAN_SHOTS names a directory.
        if (const QString dir = qEnvironmentVariable("QORVAN_SHOTS"); !dir.isEmpty())
            sheet->renderPage(production::TTicketReportForm::ticketLayout(), 0, 150)
                .save(QDir(dir).filePath(QStringLiteral("tickets-page.png")));
    }

    // A fortnight of registered work: every ticket row is what a scan of
    // its code would register, and the windows show it.
    void pieceWork()
    {
        // read first: a forward-only result on PostgreSQL ends with the next statement
        QList<QVariantList> stored;
        {
            db::Query q(m.db());
            // Rows with SysBundleNo '-1' are left out; only the rest are checked against a ticket
            // lookup.
            q.exec(QStringLiteral("SELECT SysBundleNo, ProcessCode, BillCode, OriginalQty, UnitPrice, RegisterDate FROM TMfrPieceWork"
                                  " WHERE SysBundleNo <> '-1'"));
            while (q.next())
                stored << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
        }
        const int rows = int(stored.size());
        for (const QVariantList &row : stored) {
            // The scanned code is the nine-digit system bundle number followed by the three-digit
            // process code, e.g. 000000012 + 104 gives 000000012104.
            const QString code = row[0].toString() + row[1].toString();
            const auto info = production::LookUpTicket(m.db(), row[0].toString(), row[1].toString());
            QVERIFY2(info, qPrintable(code));
            QCOMPARE(info->billCode, row[2].toString());
            QCOMPARE(info->qty, row[3].toInt());
            QCOMPARE(info->unitPrice.toDouble(), row[4].toDouble());
            const QDate day = row[5].toDate();
            // Every stored registration must fall inside the fortnight that the summary window
            // queries below.
            QVERIFY2(day >= QDate(2026, 11, 30) && day <= QDate(2026, 12, 13), qPrintable(code));
        }
        QVERIFY(rows > 200);
        // The sink is created before any window, so every message raised from here on is collected
        // and must stay empty after the query.
        test::RecordingSink sink;
        production::TMfrPieceWorkRegByTicketForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.resize(1200, 700);
        f.show();
        f.Date_Register->setDate(QDate(2026, 12, 7));
        f.Edit_EmployeeCode->setText(QStringLiteral("E0041"));
        // Setting the text alone loads nothing; employeeEntered fills the work dataset for that
        // employee and the chosen register date.
        f.employeeEntered();
        QVERIFY(f.ClientDataSet_Work->rowCount() > 0);
        // a ticket not yet worked on, and one that was
        f.Scanner->submit(QStringLiteral("000000012104"));
        f.Scanner->submit(QStringLiteral("000000001001"));
        // Only the already-worked ticket may end up refused, so the list holds exactly one entry.
        QCOMPARE(f.List_Refused->count(), 1);
        test::shot(&f, QStringLiteral("piecework-ticket"));
        // The scanned rows are dropped before the summary window is queried.
        f.cancelRows();
        production::TWorkSumByEmployeeBillProcessForm s;
        s.setAttribute(Qt::WA_DeleteOnClose, false);
        s.resize(1200, 700);
        s.show();
        s.Date_From->setDate(QDate(2026, 11, 30));
        s.Date_To->setDate(QDate(2026, 12, 13));
        // The filter is written as a quoted, comma-separated list, the same classes as the IN
        // clause the total is checked against.
        s.Edit_WorkClass->setText(QStringLiteral("'W02','W03'"));
        s.Action_Query->trigger();
        QVERIFY2(sink.texts.isEmpty(), qPrintable(sink.texts.join('/')));
        double amount = 0;
        for (int r = 0; r < s.ClientDataSetH->rowCount(); ++r)
            amount += s.ClientDataSetH->valueAt(r, QStringLiteral("Amount")).toDouble();
        // The window's Amount column, summed over all rows, must match Qty × UnitPrice summed
        // straight from VMfrWork to within 1e-6.
        QVERIFY(qAbs(amount - m.db().scalar(QStringLiteral("SELECT SUM(Qty * UnitPrice) FROM VMfrWork WHERE WorkClassCode IN ('W02', 'W03')")).toDouble()) < 1e-6);
        test::shot(&s, QStringLiteral("worksum-billprocess"));
        s.CheckBox_PagePrint->setChecked(true);
        // With page printing checked, the report must have at least ten sections.
        QVERIFY(s.BuildReport().sections.size() >= 10);
    }

    void dictionaries()
    {
        schedule::TScheduleItemForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.resize(900, 600);
        f.show();
        // The demo has two schedule headers and at least five detail rows.
        QCOMPARE(f.ClientDataSetH->rowCount(), 2);
        QVERIFY(f.ClientDataSetD->rowCount() >= 5);
        test::shot(&f, QStringLiteral("schedule-items"));
        schedule::TScheduleEditForm d(QStringLiteral("002"), QStringLiteral("辅料"), QStringLiteral("BD2026001"));
        d.show();
        // The step editor opens with the employee code "admin" and a completion date already
        // filled in.
        QCOMPARE(d.Edit_EmployeeCode->text(), QStringLiteral("admin"));
        QVERIFY(!d.Date_Complete->isEmpty());
        test::shot(&d, QStringLiteral("schedule-step"));
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstProductionDemo)
#include "tst_productiondemo.moc"
