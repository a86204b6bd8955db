#pragma once
#include <QObject>
#include <QQueue>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace qorvan {

// Codes from a keyboard-wedge scanner or card reader typed into a line edit.
// A code is taken on Enter (or the device's end character), never on a
// change of the text; the box is emptied at once so that the next code can
// be typed while this one is handled. A code that arrives while the last
// one is still being handled (the handler ran an event loop: a question, a
// wait) is queued and handled after it, in order; none is dropped.
class TScanInput : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &code)>;
    // The handler runs guarded: a failure is shown and the next code follows.
    TScanInput(QLineEdit *edit, Handler handler);

    // End characters besides Enter and Return (e.g. "\t" or "*").
    void setEndCharacters(const QString &chars) { m_end = chars; }
    // Takes a code as if it had been typed and ended.
    void submit(const QString &code);
    bool busy() const { return m_busy; }
    int pending() const { return int(m_queue.size()); }
    QLineEdit *edit() const { return m_edit; }

    // Whether w is a box read by a TScanInput, whose Enter is its own.
    static bool handles(const QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void drain();
    QLineEdit *m_edit;
    Handler m_handler;
    QString m_end;
    QQueue<QString> m_queue;
    bool m_busy = false;
};

} // namespace qorvan
