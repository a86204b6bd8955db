/*
 * Runs a SaveUnit over a header, two detail DataSets and a statement of its own against a test
 * database. Each data row forces one step to fail, then mends the fault and saves again. A second
 * test drives a DataSetModel through an insert, a cancel, a removal, filtering, sorting and a
 * close under QAbstractItemModelTester. The helper open loads a table ordered by its key and names
 * that key for updates. The helper add appends a row, fills it by position and posts it. After a
 * failure, count and scalar read the tables directly, while changeCount shows that each DataSet's
 * pending edits survived.
 */
#include "datasetmodel.h"
#include "dataset.h"
#include "saveunit.h"
#include "testdb.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::db;

// A header with two detail sets and a statement of its own, saved as one unit.
class TstSaveUnit : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;
    Database &db() { return m_t->db(); }
    // A separate query on db(), so after a failed save it shows what the database holds, not what
    // the DataSets hold.
    int count(const char *table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toInt(); }

    void open(DataSet &ds, const char *table, const char *key)
    {
        ds.open(db(), QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QString::fromLatin1(table), QString::fromLatin1(key)));
        // setUpdateTable names the table and the key column that the DataSet's pending changes are
        // written to.
        ds.setUpdateTable(QString::fromLatin1(table), {QString::fromLatin1(key)});
    }
    static void add(DataSet &ds, const QVariantList &values)
    {
        // Values are set by column index, so each list must follow the column order that SELECT *
        // returns.
        ds.append();
        for (int i = 0; i < values.size(); ++i)
            ds.setValue(i, values[i]);
        ds.post();
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_t = std::make_unique<test::TestDb>();
        for (const char *sql :
             {"CREATE TABLE TUnitRef (RefCode VARCHAR(10) NOT NULL PRIMARY KEY)",
              "CREATE TABLE TUnitHead (BillCode VARCHAR(10) NOT NULL PRIMARY KEY, Remark VARCHAR(20))",
              "CREATE TABLE TUnitLine (ItemCode VARCHAR(10) NOT NULL PRIMARY KEY, BillCode VARCHAR(10) NOT NULL,"
              " Qty INTEGER NOT NULL CHECK (Qty >= 0))",
              // checked only at COMMIT: the failure of the commit itself
              "CREATE TABLE TUnitMark (ItemCode VARCHAR(10) NOT NULL PRIMARY KEY, BillCode VARCHAR(10) NOT NULL,"
              " RefCode VARCHAR(10) REFERENCES TUnitRef (RefCode) DEFERRABLE INITIALLY DEFERRED)",
              "CREATE TABLE TUnitLog (BillCode VARCHAR(10) NOT NULL PRIMARY KEY)"})
            db().exec(QString::fromLatin1(sql));
        // R1 is the only valid reference and OLD the only stored header; both the edit to OLD and
        // the new header are checked later.
        db().exec(QStringLiteral("INSERT INTO TUnitRef (RefCode) VALUES ('R1')"));
        db().exec(QStringLiteral("INSERT INTO TUnitHead (BillCode, Remark) VALUES ('OLD', 'stored')"));
    }

    // Whichever step fails — the header, a detail set, a statement of our
    // own or the COMMIT — nothing is written, every edit stays, and once the
    // fault is mended the same data sets save.
    void failingStep_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("header") << "header";
        QTest::newRow("first detail set") << "lines";
        QTest::newRow("own statement") << "statement";
        QTest::newRow("second detail set") << "marks";
        QTest::newRow("the commit itself") << "commit";
    }

    void failingStep()
    {
        QFETCH(QString, failing);
        // The second save of the previous data row left rows behind and changed OLD's Remark, so
        // both are reset here.
        for (const char *t : {"TUnitMark", "TUnitLine", "TUnitLog"})
            db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        db().exec(QStringLiteral("DELETE FROM TUnitHead WHERE BillCode <> 'OLD'"));
        db().exec(QStringLiteral("UPDATE TUnitHead SET Remark = 'stored'"));

        DataSet head, lines, marks;
        open(head, "TUnitHead", "BillCode");
        open(lines, "TUnitLine", "ItemCode");
        open(marks, "TUnitMark", "ItemCode");
        // the stored header is changed too: its edit must survive a failure
        QVERIFY(head.locate(QStringLiteral("BillCode"), QStringLiteral("OLD")));
        head.setValue(QStringLiteral("Remark"), QStringLiteral("changed"));
        head.post();
        // When the header step is meant to fail, the new row repeats the key OLD and clashes with
        // the stored row.
        add(head, {failing == QLatin1String("header") ? QStringLiteral("OLD") : QStringLiteral("B1"), QStringLiteral("new")});
        add(lines, {QStringLiteral("L1"), QStringLiteral("B1"), 5});
        // A Qty of -1 breaks the CHECK on TUnitLine.
        add(lines, {QStringLiteral("L2"), QStringLiteral("B1"), failing == QLatin1String("lines") ? -1 : 7});
        // 'R1-much-too-long' has 16 characters against VARCHAR(10), so the marks step fails at
        // once. 'NOSUCH' fits the column but has no TUnitRef row, and the deferred reference fails
        // only at COMMIT.
        add(marks, {QStringLiteral("M1"), QStringLiteral("B1"),
                    failing == QLatin1String("commit")  ? QStringLiteral("NOSUCH")
                    : failing == QLatin1String("marks") ? QStringLiteral("R1-much-too-long")
                                                        : QStringLiteral("R1")});
        // NULL into a NOT NULL column: our own statement fails
        QVariant logged = failing == QLatin1String("statement") ? QVariant(QMetaType::fromType<QString>()) : QVariant(QStringLiteral("B1"));
        int commits = 0, rollbacks = 0;

        // Each call builds a fresh SaveUnit over the same DataSets, with steps in the order head,
        // lines, the statement, then marks.
        auto save = [&] {
            SaveUnit unit(db());
            unit.add(&head).add(&lines).add([&] {
                // logged is captured by reference, so the second save binds the value mended
                // below.
                db().exec(QStringLiteral("INSERT INTO TUnitLog (BillCode) VALUES (?)"), {logged});
                // Registered while the unit's transaction is open. If an earlier step fails, or
                // the INSERT above throws, they are never registered, which is why rollbacks stays
                // 0 for those rows.
                db().onCommit([&] { ++commits; });
                db().onRollback([&] { ++rollbacks; });
            });
            unit.add(&marks).run();
        };
        bool failed = false;
        try {
            save();
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(count("TUnitHead"), 1);
        QCOMPARE(count("TUnitLine"), 0);
        QCOMPARE(count("TUnitMark"), 0);
        QCOMPARE(count("TUnitLog"), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Remark FROM TUnitHead WHERE BillCode = 'OLD'")).toString(), QStringLiteral("stored"));
        // No transaction may be left open after the failure.
        QVERIFY(!db().inTransaction());
        QCOMPARE(commits, 0);
        // registered by our statement: told of the rollback when a later step fails
        QCOMPARE(rollbacks, failing == QLatin1String("marks") || failing == QLatin1String("commit") ? 1 : 0);
        // every edit is still there, waiting
        QCOMPARE(head.changeCount(), 2);
        QCOMPARE(lines.changeCount(), 2);
        QCOMPARE(marks.changeCount(), 1);

        // mend the fault and save the same data sets again
        if (failing == QLatin1String("header")) {
            // The appended header is found by its Remark, because its key is the clashing OLD.
            QVERIFY(head.locate(QStringLiteral("Remark"), QStringLiteral("new")));
            head.setValue(QStringLiteral("BillCode"), QStringLiteral("B1"));
        } else if (failing == QLatin1String("lines")) {
            QVERIFY(lines.locate(QStringLiteral("ItemCode"), QStringLiteral("L2")));
            lines.setValue(QStringLiteral("Qty"), 7);
        } else if (failing == QLatin1String("marks") || failing == QLatin1String("commit")) {
            // marks holds a single row, so first() reaches M1.
            marks.first();
            marks.setValue(QStringLiteral("RefCode"), QStringLiteral("R1"));
        }
        logged = QStringLiteral("B1");
        save();
        // The commit callback, registered again in this save, fires exactly once.
        QCOMPARE(commits, 1);
        QCOMPARE(count("TUnitHead"), 2);
        QCOMPARE(count("TUnitLine"), 2);
        QCOMPARE(count("TUnitMark"), 1);
        QCOMPARE(count("TUnitLog"), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Remark FROM TUnitHead WHERE BillCode = 'OLD'")).toString(), QStringLiteral("changed"));
        // 5 + 7 = 12, so L2 was saved with its mended quantity.
        QCOMPARE(db().scalar(QStringLiteral("SELECT SUM(Qty) FROM TUnitLine")).toInt(), 12);
        QCOMPARE(head.changeCount() + lines.changeCount() + marks.changeCount(), 0);
        // merged once, after the commit: saving again writes nothing twice
        SaveUnit(db()).add(&head).add(&lines).add(&marks).run();
        // Still two lines, because the extra run found no pending changes.
        QCOMPARE(count("TUnitLine"), 2);
    }

    // The grid model keeps Qt's model contract while rows come and go.
    void modelContract()
    {
        // Six rows, L0 to L5, with Qty 0 to 5 give the model a known start.
        db().exec(QStringLiteral("DELETE FROM TUnitLine"));
        for (int i = 0; i < 6; ++i)
            db().exec(QStringLiteral("INSERT INTO TUnitLine (ItemCode, BillCode, Qty) VALUES (?, 'B', ?)"),
                      {QStringLiteral("L%1").arg(i), i});
        DataSet ds;
        DataSetModel model(&ds);
        // The tester is created before open, so every signal from the loading onward is checked
        // against Qt's model rules.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        open(ds, "TUnitLine", "ItemCode");
        QCOMPARE(model.rowCount(), 6);
        ds.moveTo(2);
        // The new row goes in at position 2, which the index(2, ...) check then confirms.
        ds.insert();                      // in the middle
        ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("LX"));
        ds.setValue(QStringLiteral("BillCode"), QStringLiteral("B"));
        ds.setValue(QStringLiteral("Qty"), 9);
        ds.post();
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.index(2, ds.fieldIndex(QStringLiteral("ItemCode"))).data().toString(), QStringLiteral("LX"));
        ds.append();                      // at the end, then cancelled
        // Cancelling the appended row takes it out again, so the count returns to 7.
        ds.cancel();
        QCOMPARE(model.rowCount(), 7);
        ds.moveTo(0);
        ds.remove();
        QCOMPARE(model.rowCount(), 6);
        // After L0 is removed, Qty >= 3 keeps L3, L4, L5 and LX (9), so four rows remain.
        ds.setFilter(QStringLiteral("Qty >= 3"));
        QCOMPARE(model.rowCount(), 4);
        // A descending sort puts LX's 9 first.
        model.sort(ds.fieldIndex(QStringLiteral("Qty")), Qt::DescendingOrder);
        QCOMPARE(model.index(0, ds.fieldIndex(QStringLiteral("Qty"))).data(Qt::EditRole).toInt(), 9);
        ds.setFilter(QString());
        ds.applyUpdates();
        QCOMPARE(model.rowCount(), 6);
        // The new field and the refresh change the columns while the six rows stay.
        ds.addField(QStringLiteral("Extra"), QMetaType::QString);
        ds.refresh();
        QCOMPARE(model.rowCount(), 6);
        ds.cancelUpdates();
        ds.close();
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TstSaveUnit)
#include "tst_saveunit.moc"
