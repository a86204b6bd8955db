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
#include "messages.h"
#include "seldialogs.h"
#include "showform.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <functional>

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

// Answers every box with its default: nothing may wait for a person.
class QuietSink : public MessageSink {
public:
    QMessageBox::StandardButton show(QMessageBox::Icon, const QString &, const QString &, QMessageBox::StandardButtons,
                                     QMessageBox::StandardButton defaultButton) override
    {
        return defaultButton;
    }
};

// The pick lists open modally from the selection functions: each one's
// texts are written as it comes up, and it is closed again. A list whose
// table this database does not have yet is left for a later build.
int writePickLists(const QString &folder)
{
    int failed = 0;
    int lists = 0;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || d->property("qorvanTextsWritten").toBool())
            return;
        d->setProperty("qorvanTextsWritten", true);
        failed += writeTexts(folder, d);
        ++lists;
        d->reject();
    });
    watch.start();
    QString a, b;
    QStringList codes;
    const std::function<bool()> calls[] = {
        [&] { return SelectCustomer(a, b); }, [&] { return SelectSupplier(a, b); },
        [&] { return SelectEmployee(a, b); }, [&] { return SelectMaterial(a); },
        [&] { return SelectStyle(a, b); }, [&] { return SelectStyleCode(a); },
        [&] { return SelectCutBed(a); }, [&] { return SelectManufacture(a); },
        [&] { return SelectManufDraw(a); }, [&] { return SelectManufReturn(a); },
        [&] { return SelectPurchaseOrder(a); }, [&] { return SelectPurchaseReceive(a); },
        [&] { return SelectPurchaseReturn(a); }, [&] { return SelectTransfer(a); },
        [&] { return SelectAdjust(a); }, [&] { return SelectConvert(a); },
        [&] { return SelectSendOut(a); }, [&] { return SelectSendOutReturn(a); },
        [&] { return SelectSaleOrder(a); }, [&] { return SelectShipment(a); },
        [&] { return SelectPacking(a); }, [&] { return SelectInvoice(a); },
        [&] { return SelectTemplate(a); }, [&] { return SelectPurchaseOrderLines(a, codes); },
        [&] { return SelectMRPLines(codes); }, [&] { return SelectWorkClasses(codes); },
        [&] { return SelectEmployees(codes); }, [&] { return SelectMaterials(codes); },
        [&] { return SelectMaterialClasses(codes); }, [&] { return SelectWareHouses(codes); },
        [&] { return SelectProcesses(codes); },
    };
    for (const auto &call : calls) {
        try {
            call();
        } catch (const std::exception &) {
            // its table is not built yet
        }
    }
    QTextStream(stdout) << "screen texts of " << lists << " pick lists\n";
    return failed;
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
        QuietSink quiet;
        setMessageSink(&quiet);
        failed += writePickLists(folder);
        setMessageSink(nullptr);
        frame.close();
        QTextStream(stdout) << "screen texts of " << windows << " windows in " << folder << '\n';
    } catch (const std::exception &e) {
        err << "qorvan-screentexts: " << QString::fromLocal8Bit(e.what()) << '\n';
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
