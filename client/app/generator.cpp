/*
 * Fills a new, empty database with a made-up garment factory of a requested size, reproducibly
 * from a seed. FactorySize reaches its counts through kCounts, so scaling, name=value parsing,
 * listing and describing all use that one table. GenerateFactory runs a Generator, which refuses a
 * database that already has data, switches to bulk settings, and then fills code tables,
 * employees, styles, orders, cutting beds and bundles, piece work, rosters, punches and the stock
 * ledger in that order. Later steps read the employees, orders, bundles and work days that earlier
 * steps kept in memory. Every batch of rows goes through Loader, and the big tables are loaded
 * with their secondary indexes set aside.
 */
#include "generator.h"
#include "bundles.h"
#include "db/database.h"
#include "db/procedures.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace qorvan {

namespace {

using db::Database;
using db::DbError;

// Pairs a count's public name with a pointer to its FactorySize member, so scaled, set, names and
// describe can all walk one table.
struct CountName {
    const char *name;
    qint64 FactorySize::*count;
};
// This order is the order in which names() lists the counts and describe() prints them.
constexpr CountName kCounts[] = {
    {"employees", &FactorySize::employees}, {"styles", &FactorySize::styles},   {"orders", &FactorySize::orders},
    {"processes", &FactorySize::processes}, {"beds", &FactorySize::beds},       {"piecework", &FactorySize::pieceWork},
    {"punches", &FactorySize::punches},     {"ledger", &FactorySize::ledger},
};

// Repeatable on every machine, unlike the standard distributions.
class Rng {
public:
    // The seed is mixed once, so nearby seeds start from unrelated states. Only unsigned 64-bit
    // arithmetic is used, so a given seed gives the same sequence on every platform.
    explicit Rng(quint64 seed) : m_s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // Adds a fixed odd step to the state and scrambles the sum with xor-shifts and multiplies. The
    // state wraps modulo 2^64 and only ever moves by that step, so it passes through every value
    // before repeating.
    quint64 next()
    {
        quint64 z = (m_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns 0 when n is zero or negative, and otherwise a value from 0 to n - 1 taken from
    // next() modulo n.
    qint64 below(qint64 n) { return n > 0 ? qint64(next() % quint64(n)) : 0; }
    // Inclusive at both ends; e.g. between(5, 12) adds 5 to below(8), giving 5 to 12.
    qint64 between(qint64 lo, qint64 hi) { return lo + below(hi - lo + 1); }

private:
    quint64 m_s;
};

// The prefix followed by n padded with zeros to at least the given number of digits; e.g.
// code("E", 42, 6) gives E000042. A wider number is not cut.
QString code(const char *prefix, qint64 n, int digits)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
}
QString day(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Progress of one phase, told only when the percentage moves.
class Phase {
public:
    // Reports 0 at once. A total of zero or less is raised to 1, so the percentage never divides
    // by zero.
    Phase(const GenerateProgress &progress, const QString &name, qint64 total)
        : m_progress(progress), m_name(name), m_total(std::max<qint64>(total, 1))
    {
        tell(0);
    }
    // The percentage is capped at 100 and reported only when it changes; e.g. a total of 3 stepped
    // by 1 reports 33, 66 and 100, while steps that stay inside one whole percent of a large total
    // report nothing.
    void step(qint64 n = 1)
    {
        m_done += n;
        const int pct = int(std::min<qint64>(100, m_done * 100 / m_total));
        if (pct != m_last)
            tell(pct);
    }
    // Makes sure 100 is reported exactly once, even when the steps fell short of the total.
    void done()
    {
        if (m_last != 100)
            tell(100);
    }

private:
    void tell(int pct)
    {
        m_last = pct;
        if (m_progress)
            m_progress(m_name, pct);
    }
    // A reference to the caller's callback, valid for the length of the GenerateFactory call. An
    // empty callback is allowed and simply never called.
    const GenerateProgress &m_progress;
    QString m_name;
    qint64 m_total, m_done = 0;
    int m_last = -1;
};

// Rows of one table through one prepared multi-row INSERT, a transaction
// per large batch: the generator's only way of writing.
class Loader {
public:
    // parent: the loader of the rows these refer to, written out first
    Loader(Database &db, const QString &table, const QStringList &columns, Phase *phase = nullptr, Loader *parent = nullptr)
        : m_db(db), m_table(table), m_columns(columns), m_phase(phase), m_parent(parent),
          m_rowsPerStatement(std::max<int>(1, valuesPerStatement(db) / int(columns.size())))
    {
        // Rows per statement is the dialect's value budget divided by the column count, at least
        // 1; e.g. SQLite's 500 values over 8 columns give 62 rows. The transaction begun here
        // stays open until finish().
        m_values.reserve(size_t(m_rowsPerStatement) * size_t(columns.size()));
        m_db.begin();
    }
    // A loader destroyed before finish(), such as by a DbError unwinding the stack, rolls back the
    // rows it has not committed.
    ~Loader()
    {
        if (m_db.inTransaction() && m_open)
            m_db.rollback();
    }
    Loader(const Loader &) = delete;
    Loader &operator=(const Loader &) = delete;

    // Values are kept in column order, and the batch is sent as soon as it holds a full
    // statement's rows. So at most one statement's values are held in memory, and a row with the
    // wrong number of values throws before anything is stored.
    void row(std::initializer_list<QVariant> values)
    {
        if (qsizetype(values.size()) != m_columns.size())
            throw DbError(QStringLiteral("%1: %2 values for %3 columns").arg(m_table).arg(values.size()).arg(m_columns.size()));
        for (const QVariant &v : values)
            m_values.push_back(v);
        if (++m_pending == m_rowsPerStatement)
            flush();
    }
    // Includes rows still waiting in the batch.
    qint64 written() const { return m_written + m_pending; }
    // Sends the last, partial batch and commits. After this the destructor no longer rolls back,
    // so rows are kept only when finish() was reached.
    void finish()
    {
        flush();
        m_db.commit();
        m_open = false;
    }

private:
    // Qt's SQLite binding slows down with the values of a statement faster
    // than they grow; a server is better paid in fewer round trips
    static int valuesPerStatement(Database &db) { return db.dialect().isSQLite() ? 500 : 4000; }
    // Once this many rows have been written since the last commit, flush commits and begins again,
    // so no single transaction grows without limit.
    static constexpr qint64 kRowsPerTransaction = 200'000;

    // E.g. columns a and b with three rows give INSERT INTO T (a, b) VALUES (?,?),(?,?),(?,?).
    QString insertSql(int rows) const
    {
        const QString one = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(QStringLiteral(", ")))
            + QStringList(rows, one).join(QLatin1Char(','));
    }
    // The parent is flushed first, so a detail loader sends its header's pending rows before its
    // own and the rows it refers to already exist when its statement runs.
    void flush()
    {
        if (m_pending == 0)
            return;
        if (m_parent)
            m_parent->flush();
        QSqlQuery *q = nullptr;
        QSqlQuery tail(m_db.sql());
        // Full batches reuse one statement that is prepared once. Only a table's last, shorter
        // batch is prepared for its own row count.
        if (m_pending == m_rowsPerStatement) {
            if (!m_full) {
                m_full = std::make_unique<QSqlQuery>(m_db.sql());
                if (!m_full->prepare(insertSql(m_rowsPerStatement)))
                    throw DbError(m_full->lastError().text());
            }
            q = m_full.get();
        } else {
            if (!tail.prepare(insertSql(m_pending)))
                throw DbError(tail.lastError().text());
            q = &tail;
        }
        // Placeholders are bound in the order the values arrived: row after row, column after
        // column within each row.
        for (size_t i = 0; i < m_values.size(); ++i)
            q->bindValue(int(i), m_values[i]);
        if (!q->exec())
            throw DbError(QStringLiteral("%1: %2").arg(m_table, q->lastError().text()));
        m_values.clear();
        m_written += m_pending;
        if (m_phase)
            m_phase->step(m_pending);
        m_pending = 0;
        // E.g. with 500-row statements, this commits after every 400th flush, because 400 flushes
        // write 200,000 rows.
        if (m_written - m_committedAt >= kRowsPerTransaction) {
            m_db.commit();
            m_db.begin();
            m_committedAt = m_written;
        }
    }

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    Phase *m_phase;
    Loader *m_parent;
    int m_rowsPerStatement;
    std::vector<QVariant> m_values;
    std::unique_ptr<QSqlQuery> m_full;
    // Rows now held in m_values; it returns to 0 after each flush.
    int m_pending = 0;
    qint64 m_written = 0, m_committedAt = 0;
    // Cleared by finish(); while it is set, the destructor rolls back.
    bool m_open = true;
};

// The secondary indexes of a big table are dropped for its load and built
// again from their own live definitions afterwards: the schema is the same
// as before, and a unique index that the rows broke fails to build.
class IndexesSetAside {
public:
    // On SQLite the query lists the table's indexes that have SQL text, which leaves out the
    // automatic ones behind primary keys and unique constraints. On PostgreSQL it lists visible
    // indexes that are not the primary key and do not back a constraint, with pg_get_indexdef
    // giving the statement that creates each one.
    IndexesSetAside(Database &db, const QString &table) : m_db(db)
    {
        QSqlQuery q(db.sql());
        q.prepare(db.dialect().isSQLite()
                      ? QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?)"
                                       " AND sql IS NOT NULL")
                      : QStringLiteral("SELECT i.relname, pg_get_indexdef(i.oid) FROM pg_index x"
                                       " JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid"
                                       " WHERE t.relname = lower(?) AND pg_table_is_visible(t.oid) AND NOT x.indisprimary"
                                       " AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.oid)"));
        q.addBindValue(table);
        if (!q.exec())
            throw DbError(q.lastError().text());
        while (q.next())
            m_indexes.append({q.value(0).toString(), q.value(1).toString()});
        // the names come from the live schema, not from outside
        for (const auto &[name, definition] : std::as_const(m_indexes))
            db.exec(QStringLiteral("DROP INDEX ") + name);
    }
    // a failed load still gets its indexes back, over what it left
    ~IndexesSetAside()
    {
        // Errors are swallowed because a destructor that threw during unwinding would end the
        // program. A step that needs to see a failed build calls rebuild() itself first.
        try {
            rebuild();
        } catch (const DbError &) {
        }
    }
    // Each index leaves the list only after its statement has run. A failure therefore leaves that
    // index and the ones after it for the destructor to try again, and after a full rebuild the
    // destructor has nothing left to do.
    void rebuild()
    {
        while (!m_indexes.isEmpty()) {
            m_db.exec(m_indexes.first().second);
            m_indexes.removeFirst();
        }
    }

private:
    Database &m_db;
    QList<std::pair<QString, QString>> m_indexes;
};

