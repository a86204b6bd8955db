/*
 * Reads codes typed into a line edit through an event filter that the constructor installs. On
 * Enter, Return or a configured end character, the filter takes the trimmed text, clears the box
 * and queues the code. drain then runs the handler for each queued code in order, and a call made
 * while it is already running only adds to the queue.
 */
#include "scaninput.h"
#include "messages.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qorvan {

namespace {
const char *const kScanBox = "qorvanScanInput";
}

TScanInput::TScanInput(QLineEdit *edit, Handler handler) : QObject(edit), m_edit(edit), m_handler(std::move(handler))
{
    // The property marks the box, so handles() can tell from the widget alone that its Enter is
    // taken here.
    m_edit->setProperty(kScanBox, true);
    m_edit->installEventFilter(this);
}

bool TScanInput::handles(const QWidget *w)
{
    return w && w->property(kScanBox).toBool();
}

bool TScanInput::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != m_edit || e->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // A key ends a code only if the text it types is found in m_end, so with no end characters set
    // only Enter and Return end one.
    const bool end = !enter && !key->text().isEmpty() && !m_end.isEmpty() && m_end.contains(key->text());
    if (!enter && !end)
        return false;
    const QString code = m_edit->text().trimmed();
    m_edit->clear();
    if (!code.isEmpty())
        submit(code);
    // The key is consumed even when the box was empty, so an end character is never typed into the
    // box.
    return true;
}

void TScanInput::submit(const QString &code)
{
    m_queue.enqueue(code);
    drain();
}

void TScanInput::drain()
{
    // a code submitted from inside the handler waits for the loop below
    if (m_busy)
        return;
    m_busy = true;
    while (!m_queue.isEmpty()) {
        const QString code = m_queue.dequeue();
        RunGuarded([&] { m_handler(code); });
    }
    m_busy = false;
}

} // namespace qorvan
