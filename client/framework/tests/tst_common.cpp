/*
 * Tests the shared helpers of common.h against small tables. The cases cover parameter lookup,
 * reopening queries with the row kept or moved, code/name combo lists and trees, distinct values,
 * serial numbers, and running SQL with bound values. initTestCase builds TColor with one stopped
 * colour, TNum with integer keys, and TClass as a parent tree that includes a class that is its
 * own parent and one with a NULL parent. It also adds one TSysParam row. A TDM is created over the
 * test database before the cases and released before it at the end.
 */
#include "common.h"
#include "dm.h"
#include "recordingsink.h"
#include "testdb.h"

#include <QComboBox>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::db;

class TstCommon : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;
    std::unique_ptr<TDM> m_dm;

    // Each entry is rendered as its shown text, "=", and the code from CodeNameAt, so one compare
    // checks order, indentation and codes.
    static QStringList items(const QComboBox &c)
    {
        QStringList l;
        for (int i = 0; i < c.count(); ++i)
            l << c.itemText(i) + QLatin1Char('=') + CodeNameAt(&c, i).Code;
        return l;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_t = std::make_unique<test::TestDb>();
        m_dm = std::make_unique<TDM>(m_t->db());
        Database &db = m_t->db();
        db.exec(QStringLiteral("CREATE TABLE TColor (ColorCode VARCHAR(20) NOT NULL PRIMARY KEY, ColorName VARCHAR(50), Stopped SMALLINT NOT NULL DEFAULT 0)"));
        db.exec(QStringLiteral("INSERT INTO TColor VALUES ('RED', '红色', 0), ('BLU', '蓝色', 1), ('BLK', '黑色', 0)"));
        db.exec(QStringLiteral("CREATE TABLE TNum (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(20))"));
        db.exec(QStringLiteral("INSERT INTO TNum VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
        db.exec(QStringLiteral("CREATE TABLE TClass (ClassCode VARCHAR(20) NOT NULL PRIMARY KEY, ClassName VARCHAR(50), ParentCode VARCHAR(20))"));
        db.exec(QStringLiteral("INSERT INTO TClass VALUES ('1', '面料', ''), ('2', '辅料', ''), ('11', '梭织', '1'),"
                               " ('111', '全棉', '11'), ('12', '针织', '1'), ('21', '纽扣', '2'), ('X', '自环', 'X'), ('N', '无上级', NULL)"));
        // TSysParam is not created here; it already exists in the test database.
        db.exec(QStringLiteral("INSERT INTO TSysParam (ParamType, ParamName, ParamValue, ParamOrder) VALUES ('CO', 'CompanyName', '恒达制衣', 1)"));
    }

    void paramValue()
    {
        QCOMPARE(GetParamValue(QStringLiteral("CO"), QStringLiteral("CompanyName")), QStringLiteral("恒达制衣"));
        QCOMPARE(GetParamValue(QStringLiteral("CO"), QStringLiteral("Nope")), QString());
        // A type text holding quotes matches nothing, which shows the value is compared as given
        // rather than joined into the SQL.
        QCOMPARE(GetParamValue(QStringLiteral("CO' OR '1'='1"), QStringLiteral("CompanyName")), QString());
        // The lookup leaves TDM's Query1 closed.
        QVERIFY(!m_dm->Query1.isOpen());
    }

    void reopenQuery()
    {
        DataSet q;
        // closed query: opens without moving
        ReopenQuery(q, QStringLiteral("TColor"), QStringLiteral("ColorCode"), Where(), QStringLiteral("BLK"));
        QCOMPARE(q.rowCount(), 3);
        QCOMPARE(q.recNo(), 0);
        const QString first = q.value(QStringLiteral("ColorCode")).toString();
        // string key: moves to the value to locate
        ReopenQuery(q, QStringLiteral("TColor"), QStringLiteral("ColorCode"), Where(), QStringLiteral("BLK"));
        QCOMPARE(q.value(QStringLiteral("ColorCode")).toString(), QStringLiteral("BLK"));
        // string key, empty value: stays on the first row
        ReopenQuery(q, QStringLiteral("TColor"), QStringLiteral("ColorCode"), Where(), QString());
        QCOMPARE(q.value(QStringLiteral("ColorCode")).toString(), first);
        // condition with a bound value
        ReopenQuery(q, QStringLiteral("TColor"), QStringLiteral("ColorCode"), Where(QStringLiteral("Stopped = ?"), {0}), QString());
        QCOMPARE(q.rowCount(), 2);
        // integer key: back to the previous key whatever is asked
        DataSet n;
        // An invalid QVariant is passed as the value to locate when first opening.
        ReopenQuery(n, QStringLiteral("TNum"), QStringLiteral("Id"), Where(), QVariant());
        n.moveTo(2);
        ReopenQuery(n, QStringLiteral("TNum"), QStringLiteral("Id"), Where(), QStringLiteral("1"));
        QCOMPARE(n.value(QStringLiteral("Id")).toInt(), 3);
    }

    void reopenClientQuery()
    {
        DataSet cds;
        // The dataset opens; the locate then moves it to RED.
        ReopenClientQuery(cds, QStringLiteral("TColor"), QStringLiteral("ColorCode"), Where());
        QVERIFY(cds.locate(QStringLiteral("ColorCode"), QStringLiteral("RED")));
        ReopenClientQuery(cds, QStringLiteral("TColor"), QStringLiteral("ColorCode"), Where());
        // Reopening keeps the row that was current.
        QCOMPARE(cds.value(QStringLiteral("ColorCode")).toString(), QStringLiteral("RED"));
    }

    void codeNameLists()
    {
        QComboBox c;
        FillCodeNameList(&c, QStringLiteral("TColor"), QStringLiteral("ColorCode"), Where(QStringLiteral("Stopped=0")),
                         QStringLiteral("ColorName"));
        QCOMPARE(c.count(), 2);
        // Codes match without regard to case: "red" finds RED. BLU is stopped, so it is filtered
        // out.
        QCOMPARE(IndexOfCode(&c, QStringLiteral("red")), c.findText(QStringLiteral("红色")));
        QCOMPARE(IndexOfCode(&c, QStringLiteral("BLU")), -1);
        FillCodeNameList(&c, QStringLiteral("TColor"), QStringLiteral("ColorCode"), Where(), QStringLiteral("ColorName"));
        QCOMPARE(c.count(), 3);   // cleared first
    }

    void codeTreeDepthFirst()
    {
        QComboBox c;
        c.addItem(QStringLiteral("(全部)"));
        // Starting from parent code empty, children follow their parent depth-first, indented two
        // spaces per level. N, whose parent is NULL, is not listed.
        FillCodeTree(&c, QStringLiteral("TClass"), QStringLiteral("ClassCode"), 1, QString(), QStringLiteral("ParentCode"),
                     QStringLiteral("ClassName"));
        QCOMPARE(items(c), QStringList({QStringLiteral("(全部)="), QStringLiteral("面料=1"), QStringLiteral("  梭织=11"),
                                        QStringLiteral("    全棉=111"), QStringLiteral("  针织=12"), QStringLiteral("辅料=2"),
                                        QStringLiteral("  纽扣=21")}));
        QComboBox self;
        // The tree is started at X, which is its own parent.
        FillCodeTree(&self, QStringLiteral("TClass"), QStringLiteral("ClassCode"), 1, QStringLiteral("X"),
                     QStringLiteral("ParentCode"), QStringLiteral("ClassName"));
        QCOMPARE(self.count(), 1);   // its own parent: listed once, no endless recursion
    }

    void distinctValues()
    {
        QComboBox c;
        FillDistinctValues(&c, QStringLiteral("TClass"), QStringLiteral("ParentCode"));
        QCOMPARE(c.count(), 4);   // '1', '11', '2', 'X'; the empty value left out
    }

    void serials()
    {
        test::RecordingSink sink;
        // An empty group gives an empty serial and a message.
        QCOMPARE(GetSerial(QString()), QString());
        QCOMPARE(sink.last(), QStringLiteral("SerialGroup不能为空值。"));
        const qint64 a = GetSerial(QStringLiteral("ItemCode")).toLongLong();
        QCOMPARE(GetSerial(QStringLiteral("ItemCode")).toLongLong(), a + 1);
        const qint64 b = GetBundleSerial();
        QCOMPARE(GetBundleSerial(), b + 1);
        // GetStorageAvgPrice throws DbError against this test database.
        QVERIFY_THROWS_EXCEPTION(DbError, GetStorageAvgPrice(QStringLiteral("M1"), QStringLiteral("米")));
    }

    void runSql()
    {
        DataSet q;
        // The third argument is 0 for the UPDATE and 1 for the SELECT whose row is read next; the
        // quote in "x'y" is bound as a value.
        RunSQL(q, QStringLiteral("UPDATE TNum SET Name = ? WHERE Id = ?"), 0, {QStringLiteral("x'y"), 1});
        RunSQL(q, QStringLiteral("SELECT Name FROM TNum WHERE Id = ?"), 1, {1});
        QCOMPARE(q.value(0).toString(), QStringLiteral("x'y"));
    }

    void cleanupTestCase()
    {
        // The TDM is released before the database it was built on.
        m_dm.reset();
        m_t.reset();
    }
};

QTEST_MAIN(TstCommon)
#include "tst_common.moc"
