/*
 * Tests the selection dialogs against a test database that FormFixture opens, holding customers,
 * materials, process classes and processes created once in initTestCase. For each modal case, a
 * handler is registered with onModal before the Select function is called. That function opens the
 * dialog modally, and the handler inspects it and presses OK or Cancel. The test then checks the
 * return value and the output arguments. Some cases build a dialog directly instead, to drive its
 * filter or tick column without a modal loop. lineListKeepsOneTickField adds its own header and
 * line tables, and cleanupTestCase stops the fixture.
 */
#include "formfixture.h"
#include "recordingsink.h"
#include "seldialogs.h"
#include "db/query.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace qorvan;

using test::onModal;

class TstSelDialogs : public QObject {
    Q_OBJECT
    test::FormFixture m_f;
    db::Database &db() { return m_f.db(); }

private slots:
    void initTestCase()
    {
        // The fixture must be started before db() is used, since db() returns the fixture's
        // connection.
        QORVAN_REQUIRE_TEST_DB();
        m_f.start();
        db().exec(QStringLiteral("CREATE TABLE TCustomer (CompanyCode VARCHAR(50) NOT NULL PRIMARY KEY, CompanyName VARCHAR(50),"
                                 " City VARCHAR(50), Stopped SMALLINT NOT NULL DEFAULT 0)"));
        db().exec(QStringLiteral("INSERT INTO TCustomer VALUES ('C001', '上海美佳', '上海', 0), ('C002', '杭州雅琪', '杭州', 0),"
                                 " ('C003', '深圳宏图', '深圳', 0), ('X009', '停用客户', '宁波', 1)"));
        db().exec(QStringLiteral("CREATE TABLE TMaterial (MaterialCode VARCHAR(50) NOT NULL PRIMARY KEY, MaterialName VARCHAR(50))"));
        db().exec(QStringLiteral("INSERT INTO TMaterial VALUES ('M01', '全棉府绸'), ('M02', '涤纶里布'), ('M03', '树脂纽扣')"));
        db().exec(QStringLiteral("CREATE TABLE TProcessClass (ProcessClassCode VARCHAR(20) NOT NULL PRIMARY KEY, ProcessClassName VARCHAR(50))"));
        db().exec(QStringLiteral("INSERT INTO TProcessClass VALUES ('01', '车缝'), ('02', '后整')"));
        db().exec(QStringLiteral("CREATE TABLE TProcess (ProcessCode VARCHAR(20) NOT NULL PRIMARY KEY, ProcessName VARCHAR(50), ProcessClassCode VARCHAR(20))"));
        db().exec(QStringLiteral("INSERT INTO TProcess VALUES ('001', '合肩', '01'), ('002', '上袖', '01'), ('101', '锁眼', '02')"));
    }

