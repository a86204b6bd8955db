#pragma once
// What every window test shares: a private settings folder, a fresh
// database with the data module over it, the message sink that answers from
// a queue (RecordingSink, one per test function), and driving the next modal
// dialog without ever waiting on it.
#include "dm.h"
#include "recordingsink.h"
#include "settings.h"
#include "testdb.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace qorvan::test {

class WindowFixture {
public:
    QTemporaryDir settings;
    std::unique_ptr<TestDb> testDb;
    std::unique_ptr<TDM> dm;
    QTemporaryDir &dir = settings;   // older name

    // registerArea: the area's registerForms / registerProcedures, if any.
    void start(const std::function<void()> &registerArea = {})
    {
        setSettingsFolder(settings.path());
        testDb = std::make_unique<TestDb>();
        dm = std::make_unique<TDM>(testDb->db());
        if (registerArea)
            registerArea();
    }
    void stop()
    {
        dm.reset();
        testDb.reset();
    }
    db::Database &db() { return testDb->db(); }
    // The first column of a query as a number.
    int count(const QString &sql, const QVariantList &binds = {}) { return db().scalar(sql, binds).toInt(); }
    // The rows of a table, optionally under a condition with bound values.
    int rows(const QString &table, const QString &where = {}, const QVariantList &binds = {})
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                     binds);
    }
};

// How long onModal looks for the dialog: tries, 10 ms apart after the first.
inline constexpr int kModalTries = 300;

// Runs act on the next modal dialog of type T once it is up. A dialog that
// act leaves open (a failed check returns early) is rejected, so that a
// failure never leaves a test waiting; when no such dialog comes up within
// the tries, nothing is done.
template <class T = QDialog> void onModal(std::function<void(T *)> act, int triesLeft = kModalTries)
{
    QTimer::singleShot(triesLeft == kModalTries ? 0 : 10, [act, triesLeft] {
        QPointer<T> d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!d) {
            if (triesLeft > 0)
                onModal<T>(act, triesLeft - 1);
            return;
        }
        act(d);
        if (d && d->isVisible())
            d->reject();
    });
}

template <class T> void onNextModal(std::function<void(T *)> act, int triesLeft = kModalTries)
{
    onModal<T>(std::move(act), triesLeft);
}

// With QORVAN_SHOTS set to a folder, the window is rendered there as name.png.
inline void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QORVAN_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace qorvan::test
