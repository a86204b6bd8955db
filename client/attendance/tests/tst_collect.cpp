// Collecting punches from a simulated bus of terminals through the real
// terminal library, loaded at run time as the client loads it.
#include "api_fixture.h"
#include "attendance.h"
#include "bus_sim.h"
#include "db/dataset.h"
#include "formfixture.h"
#include "punchforms.h"
#include "recordingsink.h"
#include "terminals.h"

#include <QtTest>
#include <memory>

using namespace qorvan;
using namespace qorvan::attendance;

// Registers the fault enum with Qt's meta-type system so the data-driven test can carry it in a
// column and read it with QFETCH.
Q_DECLARE_METATYPE(sim::Fault)

namespace {
// Bus addresses of the four simulated terminals. They must match the DeviceAddress values inserted
// for T01–T04, or the library would ask an address nobody answers.
constexpr std::uint16_t kT01 = 5, kT02 = 6, kT03 = 7, kT04 = 8;

// Builds a simulated terminal at the given address, holding the given punches until they are
// confirmed.
sim::Terminal terminal(std::uint16_t address, const QList<QByteArray> &punches)
{
    sim::Terminal t;
    t.address = address;
    t.punches = punches;
    return t;
}
} // namespace

// init and cleanup run around every test, so each test gets a fresh database, a fresh bus and
// fresh settings.
class TestCollect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QORVAN_REQUIRE_TEST_DB(); }
    void init();
    void cleanup();

    void storesEachRecordOnce();
    void unknownCardHoldsItsBatch();
    void failingTerminalLeavesItsRecords_data();
    void failingTerminalLeavesItsRecords();
    void confirmationLostAfterCommit();
    void windowCommand_data();
    void windowCommand();

private:
    // With the default empty step, collection runs with no per-device callback.
    CollectResult collect(const CollectStep &step = {});
    QStringList stored(const QString &device = {});
    void writeSettings();

    test::FormFixture fx;
    // Owned through a pointer so cleanup can stop the bus before the database fixture.
    std::unique_ptr<sim::Bus> bus;
    // Holds the settings file and the log directory for the whole test object. The missing-library
    // row names a file here that is never created.
    QTemporaryDir conf;
};

void TestCollect::init()
{
    fx.start(registerForms);
    fx.db().exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName) VALUES ('W1', '缝制一组')"));
    // The third employee has no card number, so no punch can match them until a test assigns one.
    fx.db().exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode, Sex, CardNo) VALUES"
                                " ('E1', '王芳', 'W1', '女', '1001'), ('E2', '李强', 'W1', '男', '1002'),"
                                " ('E3', '新员工', 'W1', '女', NULL)"));
    // T03 is not in use: its records stay on the terminal
    fx.db().exec(QStringLiteral("INSERT INTO TAtdDevice (DeviceCode, DeviceName, DevicePort, DeviceBaud, DeviceAddress,"
                                " DeviceLevel, Used) VALUES (?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?)"),
                 {"T01", "一楼大门", "COM1", 19200, kT01, 1, 1, "T02", "车间东门", "COM1", 19200, kT02, 1, 1,
                  "T03", "仓库", "COM1", 19200, kT03, 1, 0});
    // The bus uses the same scramble and communication key that writeSettings writes for the
    // library. A mismatch would make every terminal unreadable.
    bus = std::make_unique<sim::Bus>(fixture::kScramble, fixture::kCommKey);
    // Each punch gives the card number, then the year, month, day, hour, minute and second.
    bus->add(terminal(kT01, {sim::Bus::punch(1001, 2026, 3, 2, 7, 58, 12, 0, 0),
                             sim::Bus::punch(1002, 2026, 3, 2, 8, 1, 40, 0, 0)}));
    // E1 again later, and a record whose day is 0
    bus->add(terminal(kT02, {sim::Bus::punch(1001, 2026, 3, 2, 12, 0, 5, 0, 0),
                             sim::Bus::punch(1002, 2026, 3, 0, 12, 4, 0, 0, 0)}));
    // T03's device row has Used = 0, so this punch should never be read.
    bus->add(terminal(kT03, {sim::Bus::punch(1002, 2026, 3, 2, 9, 0, 0, 0, 0)}));
    // The bus must be started before writeSettings, which writes its device name under COM1.
    bus->start();
    writeSettings();
}