    void smartSearchCodeThenName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        // Typed text is tried first as a code prefix, regardless of case, and then against the
        // names.
        QTest::newRow("code prefix") << "C002" << "C002";
        QTest::newRow("code prefix, any case") << "c003" << "C003";
        QTest::newRow("no code: the name") << "深圳" << "C003";
        // With no match the cursor does not move, so OK returns the first row.
        QTest::newRow("no match stays") << "zzz" << "C001";
    }

    void smartSearchCodeThenName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QString picked, name;
        onModal<TSelDialogForm>([typed](TSelDialogForm *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("选择客户"));
            QCOMPARE(d->ClientDataSetH->rowCount(), 3);   // stopped customers are not offered
            d->Edit_Search->setText(typed);
            d->BitBtn_OK->click();
        });
        QVERIFY(SelectCustomer(picked, name));
        QCOMPARE(picked, code);
        QVERIFY(!name.isEmpty());
    }

    void rowColoursAndCancelEmptiesOutputs()
    {
        QString code = QStringLiteral("old"), name = QStringLiteral("old");
        onModal<TSelDialogForm>([](TSelDialogForm *d) {
            // The first row carries this background colour and the second row none.
            QCOMPARE(d->DataSourceH->data(d->DataSourceH->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(221, 221, 255));
            QVERIFY(!d->DataSourceH->data(d->DataSourceH->index(1, 0), Qt::BackgroundRole).isValid());
            d->BitBtn_Cancel->click();
        });
        // Cancel returns false and empties both outputs, even though they held text on entry.
        QVERIFY(!SelectCustomer(code, name));
        QVERIFY(code.isEmpty() && name.isEmpty());
    }

    void selectMaterialStartsOnTheCodeAndKeepsItOnCancel()
    {
        // SelectMaterial opens positioned on the code passed in, and on Cancel it leaves that code
        // alone.
        QString code = QStringLiteral("M02");
        onModal<TSelDialogForm>([](TSelDialogForm *d) {
            QCOMPARE(d->ClientDataSetH->value(QStringLiteral("MaterialCode")).toString(), QStringLiteral("M02"));
            d->BitBtn_Cancel->click();
        });
        QVERIFY(!SelectMaterial(code));
        QCOMPARE(code, QStringLiteral("M02"));
        onModal<TSelDialogForm>([](TSelDialogForm *d) {
            // Row 2 is the third material, M03.
            d->ClientDataSetH->moveTo(2);
            d->BitBtn_OK->click();
        });
        QVERIFY(SelectMaterial(code));
        QCOMPARE(code, QStringLiteral("M03"));
    }

    void filterRowNarrowsTheList()
    {
        TSelDialogForm d;
        // TableName must be set before OpenData loads the rows.
        d.TableName = QStringLiteral("TCustomer");
        d.OpenData();
        d.DBGridH->setFilterExpression(d.DataSourceH->columnOfField(QStringLiteral("City")), QStringLiteral("杭州"));
        // Emitting the signal by hand applies the filter just as typing into the filter row would.
        emit d.DBGridH->filterRowChanged(d.DBGridH->filterRowText());
        QCOMPARE(d.ClientDataSetH->rowCount(), 1);
        QCOMPARE(d.ClientDataSetH->value(QStringLiteral("CompanyCode")).toString(), QStringLiteral("C002"));
    }

    void multiSelect()
    {
        TBaseSelMultiDataDialogForm d;
        d.openList(QStringLiteral("Select CompanyCode, CompanyName, City From TCustomer"), QStringLiteral("CompanyCode"));
        // openList adds a tick column headed "选择" in front of the queried fields.
        QCOMPARE(d.DataSourceD->headerData(0, Qt::Horizontal).toString(), QStringLiteral("选择"));
        QVERIFY(d.GetSelectedCodes().isEmpty());   // nothing ticked: OK gives an empty list
        d.ClientDataSetD->moveTo(0);
        d.ClientDataSetD->setValue(QStringLiteral("Checked"), 1);
        // Row 3 is X009: this list's query has no Stopped condition, so the stopped customer
        // appears.
        d.ClientDataSetD->moveTo(3);
        d.ClientDataSetD->setValue(QStringLiteral("Checked"), 1);
        // post() commits the edits before the ticked codes are read.
        d.ClientDataSetD->post();
        QCOMPARE(d.GetSelectedCodes(), QStringList({QStringLiteral("C001"), QStringLiteral("X009")}));
        d.setAllChecked(true);
        QCOMPARE(d.GetSelectedCodes().size(), 4);
        d.setAllChecked(false);
        QVERIFY(d.GetSelectedCodes().isEmpty());
        // the codes reach SQL bound, quotes and all
        const Where in = InList(QStringLiteral("CompanyCode"), {QStringLiteral("C001"), QStringLiteral("x' OR '1'='1")});
        // Codes are bound as values rather than pasted into the SQL, so the quoted text matches no
        // row and only C001 is counted.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TCustomer WHERE ") + in.text, in.binds).toInt(), 1);
        const Where none = InList(QStringLiteral("CompanyCode"), {});
        // An empty list still gives a valid condition, one that matches no row.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TCustomer WHERE ") + none.text, none.binds).toInt(), 0);
    }

    void processChooser()
    {
        // The code passed in starts out in the chosen list, while the source list shows all three
        // processes.
        QStringList chosen{QStringLiteral("002")};
        onModal<TSelProcessForm>([](TSelProcessForm *d) {
            QCOMPARE(d->ListBox_Chosen->count(), 1);
            QCOMPARE(d->ListBox_Source->count(), 3);
            // Index 0 shows every class, and index 2 selects class 02.
            d->ComboBox_ProcessClass->setCurrentIndex(2);   // 后整 only
            QCOMPARE(d->ListBox_Source->count(), 1);
            d->ComboBox_ProcessClass->setCurrentIndex(0);
            d->ListBox_Source->item(0)->setSelected(true);   // 合肩
            d->ListBox_Source->item(1)->setSelected(true);   // 上袖, chosen already
            d->addSelected();
            // 上袖 was already chosen, so only 合肩 is added, which gives 2 rather than 3.
            QCOMPARE(d->ListBox_Chosen->count(), 2);
            d->BitBtn_OK->click();
        });
        QVERIFY(SelectProcesses(chosen));
        // Codes already chosen stay first, and newly added ones follow.
        QCOMPARE(chosen, QStringList({QStringLiteral("002"), QStringLiteral("001")}));
        onModal<TSelProcessForm>([](TSelProcessForm *d) {
            d->ListBox_Chosen->item(0)->setSelected(true);
            d->removeSelected();
            d->BitBtn_Cancel->click();
        });
        QVERIFY(!SelectProcesses(chosen));
        QCOMPARE(chosen.size(), 2);   // cancelled: the caller's list is untouched
    }

    // Moving through the headers reloads their lines with one tick field,
    // however often the clerk moves.
    void lineListKeepsOneTickField()
    {
        db().exec(QStringLiteral("CREATE TABLE TMRPSumH (BillCode VARCHAR(20) NOT NULL PRIMARY KEY)"));
        db().exec(QStringLiteral("INSERT INTO TMRPSumH VALUES ('B1'), ('B2')"));
        db().exec(QStringLiteral("CREATE TABLE VMRPSum (BillCode VARCHAR(20), ItemCode VARCHAR(20), OrderQty NUMERIC(18,4),"
                                 " NetRequirement NUMERIC(18,4))"));
        db().exec(QStringLiteral("INSERT INTO VMRPSum VALUES ('B1', 'I1', 0, 5), ('B1', 'I2', 5, 5), ('B2', 'I3', 1, 2)"));
        QList<int> widths;
        onModal<TSelDialogForm>([&](TSelDialogForm *d) {
            auto *lines = d->findChild<db::DataSet *>(QStringLiteral("ClientDataSetD"));
            for (int i = 1; lines && i <= 6; ++i) {
                // i % 2 moves between the two headers six times and ends on row 0, B1.
                d->ClientDataSetH->moveTo(i % 2);
                widths << lines->fieldCount();
            }
            d->BitBtn_OK->click();
        });
        QStringList items;
        QVERIFY(SelectMRPLines(items));
        // Each reload gives five fields, so the tick field is added once per load and does not
        // pile up.
        QCOMPARE(widths, QList<int>(6, 5));   // four columns and the tick
        QCOMPARE(items, QStringList{QStringLiteral("I1")});   // still open on the header shown last
    }

    // A dialog the test's handler leaves open (as a failed check does) is
    // closed for it, so that the test goes on and reports.
    void dialogLeftOpenIsClosed()
    {
        bool reached = false;
        // The handler neither clicks nor closes the dialog; onModal closes it, so SelectCustomer
        // returns false as on Cancel.
        onModal<TSelDialogForm>([&](TSelDialogForm *) { reached = true; });
        QString code = QStringLiteral("C001"), name;
        QVERIFY(!SelectCustomer(code, name));
        QVERIFY(reached);
    }

    void cleanupTestCase() { m_f.stop(); }
};

QTEST_MAIN(TstSelDialogs)
#include "tst_seldialogs.moc"