// Settings for a bulk load, put back when it ends however it ends.
class BulkSettings {
public:
    // On SQLite the current synchronous and cache_size values are read first so the destructor can
    // put them back. On PostgreSQL the SET values belong to the session and are undone with RESET.
    explicit BulkSettings(Database &db) : m_db(db)
    {
        if (db.dialect().isSQLite()) {
            m_synchronous = db.scalar(QStringLiteral("PRAGMA synchronous")).toString();
            m_cache = db.scalar(QStringLiteral("PRAGMA cache_size")).toString();
            // the rows are generated again after a crash, so a lost tail costs nothing
            db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
            db.exec(QStringLiteral("PRAGMA cache_size=-524288"));
        } else {
            db.exec(QStringLiteral("SET synchronous_commit TO off"));
            db.exec(QStringLiteral("SET maintenance_work_mem TO '512MB'"));
        }
    }
    ~BulkSettings()
    {
        try {
            if (m_db.dialect().isSQLite()) {
                bool ok = false;
                m_synchronous.toInt(&ok);
                if (ok)
                    m_db.exec(QStringLiteral("PRAGMA synchronous=") + m_synchronous);
                m_cache.toInt(&ok);
                if (ok)
                    m_db.exec(QStringLiteral("PRAGMA cache_size=") + m_cache);
            } else {
                m_db.exec(QStringLiteral("RESET synchronous_commit"));
                m_db.exec(QStringLiteral("RESET maintenance_work_mem"));
            }
        } catch (const DbError &) {
            // the connection is closed right after a failed load anyway
        }
    }

private:
    Database &m_db;
    QString m_synchronous, m_cache;
};

