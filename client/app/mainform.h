#pragma once
#include <QIcon>
#include <QMainWindow>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLibrary;
class QMdiArea;
class QMenu;
class QTimer;

namespace qorvan {

class ModuleServer;

// The program's icon: its windows and child windows carry it.
QIcon ClientIcon();

// The multi-document frame: the menu, the navigator, the status bar with
// the user and the clock, message polling and module dispatch.
class TProductSheduleForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TProductSheduleForm(QWidget *parent = nullptr);
    ~TProductSheduleForm() override;
    QMdiArea *mdiArea() const { return m_mdi; }

    QTimer *Timer1;
    QString statusText(int panel) const;
    // Where type '1' modules are looked for: "Modules" beside the program, or
    // the private library folder of an installation.
    QString modulesFolder;
    int moduleHandleCount() const { return int(m_modules.size()); }
    ModuleServer *moduleServer() const { return m_server; }
    bool backgroundPictureShown() const;

    // A plug-in file name as the Modules folder can hold it: no folder part.
    static bool IsBareFileName(const QString &name);
    // "关于": the program's name, version and the database it works on.
    static QString aboutText();

public slots:
    // One poll: the clock; then, unless a received-message window is open,
    // one look-up of this user's unread senders and one received-message
    // window per sender in turn. Deleting a user takes their messages along,
    // so the poll never looks at anyone else's rows.
    void TimerTick();
    // Opens module N of TSysModule: a window by name or a plug-in library.
    void DispatchModule(int moduleId);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenu();
    void fillWindowMenu();
    void arrangeIcons();
    // Tiles or cascades the child windows without changing the frame.
    void keepFrame(const std::function<void()> &arrange);
    void showAbout();
    void openMail();
    void loadModuleLibrary(const QString &unitName);
    bool closeOtherWindows();
    void releaseModules();
    void showNextSender();

    QMdiArea *m_mdi;
    QMenu *m_windowMenu = nullptr;
    QList<QLabel *> m_panels;
    QSqlDatabase m_connection;        // handed to plug-ins
    std::vector<std::unique_ptr<QLibrary>> m_modules;
    ModuleServer *m_server;
    bool m_shown = false;
    bool m_polling = false;
    QStringList m_senders;            // waiting for their received-message window
    bool m_loggedOut = false;
};

} // namespace qorvan
