#pragma once
#include <QMainWindow>

class QLabel;
class QMdiArea;

namespace qorvan {

// The multi-document main window.
class TProductSheduleForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TProductSheduleForm(QWidget *parent = nullptr);
    QMdiArea *mdiArea() const { return m_mdi; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QMdiArea *m_mdi;
    QLabel *m_user;
    bool m_loggedOut = false;
};

} // namespace qorvan
