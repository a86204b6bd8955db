#pragma once
// What the master-data window tests share: the database fixture, driving
// the next modal dialog, and optional pictures of the windows.
#include "dm.h"
#include "masterdata.h"
#include "settings.h"
#include "testdb.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace qorvan::test {

class MasterDataFixture {
public:
    QTemporaryDir settings;
    std::unique_ptr<TestDb> t;
    std::unique_ptr<TDM> dm;

    void start()
    {
        setSettingsFolder(settings.path());
        t = std::make_unique<TestDb>();
        dm = std::make_unique<TDM>(t->db());
        masterdata::registerForms();
        masterdata::registerProcedures();
    }
    void stop()
    {
        dm.reset();
        t.reset();
    }
    db::Database &db() { return t->db(); }
    int count(const QString &table, const QString &where = {}, const QVariantList &binds = {})
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where), binds).toInt();
    }
};

// Runs act on the next modal dialog of type T once it is up; a dialog that
// act leaves open is cancelled, so that no test ever waits on it.
template <class T> void onNextModal(std::function<void(T *)> act, int triesLeft = 200)
{
    QTimer::singleShot(triesLeft == 200 ? 0 : 10, [act, triesLeft] {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!d) {
            if (triesLeft > 0)
                onNextModal<T>(act, triesLeft - 1);
            return;
        }
        act(d);
        if (d->isVisible())
            d->reject();
    });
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
