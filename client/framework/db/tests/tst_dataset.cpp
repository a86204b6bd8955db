/*
 * Exercises DataSet, a cursor over query rows whose edits go into a change log until applyUpdates
 * writes them, and DataSetModel, the item model on top of it. The tests run against whichever
 * engine TestDb selects. initTestCase creates the test tables once, and init resets TTestItem to
 * rows A1, B2 and C3 before every slot. openItems loads these sorted by key, so they are rows 0 to
 * 2 and ItemCode identifies each for writing. The slots cover typed reading, applying and
 * cancelling the log, posting hooks, atomic writes, column checks, immediate deletes, model
 * signals, field lookup, filters, refresh and identity keys.
 */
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

    // The where text is pasted into the SQL, so it is only used with fixed literals from these
    // tests.
    int count(const QString &where = QStringLiteral("1=1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM TTestItem WHERE ") + where).toInt();
    }
    void openItems(DataSet &ds)
    {
        ds.open(db(), QStringLiteral("SELECT * FROM TTestItem ORDER BY ItemCode"));
        // The key field is what updates and deletes use to find the row in the table.
        ds.setUpdateTable(QStringLiteral("TTestItem"), {QStringLiteral("ItemCode")});
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_t = std::make_unique<test::TestDb>();
        // The {{...}} placeholders are replaced with each engine's own column types by the
        // dialect. The tables live for the whole executable, and init only deletes rows.
        for (const char *sql : {"CREATE TABLE TTestItem (ItemCode VARCHAR(10) NOT NULL PRIMARY KEY,"
                                " ItemName VARCHAR(20), Qty {{MONEY}}, Checked SMALLINT NOT NULL DEFAULT 0,"
                                " BillDate DATE, LandTime {{DATETIME}})",
                                "CREATE TABLE TTestAuto (Id {{IDENTITY}}, Name VARCHAR(20))"})
            db().exec(db().dialect().expandScript(QString::fromLatin1(sql)));
    }

    void init()
    {
        db().exec(QStringLiteral("DELETE FROM TTestItem"));
        // Only A1 gets a date and a time; Checked is left to its default 0 in all three rows.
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

    // The log holds one update (B2), one delete (C3) and one insert (D4). The row count stays 3
    // both before and after applying (3 - 1 + 1), so it is the per-key checks that prove the
    // write.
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
        // A quote and a semicolon in the value must pass through as data, not as SQL.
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
        // Moving with next() posts the pending edit to A1, so all three changes are in the log
        // before the cancel.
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
        // After cancelUpdates the loaded values come back in their loaded order: A1's old name,
        // the removed row restored, and Z9 gone.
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
        // An appended row exists in the data set at once (3 + 1 = 4), and cancel removes it again.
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

    // A row appended whole is one insert and one change for the views; it
    // posts like any other (a refusal keeps it open) and is written once.
    void filledRowAppended()
    {
        DataSet ds;
        openItems(ds);
        DataSetModel model(&ds);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The row is posted at once and appended at index 3. Field names match in any case, as
        // "itemname" shows.
        ds.appendRecord({{QStringLiteral("ItemCode"), QStringLiteral("D4")},
                         {QStringLiteral("itemname"), QStringLiteral("丁")},
                         {QStringLiteral("Qty"), 4.25}});
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(ds.rowStatus(3), DataSet::RowStatus::Inserted);
        // The model's column 1 is ItemName because, without setColumns, its columns follow the
        // query's field order.
        QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("丁"));

        // an unknown field adds nothing
        QVERIFY_THROWS_EXCEPTION(DbError, ds.appendRecord({{QStringLiteral("NoSuchField"), 1}}));
        QCOMPARE(ds.rowCount(), 4);
        QCOMPARE(inserted.size(), 1);

        ds.beforePost = [](DataSet &d) {
            if (d.value(QStringLiteral("Qty")).toDouble() < 0)
                throw DbError(QStringLiteral("数量不能为负"));
        };
        // The hook refuses Qty -1, so appendRecord throws but leaves E5 open in Insert state with
        // its values, and cancel drops it.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.appendRecord({{QStringLiteral("ItemCode"), QStringLiteral("E5")}, {QStringLiteral("Qty"), -1}}));
        QCOMPARE(ds.state(), DataSet::State::Insert);
        QCOMPARE(ds.value(QStringLiteral("ItemCode")).toString(), QStringLiteral("E5"));
        ds.cancel();
        ds.beforePost = nullptr;

        ds.applyUpdates();
        QCOMPARE(count(), 4);
        // 4.25 is exact in binary, so comparing doubles for equality is safe here.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Qty FROM TTestItem WHERE ItemCode = 'D4'")).toDouble(), 4.25);
    }

    // A value set in any row, the cursor staying put: the row is logged as
    // changed with its key as loaded, a new row stays new.
    void valueSetInPlace()
    {
        // Before the edits, the rows are 0 A1, 1 B2, 2 C3 and 3 *1. The last was appended and
        // posted by appendRecord, which moved the cursor there.
        DataSet ds;
        openItems(ds);
        ds.first();
        ds.appendRecord({{QStringLiteral("ItemCode"), QStringLiteral("*1")}, {QStringLiteral("ItemName"), QStringLiteral("新")}});
        ds.moveTo(0);
        ds.setValue(QStringLiteral("ItemName"), QStringLiteral("甲改"));   // pending: posted first
        // The spy starts only after row 0's pending edit, so it counts the moves made by
        // setValueAt alone.
        QSignalSpy moved(&ds, &DataSet::currentChanged);
        const int code = ds.fieldIndex(QStringLiteral("ItemCode"));
        // Row 1's key changes from B2 to B9; the row is logged as Modified so the update looks for
        // B2 and renames it.
        ds.setValueAt(1, code, QStringLiteral("B9"));   // the key itself
        ds.setValueAt(3, code, QStringLiteral("D4"));
        // The loaded Qty of C3 is 3, so setting 3 again adds nothing to the log.
        ds.setValueAt(2, ds.fieldIndex(QStringLiteral("Qty")), 3);   // as loaded: no change
        QCOMPARE(moved.size(), 0);
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(ds.rowStatus(1), DataSet::RowStatus::Modified);
        QCOMPARE(ds.rowStatus(2), DataSet::RowStatus::Unchanged);
        QCOMPARE(ds.rowStatus(3), DataSet::RowStatus::Inserted);
        // Three changes: A1's pending name (posted by the first setValueAt), B2 renamed, and the
        // new row, which stays a single insert however often it is edited.
        QCOMPARE(ds.changeCount(), 3);
        // The rows run 0 to 3, so row 4 is out of range, as is field 99 of six.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setValueAt(4, code, QStringLiteral("X")));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setValueAt(0, 99, QStringLiteral("X")));
        ds.applyUpdates();
        QCOMPARE(count(QStringLiteral("ItemCode IN ('B9', 'D4', 'A1', 'C3')")), 4);
        QCOMPARE(count(QStringLiteral("ItemCode = 'B2'")), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'B9'")).toString(), QStringLiteral("乙"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'A1'")).toString(), QStringLiteral("甲改"));
    }

    // The log holds an A1 update and inserts of N1 and N2. N2's key is taken directly in the table
    // before applying, so the third write fails. Everything is then undone: N1 is not written, A1
    // keeps its old name, the log stays whole and no transaction is left open.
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
        // Once the clash is removed, the same log applies unchanged.
        ds.applyUpdates();
        QCOMPARE(count(QStringLiteral("ItemCode IN ('N1', 'N2')")), 2);
    }

    void widthCheckedAlikeOnBothEngines()
    {
        DataSet ds;
        openItems(ds);
        ds.append();
        ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("W1"));
        // U+7EA2 takes three bytes in UTF-8. The later accepted 20-character value shows the limit
        // counts characters, not bytes, on both engines.
        ds.setValue(QStringLiteral("ItemName"), QString(21, QChar(0x7EA2)));   // 21 characters, 20 allowed
        ds.post();
        try {
            ds.applyUpdates();
            QFAIL("an over-long value was written");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("20")), qPrintable(e.text()));
        }
        QCOMPARE(count(QStringLiteral("ItemCode = 'W1'")), 0);
        // The failed apply leaves W1 current and in the log, so correcting its value and applying
        // again writes it once.
        ds.setValue(QStringLiteral("ItemName"), QString(20, QChar(0x7EA2)));
        ds.applyUpdates();
        QCOMPARE(count(QStringLiteral("ItemCode = 'W1'")), 1);
    }

    // What a value must be to go into a column of its kind: the same refusal,
    // naming the field, on both engines; nothing written, the log kept.
    void valuesFitTheColumnKind_data()
    {
        // A row with an empty refusal must be accepted and read back as stored. Any other row must
        // fail with exactly that message.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("refusal");   // empty: accepted
        QTest::addColumn<QVariant>("stored");
        const QString none;
        QTest::newRow("letters in a whole-number column") << "Checked" << QVariant(QStringLiteral("abc"))
                                                        << QStringLiteral("“Checked”只能填写整数，“abc”不是整数。") << QVariant();
        QTest::newRow("a fraction in a whole-number column") << "Checked" << QVariant(1.5)
                                                           << QStringLiteral("“Checked”只能填写整数，“1.5”不是整数。") << QVariant();
        // Spaces around digits are trimmed, so " 12 " is stored as 12; the fraction 1.5 above is
        // refused rather than rounded.
        QTest::newRow("digits as text in a whole-number column") << "Checked" << QVariant(QStringLiteral(" 12 ")) << none
                                                               << QVariant(12);
        QTest::newRow("letters in a number column") << "Qty" << QVariant(QStringLiteral("1,5x"))
                                                  << QStringLiteral("“Qty”只能填写数字，“1,5x”不是数字。") << QVariant();
        QTest::newRow("a number as text") << "Qty" << QVariant(QStringLiteral("2.25")) << none << QVariant(2.25);
        // February 30 does not exist, so the text has the right shape but is still refused.
        QTest::newRow("no such day") << "BillDate" << QVariant(QStringLiteral("2026-02-30"))
                                     << QStringLiteral("“BillDate”只能填写日期，“2026-02-30”不是日期。") << QVariant();
        QTest::newRow("a day as text") << "BillDate" << QVariant(QStringLiteral("2026-02-28")) << none
                                       << QVariant(QDate(2026, 2, 28));
        QTest::newRow("letters in a date-time column") << "LandTime" << QVariant(QStringLiteral("昨天"))
                                                       << QStringLiteral("“LandTime”只能填写日期，“昨天”不是日期。") << QVariant();
    }

    void valuesFitTheColumnKind()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, refusal);
        QFETCH(QVariant, stored);
        // Each row runs twice: on a new row N1 (an insert) and on the existing B2 (an update),
        // covering both write paths.
        for (const bool inserted : {false, true}) {
            DataSet ds;
            openItems(ds);
            if (inserted) {
                ds.append();
                ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("N1"));
            } else {
                QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("B2")));
            }
            const QString code = ds.value(QStringLiteral("ItemCode")).toString();
            ds.setValue(field, value);
            if (refusal.isEmpty()) {
                ds.applyUpdates();
                // After the write, the row is reloaded and found again by key, so the value is
                // compared as the engine returned it.
                ds.refresh();
                QVERIFY(ds.locate(QStringLiteral("ItemCode"), code));
                QCOMPARE(ds.value(field).toString(), stored.toString());
                continue;
            }
            try {
                ds.applyUpdates();
                QFAIL("a value not of the column's kind was written");
            } catch (const DbError &e) {
                // the field as the engine spells it (PostgreSQL: lower case)
                QCOMPARE(e.text().toLower(), refusal.toLower());
                QCOMPARE(e.field().toLower(), field.toLower());
            }
            // After a refusal the single change is still logged, N1 was not inserted, and B2 still
            // has Checked 0.
            QCOMPARE(ds.changeCount(), 1);
            QCOMPARE(count(QStringLiteral("ItemCode = 'N1'")), 0);
            QCOMPARE(db().scalar(QStringLiteral("SELECT Checked FROM TTestItem WHERE ItemCode = 'B2'")).toInt(), 0);
        }
    }

    // Text left empty in a number or date column is no value at all.
    void emptyTextInANumberColumnIsNull()
    {
        DataSet ds;
        openItems(ds);
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("A1")));
        // Both an empty text and a text of only spaces become NULL in number and date columns.
        ds.setValue(QStringLiteral("Qty"), QStringLiteral(""));
        ds.setValue(QStringLiteral("BillDate"), QStringLiteral(" "));
        ds.applyUpdates();
        QVERIFY(db().scalar(QStringLiteral("SELECT Qty FROM TTestItem WHERE ItemCode = 'A1'")).isNull());
        QVERIFY(db().scalar(QStringLiteral("SELECT BillDate FROM TTestItem WHERE ItemCode = 'A1'")).isNull());
    }

    // 删除 of one row: that row goes at once; the other rows' edits stay
    // pending, unwritten; a failed delete changes nothing.
    void deleteCurrentTakesOnlyThatRow()
    {
        // Before the delete, the rows are A1 (name edited), B2, C3 and N1 (appended). The edit and
        // the insert stay pending. deleteCurrent deletes only B2, at row 1, at once, and C3
        // becomes current.
        DataSet ds;
        openItems(ds);
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("A1")));
        ds.setValue(QStringLiteral("ItemName"), QStringLiteral("甲改"));
        ds.append();
        ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("N1"));
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("B2")));
        int announced = -1;
        connect(&ds, &DataSet::aboutToRemoveRow, this, [&](int row) { announced = row; });
        ds.deleteCurrent();
        QCOMPARE(announced, 1);
        QCOMPARE(count(QStringLiteral("ItemCode = 'B2'")), 0);
        QCOMPARE(count(QStringLiteral("ItemCode = 'N1'")), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'A1'")).toString(), QStringLiteral("甲"));
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(ds.value(QStringLiteral("ItemCode")).toString(), QStringLiteral("C3"));   // the next row is current
        // The two changes left are A1's edit and N1's insert.
        QCOMPARE(ds.changeCount(), 2);
        ds.cancelUpdates();
        // cancelUpdates drops N1 and restores A1, but B2 is already gone from the table, so two
        // rows remain.
        QCOMPARE(ds.rowCount(), 2);   // the deleted row does not come back
        db().exec(QStringLiteral("CREATE TABLE TTestItemUse (UseCode VARCHAR(10) NOT NULL PRIMARY KEY,"
                                 " ItemCode VARCHAR(10) NOT NULL REFERENCES TTestItem (ItemCode))"));
        // The referencing row makes the delete of C3 fail at the database.
        db().exec(QStringLiteral("INSERT INTO TTestItemUse VALUES ('U1', 'C3')"));
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("C3")));
        ds.setValue(QStringLiteral("ItemName"), QStringLiteral("丙改"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.deleteCurrent());
        // The table is dropped straight after, so it no longer holds a reference to C3 when init
        // deletes all rows before later slots.
        db().exec(QStringLiteral("DROP TABLE TTestItemUse"));
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(ds.value(QStringLiteral("ItemCode")).toString(), QStringLiteral("C3"));
        QCOMPARE(ds.value(QStringLiteral("ItemName")).toString(), QStringLiteral("丙改"));
        // The failed delete leaves C3 current with its pending name, which is the only change
        // left.
        QCOMPARE(ds.changeCount(), 1);
        QVERIFY(!db().inTransaction());
        ds.applyUpdates();
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'C3'")).toString(), QStringLiteral("丙改"));
    }

    // A view writing into the grid while a row is being removed (Qt commits
    // an open editor when it moves the current row away) changes nothing:
    // the row that moves up keeps its values and no edit is left open.
    void noWriteWhileRowsChange()
    {
        DataSet ds;
        openItems(ds);
        DataSetModel model(&ds);
        // written starts true, so the check below also fails if the handler never ran.
        bool written = true;
        connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [&] { written = model.setData(model.index(1, 0), QStringLiteral("B2")); });
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("B2")));
        ds.remove();
        QVERIFY(!written);
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(ds.value(QStringLiteral("ItemCode")).toString(), QStringLiteral("C3"));
        QCOMPARE(ds.value(QStringLiteral("ItemName")).toString(), QStringLiteral("丙"));
        // The single change is the delete; the refused write added none.
        QCOMPARE(ds.changeCount(), 1);
    }

    void textCellClearedHoldsEmptyText_data()
    {
        QTest::addColumn<QVariant>("cleared");
        QTest::newRow("no value") << QVariant();
        QTest::newRow("a null text") << QVariant(QString());
    }

    // A text cell cleared in a grid holds '', never NULL.
    void textCellClearedHoldsEmptyText()
    {
        QFETCH(QVariant, cleared);
        DataSet ds;
        openItems(ds);
        DataSetModel model(&ds);
        // Both an invalid QVariant and a null QString count as clearing the cell.
        QVERIFY(model.setData(model.index(0, ds.fieldIndex(QStringLiteral("ItemName"))), cleared));
        ds.applyUpdates();
        const QVariant v = db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'A1'"));
        QVERIFY(!v.isNull());
        QCOMPARE(v.toString(), QStringLiteral(""));
    }

    // A client-only field asked for again after a close is the same field.
    void clientFieldAddedOnceAcrossReopening()
    {
        DataSet ds;
        for (int i = 0; i < 3; ++i) {
            // The first close() runs on a data set that was never opened.
            ds.close();
            ds.addField(QStringLiteral("Selected"), QMetaType::Int);
            openItems(ds);
            // The six table columns plus Selected make 7, so addField with a name already present
            // adds nothing.
            QCOMPARE(ds.fieldCount(), 7);
        }
        QCOMPARE(ds.fieldNames().count(QStringLiteral("Selected")), 1);
    }

    // A field is found by name in any letter case, also after the same name
    // was asked while the field was missing: reopened on other columns,
    // closed, or a client field added.
    void fieldFoundAfterTheColumnsChange()
    {
        DataSet ds;
        ds.open(db(), QStringLiteral("SELECT ItemCode FROM TTestItem"));
        // Names that were asked for while missing are asked again below, after the columns change,
        // and must then be found.
        QCOMPARE(ds.fieldIndex(QStringLiteral("ItemName")), -1);
        QCOMPARE(ds.fieldIndex(QStringLiteral("Selected")), -1);
        ds.open(db(), QStringLiteral("SELECT ItemCode, ItemName FROM TTestItem"));
        QCOMPARE(ds.fieldIndex(QStringLiteral("ItemName")), 1);
        QCOMPARE(ds.fieldIndex(QStringLiteral("ITEMNAME")), 1);
        ds.addField(QStringLiteral("Selected"), QMetaType::Int);
        QCOMPARE(ds.fieldIndex(QStringLiteral("Selected")), 2);
        // With the order reversed, ItemName moves to index 0.
        ds.open(db(), QStringLiteral("SELECT ItemName, ItemCode FROM TTestItem"));
        QCOMPARE(ds.fieldIndex(QStringLiteral("ItemName")), 0);
        ds.close();
        QCOMPARE(ds.fieldIndex(QStringLiteral("ItemName")), -1);
    }

    // Reopened on a query that lacks the filtered column: refused, and the
    // data set stays as it was, readable and on its own query.
    void failedReopenLeavesTheDataSetAsItWas()
    {
        DataSet ds;
        openItems(ds);
        // Qty >= 2 keeps B2 (2) and C3 (3), so two rows remain and row 1 of the filtered rows is
        // C3.
        ds.setFilter(QStringLiteral("Qty >= 2"));
        const QString sql = ds.sql();
        // The new query has no Qty, so the filter cannot apply and the reopen is refused before
        // anything is replaced.
        QVERIFY_THROWS_EXCEPTION(FilterError, ds.open(db(), QStringLiteral("SELECT ItemCode FROM TTestItem WHERE ItemCode <> 'C3'")));
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(ds.fieldCount(), 6);
        QCOMPARE(ds.valueAt(1, QStringLiteral("Qty")).toDouble(), 3.0);
        QCOMPARE(ds.sql(), sql);
        // refresh reruns the old query with the old filter, which again gives two rows.
        ds.refresh();
        QCOMPARE(ds.rowCount(), 2);
    }

    void rowChangedByAnotherUser()
    {
        DataSet ds;
        openItems(ds);
        QVERIFY(ds.locate(QStringLiteral("ItemCode"), QStringLiteral("B2")));
        ds.setValue(QStringLiteral("Qty"), 9);
        // With B2 deleted directly in the table, the update finds no row to change, and
        // applyUpdates must fail rather than report success.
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
        // The identity values generated by the database are read back into the rows; inserting in
        // order gives consecutive numbers.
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
        // A0 sorts before B2 and pushes it from index 1 to index 2. The cursor follows the key,
        // not the position.
        ds.refresh();
        QCOMPARE(ds.rowCount(), 4);
        QCOMPARE(ds.value(QStringLiteral("ItemCode")).toString(), QStringLiteral("B2"));
        db().exec(QStringLiteral("DELETE FROM TTestItem WHERE ItemCode = 'B2'"));
        // Now A0, A1 and C3 remain, and the cursor stays at index 2, which is now C3.
        ds.refresh();   // the row is gone: the cursor stays at its place
        QCOMPARE(ds.recNo(), 2);
    }

    void filterAndModel()
    {
        DataSet ds;
        openItems(ds);
        DataSetModel model(&ds);
        // "qty" in lower case still finds the Qty field; that column is shown as "2.00".
        model.setColumns({{QStringLiteral("ItemCode"), QStringLiteral("编号")}, {QStringLiteral("qty"), QStringLiteral("数量"), 0, 2}});
        QCOMPARE(model.rowCount(), 3);
        ds.setFilter(QStringLiteral("Qty >= 2"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("B2"));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("2.00"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("数量"));
        // An incomplete expression throws FilterError and leaves the old filter and rows in place.
        QVERIFY_THROWS_EXCEPTION(FilterError, ds.setFilter(QStringLiteral("Qty >")));
        QCOMPARE(ds.filterText(), QStringLiteral("Qty >= 2"));   // the old filter stays
        QCOMPARE(model.rowCount(), 2);
        // Row 1 of the filtered view is C3. Setting it through the model also makes it the current
        // row, which is why ds.value reads C9.
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("C9")));
        QCOMPARE(ds.value(QStringLiteral("ItemCode")).toString(), QStringLiteral("C9"));
        ds.setFilter(QString());
        QCOMPARE(model.rowCount(), 3);
        // Sorting descending puts C9 first among C9, B2 and A1.
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("C9"));
        ds.applyUpdates();
        QCOMPARE(count(QStringLiteral("ItemCode = 'C9'")), 1);
    }

    // Destroying TestDb here drops the test database before the application exits.
    void cleanupTestCase() { m_t.reset(); }
};

QTEST_GUILESS_MAIN(TstDataSet)
#include "tst_dataset.moc"
