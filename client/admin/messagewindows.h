#pragma once
#include "baseform.h"
#include "db/dataset.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTimer;
class QAction;
class QMdiSubWindow;

namespace qorvan {

namespace db {
class DataSetModel;
}

// "收到信息": the unread messages of one sender, a reply and the history.
class TMessageManage : public TBaseForm {
    Q_OBJECT
public:
    explicit TMessageManage(QWidget *parent = nullptr);
    ~TMessageManage() override;
    void setOtherUser(const QString &userCode, const QString &userName);
    const QString &otherUser() const { return m_other; }
    bool historyOpen() const { return m_historyOpen; }
    // Received-message windows of a sender that exist now; the main
    // window's polling waits while there is one.
    static int openCount();

    static constexpr int HistoryHeight = 118;
    static constexpr int HistoryCount = 20;

    QLineEdit *Edit_UserCode;
    QLineEdit *Edit_UserName;
    QPlainTextEdit *Memo_Reply;
    QPlainTextEdit *Memo_History;
    QPushButton *BitBtn_Send;
    QPushButton *BitBtn_Next;
    QPushButton *BitBtn_Close;
    QPushButton *BitBtn_Reply;
    QPushButton *BitBtn_History;
    QTimer *Timer1;

public slots:
    void sendClicked();
    void nextClicked();
    void replyClicked();
    void historyClicked();
    void timerTick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

private:
    void showNextMessage();
    void fillHistory();
    void setHistoryOpen(bool open, bool resizeWindow);
    QString m_other;
    QString m_shown;            // the received text last put into Memo_Reply
    bool m_historyOpen = true;
    bool m_started = false;
};

// "信息管理": who is on line, today's messages, conversations and, for an
// administrator, every message.
class TMessageManageAll : public TBaseForm {
    Q_OBJECT
public:
    explicit TMessageManageAll(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabSheet_Today;
    QWidget *TabSheet_Manage;
    QWidget *TabSheet_All;
    QPlainTextEdit *Memo_Today;
    QListWidget *ListView_User;
    QTableView *DBGrid_Talk;
    QPlainTextEdit *DBMemo_Talk;
    QTableView *DBGrid_All;
    QPlainTextEdit *DBMemo_All;
    QAction *N_Delete;
    QTimer *Timer1;
    db::DataSet ClientDataSet_Talk;
    db::DataSet QueryAll;

    QString selectedUser() const;

public slots:
    void fillUserList();
    void showTodaysMessages();
    void pageChanged(int index);
    void showConversation();
    void deleteSelected(bool fromPopup);

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void userDoubleClicked(QListWidgetItem *item);
    db::DataSetModel *m_talkModel;
    db::DataSetModel *m_allModel;
    bool m_backgroundDone = false;
    QPointer<QMdiSubWindow> m_lastActive;
};

// "发送消息": sends a prepared text to a chosen user.
class TSendWorkMessage : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TSendWorkMessage(QWidget *parent = nullptr);
    void setText(const QString &text);

    QComboBox *ComboBox_User;
    QPlainTextEdit *Memo_Content;

public slots:
    void okClicked();
};

// The received-message window of one sender, modal to the user and freed
// when closed. It returns at once: no event loop is nested in the caller.
TMessageManage *ShowReceivedMessages(const QString &senderCode);
// The work-message dialog with a prepared text; true when it was sent.
bool SendWorkMessage(const QString &text);

} // namespace qorvan
