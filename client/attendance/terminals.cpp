/*
 * Reads punch records from every used terminal through library functions resolved at run time, and
 * stores them as raw punches. CollectPunches lists the used devices of TAtdDevice in code order
 * and runs each through one shared Collector. For each device, Collector opens and connects it,
 * then loops: read a batch with the keep command, store it in one transaction, call the step
 * callback, and only after that send the confirm command so the terminal drops the batch. A device
 * that fails adds a line to the shared CollectResult and stops only itself. Card-to-employee
 * lookups are cached for the whole run.
 */
#include "terminals.h"

#include "atddata.h"
#include "db/error.h"
#include "db/procedures.h"
#include "db/query.h"

#include <QHash>
#include <array>
#include <cstring>

namespace qorvan::attendance {

namespace {

constexpr int kHostAddress = 1;
constexpr int kReadAndKeep = 28;   // records, deleted only when confirmed
constexpr int kConfirmRead = 29;
// Read results: kRecords means a batch came back and kNoRecords means the terminal is empty. kSent
// is the expected result of the confirm command.
constexpr int kRecords = 13, kNoRecords = 14, kSent = 0;
// A batch whose byte count is not a multiple of this size is rejected whole.
constexpr int kPunchRecordSize = 40;   // ten 32-bit ints
// A terminal holds a few thousand records and hands out a frame's worth at
// a time; this only keeps a terminal that never empties from looping.
constexpr int kMaxBatches = 10000;

// Known library result codes become readable text; any other code is shown by its number.
QString resultText(int result)
{
    switch (result) {
    case 1: return QStringLiteral("通讯线路故障");
    case 2: return QStringLiteral("回复的地址不对");
    case 4: return QStringLiteral("回复校验错误");
    case 5: return QStringLiteral("通讯超时");
    case 10: return QStringLiteral("命令没有发出");
    case 12: return QStringLiteral("回复格式错误");
    default: return QStringLiteral("终端状态 %1").arg(result);
    }
}

// One row of TAtdDevice. A null baud leaves the port settings without a baud option.
struct Device {
    QString code, port;
    QVariant baud;
    int address = 0;
};

// An empty code means no employee holds the card.
struct Employee {
    QString code, workClass;
};

// Holds references to the caller's result and step, so both must outlive it. The card cache is
// shared by every device run through the same Collector.
class Collector {
public:
    Collector(db::Database &db, TerminalLibrary &lib, CollectResult &r, const CollectStep &step)
        : m_db(db), m_lib(lib), m_r(r), m_step(step) {}

    void run(const Device &d);

private:
    // Prefixes the message with the device code so that the single error list of a run stays
    // readable.
    void fail(const Device &d, const QString &text) { m_r.errors << QStringLiteral("设备 %1：%2").arg(d.code, text); }
    // False when a record was held back: the batch then stays on the terminal.
    bool store(const Device &d, const QByteArray &data);
    Employee employeeOf(const QString &card);

