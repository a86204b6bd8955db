// qorvan-admin: creates and upgrades databases, loads the demo data, writes
// Connection.udl and sets users' passwords.
#include "db/database.h"
#include "db/procedures.h"
#include "db/schema.h"
#include "generator.h"
#include "logging.h"
#include "newdatabase.h"
#include "passwords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

using namespace qorvan;
using namespace qorvan::db;

namespace {

// One stream shared by all output. It buffers, so the callers flush where lines must appear at
// once.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Exits with status 1 and never returns, so callers need no value after it.
[[noreturn]] void die(const QString &text)
{
    // through the log handler: to the terminal and to the log file
    qCritical().noquote() << QStringLiteral("qorvan-admin: ") + text;
    std::exit(1);
}

// Only the first line is used; both '\n' and '\r' are stripped, so a file with Windows line
// endings works. An empty file gives an empty password.
QString readSecretFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

// Refuses outright when stdin is not a terminal. Echo is turned off by clearing ECHO and restored
// from the saved settings after one line is read. The prompt goes to stderr so that stdout carries
// only results.
QString promptSecret(const QString &prompt)
{
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (!tty)
        die(QStringLiteral("no terminal to ask for a password: use --password-file"));
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    QTextStream(stderr) << prompt << Qt::flush;
    QTextStream in(stdin);
    const QString line = in.readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    QTextStream(stderr) << '\n';
    return line;
}

// A password file wins over prompting; typed passwords are asked for twice and must agree.
QString newPassword(const QCommandLineParser &p)
{
    if (p.isSet(QStringLiteral("password-file")))
        return readSecretFile(p.value(QStringLiteral("password-file")));
    const QString a = promptSecret(QStringLiteral("New password: "));
    if (a != promptSecret(QStringLiteral("Repeat it: ")))
        die(QStringLiteral("the two passwords differ"));
    return a;
}

// An empty password opens the account to anyone at the log-in dialog: only
// on explicit request.
QString newNonEmptyPassword(const QCommandLineParser &p)
{
    const QString password = newPassword(p);
    if (password.isEmpty() && !p.isSet(QStringLiteral("allow-empty")))
        die(QStringLiteral("the new password is empty (an empty password file?); refusing. "
                           "Give --allow-empty to really leave the account without a password"));
    return password;
}

// Counts the three source options so that more than one is an error. With none of them, the final
// die is reached.
ConnectionInfo target(const QCommandLineParser &p)
{
    int named = 0;
    for (const char *o : {"sqlite", "pg", "udl"})
        named += p.isSet(QLatin1String(o)) ? 1 : 0;
    if (named > 1)
        die(QStringLiteral("name one database: --sqlite, --pg and --udl exclude each other"));
    if (p.isSet(QStringLiteral("sqlite"))) {
        ConnectionInfo i;
        i.engine = Engine::SQLite;
        i.dataSource = p.value(QStringLiteral("sqlite"));
        return i;
    }
    if (p.isSet(QStringLiteral("pg"))) {
        ConnectionInfo i;
        i.engine = Engine::PostgreSQL;
        i.dataSource = p.value(QStringLiteral("pg"));
        // PostgreSQL folds unquoted names to lower case: the database is
        // created, connected to and written to Connection.udl in lower case
        i.catalog = p.value(QStringLiteral("db")).toLower();
        i.user = p.value(QStringLiteral("user"));
        if (i.catalog.isEmpty())
            die(QStringLiteral("--pg needs --db NAME"));
        if (i.catalog != p.value(QStringLiteral("db")))
            out() << "database names are lower case: using " << i.catalog << '\n';
        i.port();   // a malformed port is an error, not the default port
        return i;
    }
    if (p.isSet(QStringLiteral("udl")))
        return ConnectionInfo::readFile(p.value(QStringLiteral("udl")));
    die(QStringLiteral("say which database: --sqlite FILE, --pg HOST[:PORT] --db NAME, or --udl FILE"));
}

// A program older than the database would write over columns and rows it
// does not know.
void refuseNewerSchema(Database &db)
{
    // Every area the database records is compared with the program's version of it, and the first
    // area that is ahead stops the command.
    const auto have = schema::databaseVersions(db);
    const auto want = schema::programVersions();
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if (it.value() > want.value(it.key()))
            die(QStringLiteral("the database's schema is newer than this program (%1: %2, program: %3); "
                               "use the qorvan-admin of the newer client")
                    .arg(it.key())
                    .arg(it.value())
                    .arg(want.value(it.key())));
}

// Schema upgrades of a large database may rightly run for minutes: no
// statement time-out for them.
Database::Options schemaWork()
{
    Database::Options o;
    o.statementTimeoutMs = 0;
    return o;
}

void report(const QString &step)
{
    out() << "  " << step << '\n' << Qt::flush;
}

// !(f > 0) also rejects a value that is not a number. The --count values are applied after the
// scale, so they override the scaled counts.
FactoryPlan generatePlan(const QCommandLineParser &p)
{
    FactoryPlan plan;
    if (p.isSet(QStringLiteral("scale"))) {
        bool ok = false;
        const double f = p.value(QStringLiteral("scale")).toDouble(&ok);
        if (!ok || !(f > 0) || f > 100)
            die(QStringLiteral("--scale takes a factor above 0 and at most 100"));
        plan.size = plan.size.scaled(f);
    }
    for (const QString &c : p.values(QStringLiteral("count")))
        if (!plan.size.set(c))
            die(QStringLiteral("--count %1: say NAME=N with N a positive whole number and NAME one of %2")
                    .arg(c, FactorySize::names().join(QStringLiteral(", "))));
    // The flag stays true when --seed is absent. The year range is therefore checked even without
    // --year, on the plan's own default.
    bool ok = true;
    if (p.isSet(QStringLiteral("seed")))
        plan.seed = p.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok)
        die(QStringLiteral("--seed takes a whole number"));
    if (p.isSet(QStringLiteral("year")))
        plan.year = p.value(QStringLiteral("year")).toInt(&ok);
    if (!ok || plan.year < 2000 || plan.year > 2999)
        die(QStringLiteral("--year takes a year from 2000 to 2999"));
    return plan;
}

