/*
 * Tests the production order window, the workshop and finishing process windows and the production
 * notice workbook. Order tests type an order, save it and read it back through fresh windows.
 * Process tests cover code allocation, typed codes, coupled dozen and unit prices and the
 * exclusive finishing mark. Notice tests write xlsx files into a temporary directory and read them
 * back with test::Book. Customers, styles, colours, cups, schedules and processes are inserted
 * once, and each test slot starts with TMfrManufacture emptied.
 */
#include "formfixture.h"
#include "manufacture.h"
#include "manufactureproc.h"
#include "productionnotice.h"
#include "recordingsink.h"
#include "typing.h"
#include "../../framework/print/tests/xlsxbook.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::production;
using namespace qorvan::test;

namespace {

// "A", …, "Z", "AA", … for a column counted from 0.
QString columnName(int c)
{
    // Bijective base 26: c is made 1-based, each round takes (c - 1) % 26 as the next letter to
    // the left, and then moves on to (c - 1) / 26. For example, 0-based 27 becomes 28, which gives
    // B, then 1, which gives A: "AB".
    QString s;
    for (++c; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}
// Row and column counted from 0, as NoticeLayout counts them, give an A1 reference; ref(3, 0) is
// A4.
QString ref(int row, int col) { return columnName(col) + QString::number(row + 1); }
QString range(int r1, int c1, int r2, int c2) { return ref(r1, c1) + QLatin1Char(':') + ref(r2, c2); }

// The ProcessCode of each row, in row order, so a data set can be compared with a list.
QStringList codes(const db::DataSet &ds)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.valueAt(r, QStringLiteral("ProcessCode")).toString();
    return out;
}

} // namespace

class TstManufacture : public QObject {
    Q_OBJECT
    test::FormFixture m;
    QTemporaryDir m_out;
    db::Database &db() { return m.db(); }
    int count(const QString &sql, const QVariantList &binds = {}) { return m.count(sql, binds); }

