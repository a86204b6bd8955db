/*
 * Tests the per-group serial counter through nextSerial, takeSerialBlock and the pgetserial
 * procedure, all against one shared test database. initTestCase creates that database once, and
 * every later test uses it. Counters therefore carry over from test to test, which is why each
 * test draws from its own group name. The last test starts four worker processes that draw at the
 * same time and checks that their numbers neither repeat nor leave gaps.
 */
#include "procedures.h"
#include "testdb.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::db;

class TstSerial : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_t = std::make_unique<test::TestDb>();
    }

    void groupsStartAtOneAndStayApart()
    {
        Database &db = m_t->db();
        // Each group name has its own counter, starting at 1.
        QCOMPARE(nextSerial(db, QStringLiteral("ItemCode")), 1);
        QCOMPARE(nextSerial(db, QStringLiteral("ItemCode")), 2);
        QCOMPARE(nextSerial(db, QStringLiteral("TBOMItemCode")), 1);
        // takeSerialBlock returns the first number of its block. ItemCode stands at 2, so a block
        // of 5 starts at 3 and the next single number is 8.
        QCOMPARE(takeSerialBlock(db, QStringLiteral("ItemCode"), 5), 3);   // 3..7
        QCOMPARE(nextSerial(db, QStringLiteral("ItemCode")), 8);
    }

    void procedureByName()
    {
        DataSet r;
        callProcedure(m_t->db(), QStringLiteral("pgetserial"), {QStringLiteral("SysBundleNo")}, r);
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0).toLongLong(), 1);
        // Each of these three calls must raise DbError: a null QString argument, an unknown
        // procedure name, and a block size of zero.
        QVERIFY_THROWS_EXCEPTION(DbError, callProcedure(m_t->db(), QStringLiteral("PGetSerial"), {QString()}, r));
        QVERIFY_THROWS_EXCEPTION(DbError, callProcedure(m_t->db(), QStringLiteral("PNoSuch"), {}, r));
        QVERIFY_THROWS_EXCEPTION(DbError, takeSerialBlock(m_t->db(), QStringLiteral("x"), 0));
    }

    void rolledBackNumbersAreNotLost()
    {
        Database &db = m_t->db();
        const qint64 before = nextSerial(db, QStringLiteral("Roll"));
        // The number drawn inside this transaction is discarded by the rollback, so the next
        // number is checked against one drawn outside it.
        db.begin();
        nextSerial(db, QStringLiteral("Roll"));
        db.rollback();
        // the rolled back number was never used, so it may come again, but never a smaller one
        QCOMPARE(nextSerial(db, QStringLiteral("Roll")), before + 1);
    }

    void fourProcessesNeverShareANumber()
    {
        // The connection info is passed as text so each worker process can open its own
        // connection.
        const QString udl = m_t->info().toText().trimmed();
        const int calls = 150;
        QList<QProcess *> procs;
        for (int p = 0; p < 4; ++p) {
            auto *proc = new QProcess(this);
            // two take single numbers, two take blocks of 7, all at once
            proc->start(QStringLiteral(SERIAL_WORKER),
                        {udl, QStringLiteral("SysBundleNo2"), QString::number(calls), p % 2 ? QStringLiteral("7") : QStringLiteral("1")});
            procs << proc;
        }
        QSet<qint64> seen;
        int total = 0;
        for (QProcess *proc : procs) {
            // Each worker may run for up to 120000 ms. A non-zero exit fails the test with the
            // worker's stderr as the message.
            QVERIFY(proc->waitForFinished(120000));
            QVERIFY2(proc->exitCode() == 0, proc->readAllStandardError().constData());
            // Each worker writes one number per line; empty lines, such as the one after the final
            // newline, are skipped.
            const QList<QByteArray> lines = proc->readAllStandardOutput().split('\n');
            for (const QByteArray &l : lines) {
                if (l.isEmpty())
                    continue;
                ++total;
                const qint64 n = l.toLongLong();
                QVERIFY2(!seen.contains(n), qPrintable(QStringLiteral("number %1 handed out twice").arg(n)));
                seen.insert(n);
            }
        }
        // With 150 calls this is 2*150 + 2*150*7 = 2400 lines, so the next number from the counter
        // must be 2401.
        QCOMPARE(total, 2 * calls + 2 * calls * 7);
        // no gaps either: the counter moved by exactly what was handed out
        QCOMPARE(nextSerial(m_t->db(), QStringLiteral("SysBundleNo2")), qint64(total + 1));
    }

    void cleanupTestCase() { m_t.reset(); }
};

QTEST_GUILESS_MAIN(TstSerial)
#include "tst_serial.moc"
