#pragma once
#include "benchutil.h"
#include "dm.h"
#include "messages.h"
#include "settings.h"

#include <QTemporaryDir>
#include <memory>

namespace qorvan::bench {

// What a window benchmark stands on: private settings, a fresh database of
// the engine asked for (or the generated factory), and the data module over it.
struct WindowBench {
    QTemporaryDir dir;
    std::unique_ptr<BenchDb> testDb;
    std::unique_ptr<TDM> dm;

    // False when the engine is not up (the reason is on standard error).
    // takesFactory: this benchmark can stand on a generated factory.
    bool start(bool takesFactory = false)
    {
        if (!databaseReachable())
            return false;
        setSettingsFolder(dir.path());
        testDb = std::make_unique<BenchDb>(takesFactory);
        dm = std::make_unique<TDM>(testDb->db());
        return true;
    }
    db::Database &db() { return testDb->db(); }
};

// Answers every box with its default, silently, keeping the texts.
class QuietSink : public MessageSink {
public:
    QStringList texts;
    QMessageBox::StandardButton show(QMessageBox::Icon, const QString &, const QString &text, QMessageBox::StandardButtons,
                                     QMessageBox::StandardButton def) override
    {
        texts << text;
        return def;
    }
};

} // namespace qorvan::bench
