#pragma once
#include "dm.h"
#include "settings.h"
#include "testdb.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

namespace qorvan::test {

// What window tests share: a private settings folder, a fresh database and
// the data module over it.
struct FormFixture {
    QTemporaryDir dir;
    std::unique_ptr<TestDb> testDb;
    std::unique_ptr<TDM> dm;

    void start()
    {
        setSettingsFolder(dir.path());
        testDb = std::make_unique<TestDb>();
        dm = std::make_unique<TDM>(testDb->db());
    }
    void stop()
    {
        dm.reset();
        testDb.reset();
    }
    db::Database &db() { return testDb->db(); }
    int count(const QString &sql, const QVariantList &binds = {}) { return db().scalar(sql, binds).toInt(); }
};

// Acts on the next modal dialog of type T once it is up, so that a test
// never blocks on one.
template <class T = QDialog> void onModal(std::function<void(T *)> act)
{
    QTimer::singleShot(0, [act] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget()))
            act(d);
        else
            onModal<T>(act);
    });
}

} // namespace qorvan::test