const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱", "胡", "郭", "何", "林"};
const char *const kGiven[] = {"芳", "娟", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娜", "涛", "明", "超", "秀英", "桂兰", "晓燕", "建华"};
const char *const kColors[] = {"黑色", "白色", "红色", "藏青", "米色", "灰色", "粉色", "墨绿"};
const char *const kSizes[] = {"S", "M", "L", "XL", "XXL"};
const char *const kGarments[] = {"连衣裙", "衬衫", "西裤", "夹克", "风衣", "T恤", "半身裙", "毛衫"};
const char *const kProcesses[] = {"裁片", "拷边", "合肩", "上领", "上袖", "合侧缝", "上拉链", "钉扣", "锁眼", "卷边", "打枣", "整烫", "查衫", "包装"};

// One production order as kept in memory for beds, piece work and material draws.
struct Order {
    QString billCode, styleCode;
    QDate date;
    std::vector<double> prices;   // per process, 1-based process code = index + 1
    int bundles = 0;              // bundle numbers used so far
};
// order is an index into m_orders, and cut is the bed's cutting date, from which the piece-work
// dates are counted.
struct BundleRef {
    qint64 sysNo;
    int order, qty;
    QDate cut;
};
// Code, work class and card number, reused by piece work, rosters, punches and draws.
struct Employee {
    QString code, workClass, card;
};

class Generator {
public:
    Generator(Database &db, const FactoryPlan &plan, const GenerateProgress &progress)
        : m_db(db), m_size(plan.size), m_rng(plan.seed), m_year(plan.year), m_progress(progress)
    {
    }

    // refuseFilled runs before anything is changed. BulkSettings lives until run returns, so the
    // settings are restored after ANALYZE and also when any step throws. Beds need orders, piece
    // work needs bundles and employees, and punches need the work days that rosters chose, so the
    // steps stay in this order.
    void run()
    {
        refuseFilled();
        BulkSettings bulk(m_db);
        codeTables();
        employees();
        styles();
        orders();
        beds();
        pieceWork();
        rosters();
        punches();
        ledger();
        Phase p(m_progress, QStringLiteral("statistics"), 1);
        m_db.exec(QStringLiteral("ANALYZE"));
        p.done();
    }

private:
    // Day n of the plan's year counted from 1 January and held at 31 December; e.g. n = 400 in a
    // 365-day year gives 31 December.
    QDate yearDay(qint64 n) const { return QDate(m_year, 1, 1).addDays(std::min<qint64>(n, QDate(m_year, 1, 1).daysInYear() - 1)); }
    // Reserves count consecutive numbers from a serial group and returns the first one. A count of
    // zero or less reserves nothing and returns 0, and the int limit comes from takeSerialBlock's
    // parameter.
    qint64 serials(const char *group, qint64 count)
    {
        if (count <= 0)
            return 0;
        if (count > std::numeric_limits<int>::max())
            throw DbError(QStringLiteral("too many rows for one serial block: %1").arg(count));
        return db::takeSerialBlock(m_db, QLatin1String(group), int(count));
    }

    // One row in any of these tables stops the run, and LIMIT 1 keeps the check cheap on a large
    // table. The process limit exists because code("", k, 3) gives three-digit process codes.
    void refuseFilled()
    {
        for (const char *table : {"TEmployee", "TMfrManufacture", "TMfrPieceWork", "TAtdOriginalData", "TStorageDetail"})
            if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT 1) x").arg(QLatin1String(table))).toInt() > 0)
                throw DbError(QStringLiteral("the database already has rows in %1: generate into a new database").arg(QLatin1String(table)));
        if (m_size.processes > 999)
            throw DbError(QStringLiteral("at most 999 processes an order: process codes have three digits"));
    }

    void codeTables()
    {
        Phase p(m_progress, QStringLiteral("code tables"), 1);
        // E.g. 1000 employees give 4 departments and 20 work classes. Work class i goes to
        // department 1 + (i - 1) % departments, so classes are dealt out round the departments in
        // turn.
        m_departments = std::clamp<qint64>(m_size.employees / 250, 1, 20);
        m_workClasses = std::max<qint64>(1, m_size.employees / 50);
        {
            Loader d(m_db, QStringLiteral("TDepartment"), {QStringLiteral("DepartmentCode"), QStringLiteral("DepartmentName")});
            for (qint64 i = 1; i <= m_departments; ++i)
                d.row({code("D", i, 2), QStringLiteral("部门%1").arg(i)});
            d.finish();
            Loader w(m_db, QStringLiteral("TWorkClass"),
                     {QStringLiteral("WorkClassCode"), QStringLiteral("WorkClassName"), QStringLiteral("DepartmentCode")});
            for (qint64 i = 1; i <= m_workClasses; ++i)
                w.row({code("W", i, 3), QStringLiteral("班组%1").arg(i), code("D", 1 + (i - 1) % m_departments, 2)});
            w.finish();
        }
        {
            Loader c(m_db, QStringLiteral("TColor"), {QStringLiteral("ColorCode"), QStringLiteral("ColorName")});
            for (int i = 0; i < int(std::size(kColors)); ++i)
                c.row({code("C", i + 1, 2), QString::fromUtf8(kColors[i])});
            c.finish();
        }
        // E.g. 400 orders give 10 customers, and a ledger of 100,000 lines gives 20 suppliers and
        // 2000 materials.
        m_customers = std::clamp<qint64>(m_size.orders / 40, 1, 200);
        m_suppliers = std::clamp<qint64>(m_size.ledger / 5000, 1, 100);
        m_materials = std::clamp<qint64>(m_size.ledger / 50, 1, 5000);
        {
            Loader c(m_db, QStringLiteral("TCustomer"), {QStringLiteral("CompanyCode"), QStringLiteral("CompanyName")});
            for (qint64 i = 1; i <= m_customers; ++i)
                c.row({code("KH", i, 4), QStringLiteral("客户%1服饰有限公司").arg(i)});
            c.finish();
            Loader s(m_db, QStringLiteral("TSupplier"), {QStringLiteral("CompanyCode"), QStringLiteral("CompanyName")});
            for (qint64 i = 1; i <= m_suppliers; ++i)
                s.row({code("GY", i, 3), QStringLiteral("供应商%1面辅料行").arg(i)});
            s.finish();
            Loader h(m_db, QStringLiteral("TWareHouse"), {QStringLiteral("WareHouseCode"), QStringLiteral("WareHouseName")});
            for (qint64 i = 1; i <= kWareHouses; ++i)
                h.row({code("CK", i, 1), QStringLiteral("仓库%1").arg(i)});
            h.finish();
            Loader m(m_db, QStringLiteral("TMaterial"),
                     {QStringLiteral("MaterialCode"), QStringLiteral("MaterialName"), QStringLiteral("MaterialUnit"), QStringLiteral("UnitRate")});
            for (qint64 i = 1; i <= m_materials; ++i)
                m.row({code("WL", i, 6), QStringLiteral("面料%1").arg(i), QStringLiteral("米"), 1});
            m.finish();
        }
        // the day shift of the demo factory and one punch terminal
        m_db.exec(QStringLiteral("INSERT INTO TAtdClassOrder (ClassOrderCode, ClassOrderName,"
                                 " Period1ClockInTime, Period1ClockOutTime, Period1ClockInBeginTime, Period1ClockInEndTime,"
                                 " Period1ClockOutBeginTime, Period1ClockOutEndTime, Period1InAttended, Period1OutAttended,"
                                 " Period2ClockInTime, Period2ClockOutTime, Period2ClockInBeginTime, Period2ClockInEndTime,"
                                 " Period2ClockOutBeginTime, Period2ClockOutEndTime, Period2InAttended, Period2OutAttended)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?, ?, 1, 1)"),
                  {QStringLiteral("A"), QStringLiteral("白班"), QStringLiteral("08:00:00"), QStringLiteral("12:00:00"),
                   QStringLiteral("07:00:00"), QStringLiteral("08:30:00"), QStringLiteral("11:50:00"), QStringLiteral("12:40:00"),
                   QStringLiteral("13:30:00"), QStringLiteral("17:30:00"), QStringLiteral("12:50:00"), QStringLiteral("14:00:00"),
                   QStringLiteral("17:20:00"), QStringLiteral("18:10:00")});
        // kDevice is the terminal that every generated punch names.
        m_db.exec(QStringLiteral("INSERT INTO TAtdDevice (DeviceCode, DeviceName, DeviceBaud, DeviceAddress, Used) VALUES (?, ?, ?, ?, 1)"),
                  {kDevice, QStringLiteral("车间考勤机"), 9600, 1});
        p.done();
    }

    void employees()
    {
        Phase p(m_progress, QStringLiteral("employees"), m_size.employees);
        Loader e(m_db, QStringLiteral("TEmployee"),
                 {QStringLiteral("EmployeeCode"), QStringLiteral("EmployeeName"), QStringLiteral("Sex"), QStringLiteral("WorkClassCode"),
                  QStringLiteral("Headship"), QStringLiteral("Birthday"), QStringLiteral("JoinDay"), QStringLiteral("CardNo")},
                 &p);
        m_employees.reserve(size_t(m_size.employees));
        for (qint64 i = 1; i <= m_size.employees; ++i) {
            // Work classes cycle through W001 upwards, so each class gets nearly the same number
            // of people. Card numbers are 10,000,000 plus the employee's index.
            Employee emp{code("E", i, 6), code("W", 1 + (i - 1) % m_workClasses, 3), QString::number(10'000'000 + i)};
            const QString name = QString::fromUtf8(kSurnames[m_rng.below(std::size(kSurnames))])
                + QString::fromUtf8(kGiven[m_rng.below(std::size(kGiven))]);
            // below(5) is nonzero four times in five, so about 80 percent are women. Birthdays
            // fall 18 to 47 years before the plan's year, and join days 1 to 8 years before it.
            e.row({emp.code, name, m_rng.below(5) ? QStringLiteral("女") : QStringLiteral("男"), emp.workClass,
                   QStringLiteral("车工"), day(QDate(m_year - 18 - int(m_rng.below(30)), 1, 1).addDays(m_rng.below(365))),
                   day(QDate(m_year - 1 - int(m_rng.below(8)), 1, 1).addDays(m_rng.below(365))), emp.card});
            m_employees.push_back(std::move(emp));
        }
        e.finish();
    }

    void styles()
    {
        // The total is twice the style count: each style gets one TStyle row and one TStyleSize
        // row.
        Phase p(m_progress, QStringLiteral("styles"), m_size.styles * 2);
        Loader s(m_db, QStringLiteral("TStyle"), {QStringLiteral("StyleCode"), QStringLiteral("StyleName"), QStringLiteral("Unit")}, &p);
        for (qint64 i = 1; i <= m_size.styles; ++i)
            s.row({code("ST", i, 5), QStringLiteral("%1 %2").arg(code("ST", i, 5), QString::fromUtf8(kGarments[m_rng.below(std::size(kGarments))])),
                   QStringLiteral("件")});
        s.finish();
        Loader z(m_db, QStringLiteral("TStyleSize"),
                 {QStringLiteral("StyleCode"), QStringLiteral("Size1"), QStringLiteral("Size2"), QStringLiteral("Size3"), QStringLiteral("Size4"),
                  QStringLiteral("Size5")},
                 &p);
        for (qint64 i = 1; i <= m_size.styles; ++i)
            z.row({code("ST", i, 5), QString::fromLatin1(kSizes[0]), QString::fromLatin1(kSizes[1]), QString::fromLatin1(kSizes[2]),
                   QString::fromLatin1(kSizes[3]), QString::fromLatin1(kSizes[4])});
        z.finish();
    }

    void orders()
    {
        // Each order counts once for its header and once for each process line.
        Phase p(m_progress, QStringLiteral("production orders"), m_size.orders * (1 + m_size.processes));
        Loader h(m_db, QStringLiteral("TMfrManufacture"),
                 {QStringLiteral("BillCode"), QStringLiteral("BillDate"), QStringLiteral("CompanyCode"), QStringLiteral("StyleCode"),
                  QStringLiteral("ManufactureDate"), QStringLiteral("DeliveryDate"), QStringLiteral("Qty"), QStringLiteral("Creater"),
                  QStringLiteral("Checked"), QStringLiteral("Checker"), QStringLiteral("CheckDate")},
                 &p);
        // Its parent is the header loader, so the process lines of a batch never reach the
        // database before their order.
        Loader d(m_db, QStringLiteral("TMfrManufactureProc"),
                 {QStringLiteral("BillCode"), QStringLiteral("ProcessCode"), QStringLiteral("ProcessName"), QStringLiteral("IsMain"),
                  QStringLiteral("IsEnd"), QStringLiteral("DozenPrice"), QStringLiteral("UnitPrice")},
                 &p, &h);
        const int days = QDate(m_year, 1, 1).daysInYear();
        m_orders.reserve(size_t(m_size.orders));
        for (qint64 o = 0; o < m_size.orders; ++o) {
            // Bill codes are SC, the year and a six-digit order number; e.g. year 2024 and order 0
            // give SC2024000001. Order dates are spread evenly over the year as o * days / orders.
            Order ord{code("SC", m_year * 1'000'000LL + o + 1, 10), code("ST", 1 + m_rng.below(m_size.styles), 5),
                      yearDay(o * days / m_size.orders), {}, 0};
            h.row({ord.billCode, day(ord.date), code("KH", 1 + m_rng.below(m_customers), 4), ord.styleCode, day(ord.date),
                   day(ord.date.addDays(45)), int(m_rng.between(300, 3000)), QStringLiteral("admin"), 1, QStringLiteral("admin"),
                   day(ord.date)});
            for (qint64 k = 1; k <= m_size.processes; ++k) {
                const double price = double(m_rng.between(5, 200)) / 100.0;   // whole cents a piece
                ord.prices.push_back(price);
                // Process codes run 001, 002 and so on; the first is marked main, the last is
                // marked end, and the dozen price is twelve times the unit price.
                d.row({ord.billCode, code("", k, 3),
                       QString::fromUtf8(kProcesses[(k - 1) % std::size(kProcesses)]) + QString::number(k), k == 1 ? 1 : 0,
                       k == m_size.processes ? 1 : 0, price * 12, price});
            }
            m_orders.push_back(std::move(ord));
        }
        h.finish();
        d.finish();
    }

    // Each bed: five sizes of the style, modulus m, two colours; its bundles
    // are made by the same routine as the cutting-bed window's.
    void beds()
    {
        const qint64 ticketsPerBundle = m_size.processes;
        // E.g. 10,000 tickets over 14 processes need 715 bundles; 10 beds with 5 sizes and 2
        // colours then get modulus 715 / 100 + 1 = 8, which gives 80 bundles a bed and 800 in all.
        const qint64 bundlesNeeded = (m_size.pieceWork + ticketsPerBundle - 1) / ticketsPerBundle;
        constexpr int kSizesOnBed = 5, kColorsOnBed = 2;
        // one bundle more than the work needs at least: some tickets stay open for scanning
        const int modulus = int(bundlesNeeded / (m_size.beds * kSizesOnBed * kColorsOnBed) + 1);
        const qint64 bundlesPerBed = qint64(kSizesOnBed) * modulus * kColorsOnBed;
        const qint64 bundles = bundlesPerBed * m_size.beds;
        Phase p(m_progress, QStringLiteral("cutting beds and bundles"), bundles + m_size.beds);
        IndexesSetAside aside(m_db, QStringLiteral("TMfrCutBedDetail"));
        // Item codes and system bundle numbers are reserved as blocks for the whole step, so each
        // row only increments a counter.
        qint64 sys = 0, item = serials("TMfrCutBedDetailItemCode", bundles);
        if (bundles > 0) {
            sys = production::TakeSysBundleBlock(m_db, int(bundles));
        }
        qint64 sizeItem = serials("TMfrCutBedSizeItemCode", m_size.beds * kSizesOnBed);
        qint64 layerItem = serials("TMfrCutBedLayerItemCode", m_size.beds * kColorsOnBed);
        Loader h(m_db, QStringLiteral("TMfrCutBed"),
                 {QStringLiteral("BillCode"), QStringLiteral("MfrBillCode"), QStringLiteral("StyleCode"), QStringLiteral("BedSequence"),
                  QStringLiteral("CutBedDate"), QStringLiteral("Qty"), QStringLiteral("Creater"), QStringLiteral("Checked"),
                  QStringLiteral("Checker"), QStringLiteral("CheckDate")},
                 &p);
        Loader sz(m_db, QStringLiteral("TMfrCutBedSize"),
                  {QStringLiteral("ItemCode"), QStringLiteral("BillCode"), QStringLiteral("ItemOrder"), QStringLiteral("SizeCode"),
                   QStringLiteral("SizeName"), QStringLiteral("BundleQty"), QStringLiteral("Modulus")},
                  nullptr, &h);
        Loader ly(m_db, QStringLiteral("TMfrCutBedLayer"),
                  {QStringLiteral("ItemCode"), QStringLiteral("BillCode"), QStringLiteral("ItemOrder"), QStringLiteral("ColorCode"),
                   QStringLiteral("Qty")},
                  nullptr, &h);
        Loader d(m_db, QStringLiteral("TMfrCutBedDetail"),
                 {QStringLiteral("ItemCode"), QStringLiteral("BillCode"), QStringLiteral("SysBundleNo"), QStringLiteral("BundleNo"),
                  QStringLiteral("ColorCode"), QStringLiteral("ColorName"), QStringLiteral("SizeCode"), QStringLiteral("SizeName"),
                  QStringLiteral("Qty")},
                 &p, &h);
        m_bundles.reserve(size_t(bundles));
        // Beds cut so far for each order, used for the bed's sequence number and its cutting date.
        std::vector<int> bedsOfOrder(size_t(m_size.orders), 0);
        for (qint64 b = 0; b < m_size.beds; ++b) {
            // Beds are spread evenly over the orders; e.g. 10 beds over 4 orders go to orders
            // 0,0,0,1,1,2,2,2,3,3.
            const int o = int(b * m_size.orders / m_size.beds);
            Order &ord = m_orders[size_t(o)];
            const QString bed = code("CB", b + 1, 8);
            // Each further bed of the same order is cut one day later, wrapping back to the order
            // date after 20 beds.
            const QDate cut = ord.date.addDays(bedsOfOrder[size_t(o)]++ % 20);
            QList<production::BedSize> sizes;
            QList<production::BedLayer> layers;
            const int bundleQty = int(m_rng.between(5, 12));
            for (int s = 0; s < kSizesOnBed; ++s)
                sizes.append({QString::fromLatin1(kSizes[s]), QString::fromLatin1(kSizes[s]), bundleQty, modulus});
            const int firstColor = int(m_rng.below(std::size(kColors)));
            for (int c = 0; c < kColorsOnBed; ++c) {
                const int color = (firstColor + c) % int(std::size(kColors));
                layers.append({code("C", color + 1, 2), QString::fromUtf8(kColors[color]), int(m_rng.between(1, 4))});
            }
            // The bed starts at the order's next unused bundle number and at the current system
            // number. sys and the order's bundle count then move on by the bundles made, so the
            // next bed continues both.
            const QList<production::Bundle> made = production::MakeBundles(sizes, layers, ord.bundles + 1, sys);
            sys += made.size();
            ord.bundles += int(made.size());
            int qty = 0;
            for (const production::Bundle &u : made)
                qty += u.qty;
            // The counter was incremented above, so the first bed of an order gets sequence 1.
            h.row({bed, ord.billCode, ord.styleCode, QString::number(bedsOfOrder[size_t(o)]), day(cut), qty, QStringLiteral("admin"), 1,
                   QStringLiteral("admin"), day(cut)});
            for (int s = 0; s < kSizesOnBed; ++s)
                sz.row({QString::number(sizeItem++), bed, s + 1, sizes[s].sizeCode, sizes[s].sizeName, bundleQty, modulus});
            for (int c = 0; c < kColorsOnBed; ++c)
                ly.row({QString::number(layerItem++), bed, c + 1, layers[c].colorCode, layers[c].layers});
            for (const production::Bundle &u : made) {
                d.row({QString::number(item++), bed, u.sysBundleNo, u.bundleNo, u.colorCode, u.colorName, u.sizeCode, u.sizeName, u.qty});
                // Kept in the order the bundles were made, which is the order piece work fills
                // them in.
                m_bundles.push_back({u.sysBundleNo.toLongLong(), o, u.qty, cut});
            }
        }
        h.finish();
        sz.finish();
        ly.finish();
        d.finish();
        // Rebuilt here, not left to the destructor, so that an index broken by the rows raises its
        // error instead of being swallowed.
        aside.rebuild();
    }

    // Tickets in bundle order, each process of a bundle once: the unique
    // ticket index holds by construction, and the last bundles stay open.
    void pieceWork()
    {
        Phase p(m_progress, QStringLiteral("piece work"), m_size.pieceWork);
        IndexesSetAside aside(m_db, QStringLiteral("TMfrPieceWork"));
        qint64 item = serials("TMfrPieceWorkItemCode", m_size.pieceWork);
        Loader w(m_db, QStringLiteral("TMfrPieceWork"),
                 {QStringLiteral("ItemCode"), QStringLiteral("SysBundleNo"), QStringLiteral("ProcessCode"), QStringLiteral("BillCode"),
                  QStringLiteral("StyleCode"), QStringLiteral("OriginalQty"), QStringLiteral("ReceiveQty"), QStringLiteral("UnitPrice"),
                  QStringLiteral("EmployeeCode"), QStringLiteral("WorkClassCode"), QStringLiteral("RegisterDate")},
                 &p);
        const QDate last(m_year, 12, 31);
        QStringList processCodes;
        for (qint64 k = 1; k <= m_size.processes; ++k)
            processCodes << code("", k, 3);
        // E.g. 30 tickets over 14 processes fill two whole bundles and the first 2 processes of a
        // third, and the bundles after it get no tickets.
        qint64 left = m_size.pieceWork;
        for (const BundleRef &b : m_bundles) {
            if (left == 0)
                break;
            const Order &ord = m_orders[size_t(b.order)];
            const QString bundle = production::SysBundleText(b.sysNo);
            for (qint64 k = 0; k < m_size.processes && left > 0; ++k, --left) {
                // Each ticket goes to an employee drawn at random, with the work class of that
                // employee.
                const Employee &e = m_employees[size_t(m_rng.below(qint64(m_employees.size())))];
                // A process is registered 1 + k / 5 days after the cut, so the first five
                // processes fall on the next day, the next five on the day after, and none after
                // 31 December.
                const QDate on = std::min(last, b.cut.addDays(1 + k / 5));
                w.row({QString::number(item++), bundle, processCodes[k], ord.billCode, ord.styleCode, b.qty, b.qty, ord.prices[size_t(k)],
                       e.code, e.workClass, day(on)});
            }
        }
        w.finish();
        // Checked after finish(), so the rows already loaded are committed when this throws.
        if (left > 0)
            throw DbError(QStringLiteral("%1 piece-work rows found no bundle").arg(left));
        Phase rebuild(m_progress, QStringLiteral("piece-work indexes"), 1);
        aside.rebuild();
        rebuild.done();
    }

    // Days with punches: Monday to Saturday first, Sundays only when the
    // punches asked for need them.
    void chooseWorkDays()
    {
        // E.g. 200 employees and 100,000 punches at 4 a day need 125 days, all taken from Monday
        // to Saturday before any Sunday; the count is capped at the days of the year.
        const qint64 perDay = std::max<qint64>(1, m_size.employees * kPunchesADay);
        const qint64 days = std::min<qint64>((m_size.punches + perDay - 1) / perDay, QDate(m_year, 1, 1).daysInYear());
        QList<QDate> weekdays, sundays;
        for (QDate d(m_year, 1, 1); d.year() == m_year; d = d.addDays(1))
            (d.dayOfWeek() == Qt::Sunday ? sundays : weekdays).append(d);
        // Takes the first days of the weekday list followed by the Sunday list. The sort restores
        // calendar order, which the binary searches in rosters depend on.
        m_workDays = (weekdays + sundays).mid(0, days);
        std::sort(m_workDays.begin(), m_workDays.end());
    }

    void rosters()
    {
        chooseWorkDays();
        // Because the work days are the earliest of the year, months run from January to the month
        // of the last work day.
        const qint64 months = m_workDays.isEmpty() ? 0 : m_workDays.last().month();
        Phase p(m_progress, QStringLiteral("rosters"), m_workClasses * months + m_size.employees * m_workDays.size());
        QStringList columns{QStringLiteral("ItemCode"), QStringLiteral("ArrangeMonth"), QStringLiteral("WorkClassCode")};
        for (int i = 1; i <= 31; ++i)
            columns << QStringLiteral("ClassOrderCode%1").arg(i);
        qint64 item = serials("TAtdClassArrangeItemCode", m_workClasses * months);
        {
            QSqlQuery q(m_db.sql());
            // One row for each work class and month, with 31 day columns after the item code,
            // month and class.
            const QString sql = QStringLiteral("INSERT INTO TAtdWorkClassArrange (%1) VALUES (%2)")
                                    .arg(columns.join(QStringLiteral(", ")), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
            if (!q.prepare(sql))
                throw DbError(q.lastError().text());
            db::Transaction t(m_db);
            for (int m = 1; m <= months; ++m)
                for (qint64 w = 1; w <= m_workClasses; ++w) {
                    int i = 0;
                    q.bindValue(i++, QString::number(item++));
                    q.bindValue(i++, QStringLiteral("%1%2").arg(m_year).arg(m, 2, 10, QLatin1Char('0')));
                    q.bindValue(i++, code("W", w, 3));
                    for (int d = 1; d <= 31; ++d) {
                        const QDate on(m_year, m, d);
                        // A day column holds shift A on a work day and an empty string otherwise,
                        // including days the month does not have, such as 30 and 31 February.
                        q.bindValue(i++, on.isValid() && std::binary_search(m_workDays.cbegin(), m_workDays.cend(), on) ? QStringLiteral("A") : QString(QLatin1String("")));
                    }
                    if (!q.exec())
                        throw DbError(q.lastError().text());
                    p.step();
                }
            t.commit();
        }
        IndexesSetAside aside(m_db, QStringLiteral("TAtdEmployeeArrange"));
        item = serials("TAtdEmployeeArrangeItemCode", m_size.employees * m_workDays.size());
        Loader a(m_db, QStringLiteral("TAtdEmployeeArrange"),
                 {QStringLiteral("ItemCode"), QStringLiteral("ArrangeMonth"), QStringLiteral("WorkClassCode"), QStringLiteral("EmployeeCode"),
                  QStringLiteral("ArrangeDate"), QStringLiteral("ClassOrderCode")},
                 &p);
        // One row for each employee on each work day, employee by employee.
        for (const Employee &e : m_employees)
            for (const QDate &d : std::as_const(m_workDays))
                a.row({QString::number(item++), d.toString(QStringLiteral("yyyyMM")), e.workClass, e.code, day(d), QStringLiteral("A")});
        a.finish();
        aside.rebuild();
    }

    // Four punches a day around the shift's times, in the order the
    // terminal records them: by day, then by employee.
    void punches()
    {
        Phase p(m_progress, QStringLiteral("punches"), m_size.punches);
        IndexesSetAside aside(m_db, QStringLiteral("TAtdOriginalData"));
        qint64 item = serials("TAtdOriginalDataItemCode", m_size.punches);
        Loader o(m_db, QStringLiteral("TAtdOriginalData"),
                 {QStringLiteral("ItemCode"), QStringLiteral("EmployeeCode"), QStringLiteral("WorkClassCode"), QStringLiteral("OriginalTime"),
                  QStringLiteral("AtdTime"), QStringLiteral("DataSource"), QStringLiteral("AtdType"), QStringLiteral("Posted"),
                  QStringLiteral("DeviceCode"), QStringLiteral("CardNo")},
                 &p);
        // seconds after midnight where each punch's twenty-minute window opens
        constexpr int kOpens[kPunchesADay] = {7 * 3600 + 40 * 60, 12 * 3600, 13 * 3600 + 5 * 60, 17 * 3600 + 30 * 60};
        qint64 left = m_size.punches;
        for (const QDate &d : std::as_const(m_workDays)) {
            const QString date = day(d);
            for (const Employee &e : m_employees)
                for (int k = 0; k < kPunchesADay && left > 0; ++k, --left) {
                    // Adds 0 to 1199 seconds to the window's opening; e.g. 7:40:00 plus 754
                    // seconds gives 07:52:34.
                    const int t = kOpens[k] + int(m_rng.below(1200));
                    const QString at = QStringLiteral("%1 %2:%3:%4")
                                           .arg(date)
                                           .arg(t / 3600, 2, 10, QLatin1Char('0'))
                                           .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
                                           .arg(t % 60, 2, 10, QLatin1Char('0'));
                    // The original time and the attendance time are the same, and every punch is
                    // left unposted.
                    o.row({QString::number(item++), e.code, e.workClass, at, at, QStringLiteral("0"), QStringLiteral("0"), 0, kDevice, e.card});
                }
        }
        o.finish();
        Phase rebuild(m_progress, QStringLiteral("punch indexes"), 1);
        aside.rebuild();
        rebuild.done();
    }

    // Approved receipts and draws, ten lines a bill, each line posted to the
    // ledger as the approval posts it; a draw never takes more than is in
    // stock, so every stock stays at or above zero.
    void ledger()
    {
        Phase p(m_progress, QStringLiteral("stock ledger"), m_size.ledger);
        constexpr int kLines = 10;
        // E.g. 25 ledger lines make 3 bills, the last holding 5 lines.
        const qint64 bills = (m_size.ledger + kLines - 1) / kLines;
        qint64 item = serials("ItemCode", m_size.ledger);
        const QStringList header{QStringLiteral("BillCode"), QStringLiteral("BillDate"), QStringLiteral("WareHouseCode"),
                                 QStringLiteral("Creater"), QStringLiteral("Checked"), QStringLiteral("Checker"), QStringLiteral("CheckDate")};
        const QStringList lineCols{QStringLiteral("ItemCode"), QStringLiteral("BillCode"), QStringLiteral("MaterialCode"),
                                   QStringLiteral("ColorCode"), QStringLiteral("Unit"), QStringLiteral("UnitType"),
                                   QStringLiteral("UnitRate"), QStringLiteral("MaterialQty")};
        Loader rh(m_db, QStringLiteral("TMtrPurchaseReceiveH"), header + QStringList{QStringLiteral("CompanyCode")});
        Loader rd(m_db, QStringLiteral("TMtrPurchaseReceiveD"), lineCols + QStringList{QStringLiteral("MaterialPrice")});
        Loader dh(m_db, QStringLiteral("TMtrManufDrawH"), header + QStringList{QStringLiteral("WorkClassCode"), QStringLiteral("MfrBillCode")});
        Loader dd(m_db, QStringLiteral("TMtrManufDrawD"), lineCols);
        Loader pay(m_db, QStringLiteral("TPayableDetail"),
                   {QStringLiteral("BillType"), QStringLiteral("BillCode"), QStringLiteral("BillDate"), QStringLiteral("CompanyCode"),
                    QStringLiteral("PayableAmount")});
        Loader led(m_db, QStringLiteral("TStorageDetail"),
                   {QStringLiteral("BillType"), QStringLiteral("ItemCode"), QStringLiteral("BillCode"), QStringLiteral("BillDate"),
                    QStringLiteral("WareHouseCode"), QStringLiteral("MaterialCode"), QStringLiteral("ColorCode"), QStringLiteral("Unit"),
                    QStringLiteral("UnitType"), QStringLiteral("UnitRate"), QStringLiteral("MaterialQty"), QStringLiteral("MaterialPrice")},
                   &p);
        struct Stock {
            QString wareHouse, material;
            qint64 qty = 0;          // whole metres
            double value = 0;        // at line prices, for the average
        };
        std::vector<Stock> stocks;
        // Maps warehouse|material to the index of its entry in stocks.
        QHash<QString, size_t> stockOf;
        // For each warehouse, the indexes in stocks of the materials it has received, which draws
        // pick from.
        std::vector<size_t> stocksIn[kWareHouses];
        const QString unit = QStringLiteral("米");
        const int days = QDate(m_year, 1, 1).daysInYear();
        qint64 lines = 0, receipts = 0, draws = 0;
        for (qint64 b = 0; b < bills; ++b) {
            const QString date = day(yearDay(b * days / bills));
            const qint64 w = m_rng.below(kWareHouses);
            // Bills 3 and 4 of every five are draws, unless their warehouse has received nothing
            // yet, in which case they become receipts. So at most two bills in five draw.
            const bool draw = b % 5 >= 3 && !stocksIn[w].empty();
            const QString wh = code("CK", 1 + w, 1);
            // Receipts and draws are numbered separately, each from 1.
            const QString bill = draw ? code("LL", ++draws, 7) : code("SH", ++receipts, 7);
            double amount = 0;
            const QString supplier = code("GY", 1 + m_rng.below(m_suppliers), 3);
            for (int l = 0; l < kLines && lines < m_size.ledger; ++l, ++lines) {
                const QString line = QString::number(item++);
                if (!draw) {
                    const QString material = code("WL", 1 + m_rng.below(m_materials), 6);
                    const qint64 qty = m_rng.between(100, 1000);
                    const double price = double(m_rng.between(500, 5000)) / 100.0;
                    const QString key = wh + QLatin1Char('|') + material;
                    auto it = stockOf.find(key);
                    if (it == stockOf.end()) {
                        it = stockOf.insert(key, stocks.size());
                        stocksIn[w].push_back(stocks.size());
                        stocks.push_back({wh, material});
                    }
                    stocks[it.value()].qty += qty;
                    // Value adds up line quantity times price, so value divided by quantity is the
                    // weighted average price.
                    stocks[it.value()].value += qty * price;
                    amount += qty * price;
                    rd.row({line, bill, material, QString(QLatin1String("")), unit, QStringLiteral("0"), 1, qty, price});
                    led.row({1, line, bill, date, wh, material, QString(QLatin1String("")), unit, QStringLiteral("0"), 1, qty, price});
                } else {
                    Stock &s = stocks[stocksIn[w][size_t(m_rng.below(qint64(stocksIn[w].size())))]];
                    // Never more than the stock holds, so a stock already at zero gives a
                    // zero-quantity line.
                    const qint64 qty = std::min<qint64>(s.qty, m_rng.between(1, 50));
                    // E.g. 300 metres worth 4500.00 give an average of 15.0000, rounded to four
                    // decimals, and drawing 20 metres removes 300.00 of value.
                    const double avg = s.qty > 0 ? std::round(s.value / double(s.qty) * 10000.0) / 10000.0 : 0.0;
                    s.value -= avg * double(qty);
                    s.qty -= qty;
                    dd.row({line, bill, s.material, QString(QLatin1String("")), unit, QStringLiteral("0"), 1, qty});
                    // Bill type 1 posts a receipt and 3 a draw; a draw is posted as a negative
                    // quantity at the average price.
                    led.row({3, line, bill, date, wh, s.material, QString(QLatin1String("")), unit, QStringLiteral("0"), 1, -qty, avg});
                }
            }
            // The header is written after its lines because the supplier total and the draw's
            // references are only complete then.
            if (draw) {
                dh.row({bill, date, wh, QStringLiteral("admin"), 1, QStringLiteral("admin"), date,
                        m_employees.empty() ? QString() : m_employees[size_t(m_rng.below(qint64(m_employees.size())))].workClass,
                        m_orders.empty() ? QString() : m_orders[size_t(m_rng.below(qint64(m_orders.size())))].billCode});
            } else {
                rh.row({bill, date, wh, QStringLiteral("admin"), 1, QStringLiteral("admin"), date, supplier});
                // The payable amount is the bill's total, rounded to cents.
                pay.row({QStringLiteral("1"), bill, date, supplier, std::round(amount * 100.0) / 100.0});
            }
        }
        rh.finish();
        rd.finish();
        dh.finish();
        dd.finish();
        pay.finish();
        led.finish();
    }

    static constexpr int kPunchesADay = 4;
    static constexpr qint64 kWareHouses = 3;
    const QString kDevice = QStringLiteral("T1");

    Database &m_db;
    FactorySize m_size;
    // Every step draws from this one generator in a fixed order, so a change to any draw shifts
    // all random values that come after it in the run.
    Rng m_rng;
    int m_year;
    const GenerateProgress &m_progress;
    // Set by codeTables, each to at least 1, before any later step divides by them or draws below
    // them.
    qint64 m_departments = 1, m_workClasses = 1, m_customers = 1, m_suppliers = 1, m_materials = 1;
    std::vector<Employee> m_employees;
    std::vector<Order> m_orders;
    std::vector<BundleRef> m_bundles;
    QList<QDate> m_workDays;
};

} // namespace