// One line per phase on a terminal, redrawn in place; a line at its end
// when the output goes to a file.
void showProgress(const QString &phase, int percent)
{
    // Both statics are shared by every phase. The timer restarts when a phase reports 0. The bar
    // is percent/5 characters wide, so 45% draws 9 '#' and 11 spaces; '\r' redraws the same line,
    // and the elapsed seconds end it at 100. Expects 0 to 100.
    static const bool tty = isatty(STDOUT_FILENO);
    static QElapsedTimer took;
    if (percent == 0)
        took.start();
    const QString seconds = QStringLiteral(" %1 s\n").arg(took.elapsed() / 1000.0, 0, 'f', 1);
    if (tty) {
        const int bar = percent / 5;
        out() << '\r' << phase.leftJustified(26) << " [" << QString(bar, QLatin1Char('#')) << QString(20 - bar, QLatin1Char(' ')) << "] "
              << QString::number(percent).rightJustified(3) << '%' << (percent == 100 ? seconds : QString()) << Qt::flush;
    } else if (percent == 100) {
        out() << phase << " 100%" << seconds << Qt::flush;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorvan-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QORVAN_VERSION));
    InstallLogHandler(QStringLiteral("qorvan-admin"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Qorvan database administration.\n\n"
        "Commands:\n"
        "  create        create the database (SQLite file or PostgreSQL database), bring its schema\n"
        "                to the current version and add the administrator 'admin'\n"
        "  upgrade       bring the schema to the program's version (running it twice changes nothing)\n"
        "  demo          load the demo factory's rows\n"
        "  generate      create the database as 'create' does and fill it with a factory of the chosen size\n"
        "                (--scale F, --count NAME=N, --seed N; a new database only)\n"
        "  version       show the schema versions of the database and of the program\n"
        "  write-udl     write a Connection.udl that points at the database (--write-udl PATH)\n"
        "  set-password  set a user's password: set-password USER"));
    p.addHelpOption();
    p.addVersionOption();
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create, upgrade, demo, generate, version, write-udl or set-password"));
    p.addOptions({
        {QStringLiteral("sqlite"), QStringLiteral("SQLite database file."), QStringLiteral("file")},
        {QStringLiteral("pg"), QStringLiteral("PostgreSQL server host[:port]."), QStringLiteral("host")},
        {QStringLiteral("db"), QStringLiteral("PostgreSQL database name."), QStringLiteral("name")},
        {QStringLiteral("user"), QStringLiteral("PostgreSQL user (password from PGPASSWORD or ~/.pgpass)."), QStringLiteral("user")},
        {QStringLiteral("udl"), QStringLiteral("Take the database from this Connection.udl."), QStringLiteral("file")},
        {QStringLiteral("demo"), QStringLiteral("With create: also load the demo rows; 'admin' gets an empty password.")},
        {QStringLiteral("write-udl"), QStringLiteral("Also write Connection.udl to this path."), QStringLiteral("path")},
        {QStringLiteral("password-file"), QStringLiteral("Read the new password from the first line of this file."), QStringLiteral("file")},
        {QStringLiteral("allow-empty"), QStringLiteral("With set-password: accept an empty password.")},
        {QStringLiteral("group"), QStringLiteral("With create --sqlite: share the new file with this group (mode 0660) "
                                                 "instead of keeping it to its owner (0600)."), QStringLiteral("name")},
        {QStringLiteral("scale"), QStringLiteral("With generate: every count times this factor (default 1)."), QStringLiteral("factor")},
        {QStringLiteral("count"), QStringLiteral("With generate: one count, NAME=N, after the scale; NAME is one of ")
                                      + FactorySize::names().join(QStringLiteral(", ")) + QLatin1Char('.'),
         QStringLiteral("name=n")},
        {QStringLiteral("seed"), QStringLiteral("With generate: the same seed gives the same factory (default 1)."), QStringLiteral("n")},
        {QStringLiteral("year"), QStringLiteral("With generate: the year of the work and punches (default 2026)."), QStringLiteral("year")},
    });
    // Handles --help and --version itself and exits for them.
    p.process(app);
    const QStringList args = p.positionalArguments();
    // Without a command, shows the help and exits with status 2.
    if (args.isEmpty())
        p.showHelp(2);
    const QString cmd = args[0];
    // Registers the core procedures before any command opens a database.
    registerCoreProcedures();
    try {
        // Resolved before the command is known, so every command, version and write-udl included,
        // needs one of --sqlite, --pg or --udl.
        ConnectionInfo info = target(p);
        if (cmd == QLatin1String("create")) {
            if (p.isSet(QStringLiteral("group")) && info.engine != Engine::SQLite)
                die(QStringLiteral("--group is for a SQLite file"));
            // asked first, so that a cancelled prompt leaves nothing half built
            const QString adminPassword = p.isSet(QStringLiteral("demo")) ? QString() : newPassword(p);
            NewDatabase how;
            how.demo = p.isSet(QStringLiteral("demo"));
            how.adminPassword = adminPassword;
            how.fileGroup = p.value(QStringLiteral("group"));
            // Progress lines are printed as they arrive.
            CreateDatabase(info, how, [](const QString &line) { out() << line << '\n' << Qt::flush; });
        } else if (cmd == QLatin1String("generate")) {
            // The plan is parsed before the password prompt and the creation, so bad options fail
            // before anything is built.
            const FactoryPlan plan = generatePlan(p);
            NewDatabase how;
            how.adminPassword = newPassword(p);
            CreateDatabase(info, how, [](const QString &line) { out() << line << '\n' << Qt::flush; });
            // A fresh connection to the just-created database, with no statement time-out for the
            // long generation.
            Database db(info, schemaWork());
            out() << "generating: " << plan.size.describe() << " seed=" << plan.seed << " year=" << plan.year << '\n' << Qt::flush;
            QElapsedTimer took;
            took.start();
            GenerateFactory(db, plan, showProgress);
            out() << "generated in " << QString::number(took.elapsed() / 1000.0, 'f', 1) << " s\n";
        } else if (cmd == QLatin1String("upgrade")) {
            Database db(info, schemaWork());
            schema::upgrade(db, report);
            out() << "schema is current\n";
        } else if (cmd == QLatin1String("demo")) {
            Database db(info, schemaWork());
            // Upgrades the schema first, then loads the demo rows and makes sure 'admin' exists
            // with an empty password.
            schema::upgrade(db, report);
            schema::loadDemo(db, report);
            EnsureAdmin(db, QString(), [](const QString &line) { out() << line << '\n'; });
        } else if (cmd == QLatin1String("version")) {
            // Default options: reading versions needs no long statements.
            Database db(info);
            const auto have = schema::databaseVersions(db);
            const auto want = schema::programVersions();
            out() << "area            database  program\n";
            // Program areas first, then any area only the database has; an area missing on one
            // side prints as 0 there.
            QStringList areas = want.keys();
            for (const QString &a : have.keys())
                if (!areas.contains(a))
                    areas << a;
            for (const QString &a : areas)
                out() << a.leftJustified(16) << QString::number(have.value(a)).rightJustified(8) << "  "
                      << QString::number(want.value(a)).rightJustified(7) << '\n';
        } else if (cmd == QLatin1String("set-password")) {
            if (args.size() < 2)
                die(QStringLiteral("set-password USER"));
            Database db(info);
            // Refused before any write to a newer schema.
            refuseNewerSchema(db);
            const int n = db.exec(QStringLiteral("UPDATE TSysUser SET Pwd = ? WHERE UserCode = ?"),
                                  {hashPassword(newNonEmptyPassword(p)), args[1]});
            // No row matched, so no such user exists.
            if (n == 0)
                die(QStringLiteral("no user %1").arg(args[1]));
            out() << "password of " << args[1] << " set\n";
        } else if (cmd != QLatin1String("write-udl")) {
            die(QStringLiteral("unknown command %1").arg(cmd));
        }
        // Also runs after any other command when --write-udl is given. The path comes from that
        // option, otherwise from the second positional argument, otherwise Connection.udl.
        if (p.isSet(QStringLiteral("write-udl")) || cmd == QLatin1String("write-udl")) {
            const QString path = p.isSet(QStringLiteral("write-udl")) ? p.value(QStringLiteral("write-udl"))
                                                                      : args.value(1, QStringLiteral("Connection.udl"));
            // Made absolute so the written file still finds the database from any working
            // directory.
            if (info.engine == Engine::SQLite)
                info.dataSource = QFileInfo(info.dataSource).absoluteFilePath();
            info.writeFile(path);
            out() << "wrote " << path << '\n';
        }
    } catch (const DbError &e) {
        die(e.text());
    } catch (const std::exception &e) {
        die(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