    // Stores a bare order header for tests that do not build the order in the window; the style
    // defaults to STA.
    void storeOrder(const QString &code, const QString &style = QStringLiteral("STA"))
    {
        db().exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, BillDate, CompanyCode, StyleCode, ManufactureDate,"
                                 " ScheduleCode, Qty) VALUES (?, '2026-11-01', 'C1', ?, '2026-11-03', 'S1', 10)"),
                  {code, style});
    }
    // Each process name is a fixed prefix plus the code. Type "0" rows are the workshop window's
    // and type "1" rows the finishing window's.
    void storeProcesses(const QString &bill, const QString &type, const QStringList &processCodes)
    {
        for (const QString &c : processCodes)
            db().exec(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, ProcessName, ProcessType)"
                                     " VALUES (?, ?, ?, ?)"),
                      {bill, c, QStringLiteral("工序") + c, type});
    }
    template <class F> std::unique_ptr<F> open()
    {
        // The returned pointer owns the window. WA_DeleteOnClose is switched off so that closing
        // the window does not delete it under the pointer.
        auto f = std::make_unique<F>();
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        return f;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        QVERIFY(m_out.isValid());
        // The test case fails at start when no unzip executable is found, before any workbook is
        // read back.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QFAIL("unzip is missing");
        m.start();
        db().exec(QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName, Stopped) VALUES ('C1', '美佳服饰', 0)"));
        db().exec(QStringLiteral("INSERT INTO TColor (ColorCode, ColorName, ColorValue) VALUES ('R', '大红', 255), ('B', '藏青', 6697728)"));
        // O'K contains a quote to check binding. STB's second size is left empty, and O'K's cups
        // are A, empty and C.
        db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('STA', '女衬衫'), ('STB', '男T恤'), ('O''K', '文胸')"));
        db().exec(QStringLiteral("INSERT INTO TStyleSize (StyleCode, Size1, Size2, Size3) VALUES ('STA', 'S', 'M', 'L'), ('STB', '38', '', '40')"));
        db().exec(QStringLiteral("INSERT INTO TStyleColor (ItemCode, ItemOrder, StyleCode, ColorCode) VALUES"
                                 " ('1', 1, 'STA', 'R'), ('2', 2, 'STA', 'B'), ('3', 1, 'STB', 'R')"));
        db().exec(QStringLiteral("INSERT INTO TStyleCupCode (StyleCode, CupCode1, CupCode2, CupCode3) VALUES ('O''K', 'A', '', 'C')"));
        db().exec(QStringLiteral("INSERT INTO TScheduleName (ScheduleCode, ScheduleName) VALUES ('S1', '大货进度')"));
        db().exec(QStringLiteral("INSERT INTO TProcess (ProcessCode, ProcessName, ProcessClassCode) VALUES"
                                 " ('001', '验片', '01'), ('004', '合肩缝', '02'), ('104', '整烫', '03')"));
    }
    void cleanupTestCase() { m.stop(); }
    void init() { db().exec(QStringLiteral("DELETE FROM TMfrManufacture")); }

    // An order typed in full, its processes added in the process windows:
    // all of it saved and shown again by fresh windows.
    void orderWithProcessesSavedAndShownAgain()
    {
        test::RecordingSink sink;
        {
            auto f = open<TMfrManufactureForm>();
            QCOMPARE(f->windowTitle(), QStringLiteral("生产制单"));
            QVERIFY(!f->Action_Preview->isVisible());
            QCOMPARE(f->Date_Manufacture->date(), QDate::currentDate());
            typeCode(f->Edit_BillCode, QStringLiteral("M100"));
            typeCode(f->Edit_CompanyCode, QStringLiteral("C1"));
            typeCode(f->Edit_StyleCode, QStringLiteral("STA"));
            f->Date_Manufacture->setDate(QDate(2026, 12, 1));
            f->Edit_Qty->setValue(9);
            pick(f->ComboBox_Schedule, QStringLiteral("S1"));
            f->Memo_FactureMain->setPlainText(QStringLiteral("门襟六粒扣"));
            // Types 9 into Size2 of the first quantity row; post ends the edit before saving.
            setCell(f->Panel_Qty, 0, QStringLiteral("Size2"), 9);
            f->ClientDataSet_Qty->post();
            f->Action_Save->trigger();
            QCOMPARE(sink.texts, QStringList{QStringLiteral("保存成功！")});
        }
        // STA has two colours, so two quantity rows are stored.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrManufactureCSQty WHERE BillCode = 'M100'")), 2);
        {
            auto w = open<TMfrManufactureProc00Form>();
            typeCode(w->Edit_BillCode, QStringLiteral("M100"));
            QCOMPARE(w->Edit_CompanyName->text(), QStringLiteral("美佳服饰"));
            QCOMPARE(w->Date_Manufacture->date(), QDate(2026, 12, 1));
            // The order numbers its own processes, so catalogue processes 001 and 004 are stored
            // as 001 and 002 and keep their names.
            w->addProcesses({QStringLiteral("001"), QStringLiteral("004")});
            // A dozen price of 1.2 on the second row reads back below as a unit price of 1.2 / 12
            // = 0.1.
            QVERIFY(w->setCell(1, QStringLiteral("DozenPrice"), 1.2));
            QVERIFY(w->save());
            auto fin = open<TMfrManufactureProc1Form>();
            fin->Load(QStringLiteral("M100"));
            // Finishing codes start at 101, so catalogue process 104 is stored as 101.
            fin->addProcesses({QStringLiteral("104")});
            QVERIFY(fin->save());
        }
        auto w = open<TMfrManufactureProc00Form>();
        w->Load(QStringLiteral("M100"));
        QCOMPARE(codes(*w->ClientDataSet_Proc), (QStringList{"001", "002"}));
        QCOMPARE(w->ClientDataSet_Proc->valueAt(1, QStringLiteral("ProcessName")).toString(), QStringLiteral("合肩缝"));
        QCOMPARE(w->ClientDataSet_Proc->valueAt(1, QStringLiteral("UnitPrice")).toDouble(), 0.1);
        auto fin = open<TMfrManufactureProc1Form>();
        fin->Load(QStringLiteral("M100"));
        QCOMPARE(codes(*fin->ClientDataSet_Proc), QStringList{"101"});
        QCOMPARE(fin->ClientDataSet_Proc->valueAt(0, QStringLiteral("ProcessName")).toString(), QStringLiteral("整烫"));
        auto f = open<TMfrManufactureForm>();
        typeCode(f->Edit_BillCode, QStringLiteral("M100"));
        QCOMPARE(f->Date_Manufacture->date(), QDate(2026, 12, 1));
        QCOMPARE(f->Memo_FactureMain->toPlainText(), QStringLiteral("门襟六粒扣"));
        QCOMPARE(f->ClientDataSet_Qty->valueAt(0, QStringLiteral("Size2")).toInt(), 9);
    }

    // A detail row the database refuses: neither the header nor any other
    // row is written, and the typed rows stay for another try.
    void failedSaveWritesNothing()
    {
        test::RecordingSink sink;
        auto f = open<TMfrManufactureForm>();
        typeCode(f->Edit_BillCode, QStringLiteral("M200"));
        typeCode(f->Edit_StyleCode, QStringLiteral("STA"));
        pick(f->ComboBox_Schedule, QStringLiteral("S1"));
        f->ClientDataSet_Qty->moveTo(1);
        // Row 1 is the second colour's row. Its 51-character cup code is what the database
        // refuses.
        f->ClientDataSet_Qty->setValue(QStringLiteral("CupCode"), QString(51, QLatin1Char('x')));
        f->ClientDataSet_Qty->post();
        f->Action_Save->trigger();
        QVERIFY(sink.last().startsWith(QStringLiteral("保存失败！提示信息是：")));
        // Nothing of M200 is left in either table, while both rows stay in the window.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrManufacture")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrManufactureCSQty")), 0);
        QCOMPARE(f->ClientDataSet_Qty->rowCount(), 2);
    }

    // The cup column offers the style's non-empty cups in order; the style
    // code is bound, quote and all.
    void cupChoicesOfTheStyle()
    {
        storeOrder(QStringLiteral("M300"), QStringLiteral("O'K"));
        auto f = open<TMfrManufactureForm>();
        typeCode(f->Edit_BillCode, QStringLiteral("M300"));
        // Cups A, empty and C give A and C. M301 is not stored, so there is no style and no
        // choice.
        QCOMPARE(f->cupChoices(), (QStringList{"A", "C"}));
        typeCode(f->Edit_BillCode, QStringLiteral("M301"));
        QVERIFY(f->cupChoices().isEmpty());
    }

    void nextProcessCode_data()
    {
        QTest::addColumn<bool>("finishing");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("expected");
        QStringList nine, fullWorkshop, gapWorkshop, fullFinishing;
        // 001 to 009, padded to three digits.
        for (int n = 1; n <= 9; ++n)
            nine << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        for (int n = 1; n <= 99; ++n)
            fullWorkshop << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        gapWorkshop = fullWorkshop;
        gapWorkshop.removeAll(QStringLiteral("050"));
        for (int n = 101; n <= 199; ++n)
            fullFinishing << QString::number(n);
        QTest::newRow("first workshop") << false << QStringList{} << "001";
        QTest::newRow("first finishing") << true << QStringList{} << "101";
        // With 001 to 009 in use, the next is 010.
        QTest::newRow("nine workshop") << false << nine << "010";
        QTest::newRow("three finishing") << true << QStringList{"101", "102", "103"} << "104";
        // The next code follows the highest in use, 004 then 005, rather than filling 003.
        QTest::newRow("after a deletion in the middle") << false << QStringList{"001", "002", "004"} << "005";
        QTest::newRow("after the first was deleted") << true << QStringList{"102", "103"} << "104";
        // With 099 taken, the search falls back to the lowest free code, 050.
        QTest::newRow("top taken, a gap below") << false << gapWorkshop << "050";
        QTest::newRow("only the top taken") << true << QStringList{"199"} << "101";
        // All of 001 to 099 in use: an empty string means no code is left.
        QTest::newRow("workshop full") << false << fullWorkshop << "";
        QTest::newRow("finishing full") << true << fullFinishing << "";
        // Finishing codes in a workshop list are ignored, so the workshop list starts again at
        // 001.
        QTest::newRow("other kind ignored") << false << QStringList{"101", "150"} << "001";
    }
    void nextProcessCode()
    {
        QFETCH(bool, finishing);
        QFETCH(QStringList, used);
        QFETCH(QString, expected);
        QCOMPARE(NextProcessCode(finishing ? ProcessKind::Finishing : ProcessKind::Workshop, used), expected);
    }

    // Deleted processes leave their codes behind; the window asks first and
    // refuses a full range with a message.
    void processCodesInTheWindow()
    {
        test::RecordingSink sink;
        storeOrder(QStringLiteral("M400"));
        // Row 1 holds 002. After No the row stays and the question names 002; after Yes it is
        // deleted.
        storeProcesses(QStringLiteral("M400"), QStringLiteral("0"), {"001", "002", "003"});
        auto w = open<TMfrManufactureProc00Form>();
        w->Load(QStringLiteral("M400"));
        w->ClientDataSet_Proc->moveTo(1);
        sink.answers << QMessageBox::No;
        w->Action_Delete->trigger();
        QCOMPARE(w->ClientDataSet_Proc->rowCount(), 3);
        QVERIFY(sink.last().contains(QStringLiteral("002")));
        sink.answers << QMessageBox::Yes;
        w->Action_Delete->trigger();
        // The added process gets 004, one past the highest code left, 003, and not the freed 002.
        w->addProcesses({QStringLiteral("001")});
        QVERIFY(w->save());
        QCOMPARE(codes(*w->ClientDataSet_Proc), (QStringList{"001", "003", "004"}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrManufactureProc WHERE BillCode = 'M400' AND ProcessCode = '004'")), 1);

        QStringList rest;
        for (int n = 5; n <= 99; ++n)
            rest << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        // rest now also holds 002, so with 001, 003 and 004 every workshop code from 001 to 099 is
        // stored: 99 rows.
        storeProcesses(QStringLiteral("M400"), QStringLiteral("0"), rest << QStringLiteral("002"));
        w->refresh();
        QCOMPARE(w->ClientDataSet_Proc->rowCount(), 99);
        sink.texts.clear();
        w->addProcesses({QStringLiteral("001")});
        // Adding is refused before any row is added, so the data set has no pending change.
        QCOMPARE(sink.texts, QStringList{QStringLiteral("车间工序号001到099已用完，不能再添加工序！")});
        QCOMPARE(w->ClientDataSet_Proc->rowCount(), 99);
        QVERIFY(!w->ClientDataSet_Proc->hasChanges());
    }

    void typedProcessCode_data()
    {
        QTest::addColumn<bool>("finishing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");   // empty: refused
        // Workshop codes accept one to three ASCII digits, padded to three, from 001 to 099.
        // Finishing codes run from 101 to 199.
        QTest::newRow("one digit padded") << false << "7" << "007";
        QTest::newRow("two digits padded") << false << "12" << "012";
        QTest::newRow("three as typed") << false << "045" << "045";
        QTest::newRow("finishing") << true << "150" << "150";
        QTest::newRow("too long") << false << "0012" << "";
        QTest::newRow("letters") << false << "7a" << "";
        QTest::newRow("wide digits") << false << QStringLiteral("１２") << "";
        QTest::newRow("zero") << false << "000" << "";
        QTest::newRow("workshop out of range") << false << "101" << "";
        QTest::newRow("finishing out of range") << true << "99" << "";
        // 1 pads to 001, which the order already has.
        QTest::newRow("duplicate") << false << "1" << "";
    }
    // Typed into the grid of a workshop or finishing window of an order
    // that already has process 001 and 101.
    void typedProcessCode()
    {
        QFETCH(bool, finishing);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        test::RecordingSink sink;
        storeOrder(QStringLiteral("M500"));
        storeProcesses(QStringLiteral("M500"), QStringLiteral("0"), {"001", "002"});
        storeProcesses(QStringLiteral("M500"), QStringLiteral("1"), {"101", "102"});
        std::unique_ptr<TMfrManufactureProcForm> w;
        if (finishing)
            w = open<TMfrManufactureProc1Form>();
        else
            w = open<TMfrManufactureProc0Form>();
        w->Load(QStringLiteral("M500"));
        // Row 1 holds 002 or 102. A refused entry leaves it as it was and shows exactly one
        // message; an accepted one shows none.
        const QString before = w->ClientDataSet_Proc->valueAt(1, QStringLiteral("ProcessCode")).toString();
        const QAbstractItemModel *model = w->DataSource_Proc;
        // Column 0 is edited through the model as a grid edit would be. setData reports whether
        // the code was taken.
        const bool ok = w->DataSource_Proc->setData(model->index(1, 0), typed, Qt::EditRole);
        QCOMPARE(ok, !stored.isEmpty());
        QCOMPARE(w->ClientDataSet_Proc->valueAt(1, QStringLiteral("ProcessCode")).toString(), ok ? stored : before);
        QCOMPARE(sink.texts.isEmpty(), ok);
    }

    void priceCoupling_data()
    {
        QTest::addColumn<QVariant>("dozenBefore");
        QTest::addColumn<QVariant>("unitBefore");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("dozen");
        QTest::addColumn<double>("unit");
        const QVariant none;
        // Dozen 1.2 gives a unit price of 1.2 / 12 = 0.1.
        QTest::newRow("dozen 1.2") << none << none << "DozenPrice" << 1.2 << 1.2 << 0.1;
        // Unit 0.35 gives a dozen price of 0.35 × 12 = 4.2.
        QTest::newRow("unit 0.35 after dozen 1.2") << QVariant(1.2) << QVariant(0.1) << "UnitPrice" << 0.35 << 4.2 << 0.35;
        // Dozen 1 gives a unit price of 1 / 12 = 0.08333…, stored as 0.0833.
        QTest::newRow("dozen 1 rounded") << none << none << "DozenPrice" << 1.0 << 1.0 << 0.0833;
        // Unit 0.0834 × 12 = 1.0008 lies close enough to the stored dozen 1.0 that the dozen price
        // is kept.
        QTest::newRow("unit within tolerance") << QVariant(1.0) << QVariant(0.0833) << "UnitPrice" << 0.0834 << 1.0 << 0.0834;
        // The unit price stays 0.0833 although 1.0006 / 12 would round to 0.0834.
        QTest::newRow("dozen within tolerance") << QVariant(1.0) << QVariant(0.0833) << "DozenPrice" << 1.0006 << 1.0006 << 0.0833;
        QTest::newRow("dozen to zero") << QVariant(6.0) << QVariant(0.5) << "DozenPrice" << 0.0 << 0.0 << 0.0;
    }
    // Typed in the window, saved, and read back from the database.
    void priceCoupling()
    {
        QFETCH(QVariant, dozenBefore);
        QFETCH(QVariant, unitBefore);
        QFETCH(QString, field);
        QFETCH(double, typed);
        QFETCH(double, dozen);
        QFETCH(double, unit);
        storeOrder(QStringLiteral("M600"));
        db().exec(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, ProcessName, ProcessType,"
                                 " DozenPrice, UnitPrice) VALUES ('M600', '003', '拷边', '0', ?, ?)"),
                  {dozenBefore, unitBefore});
        auto w = open<TMfrManufactureProc00Form>();
        w->Load(QStringLiteral("M600"));
        // Finds the model column of the field the data row names, so one test body edits either
        // price.
        const int c = w->DataSource_Proc->columnOfField(field);
        QVERIFY(w->DataSource_Proc->setData(w->DataSource_Proc->index(0, c), typed, Qt::EditRole));
        QVERIFY(w->save());
        db::DataSet back;
        back.open(db(), QStringLiteral("SELECT DozenPrice, UnitPrice FROM TMfrManufactureProc WHERE BillCode = 'M600'"));
        QCOMPARE(back.value(QStringLiteral("DozenPrice")).toDouble(), dozen);
        QCOMPARE(back.value(QStringLiteral("UnitPrice")).toDouble(), unit);
    }

    // One finishing mark per order and kind; the other kind keeps its own.
    void finishingMarkIsExclusive()
    {
        storeOrder(QStringLiteral("M700"));
        storeProcesses(QStringLiteral("M700"), QStringLiteral("1"), {"103", "104", "105"});
        storeProcesses(QStringLiteral("M700"), QStringLiteral("0"), {"009"});
        // Finishing 105 and workshop 009 start marked as the end process.
        db().exec(QStringLiteral("UPDATE TMfrManufactureProc SET IsEnd = 1 WHERE ProcessCode IN ('105', '009')"));
        auto w = open<TMfrManufactureProc1Form>();
        w->Load(QStringLiteral("M700"));
        const int c = w->DataSource_Proc->columnOfField(QStringLiteral("IsEnd"));
        // Ticking row 0 (103) in the finishing window clears 105 but leaves workshop 009, so the
        // stored marks become 009 and 103.
        QVERIFY(w->DataSource_Proc->setData(w->DataSource_Proc->index(0, c), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(w->ClientDataSet_Proc->value(QStringLiteral("ProcessCode")).toString(), QStringLiteral("103"));
        QVERIFY(w->save());
        db::DataSet back;
        back.open(db(), QStringLiteral("SELECT ProcessCode FROM TMfrManufactureProc WHERE BillCode = 'M700' AND IsEnd = 1"
                                       " ORDER BY ProcessCode"));
        QCOMPARE(codes(back), (QStringList{"009", "103"}));
        // unticking touches nothing else
        QVERIFY(w->DataSource_Proc->setData(w->DataSource_Proc->index(0, c), Qt::Unchecked, Qt::CheckStateRole));
        // Row 2, process 105, stays unmarked after the untick.
        QCOMPARE(w->ClientDataSet_Proc->valueAt(2, QStringLiteral("IsEnd")).toInt(), 0);
    }

    // The order window holds the order shown, not the table; 上移/下移 and a
    // stored code typed over a new order find the others by key.
    void orderWindowHoldsOneOrder()
    {
        for (const char *code : {"M811", "M812", "M813"})
            storeOrder(QString::fromLatin1(code));
        test::RecordingSink sink;
        auto f = open<TMfrManufactureForm>();
        // Nothing is loaded before a code is typed, and afterwards only the one order is held.
        QCOMPARE(f->QueryH->rowCount(), 0);
        typeCode(f->Edit_BillCode, QStringLiteral("M812"));
        QCOMPARE(f->QueryH->rowCount(), 1);
        QCOMPARE(f->Edit_StyleCode->text(), QStringLiteral("STA"));
        // Next moves to the following code, M813; at the last code it stays put.
        f->Action_Next->trigger();
        QCOMPARE(f->CurrentCode, QStringLiteral("M813"));
        QCOMPARE(f->Edit_BillCode->text(), QStringLiteral("M813"));
        f->Action_Next->trigger();
        QCOMPARE(f->CurrentCode, QStringLiteral("M813"));
        f->Action_Prior->trigger();
        f->Action_Prior->trigger();
        QCOMPARE(f->CurrentCode, QStringLiteral("M811"));
        QCOMPARE(f->QueryH->rowCount(), 1);

        f->Action_Insert->trigger();
        typeCode(f->Edit_BillCode, QStringLiteral("M899"));
        pick(f->ComboBox_Schedule, QStringLiteral("S1"));
        // The new order's code is overwritten with a stored one. The save shows a message naming
        // M812, the window moves to M812, and the table still holds three orders.
        f->Edit_BillCode->setText(QStringLiteral("M812"));
        f->Action_Save->trigger();
        QCOMPARE(sink.last(), QStringLiteral("单据编号已改为 M812，请核对后再保存。"));
        QCOMPARE(f->CurrentCode, QStringLiteral("M812"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrManufacture")), 3);
    }

    // Kinds are told apart by their text; an unknown order clears the header;
    // 上移/下移 step through the orders by code.
    void ordersAndKinds()
    {
        storeOrder(QStringLiteral("M801"));
        storeOrder(QStringLiteral("M802"), QStringLiteral("STB"));
        storeProcesses(QStringLiteral("M801"), QStringLiteral("0"), {"001"});
        storeProcesses(QStringLiteral("M801"), QStringLiteral("1"), {"101", "102"});
        auto w = open<TMfrManufactureProc0Form>();
        // The workshop window Proc0 has no UnitPrice column, unlike Proc00 used for prices.
        QCOMPARE(w->DataSource_Proc->columnOfField(QStringLiteral("UnitPrice")), -1);
        w->Load(QStringLiteral("M801"));
        // Only M801's workshop process is listed; 101 and 102 belong to the finishing kind.
        QCOMPARE(codes(*w->ClientDataSet_Proc), QStringList{"001"});
        w->Action_Next->trigger();
        QCOMPARE(w->currentCode(), QStringLiteral("M802"));
        QCOMPARE(w->Edit_StyleName->text(), QStringLiteral("男T恤"));
        QVERIFY(w->ClientDataSet_Proc->isEmpty());
        w->Action_Next->trigger();
        QCOMPARE(w->currentCode(), QStringLiteral("M802"));
        w->Action_Prior->trigger();
        QCOMPARE(w->currentCode(), QStringLiteral("M801"));
        // An unknown code keeps the typed text but empties the header and closes the process data
        // set. Adding processes then asks for an order number.
        typeCode(w->Edit_BillCode, QStringLiteral("NONE"));
        QCOMPARE(w->Edit_BillCode->text(), QStringLiteral("NONE"));
        QVERIFY(w->Edit_CompanyCode->text().isEmpty());
        QVERIFY(!w->ClientDataSet_Proc->isOpen());
        test::RecordingSink sink;
        w->addProcesses({QStringLiteral("001")});
        QCOMPARE(sink.texts, QStringList{QStringLiteral("请先输入生产单号！")});
    }

    void noticeLayout_data()
    {
        QTest::addColumn<int>("sizes");
        QTest::addColumn<int>("colours");
        QTest::newRow("4 sizes") << 4 << 3;
        QTest::newRow("12 sizes") << 12 << 5;
        QTest::newRow("13 sizes") << 13 << 5;
        QTest::newRow("24 sizes") << 24 << 30;
        // 31 and 40 colours push the grid past row index 34, where the signatures otherwise sit.
        QTest::newRow("31 colours") << 5 << 31;
        QTest::newRow("24 sizes, 40 colours") << 24 << 40;
    }
    // The written workbook read back: header, grid with its totals, notes and
    // signatures, none of them over another.
    void noticeLayout()
    {
        QFETCH(int, sizes);
        QFETCH(int, colours);
        NoticeData d;
        d.companyName = QStringLiteral("华丰制衣厂");
        d.customerName = QStringLiteral(" 美佳服饰 ");
        d.billCode = QStringLiteral("SC2026001");
        d.styleCode = QStringLiteral("ST001");
        d.styleName = QStringLiteral("女式长袖衬衫");
        d.quantity = QStringLiteral("1200");
        d.productionDate = QDate(2026, 12, 1);
        d.deliveryDate = QDate(2026, 12, 20);
        d.factureMain = QStringLiteral("门襟六粒扣");
        d.packageDesc = QStringLiteral("一件一袋");
        d.assistantMaterial = QStringLiteral("树脂扣");
        for (int s = 0; s < sizes; ++s)
            d.sizes << QStringLiteral("S%1").arg(s + 1);
        for (int r = 0; r < colours; ++r) {
            NoticeData::Row row{QStringLiteral("色%1").arg(r + 1), {}};
            // Each cell holds r + s + 1, so colour 0 holds 1, 2, 3, and the row sums differ from
            // colour to colour.
            for (int s = 0; s < sizes; ++s)
                row.quantities << r + s + 1;
            d.rows << row;
        }
        // The file is named by the sizes and colours, so each data row writes a file of its own.
        const QString path = m_out.filePath(QStringLiteral("n%1x%2.xlsx").arg(sizes).arg(colours));
        WriteProductionNotice(d, path);
        const test::Book b(path);
        QCOMPARE(b.sheets.size(), 1);
        QVERIFY(b.workbook.contains(QStringLiteral("<sheet name=\"生产单\"")));
        QVERIFY(b.element(0, QStringLiteral("pageSetup")).contains(QStringLiteral("orientation=\"landscape\"")));
        QVERIFY(b.sheets[0].contains(QStringLiteral("生产通知单")));
        QVERIFY(b.sheets[0].contains(QStringLiteral("打印日期:&amp;D")));

        // The layout is recomputed from the same counts to find the columns and rows to check.
        const NoticeLayout l = NoticeLayout::of(sizes, colours);
        QVERIFY(l.sumColumn < l.notesColumn);
        QVERIFY(l.notesColumn >= 14);
        QVERIFY(3 + colours <= l.lastRow);
        const QStringList merges = test::merges(b.sheets[0]);
        // The notes block spans eight columns, from notesColumn to notesColumn + 7.
        const int n0 = l.notesColumn, last = n0 + 7;
        // The customer name is written without the spaces around it.
        QCOMPARE(b.text(0, QStringLiteral("B1")), QStringLiteral("美佳服饰"));
        QVERIFY(merges.contains(range(0, 4, 0, n0 - 1)));
        QCOMPARE(b.text(0, ref(0, n0)), QStringLiteral("布料"));
        QCOMPARE(b.text(0, ref(0, n0 + 6)), QStringLiteral("生产日期"));
        // The delivery date is stored as a day number counted from the spreadsheet date base used
        // here.
        QCOMPARE(b.value(0, ref(1, n0 + 7)).toInt(), int(QDate(1899, 12, 30).daysTo(d.deliveryDate)));
        QVERIFY(merges.contains(range(1, n0 + 3, 2, n0 + 5)));
        QCOMPARE(b.text(0, ref(1, n0 + 3)), QStringLiteral("1200"));
        QCOMPARE(b.text(0, QStringLiteral("A3")), QStringLiteral("SC2026001"));

        // Row index 3 holds the grid's heading: the colour caption in column A, sizes from column
        // B and the subtotal caption. Each colour follows on its own row from index 4.
        QCOMPARE(b.text(0, QStringLiteral("A4")), QStringLiteral("颜色"));
        for (int s = 0; s < sizes; ++s)
            QCOMPARE(b.text(0, ref(3, 1 + s)), d.sizes[s]);
        QCOMPARE(b.text(0, ref(3, l.sumColumn)), QStringLiteral("小计"));
        for (int r = 0; r < colours; ++r) {
            QCOMPARE(b.text(0, ref(4 + r, 0)), d.rows[r].colour);
            int sum = 0;
            for (int s = 0; s < sizes; ++s) {
                QCOMPARE(b.value(0, ref(4 + r, 1 + s)).toInt(), d.rows[r].quantities[s]);
                sum += d.rows[r].quantities[s];
            }
            QCOMPARE(b.value(0, ref(4 + r, l.sumColumn)).toInt(), sum);
        }

        // the notes block, whole and beside the grid
        QVERIFY(merges.contains(range(3, n0, 3, last)));
        QCOMPARE(b.text(0, ref(3, n0)), QStringLiteral("制作说明"));
        // Notes sections in 0-based rows: captions at 3, 14 and 24 and texts from 4, 15 and 25.
        // The making notes fill rows 4 to 13, and the accessories run down to lastRow.
        QVERIFY(merges.contains(range(4, n0, 13, last)));
        QCOMPARE(b.text(0, ref(4, n0)), d.factureMain);
        QCOMPARE(b.text(0, ref(14, n0)), QStringLiteral("包装说明"));
        QCOMPARE(b.text(0, ref(15, n0)), d.packageDesc);
        QCOMPARE(b.text(0, ref(24, n0)), QStringLiteral("包装辅料"));
        QVERIFY(merges.contains(range(25, n0, l.lastRow, last)));
        QCOMPARE(b.text(0, ref(25, n0)), d.assistantMaterial);
        QVERIFY(merges.contains(range(l.signatureRow, 0, l.signatureRow, n0 - 1)));
        QCOMPARE(b.text(0, ref(l.signatureRow, 0)), QStringLiteral("复核______________"));
        QCOMPARE(b.text(0, ref(l.signatureRow, n0)), QStringLiteral("制单______________"));
        // Signatures go on row index 34, or on the row after the last colour when that is lower;
        // for 40 colours that is 4 + 40 = 44.
        QCOMPARE(l.signatureRow, std::max(34, 4 + colours));
    }

    // The window's notice: a size hidden in the middle does not end the list,
    // and a second notice leaves the first where it is.
    void noticeFromTheWindow()
    {
        storeOrder(QStringLiteral("M900"), QStringLiteral("STB"));
        db().exec(QStringLiteral("INSERT INTO TMfrManufactureCSQty (ItemCode, BillCode, ItemOrder, ColorCode, Size1, Size3)"
                                 " VALUES ('90', 'M900', 1, 'R', 4, 6)"));
        auto f = open<TMfrManufactureForm>();
        typeCode(f->Edit_BillCode, QStringLiteral("M900"));
        const NoticeData d = f->noticeData();
        // STB's sizes are 38, empty and 40. The empty middle size is skipped, but 40 after it is
        // kept, with quantities 4 and 6 from Size1 and Size3.
        QCOMPARE(d.sizes, (QStringList{"38", "40"}));
        QCOMPARE(d.rows.size(), 1);
        QCOMPARE(d.rows[0].colour, QStringLiteral("大红"));
        QCOMPARE(d.rows[0].quantities, (QList<int>{4, 6}));
        QTemporaryDir dir;
        const QString first = f->writeNotice(dir.path());
        // Two notices written to one directory get different paths, and the first file is still
        // there.
        const QString second = f->writeNotice(dir.path());
        QVERIFY(first != second);
        QVERIFY(QFileInfo::exists(first));
        const test::Book b(second);
        QCOMPARE(b.text(0, QStringLiteral("A3")), QStringLiteral("M900"));
        // D5 is the only colour's subtotal: 4 + 6 = 10.
        QCOMPARE(b.value(0, QStringLiteral("D5")).toInt(), 10);
    }
};

QTEST_MAIN(TstManufacture)
#include "tst_manufacture.moc"
