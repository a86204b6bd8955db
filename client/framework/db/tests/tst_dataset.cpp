#include "datasetmodel.h"
#include "dataset.h"
#include "query.h"
#include "testdb.h"

#include <QtTest>

using namespace qorvan;
using namespace qorvan::db;

class TstDataSet : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;
    Database &db() { return m_t->db(); }

    int count(const QString &where = QStringLiteral("1=1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM TTestItem WHERE ") + where).toInt();
    }
    void openItems(DataSet &ds)
    {
        ds.open(db(), QStringLiteral("SELECT * FROM TTestItem ORDER BY ItemCode"));
        ds.setUpdateTable(QStringLiteral("TTestItem"), {QStringLiteral("ItemCode")});
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_t = std::make_unique<test::TestDb>();
        for (const char *sql : {"CREATE TABLE TTestItem (ItemCode VARCHAR(10) NOT NULL PRIMARY KEY,"
                                " ItemName VARCHAR(20), Qty {{MONEY}}, Checked SMALLINT NOT NULL DEFAULT 0,"
                                " BillDate DATE, LandTime {{DATETIME}})",
                                "CREATE TABLE TTestAuto (Id {{IDENTITY}}, Name VARCHAR(20))"})
            db().exec(db().dialect().expandScript(QString::fromLatin1(sql)));
    }

    void init()
    {
        db().exec(QStringLiteral("DELETE FROM TTestItem"));
        db().exec(QStringLiteral("INSERT INTO TTestItem (ItemCode, ItemName, Qty, BillDate, LandTime) VALUES (?, ?, ?, ?, ?)"),
                  {QStringLiteral("A1"), QStringLiteral("甲"), 1.5, QDate(2026, 1, 2), QDateTime(QDate(2026, 1, 2), QTime(8, 5))});
        db().exec(QStringLiteral("INSERT INTO TTestItem (ItemCode, ItemName, Qty) VALUES (?, ?, ?)"),
                  {QStringLiteral("B2"), QStringLiteral("乙"), 2});
        db().exec(QStringLiteral("INSERT INTO TTestItem (ItemCode, ItemName, Qty) VALUES (?, ?, ?)"),
                  {QStringLiteral("C3"), QStringLiteral("丙"), 3});
    }

    void valuesComeBackTyped()
    {
        DataSet ds;
        openItems(ds);
        QCOMPARE(ds.rowCount(), 3);
        QVERIFY(ds.locate(QStringLiteral("itemcode"), QStringLiteral("A1")));   // names ignore case
        QCOMPARE(ds.value(QStringLiteral("BillDate")), QVariant(QDate(2026, 1, 2)));
        QCOMPARE(ds.value(QStringLiteral("LANDTIME")), QVariant(QDateTime(QDate(2026, 1, 2), QTime(8, 5))));
        QCOMPARE(ds.value(QStringLiteral("Qty")).toDouble(), 1.5);
        QCOMPARE(ds.value(QStringLiteral("Checked")).toInt(), 0);
        // stored in one text form on both engines, never the locale's
        QCOMPARE(db().scalar(QStringLiteral("SELECT CAST(LandTime AS VARCHAR(30)) FROM TTestItem WHERE ItemCode='A1'")).toString(),
                 QStringLiteral("2026-01-02 08:05:00"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT CAST(BillDate AS VARCHAR(30)) FROM TTestItem WHERE ItemCode='A1'")).toString(),
                 QStringLiteral("2026-01-02"));
    }

    void changeLogApplied()
    {
        DataSet ds;
        openItems(ds);
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("B2")));
        ds.setValue(QStringLiteral("ItemName"), QStringLiteral("乙改"));
        ds.post();
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("C3")));
        ds.remove();
        ds.append();
        ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("D4"));
        ds.setValue(QStringLiteral("ItemName"), QStringLiteral("O'Neil; 丁"));
        ds.setValue(QStringLiteral("BillDate"), QDate(2026, 12, 13));
        ds.post();
        QCOMPARE(ds.changeCount(), 3);
        QCOMPARE(count(), 3);   // nothing written before applying
        ds.applyUpdates();
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(count(), 3);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = ?"), {QStringLiteral("B2")}).toString(),
                 QStringLiteral("乙改"));
        QCOMPARE(count(QStringLiteral("ItemCode = 'C3'")), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = ?"), {QStringLiteral("D4")}).toString(),
                 QStringLiteral("O'Neil; 丁"));
        // the default of Checked applied to the new row
        QCOMPARE(db().scalar(QStringLiteral("SELECT Checked FROM TTestItem WHERE ItemCode = 'D4'")).toInt(), 0);
    }

    void changeLogCancelled()
    {
        DataSet ds;
        openItems(ds);
        ds.first();
        ds.setValue(QStringLiteral("ItemName"), QStringLiteral("x"));
        ds.next();
        ds.remove();
        ds.append();
        ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("Z9"));
        ds.post();
        ds.cancelUpdates();
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(ds.changeCount(), 0);
        QStringList names;
        for (int r = 0; r < ds.rowCount(); ++r)
            names << ds.valueAt(r, QStringLiteral("ItemName")).toString();
        QCOMPARE(names, QStringList({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
        ds.applyUpdates();   // nothing left to write
        QCOMPARE(count(), 3);
    }

    void editAndInsertCancel()
    {
        DataSet ds;
        openItems(ds);
        ds.first();
        ds.edit();
        ds.setValue(QStringLiteral("ItemName"), QStringLiteral("临时"));
        ds.cancel();
        QCOMPARE(ds.value(QStringLiteral("ItemName")).toString(), QStringLiteral("甲"));
        ds.append();
        QCOMPARE(ds.rowCount(), 4);
        ds.cancel();
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QVERIFY(!ds.hasChanges());

        // a refused post keeps the edit open with what was typed
        ds.beforePost = [](DataSet &d) {
            if (d.value(QStringLiteral("ItemCode")).toString().isEmpty())
                throw DbError(QStringLiteral("编号不能为空"));
        };
        ds.append();
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
        QCOMPARE(ds.state(), DataSet::State::Insert);
    }

    void failureInTheMiddleWritesNothing()
    {
        DataSet ds;
        openItems(ds);
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("A1")));
        ds.setValue(QStringLiteral("ItemName"), QStringLiteral("改了"));
        ds.post();
        ds.append();
        ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("N1"));
        ds.post();
        // another workstation took the key meanwhile
        db().exec(QStringLiteral("INSERT INTO TTestItem (ItemCode) VALUES ('N2')"));
        ds.append();
        ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("N2"));
        ds.post();
        QVERIFY_THROWS_EXCEPTION(DbError, ds.applyUpdates());
        QCOMPARE(count(QStringLiteral("ItemCode = 'N1'")), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'A1'")).toString(), QStringLiteral("甲"));
        QCOMPARE(ds.changeCount(), 3);   // the user's work is kept
        QVERIFY(!db().inTransaction());
        // mended, the same log goes through
        db().exec(QStringLiteral("DELETE FROM TTestItem WHERE ItemCode = 'N2'"));
        ds.applyUpdates();
        QCOMPARE(count(QStringLiteral("ItemCode IN ('N1', 'N2')")), 2);
    }

    void widthCheckedAlikeOnBothEngines()
    {
        DataSet ds;
        openItems(ds);
        ds.append();
        ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("W1"));
        ds.setValue(QStringLiteral("ItemName"), QString(21, QChar(0x7EA2)));   // 21 characters, 20 allowed
        ds.post();
        try {
            ds.applyUpdates();
            QFAIL("an over-long value was written");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("20")), qPrintable(e.text()));
        }
        QCOMPARE(count(QStringLiteral("ItemCode = 'W1'")), 0);
        ds.setValue(QStringLiteral("ItemName"), QString(20, QChar(0x7EA2)));
        ds.applyUpdates();
        QCOMPARE(count(QStringLiteral("ItemCode = 'W1'")), 1);
    }

    void rowChangedByAnotherUser()
    {
        DataSet ds;
        openItems(ds);
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("B2")));
        ds.setValue(QStringLiteral("Qty"), 9);
        db().exec(QStringLiteral("DELETE FROM TTestItem WHERE ItemCode = 'B2'"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.applyUpdates());
    }

    void identityKeyFilledIn()
    {
        DataSet ds;
        ds.open(db(), QStringLiteral("SELECT * FROM TTestAuto"));
        ds.setUpdateTable(QStringLiteral("TTestAuto"), {QStringLiteral("Id")});
        for (const char *n : {"一", "二"}) {
            ds.append();
            ds.setValue(QStringLiteral("Name"), QString::fromUtf8(n));
        }
        ds.applyUpdates();
        const qint64 a = ds.valueAt(0, QStringLiteral("Id")).toLongLong();
        const qint64 b = ds.valueAt(1, QStringLiteral("Id")).toLongLong();
        QVERIFY(a > 0);
        QCOMPARE(b, a + 1);
    }

    void refreshKeepsKeyRow()
    {
        DataSet ds;
        openItems(ds);
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("B2")));
        db().exec(QStringLiteral("INSERT INTO TTestItem (ItemCode) VALUES ('A0')"));
        ds.refresh();
        QCOMPARE(ds.rowCount(), 4);
        QCOMPARE(ds.value(QStringLiteral("ItemCode")).toString(), QStringLiteral("B2"));
        db().exec(QStringLiteral("DELETE FROM TTestItem WHERE ItemCode = 'B2'"));
        ds.refresh();   // the row is gone: the cursor stays at its place
        QCOMPARE(ds.recNo(), 2);
    }

    void filterAndModel()
    {
        DataSet ds;
        openItems(ds);
        DataSetModel model(&ds);
        model.setColumns({{QStringLiteral("ItemCode"), QStringLiteral("编号")}, {QStringLiteral("qty"), QStringLiteral("数量"), 0, 2}});
        QCOMPARE(model.rowCount(), 3);
        ds.setFilter(QStringLiteral("Qty >= 2"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("B2"));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("2.00"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("数量"));
        QVERIFY_THROWS_EXCEPTION(FilterError, ds.setFilter(QStringLiteral("Qty >")));
        QCOMPARE(ds.filterText(), QStringLiteral("Qty >= 2"));   // the old filter stays
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("C9")));
        QCOMPARE(ds.value(QStringLiteral("ItemCode")).toString(), QStringLiteral("C9"));
        ds.setFilter(QString());
        QCOMPARE(model.rowCount(), 3);
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("C9"));
        ds.applyUpdates();
        QCOMPARE(count(QStringLiteral("ItemCode = 'C9'")), 1);
    }

    void cleanupTestCase() { m_t.reset(); }
};

QTEST_GUILESS_MAIN(TstDataSet)
#include "tst_dataset.moc"
