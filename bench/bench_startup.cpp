// Start-up of the client up to its log-in dialog against a bare Qt program
// that shows one dialog, both as whole processes.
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
    test::TestDb t;
    // a believable set of users for the list
    for (int i = 0; i < 40; ++i)
        t.db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) VALUES (?, ?)"),
                    {QStringLiteral("u%1").arg(i), QStringLiteral("用户%1").arg(i)});
    QTemporaryDir dir;
    const QString udl = dir.filePath(QStringLiteral("Connection.udl"));
    t.info().writeFile(udl);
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
    return 0;
}
