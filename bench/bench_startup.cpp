// Start-up of the client up to its log-in dialog against a bare Qt program
// that shows one dialog, both as whole processes. On a generated factory the
// client opens the factory (its look-up tables behind the log-in); the list
// of users gets the same 40 as the own fixture, added for the run. The
// client stops at the log-in dialog: there is no unattended log-in to go
// on to the main window with.
#include "benchutil.h"
#include "procedures.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

using namespace qorvan;

namespace {

// our users, so that they and any a broken run left are taken out
const QString kMark = QStringLiteral("bench_startup");

void runOnce(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::databaseReachable())
        return 1;
    bench::BenchDb t(true);
    db::Database &db = t.db();
    // a believable set of users for the list
    db.exec(QStringLiteral("DELETE FROM TSysUser WHERE Remark = ?"), {kMark});
    for (int i = 0; i < 40; ++i) {
        const QString code = QStringLiteral("u%1").arg(i);
        db.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Remark) SELECT ?, ?, ?"
                               " WHERE NOT EXISTS (SELECT 1 FROM TSysUser WHERE UserCode = ?)"),
                {code, QStringLiteral("用户%1").arg(i), kMark, code});
    }
    QTemporaryDir dir;
    const QString udl = dir.filePath(QStringLiteral("Connection.udl"));
    db.info().writeFile(udl);
    const QString bin = QCoreApplication::applicationDirPath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QORVAN_EXIT_AT_LOGIN"), QStringLiteral("1"));
    env.insert(QStringLiteral("QORVAN_SETTINGS"), dir.filePath(QStringLiteral("lib")));
    // alternate the two so that load from elsewhere falls on both alike
    const int runs = 15;
    std::vector<double> bare, bareConnected, ours;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(bench::bestMs(1, [&] { runOnce(bin + QStringLiteral("/bench_bare_dialog"), {}, env); }));
        bareConnected.push_back(bench::bestMs(1, [&] { runOnce(bin + QStringLiteral("/bench_bare_dialog"), {udl}, env); }));
        ours.push_back(bench::bestMs(1, [&] { runOnce(bin + QStringLiteral("/qorvan"), {QStringLiteral("--udl"), udl}, env); }));
    }
    for (auto *v : {&bare, &bareConnected, &ours})
        std::sort(v->begin(), v->end());
    bench::printRatio(QStringLiteral("median start to the log-in dialog (%1 runs), against a bare dialog").arg(runs),
                      ours[runs / 2], bare[runs / 2], QStringLiteral("goal at most 2"));
    bench::printRatio(QStringLiteral("the same, against a bare dialog that also opens the database"), ours[runs / 2],
                      bareConnected[runs / 2]);
    db.exec(QStringLiteral("DELETE FROM TSysUser WHERE Remark = ?"), {kMark});
    return 0;
}
