// One of many clients started at once by tst_concurrency. It works through
// the product's own code on its own connection: the main window's message
// poll every second, the ticket registration window (look-up and save),
// serial numbers and blocks, and approving material receipts that the other
// clients approve too. Rounds start on the same beats in every client, so
// that they meet on the same tickets and bills.
//
//   concurrency_worker <udl> <index> <clients> <seconds> <rounds>
//
// The password comes from PGPASSWORD, never from the command line. The worker
// prints "ready", waits for a line on standard input, works, and prints one
// JSON object with what it did and saw.
#include "billposting.h"
#include "concurrencyplan.h"
#include "db/database.h"
#include "dm.h"
#include "messagestore.h"
#include "piecework.h"
#include "db/procedures.h"
#include "recordingsink.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

using namespace qorvan;

namespace {

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6) {
        QTextStream(stderr) << "usage: concurrency_worker <udl> <index> <clients> <seconds> <rounds>\n";
        return 2;
    }
    using namespace qorvan::test::conc;
    const int me = a[2].toInt(), clients = a[3].toInt(), seconds = a[4].toInt(), rounds = a[5].toInt();
    const QString user = userCode(me), employee = employeeCode(me);

    std::unique_ptr<TDM> dm;
    try {
        dm = std::make_unique<TDM>(std::make_unique<db::Database>(db::ConnectionInfo::parse(a[1])));
    } catch (const db::DbError &e) {
        QTextStream(stderr) << e.text() << '\n';
        return 1;
    }
    db::Database &conn = TDM::connection();
    db::registerCoreProcedures();
    test::RecordingSink sink;   // the window's refusals at save come as a message
    QJsonArray scans, saveMs, serials, serialMs, approvals, received, pollMs, errors;
    int sent = 0;

    production::TMfrPieceWorkRegByTicketForm window;
    window.Date_Register->setDate(QDate::currentDate());
    window.Edit_EmployeeCode->setText(employee);
    window.employeeEntered();
    if (window.employee() != employee) {
        QTextStream(stderr) << "employee " << employee << " not chosen: " << sink.texts.join(QLatin1Char('|')) << '\n';
        return 1;
    }

    QTextStream out(stdout);
    out << "ready\n";
    out.flush();
    std::string go;
    std::getline(std::cin, go);   // every client starts on the parent's word

    QElapsedTimer clock;
    clock.start();
    const qint64 endMs = qint64(seconds) * 1000;

    // the main window's poll: its look-up, then each sender's messages in turn
    QTimer poll;
    poll.setInterval(1000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        try {
            QElapsedTimer t;
            t.start();
            const QStringList senders = UnreadSenders(user);
            pollMs.append(msSince(t));
            for (const QString &s : senders)
                while (const std::optional<TMessage> m = TakeNextUnreadMessage(s, user))
                    received.append(m->TheNum);
        } catch (const db::DbError &e) {
            errors.append(QStringLiteral("poll: ") + e.text());
        }
    });
    poll.start();

    const inventory::BillKind &kind = inventory::billKind(QStringLiteral("TMtrPurchaseReceiveForm"));
    int round = 0;
    QTimer beat;
    beat.setSingleShot(true);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (clock.elapsed() >= endMs || round >= rounds) {
            app.quit();
            return;
        }
        // scans of this round, the shared ones among the client's own
        const QStringList tickets = roundTickets(me, round, rounds);
        QStringList pending;
        for (const QString &code : tickets) {
            const int listedBefore = window.List_Refused->count();
            QElapsedTimer t;
            t.start();
            window.RegisterTicket(code);
            const double ms = msSince(t);
            QJsonObject s{{QStringLiteral("t"), code}, {QStringLiteral("ms"), ms}};
            if (window.List_Refused->count() > listedBefore) {
                const QString why = window.List_Refused->item(0)->text();
                s.insert(QStringLiteral("o"), why.contains(QStringLiteral("已经被登记过")) ? QStringLiteral("refused") : QStringLiteral("error"));
                s.insert(QStringLiteral("why"), why);
                scans.append(s);
            } else if (window.listed(code.left(9), code.mid(9))) {
                pending << code;
                scans.append(s);   // its outcome comes with the save
            } else {
                s.insert(QStringLiteral("o"), QStringLiteral("error"));
                s.insert(QStringLiteral("why"), window.Label_LastCode->text());
                scans.append(s);
            }
        }
        sink.texts.clear();
        QElapsedTimer t;
        t.start();
        const bool saved = window.saveRows(false);
        saveMs.append(msSince(t));
        const QString told = sink.texts.join(QLatin1Char('\n'));
        for (int i = scans.size() - int(tickets.size()); i < scans.size(); ++i) {
            QJsonObject s = scans[i].toObject();
            if (s.contains(QStringLiteral("o")))
                continue;
            const QString code = s.value(QStringLiteral("t")).toString();
            if (!saved) {
                s.insert(QStringLiteral("o"), QStringLiteral("error"));
                s.insert(QStringLiteral("why"), told);
            } else if (told.contains(QStringLiteral("工票条码") + code + QStringLiteral("已经被登记过"))) {
                s.insert(QStringLiteral("o"), QStringLiteral("refused"));
                s.insert(QStringLiteral("why"), QStringLiteral("at save"));
            } else {
                s.insert(QStringLiteral("o"), QStringLiteral("stored"));
            }
            scans[i] = s;
        }
        if (!saved) {
            // start the next round clean; what was lost is reported above
            window.cancelRows();
            window.Edit_EmployeeCode->setText(employee);
            window.employeeEntered();
        }

        // a serial number and a block of the shared group
        try {
            QElapsedTimer st;
            st.start();
            serials.append(db::nextSerial(conn, kSerialGroup));
            serialMs.append(msSince(st));
            const int size = 1 + (me + round) % 5;
            const qint64 first = db::takeSerialBlock(conn, kSerialGroup, size);
            for (int k = 0; k < size; ++k)
                serials.append(first + k);
        } catch (const db::DbError &e) {
            errors.append(QStringLiteral("serial: ") + e.text());
        }

        // the bill every client approves in this round
        const QString bill = roundBill(round);
        QJsonObject ap{{QStringLiteral("b"), bill}};
        try {
            inventory::approveBill(conn, kind, bill, user);
            ap.insert(QStringLiteral("o"), QStringLiteral("ok"));
        } catch (const inventory::PostingRefused &e) {
            ap.insert(QStringLiteral("o"), e.text() == QStringLiteral("单据已经审核，不能再审核！") ? QStringLiteral("refused")
                                                                                              : QStringLiteral("error"));
            ap.insert(QStringLiteral("why"), e.text());
        } catch (const db::DbError &e) {
            ap.insert(QStringLiteral("o"), QStringLiteral("error"));
            ap.insert(QStringLiteral("why"), e.text());
        }
        approvals.append(ap);

        // a word to the next client, for its poll to find
        try {
            SendMessage(user, userCode((me + 1) % clients), QStringLiteral("第%1轮").arg(round));
            ++sent;
        } catch (const db::DbError &e) {
            errors.append(QStringLiteral("send: ") + e.text());
        }

        ++round;
        // the next round on the common beat; a client running late starts at once
        beat.start(int(std::max<qint64>(0, qint64(round) * kRoundMs - clock.elapsed())));
    });
    beat.start(0);
    app.exec();
    poll.stop();
    // the last messages sent to this client are taken by one more poll
    QThread::msleep(200);
    for (const QString &s : UnreadSenders(user))
        while (const std::optional<TMessage> m = TakeNextUnreadMessage(s, user))
            received.append(m->TheNum);

    QJsonObject result{{QStringLiteral("client"), me},       {QStringLiteral("rounds"), round},
                       {QStringLiteral("scans"), scans},     {QStringLiteral("saveMs"), saveMs},
                       {QStringLiteral("serials"), serials}, {QStringLiteral("serialMs"), serialMs},
                       {QStringLiteral("approvals"), approvals}, {QStringLiteral("sent"), sent},
                       {QStringLiteral("received"), received},   {QStringLiteral("pollMs"), pollMs},
                       {QStringLiteral("errors"), errors}};
    out << QJsonDocument(result).toJson(QJsonDocument::Compact) << '\n';
    return 0;
}
