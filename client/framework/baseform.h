#pragma once
#include <QDialog>
#include <QPointer>

class QFrame;
class QPushButton;

namespace qorvan {

// Root of the program's own windows: remembered size, screen language,
// colours and the Enter key. Child windows (inside the main window) and
// modal dialogs are both built on it.
class TBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);
    ~TBaseForm() override;

    // The component name: the class name without its leading 'T'. It names
    // the window's settings file "<FormKey>.onf".
    QString FormKey;
    QString componentName() const;

    static const QColor &windowColour();   // RGB (254, 251, 239)
    static const QColor &panelColour();    // RGB (253, 250, 240)

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // Enter pressed in one of the window's controls; true when handled.
    // By default: Tab in a grid, a line break in a multi-line box, else the
    // next control.
    virtual bool enterPressed(QWidget *focus);

private:
    void saveSize();
    bool m_created = false;
    bool m_sizeSaved = false;
};

// OK / Cancel window: content in PanelD, the buttons in PanelH.
class TBaseDialogForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TBaseDialogForm(QWidget *parent = nullptr);

    QWidget *PanelD;
    QFrame *PanelH;
    QPushButton *BitBtn_OK;
    QPushButton *BitBtn_Cancel;
};

} // namespace qorvan
