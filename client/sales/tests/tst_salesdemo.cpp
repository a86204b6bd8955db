#include "formfixture.h"
#include "masterdata.h"
#include "materials.h"
#include "partners.h"
#include "recordingsink.h"
#include "saleorders.h"
#include "sales.h"
#include "db/schema.h"

#include <QLineEdit>
#include <QtTest>

using namespace qorvan;

// The demo factory's materials, partners and sale orders load on both
// engines and their windows show them as a clerk would find them.
class TstSalesDemo : public QObject {
    Q_OBJECT
    test::FormFixture m;

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        masterdata::registerForms();
        sales::registerForms();
        db::schema::loadDemo(m.db());
    }
    void cleanupTestCase() { m.stop(); }

    void counts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("expected");
        QTest::newRow("materials") << "SELECT COUNT(*) FROM TMaterial" << 30;
        QTest::newRow("fabrics by the metre") << "SELECT COUNT(*) FROM TMaterial WHERE MaterialClassCode LIKE '01%' AND MaterialUnit='米'" << 14;
        QTest::newRow("buttons by the gross") << "SELECT COUNT(*) FROM TMaterial WHERE MaterialClassCode='0201' AND PackUnit='罗' AND UnitRate=144" << 5;
        QTest::newRow("thread by the cone") << "SELECT COUNT(*) FROM TMaterial WHERE MaterialClassCode='0204' AND MaterialUnit='筒'" << 3;
        QTest::newRow("materials without colours") << "SELECT COUNT(*) FROM TMaterial WHERE MaterialCode NOT IN (SELECT MaterialCode FROM TMaterialColor)" << 3;
        QTest::newRow("colours of unknown materials or colours")
            << "SELECT COUNT(*) FROM TMaterialColor WHERE MaterialCode NOT IN (SELECT MaterialCode FROM TMaterial)"
               " OR ColorCode NOT IN (SELECT ColorCode FROM TColor)" << 0;
        QTest::newRow("customers") << "SELECT COUNT(*) FROM TCustomer" << 8;
        QTest::newRow("suppliers") << "SELECT COUNT(*) FROM TSupplier" << 6;
        QTest::newRow("sale orders") << "SELECT COUNT(*) FROM TSaleOrderH" << 5;
        QTest::newRow("orders of unknown or stopped customers")
            << "SELECT COUNT(*) FROM TSaleOrderH WHERE CompanyCode NOT IN (SELECT CompanyCode FROM TCustomer WHERE Stopped=0)" << 0;
        QTest::newRow("lines of unknown styles") << "SELECT COUNT(*) FROM TSaleOrderD WHERE StyleCode NOT IN (SELECT StyleCode FROM TStyle)" << 0;
        QTest::newRow("colour rows of colours the style lacks")
            << "SELECT COUNT(*) FROM TSaleOrderCSQty q JOIN TSaleOrderD d ON d.ItemCode=q.DetailItemCode"
               " WHERE NOT EXISTS (SELECT 1 FROM TStyleColor c WHERE c.StyleCode=d.StyleCode AND c.ColorCode=q.ColorCode)" << 0;
        QTest::newRow("lines whose quantity is not their colour rows' total")
            << "SELECT COUNT(*) FROM TSaleOrderD d WHERE d.StyleQty <> (SELECT SUM(COALESCE(Size1,0)+COALESCE(Size2,0)+COALESCE(Size3,0)"
               "+COALESCE(Size4,0)+COALESCE(Size5,0)+COALESCE(Size6,0)+COALESCE(Size7,0)) FROM TSaleOrderCSQty q WHERE q.DetailItemCode=d.ItemCode)" << 0;
    }

    void counts()
    {
        QFETCH(QString, sql);
        QFETCH(int, expected);
        QCOMPARE(m.count(sql), expected);
    }

    // New rows do not take the numbers the demo rows hold.
    void serialsFollowTheDemoRows_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("table");
        QTest::newRow("material colours") << "TMaterialColorItemCode" << "TMaterialColor";
        QTest::newRow("lines") << "TSaleOrderDItemCode" << "TSaleOrderD";
        QTest::newRow("colour rows") << "TSaleOrderCSQtyItemCode" << "TSaleOrderCSQty";
        QTest::newRow("measurements") << "TSaleOrderSizeRequireItemCode" << "TSaleOrderSizeRequire";
    }

    void serialsFollowTheDemoRows()
    {
        QFETCH(QString, group);
        QFETCH(QString, table);
        const QString next = GetSerial(group);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ItemCode=?").arg(table), {next}), 0);
        QCOMPARE(next.toInt(), m.count(QStringLiteral("SELECT COUNT(*) FROM ") + table) + 1);
    }

    // Every demo order shows with its lines, and looking at it leaves
    // nothing to save: each style's colours are on its lines already.
    void ordersShown()
    {
        test::RecordingSink sink;
        sales::TSaleOrderForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.show();
        db::DataSet orders;
        orders.open(m.db(), QStringLiteral("SELECT BillCode FROM TSaleOrderH ORDER BY BillCode"));
        for (int r = 0; r < orders.rowCount(); ++r) {
            const QString code = orders.valueAt(r, 0).toString();
            f.Edit_BillCode->setText(code);
            emit f.Edit_BillCode->editingFinished();
            QVERIFY(!f.Edit_CompanyName->text().isEmpty());
            QVERIFY(f.ClientDataSetD->rowCount() >= 1);
            for (int line = 0; line < f.ClientDataSetD->rowCount(); ++line) {
                f.ClientDataSetD->moveTo(line);
                QVERIFY(f.ClientDataSetCSQty->rowCount() >= 1);
                QVERIFY(f.ClientDataSetSizeRequire->rowCount() == 2);
            }
            for (db::DataSet *ds : {f.ClientDataSetD, f.ClientDataSetCSQty})
                QVERIFY2(!ds->hasChanges(), qPrintable(code));
        }
        QCOMPARE(sink.texts, QStringList());
        f.resize(1100, 720);
        f.ClientDataSetD->first();
        if (const QString dir = qEnvironmentVariable("QORVAN_SHOTS"); !dir.isEmpty())
            f.grab().save(dir + QStringLiteral("/saleorder-demo.png"));
    }
};

QTEST_MAIN(TstSalesDemo)
#include "tst_salesdemo.moc"
