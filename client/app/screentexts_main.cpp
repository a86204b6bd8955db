// Writes the screen-text files the client ships: one "<window>.onf" per
// window with its own texts in [LG1] and their traditional form in [LG2].
// Every window is built and shown off screen on a scratch database, and its
// texts are read exactly as ApplyScreenTexts reads them, so the files follow
// the windows wherever they change.
#include "chinese.h"
#include "clientforms.h"
#include "connectiondialog.h"
#include "db/database.h"
#include "db/schema.h"
#include "dm.h"
#include "formregistry.h"
#include "loginform.h"
#include "mainform.h"
#include "print/preview.h"
#include "screentexts.h"
#include "settings.h"
#include "showform.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace qorvan;

namespace {

int writeTexts(const QString &folder, QWidget *w)
{
    if (w->objectName().isEmpty())
        if (auto *f = qobject_cast<TBaseForm *>(w))
            w->setObjectName(f->componentName());
    const QList<ScreenText> texts = CollectScreenTexts(w);
    const QString path = QDir(folder).filePath(w->objectName() + QStringLiteral(".onf"));
    QFile::remove(path);
    QSettings out(path, QSettings::IniFormat);
    for (const char *lang : {"LG1", "LG2"}) {
        out.beginGroup(QString::fromLatin1(lang));
        for (const ScreenText &t : texts)
            out.setValue(t.key, qstrcmp(lang, "LG2") == 0 ? toTraditional(t.text) : t.text);
        out.endGroup();
    }
    out.sync();
    return out.status() == QSettings::NoError ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    // the module server of the frame listens in a folder of its own
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(scratch.path()));
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: qorvan-screentexts OUTPUT-FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder) || !scratch.isValid()) {
        err << "qorvan-screentexts: cannot write into " << folder << '\n';
        return 1;
    }
    // nothing the user or an earlier run wrote may colour the texts
    setSettingsFolder(scratch.filePath(QStringLiteral("settings")));
    setShippedTextsFolder(QString());

    int failed = 0;
    try {
        db::ConnectionInfo info;
        info.engine = db::Engine::SQLite;
        info.dataSource = scratch.filePath(QStringLiteral("texts.db"));
        db::Database::Options options;
        options.createIfMissing = true;
        auto conn = std::make_unique<db::Database>(info, options);
        db::schema::upgrade(*conn);
        TDM dm(std::move(conn));
        RegisterClientForms();

        TProductSheduleForm frame;
        frame.Timer1->stop();
        frame.show();
        failed += writeTexts(folder, &frame);
        int windows = 1;
        for (const QString &cls : RegisteredFormClasses()) {
            QWidget *w = ShowFormByName(cls);
            if (!w) {
                err << "qorvan-screentexts: " << cls << " did not open\n";
                ++failed;
                continue;
            }
            QCoreApplication::processEvents();
            failed += writeTexts(folder, w);
            ++windows;
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                delete sub;
            else
                delete w;
        }
        // windows that are not opened by name
        {
            TNavigaterLoginForm login;
            failed += writeTexts(folder, &login);
            TConnectionForm connection(scratch.filePath(QStringLiteral("Connection.udl")));
            failed += writeTexts(folder, &connection);
            TPreviewForm preview;
            failed += writeTexts(folder, &preview);
            windows += 3;
        }
        frame.close();
        QTextStream(stdout) << "screen texts of " << windows << " windows in " << folder << '\n';
    } catch (const std::exception &e) {
        err << "qorvan-screentexts: " << QString::fromLocal8Bit(e.what()) << '\n';
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