void TestCollect::cleanup()
{
    // The bus goes first, while the database fixture is still up.
    bus.reset();
    fx.stop();
}

// The terminals' keys, a short wait so that a silent terminal fails fast,
// and COM1 naming the simulated bus.
void TestCollect::writeSettings()
{
    QFile f(conf.filePath(QStringLiteral("vorlen.conf")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The scramble bytes are written as space-separated hex. The log directory is the temporary
    // directory.
    f.write("scramble = " + fixture::kScramble.toHex(' ') + "\ncomm_key = " + fixture::kCommKey +
            "\ndes_key = 3B8E1D07C462A9F5\nwait_ms = 300\nlog_dir = " + conf.path().toLocal8Bit() +
            "\nCOM1 = " + QByteArray::fromStdString(bus->device()) + "\n");
    f.close();
    // The library finds its settings through this environment variable, so it must be set before
    // collect() loads the library.
    qputenv("VORLEN_CONFIG", f.fileName().toLocal8Bit());
}

CollectResult TestCollect::collect(const CollectStep &step)
{
    // The library is loaded afresh for every collection. A load failure aborts the whole run with
    // qFatal instead of failing one test.
    TerminalLibrary lib(QStringLiteral(VORLEN_LIBRARY_PATH));
    if (!lib.loaded())
        qFatal("%s", qPrintable(lib.errorText()));
    return CollectPunches(fx.db(), lib, step);
}

// "device card employee workclass time source" per stored punch.
QStringList TestCollect::stored(const QString &device)
{
    db::DataSet ds;
    // An empty device turns into the pattern '%', which matches every device. Sorting by device
    // and then time makes the list comparable with a fixed expectation.
    ds.open(fx.db(), QStringLiteral("SELECT DeviceCode, CardNo, EmployeeCode, WorkClassCode, OriginalTime, AtdTime,"
                                    " DataSource, AtdType FROM TAtdOriginalData WHERE DeviceCode LIKE ?"
                                    " ORDER BY DeviceCode, OriginalTime"),
            {device.isEmpty() ? QStringLiteral("%") : device});
    QStringList rows;
    for (int i = 0; i < ds.rowCount(); ++i) {
        const QString at = ds.valueAt(i, 4).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The last field joins DataSource and AtdType, so "00" means both are zero.
        QString line = QStringList{ds.valueAt(i, 0).toString(), ds.valueAt(i, 1).toString(), ds.valueAt(i, 2).toString(),
                                   ds.valueAt(i, 3).toString(), at, ds.valueAt(i, 6).toString() + ds.valueAt(i, 7).toString()}
                           .join(QLatin1Char(' '));
        // AtdTime is expected to equal OriginalTime. Any difference is appended, so an exact
        // comparison against the expected lines would fail.
        if (ds.valueAt(i, 5).toDateTime() != ds.valueAt(i, 4).toDateTime())
            line += QStringLiteral(" (AtdTime differs)");
        rows << line;
    }
    return rows;
}

void TestCollect::storesEachRecordOnce()
{
    const QStringList expected{
        "T01 1001 E1 W1 2026-03-02 07:58:12 00",
        "T01 1002 E2 W1 2026-03-02 08:01:40 00",
        "T02 1001 E1 W1 2026-03-02 12:00:05 00",
    };
    const CollectResult first = collect();
    // Two devices are in use, and together they hold four records: two on T01 and two on T02. Only
    // three are stored, because T02's day-0 record is refused.
    QCOMPARE(first.devices, 2);
    QCOMPARE(first.read, 4);
    QCOMPARE(first.stored, 3);
    QCOMPARE(stored(), expected);
    // the record without a valid day is named, not stored
    QCOMPARE(first.errors.size(), 1);
    QVERIFY2(first.errors.first().startsWith(QStringLiteral("设备 T02：卡号 1002 的记录时间无效")), qPrintable(first.errors.first()));
    // confirmed records are gone from the terminals; the unused one was not asked
    QVERIFY(bus->terminal(kT01).punches.isEmpty());
    QVERIFY(bus->terminal(kT02).punches.isEmpty());
    QCOMPARE(bus->terminal(kT03).punches.size(), 1);

    // The confirmed records were deleted from the terminals, so a second run reads nothing and the
    // table is unchanged.
    const CollectResult again = collect();
    QCOMPARE(again.read, 0);
    QCOMPARE(again.stored, 0);
    QCOMPARE(again.errors, QStringList());
    QCOMPARE(stored(), expected);
}

// A card nobody holds yet keeps its whole batch on the terminal; once the
// card is entered the next collection stores the rest, and the punches
// stored before are not stored again.
void TestCollect::unknownCardHoldsItsBatch()
{
    // T04 is inserted with only the columns the collection needs.
    fx.db().exec(QStringLiteral("INSERT INTO TAtdDevice (DeviceCode, DevicePort, DeviceAddress, Used) VALUES (?, ?, ?, ?)"),
                 {"T04", "COM1", kT04, 1});
    // No employee holds card 4242, so this second record holds back the whole T04 batch.
    bus->add(terminal(kT04, {sim::Bus::punch(1001, 2026, 3, 3, 7, 50, 0, 0, 0),
                             sim::Bus::punch(4242, 2026, 3, 3, 7, 51, 30, 0, 0)}));
    // Two rounds show the hold is stable. The known punch is stored once, the unknown card is
    // reported each time, and neither record is confirmed.
    for (int round = 0; round < 2; ++round) {
        const CollectResult r = collect();
        const QStringList held = r.errors.filter(QStringLiteral("设备 T04："));
        QCOMPARE(held.size(), 1);
        QVERIFY2(held.first().contains(QStringLiteral("卡号 4242 没有对应的员工（2026-03-03 07:51:30）")), qPrintable(held.first()));
        QCOMPARE(stored(QStringLiteral("T04")), QStringList{"T04 1001 E1 W1 2026-03-03 07:50:00 00"});
        // The batch was not confirmed, so both records stay on the terminal.
        QCOMPARE(bus->terminal(kT04).punches.size(), 2);
    }
    // Giving the third employee the card lets the held record match on the next collection.
    fx.db().exec(QStringLiteral("UPDATE TEmployee SET CardNo=? WHERE EmployeeCode=?"), {"4242", "E3"});
    const CollectResult r = collect();
    QCOMPARE(r.errors.filter(QStringLiteral("设备 T04：")), QStringList());
    // The earlier punch is not stored a second time alongside the newly matched one.
    QCOMPARE(stored(QStringLiteral("T04")), (QStringList{"T04 1001 E1 W1 2026-03-03 07:50:00 00",
                                                         "T04 4242 E3 W1 2026-03-03 07:51:30 00"}));
    QVERIFY(bus->terminal(kT04).punches.isEmpty());
}

void TestCollect::failingTerminalLeavesItsRecords_data()
{
    QTest::addColumn<sim::Fault>("fault");
    QTest::addColumn<QString>("reason");
    // A silent terminal must report a timeout. The other two rows check only the common
    // read-failure text, since every string contains an empty reason.
    QTest::newRow("silent") << sim::Fault::Silence << "通讯超时";
    QTest::newRow("corrupt frames") << sim::Fault::BadCheck << "";
    QTest::newRow("answers another host") << sim::Fault::WrongAddress << "";
}

// T01 comes first and fails; T02 is still collected, and T01's records are
// stored once when it answers again.
void TestCollect::failingTerminalLeavesItsRecords()
{
    QFETCH(sim::Fault, fault);
    QFETCH(QString, reason);
    // The fault applies to T01 alone. T02 answers normally in the same run.
    bus->set_fault(kT01, fault);
    const CollectResult first = collect();
    // The failing device still counts among the devices in use.
    QCOMPARE(first.devices, 2);
    const QStringList failed = first.errors.filter(QStringLiteral("设备 T01："));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().contains(QStringLiteral("读取记录失败")) && failed.first().contains(reason),
             qPrintable(failed.first()));
    QCOMPARE(stored(QStringLiteral("T01")), QStringList());
    QCOMPARE(stored(QStringLiteral("T02")).size(), 1);
    QCOMPARE(bus->terminal(kT01).punches.size(), 2);   // not confirmed, so still there
    QVERIFY(bus->terminal(kT02).punches.isEmpty());

    bus->set_fault(kT01, sim::Fault::None);
    const CollectResult second = collect();
    // Only T01's two records are new. T02 was emptied in the first run.
    QCOMPARE(second.stored, 2);
    QCOMPARE(second.errors.filter(QStringLiteral("设备 T01：")), QStringList());
    QCOMPARE(second.errors.filter(QStringLiteral("设备 T02：")), QStringList());   // nothing read from T02 again
    QCOMPARE(stored(QStringLiteral("T01")), (QStringList{"T01 1001 E1 W1 2026-03-02 07:58:12 00",
                                                         "T01 1002 E2 W1 2026-03-02 08:01:40 00"}));
    QCOMPARE(stored(QStringLiteral("T02")).size(), 1);
    QVERIFY(bus->terminal(kT01).punches.isEmpty());
}

// The terminal stops answering between the commit and the confirmation, as
// after a crash there: the rows are in, the terminal keeps the records, and
// the next collection stores none of them again but has them deleted.
void TestCollect::confirmationLostAfterCommit()
{
    QStringList committed;
    // The step callback runs per device after its rows are committed. Silencing T01 inside it
    // makes the confirmation that follows fail.
    const CollectResult first = collect([&](const QString &device) {
        committed << device + QStringLiteral(":") + QString::number(stored(device).size());
        if (device == QLatin1String("T01"))
            bus->set_fault(kT01, sim::Fault::Silence);
    });
    // Stored counts taken inside the callback show the rows were already written when it ran.
    QCOMPARE(committed, (QStringList{"T01:2", "T02:1"}));   // the rows were in before the confirmation
    QCOMPARE(first.errors.filter(QStringLiteral("设备 T01：")).size(), 1);
    QCOMPARE(bus->terminal(kT01).punches.size(), 2);
    const QStringList before = stored();
    QCOMPARE(before.size(), 3);

    bus->set_fault(kT01, sim::Fault::None);
    const CollectResult second = collect();
    // T01's two records are read again. They are not stored a second time, yet they are confirmed,
    // so the terminal ends up empty.
    QCOMPARE(second.read, 2);
    QCOMPARE(second.stored, 0);
    QCOMPARE(second.errors, QStringList());
    QCOMPARE(stored(), before);
    QVERIFY(bus->terminal(kT01).punches.isEmpty());
}

void TestCollect::windowCommand_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    // The summary matches storesEachRecordOnce: two devices, four records read, three stored, and
    // one notice from the day-0 record.
    QTest::newRow("library in place") << QStringLiteral(VORLEN_LIBRARY_PATH)
                                      << "采集完毕：2 台设备，读到记录 4 条，新保存 3 条。\n有 1 条提示，见详细信息。" << 3;
    // This path inside the temporary directory never exists, so the window reports the missing
    // library and writes no rows.
    QTest::newRow("library missing") << conf.filePath(QStringLiteral("libvorlen.so.4"))
                                     << "找不到考勤机通讯库（libvorlen），无法采集。" << 0;
}

void TestCollect::windowCommand()
{
    QFETCH(QString, library);
    QFETCH(QString, text);
    QFETCH(int, rows);
    test::RecordingSink sink;
    TAtdDeviceForm f;
    // The library path must be set before initialize().
    f.terminalLibraryPath = library;
    f.initialize();
    f.show();
    QCOMPARE(f.Action_Collect->text(), QStringLiteral("采集"));
    f.Action_Collect->trigger();
    // Triggering the action runs the collection before returning, and it ends in exactly one
    // message.
    QCOMPARE(sink.texts, QStringList{text});
    QCOMPARE(fx.rows(QStringLiteral("TAtdOriginalData")), rows);
}

QTEST_MAIN(TestCollect)
#include "tst_collect.moc"