    db::Database &m_db;
    TerminalLibrary &m_lib;
    CollectResult &m_r;
    const CollectStep &m_step;
    QHash<QString, Employee> m_cards;
};

void Collector::run(const Device &d)
{
    // A device with a blank port is reported and skipped before the library is touched.
    if (d.port.isEmpty()) {
        fail(d, QStringLiteral("没有设置通讯端口"));
        return;
    }
    void *dev = m_lib.OpenDevice(kHostAddress, nullptr);
    if (!dev) {
        fail(d, QStringLiteral("通讯库无法启动（请检查它的设置文件）"));
        return;
    }
    // Once the device is open, every return below closes it, the failure paths included.
    struct Closer {
        TerminalLibrary &lib;
        void *dev;
        ~Closer() { lib.CloseDevice(dev); }
    } closer{m_lib, dev};
    // For example, port "ttyS0" with baud 9600 gives "ttyS0:baud=9600".
    QString settings = d.port;
    if (!d.baud.isNull())
        settings += QStringLiteral(":baud=%1").arg(d.baud.toInt());
    if (m_lib.ConnectPort(dev, settings.toLocal8Bit().constData()) != 1) {
        fail(d, QStringLiteral("无法打开端口 %1").arg(d.port));
        return;
    }
    // The last batch read. If the terminal hands back the same bytes after they were confirmed,
    // the loop would store nothing new and repeat forever, so that case stops the device.
    QByteArray previous;
    for (int batch = 0; batch < kMaxBatches; ++batch) {
        unsigned char which = 0;
        void *cmd = m_lib.StartVorlenCommand(dev, d.address, kReadAndKeep, &which, 0);
        if (!cmd) {
            fail(d, QStringLiteral("通讯库拒绝了读取记录的命令"));
            return;
        }
        // The result, size and bytes are all taken before EndVorlenCommand releases the command. A
        // negative size is clamped to zero so the buffer cannot be built with a negative length.
        const int result = m_lib.GetCmdResult(cmd);
        QByteArray data(qMax(0, m_lib.GetSizeOfData(cmd)), Qt::Uninitialized);
        const bool got = m_lib.GetData(cmd, data.data(), int(data.size())) != 0;
        m_lib.EndVorlenCommand(cmd);
        // An empty terminal is the normal end for a device and adds no error.
        if (result == kNoRecords)
            return;
        if (result != kRecords) {
            fail(d, QStringLiteral("读取记录失败：%1").arg(resultText(result)));
            return;
        }
        if (!got || data.isEmpty() || data.size() % kPunchRecordSize != 0) {
            fail(d, QStringLiteral("读到的不是打卡记录"));
            return;
        }
        if (data == previous) {
            fail(d, QStringLiteral("终端没有删除已经确认的记录"));
            return;
        }
        previous = data;
        bool complete = false;
        // If storing throws, the batch is neither counted nor confirmed, so its records stay on
        // the terminal.
        try {
            complete = store(d, data);
        } catch (const std::exception &e) {
            fail(d, QStringLiteral("保存失败，记录留在终端上：%1").arg(QString::fromStdString(e.what())));
            return;
        }
        // Runs after the commit and before the confirm, including for a batch kept back by an
        // unknown card.
        if (m_step)
            m_step(d.code);
        // A batch with an unknown card is not confirmed, so the next collection reads it again.
        // Records stored this time are then skipped by the duplicate check in store.
        if (!complete)
            return;
        unsigned char ok = 8;
        void *confirm = m_lib.StartVorlenCommand(dev, d.address, kConfirmRead, &ok, 0);
        // -1 stands for a confirm command that never started, and resultText shows it as a
        // terminal status.
        const int sent = confirm ? m_lib.GetCmdResult(confirm) : -1;
        if (confirm)
            m_lib.EndVorlenCommand(confirm);
        if (sent != kSent) {
            fail(d, QStringLiteral("已保存，但没能通知终端删除记录：%1").arg(resultText(sent)));
            return;
        }
    }
    // Reached only after kMaxBatches batches were all stored and confirmed.
    fail(d, QStringLiteral("终端的记录读不完"));
}

// Misses are cached too, so an unknown card is queried once per run. If several employees share a
// card, the lowest EmployeeCode wins.
Employee Collector::employeeOf(const QString &card)
{
    const auto it = m_cards.constFind(card);
    if (it != m_cards.constEnd())
        return *it;
    Employee e;
    db::Query q(m_db);
    q.exec(QStringLiteral("Select EmployeeCode, WorkClassCode From TEmployee Where CardNo=? Order By EmployeeCode"),
           {card});
    if (q.next()) {
        e.code = q.value(0).toString();
        e.workClass = q.value(1).toString();
    }
    m_cards.insert(card, e);
    return e;
}

bool Collector::store(const Device &d, const QByteArray &data)
{
    QStringList notes;
    int stored = 0;
    bool complete = true;
    db::Transaction t(m_db);
    for (qsizetype at = 0; at < data.size(); at += kPunchRecordSize) {
        std::array<qint32, 10> f;   // card, year, month, day, hour, minute, second, flag A, flag B, terminal
        // The ten ints are copied in the machine's byte order.
        std::memcpy(f.data(), data.constData() + at, kPunchRecordSize);
        // The card is read as unsigned, so a record holding -1 gives "4294967295".
        const QString card = QString::number(quint32(f[0]));
        const QDate day(f[1], f[2], f[3]);
        const QTime time(f[4], f[5], f[6]);
        // A record with an impossible date or time is noted and dropped. It does not hold back the
        // batch, which is still confirmed.
        if (!day.isValid() || !time.isValid()) {
            notes << QStringLiteral("设备 %1：卡号 %2 的记录时间无效（%3-%4-%5 %6:%7:%8），没有保存")
                         .arg(d.code, card)
                         .arg(f[1]).arg(f[2]).arg(f[3]).arg(f[4]).arg(f[5]).arg(f[6]);
            continue;
        }
        const QDateTime when = OnDay(day, time);
        // The same device, card and time already stored means the punch was read before, for
        // instance from an unconfirmed batch. It is skipped and not counted as stored.
        if (m_db.scalar(QStringLiteral("Select Count(*) From TAtdOriginalData"
                                       " Where DeviceCode=? And CardNo=? And OriginalTime=?"),
                        {d.code, card, when})
                .toInt() > 0)
            continue;
        // a card not yet handed to anyone: keep the batch on the terminal
        // until it is entered, rather than losing or misfiling the punch
        const Employee e = employeeOf(card);
        if (e.code.isEmpty()) {
            notes << QStringLiteral("设备 %1：卡号 %2 没有对应的员工（%3），这批记录留在终端上，登记卡号后再采集")
                         .arg(d.code, card, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            complete = false;
            continue;
        }
        // Both OriginalTime and AtdTime get the punch time. The work class is cut to 10
        // characters, or stored as NULL when the employee has none.
        m_db.exec(QStringLiteral("Insert Into TAtdOriginalData (ItemCode, EmployeeCode, WorkClassCode, OriginalTime,"
                                 " AtdTime, DataSource, AtdType, DeviceCode, CardNo) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QString::number(db::nextSerial(m_db, QStringLiteral("TAtdOriginalDataItemCode"))), e.code,
                   e.workClass.isEmpty() ? QVariant() : QVariant(e.workClass.left(10)), when, when, QStringLiteral("0"),
                   QStringLiteral("0"), d.code, card});
        ++stored;
    }
    // All inserts of the batch commit together. Counts and notes are added only after the commit,
    // so a batch that throws leaves the result unchanged.
    t.commit();
    // Counts every record of the batch, including those skipped or held back.
    m_r.read += int(data.size() / kPunchRecordSize);
    m_r.stored += stored;
    m_r.errors << notes;
    return complete;
}

} // namespace

TerminalLibrary::TerminalLibrary(const QString &path)
{
    // The lookup order is an explicit path, then the environment variable, then the versioned
    // default name.
    QString file = path.isEmpty() ? qEnvironmentVariable("QORVAN_VORLEN_LIBRARY") : path;
    if (file.isEmpty())
        m_lib.setFileNameAndVersion(QStringLiteral("vorlen"), 4);
    else
        m_lib.setFileName(file);
    // If loading fails, every function pointer stays null and loaded() stays false.
    if (!m_lib.load()) {
        m_error = m_lib.errorString();
        return;
    }
    // Casts each symbol to the exact pointer type of its member. Only the first missing name is
    // kept in the error, but the remaining names are still resolved.
    auto resolve = [this](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(m_lib.resolve(name));
        if (!fn && m_error.isEmpty())
            m_error = QStringLiteral("%1 没有导出 %2").arg(m_lib.fileName(), QLatin1String(name));
    };
    resolve(OpenDevice, "OpenDevice");
    resolve(CloseDevice, "CloseDevice");
    resolve(ConnectPort, "ConnectPort");
    resolve(StartVorlenCommand, "StartVorlenCommand");
    resolve(GetCmdResult, "GetCmdResult");
    resolve(GetSizeOfData, "GetSizeOfData");
    resolve(GetData, "GetData");
    resolve(EndVorlenCommand, "EndVorlenCommand");
    // True only when the library loaded and all eight functions resolved.
    m_loaded = m_error.isEmpty();
}

CollectResult CollectPunches(db::Database &db, TerminalLibrary &lib, const CollectStep &afterCommit)
{
    CollectResult r;
    // A library that could not be loaded stops the whole run before any device is read.
    if (!lib.loaded())
        throw db::DbError(QStringLiteral("找不到考勤机通讯库（libvorlen），无法采集。"), lib.errorText());
    QList<Device> devices;
    {
        db::Query q(db);
        q.exec(QStringLiteral("Select DeviceCode, DevicePort, DeviceBaud, DeviceAddress From TAtdDevice"
                              " Where Used<>0 Order By DeviceCode"));
        while (q.next())
            devices.append({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2), q.value(3).toInt()});
    }
    Collector c(db, lib, r, afterCommit);
    for (const Device &d : devices) {
        // Counts every used device tried, including those that fail.
        ++r.devices;
        c.run(d);
    }
    return r;
}

} // namespace qorvan::attendance
