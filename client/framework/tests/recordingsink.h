#pragma once
#include "messages.h"

#include <QQueue>
#include <QStringList>
#include <QTest>

namespace qorvan::test {

// Records every message text and answers questions from a queue (default:
// the box's default button), so that no test ever blocks on a modal box.
class RecordingSink : public MessageSink {
public:
    RecordingSink() { setMessageSink(this); }
    ~RecordingSink() override { setMessageSink(nullptr); }
    QStringList texts;
    QStringList captions;
    QStringList details;   // one per text; empty when the box had none
    QQueue<QMessageBox::StandardButton> answers;
    int thinkMs = 0;   // events run this long before the answer, as under a real box

    QMessageBox::StandardButton show(QMessageBox::Icon, const QString &caption, const QString &text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton def) override
    {
        captions << caption;
        texts << text;
        details << QString();
        if (thinkMs > 0)
            QTest::qWait(thinkMs);
        return answers.isEmpty() ? def : answers.dequeue();
    }
    QMessageBox::StandardButton showDetailed(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                             const QString &detail, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton def) override
    {
        const QMessageBox::StandardButton b = show(icon, caption, text, buttons, def);
        details.last() = detail;
        return b;
    }
    QString last() const { return texts.isEmpty() ? QString() : texts.last(); }
};

} // namespace qorvan::test
