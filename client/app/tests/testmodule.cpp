// A plug-in module as a third party would write it, for the dispatch tests.
#include <qorvan/module.h>

#include <QApplication>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Its code lives in this library: the client must free it before letting
// the library go.
class ModuleWindow : public QLabel {
public:
    using QLabel::QLabel;
    ~ModuleWindow() override { qApp->setProperty("testModuleWindowsFreed", qApp->property("testModuleWindowsFreed").toInt() + 1); }
};

} // namespace

void LoadModule(QApplication *app, QSqlDatabase *connection)
{
    const int calls = app->property("testModuleCalls").toInt() + 1;
    app->setProperty("testModuleCalls", calls);
    QSqlQuery q(*connection);
    app->setProperty("testModuleUsers",
                     q.exec(QStringLiteral("SELECT COUNT(*) FROM TSysUser")) && q.next() ? q.value(0).toInt() : -1);
    auto *w = new ModuleWindow(QStringLiteral("module window %1").arg(calls));
    w->setObjectName(QStringLiteral("TestModuleWindow"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}