// Scales every count except processes and keeps each at least 1; e.g. factor 0.1 turns 1000
// employees into 100 and 3 beds into 1.
FactorySize FactorySize::scaled(double factor) const
{
    FactorySize s = *this;
    for (const CountName &c : kCounts)
        if (c.count != &FactorySize::processes)   // an order has its processes whatever the factory's size
            s.*c.count = std::max<qint64>(1, qint64(std::llround(double(this->*c.count) * factor)));
    return s;
}

// Takes name=value with the name trimmed and compared in lower case. An '=' that is missing or
// comes first, a value that is not an integer or is below 1, or an unknown name returns false and
// changes nothing; e.g. " Beds = 40" sets beds to 40.
bool FactorySize::set(const QString &assignment)
{
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString name = assignment.left(eq).trimmed().toLower();
    bool ok = false;
    const qint64 value = assignment.mid(eq + 1).trimmed().toLongLong(&ok);
    if (!ok || value < 1)
        return false;
    for (const CountName &c : kCounts)
        if (name == QLatin1String(c.name)) {
            this->*c.count = value;
            return true;
        }
    return false;
}

QStringList FactorySize::names()
{
    QStringList out;
    for (const CountName &c : kCounts)
        out << QLatin1String(c.name);
    return out;
}

// E.g. employees=1000 styles=200, then the other counts in kCounts order, separated by spaces.
QString FactorySize::describe() const
{
    QStringList out;
    for (const CountName &c : kCounts)
        out << QStringLiteral("%1=%2").arg(QLatin1String(c.name)).arg(this->*c.count);
    return out.join(QLatin1Char(' '));
}

// Builds a new Generator for each call, so no state carries over from one run to the next.
void GenerateFactory(db::Database &db, const FactoryPlan &plan, const GenerateProgress &progress)
{
    Generator(db, plan, progress).run();
}

} // namespace qorvan
