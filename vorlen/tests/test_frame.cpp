/*
 * Tests the frame encoder and the streaming FrameReceiver. The reply helper builds wire bytes by
 * hand: the sync pair, destination, source, length, payload and an XOR check. run feeds those
 * bytes to a fresh receiver in slices of a chosen size and records each delivered payload and
 * source, plus the status left after the last byte. The data-driven receiver rows compare those
 * results with the expected payloads and status, so every row uses the same receiver setup as run.
 */
#include "frame.h"

#include <QtTest>

using namespace vorlen;

namespace {

// Own address given to every receiver here; replies whose destination differs in either byte are
// dropped.
constexpr std::uint16_t kHost = 0x0102;

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// A reply written out by hand from the frame table: sync, destination,
// source, length, payload, XOR check over everything after the sync.
QByteArray reply(std::uint16_t dest, std::uint16_t src, const QByteArray& payload, int checkDelta = 0)
{
    // Each 16-bit field goes out high byte first, so destination 0x0102 becomes 01 02.
    QByteArray body;
    body.append(char(dest >> 8)).append(char(dest & 0xFF));
    body.append(char(src >> 8)).append(char(src & 0xFF));
    body.append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
    body.append(payload);
    // The check covers destination through payload, not the sync pair. Example: destination
    // 0x0102, source 0x0007 and payload 16 08 give 01^02^00^07^00^02^16^08 = 0x18.
    char check = 0;
    for (char c : body)
        check ^= c;
    // checkDelta flips bits of the finished check byte only, so a row can spoil the check while
    // the rest of the frame stays well formed; 0 leaves it correct.
    return QByteArray("\xAB\xAB", 2) + body + char(check ^ checkDelta);
}

struct Result {
    QList<QByteArray> payloads;
    QList<int> sources;
    int status;
};

// A chunk of 0 or less feeds the whole input in one call; otherwise slices of chunk bytes, the
// last one shorter. Example: two frames of 11 and 14 bytes split in threes are eight feeds of 3
// and one of 1.
Result run(const QByteArray& input, int chunk)
{
    FrameReceiver rx;
    rx.set_own_address(kHost);
    Result r;
    const auto deliver = [&](const Frame& f) {
        r.payloads.append(QByteArray(reinterpret_cast<const char*>(f.payload.data()), qsizetype(f.payload.size())));
        r.sources.append(f.source);
    };
    const auto* p = reinterpret_cast<const std::uint8_t*>(input.constData());
    const std::size_t step = chunk > 0 ? std::size_t(chunk) : std::size_t(input.size());
    // With an empty input the loop never runs, so a step of zero cannot spin here.
    for (std::size_t i = 0; i < std::size_t(input.size()); i += step)
        rx.feed(p + i, std::min(step, std::size_t(input.size()) - i), deliver);
    // Status is read once, after all feeds, so it reflects only the last thing the receiver saw.
    r.status = rx.status();
    return r;
}

} // namespace

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    // The request is destination 0001, source 0000 and payload 01 02. The encoder puts 0F 0F and
    // the AB AB sync in front and inserts length 0002 after the addresses. The check is
    // 00^01^00^00^00^02^01^02 = 00.
    void encodesTheWorkedExample()
    {
        const Bytes request{0x00, 0x01, 0x00, 0x00, 0x01, 0x02};
        const auto frame = encode_frame(request);
        QVERIFY(frame);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(frame->data()), qsizetype(frame->size())),
                 hex("0F0FABAB000100000002010200"));
    }

    // The encoder needs at least the four address bytes. The payload is what follows them, and it
    // may be at most 0xFFFF bytes, the most the 16-bit length can hold.
    void encodeRefusesWhatTheLengthCannotCarry()
    {
        QVERIFY(!encode_frame(Bytes{0x00, 0x01, 0x00}));
        QVERIFY(encode_frame(Bytes(4 + 0xFFFF, 0x55)));
        QVERIFY(!encode_frame(Bytes(4 + 0x10000, 0x55)));
    }

    // Expected statuses are 7 when the last frame was delivered, 2 after a frame addressed
    // elsewhere, 4 after a failed check and 1 for input that held no frame.
    void receiver_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<int>("status");

        const QByteArray good = reply(kHost, 0x0007, hex("1608"));
        const QByteArray second = reply(kHost, 0x0009, hex("1E00000102"));
        QTest::newRow("good frame") << good << 0 << QList<QByteArray>{hex("1608")} << 7;
        QTest::newRow("good frame, byte by byte") << good << 1 << QList<QByteArray>{hex("1608")} << 7;
        QTest::newRow("preamble in front") << hex("0F0F") + good << 0 << QList<QByteArray>{hex("1608")} << 7;
        // Only the high byte differs from kHost, and the next row changes only the low byte, so
        // both bytes are compared.
        QTest::newRow("wrong address, high byte") << reply(0x0202, 7, hex("1608")) << 0 << QList<QByteArray>{} << 2;
        QTest::newRow("wrong address, low byte") << reply(0x0103, 7, hex("1608")) << 0 << QList<QByteArray>{} << 2;
        QTest::newRow("bad check") << reply(kHost, 7, hex("1608"), 0x40) << 0 << QList<QByteArray>{} << 4;
        QTest::newRow("two frames in one read")
            << good + second << 0 << QList<QByteArray>{hex("1608"), hex("1E00000102")} << 7;
        QTest::newRow("two frames, split in threes")
            << good + second << 3 << QList<QByteArray>{hex("1608"), hex("1E00000102")} << 7;
        QTest::newRow("noise around a frame")
            << hex("00FFAB12AB") + good + hex("55AA") << 0 << QList<QByteArray>{hex("1608")} << 7;
        // Fed byte by byte, the AB pairs inside the payload do not restart the frame; once the
        // header is read, the length decides where the payload ends.
        QTest::newRow("sync bytes inside the payload")
            << reply(kHost, 7, hex("ABABABAB0102")) << 1 << QList<QByteArray>{hex("ABABABAB0102")} << 7;
        // A check off by one bit drops that frame. The good frame right behind it is still found,
        // and the final status comes from it.
        QTest::newRow("bad frame then good frame")
            << reply(kHost, 7, hex("1608"), 1) + good << 0 << QList<QByteArray>{hex("1608")} << 7;
        QTest::newRow("noise only") << hex("0102030405AB00AB") << 0 << QList<QByteArray>{} << 1;
        // An empty payload is a frame like any other: the check byte follows
        // the length at once and nothing accumulates.
        QTest::newRow("L=0 then a good frame")
            << reply(kHost, 7, QByteArray()) + good << 0 << QList<QByteArray>{QByteArray(), hex("1608")} << 7;
        // Record lists pass 2 KiB: 228 punch records and their code byte.
        const QByteArray records(1 + 228 * 9, '\x5A');
        // This frame is 2 + 6 + 2053 + 1 = 2062 bytes; with the good frame after it, 2073 bytes,
        // which the next row feeds as four slices of 500 and one of 73.
        QTest::newRow("reply of 228 records") << reply(kHost, 7, records) + good << 0
                                              << QList<QByteArray>{records, hex("1608")} << 7;
        QTest::newRow("reply of 228 records, split in 500s") << reply(kHost, 7, records) + good << 500
                                                             << QList<QByteArray>{records, hex("1608")} << 7;
        // 65535 payload bytes, so this frame is 65544 bytes on the wire.
        const QByteArray largest(0xFFFF, '\xA5');
        QTest::newRow("largest payload the length allows")
            << reply(kHost, 7, largest) + good << 0 << QList<QByteArray>{largest, hex("1608")} << 7;
        // A bad check on the largest frame discards all 65535 buffered bytes, and the receiver
        // still delivers the frame that follows.
        QTest::newRow("largest payload, bad check")
            << reply(kHost, 7, largest, 0x01) + good << 0 << QList<QByteArray>{hex("1608")} << 7;
    }

    void receiver()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, chunk);
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(int, status);
        const Result r = run(input, chunk);
        QCOMPARE(r.payloads, payloads);
        QCOMPARE(r.status, status);
    }

    // The source field reaches the callback unchanged, here 0xBEEF.
    void deliversTheSourceAddress()
    {
        const Result r = run(reply(kHost, 0xBEEF, hex("03BEEF")), 0);
        QCOMPARE(r.sources, QList<int>{0xBEEF});
    }

    // Reset after six bytes, the sync pair plus both addresses, throws away the partial header.
    // The remaining bytes 00 02 16 08 18 hold no sync pair, so nothing is delivered until the
    // whole frame is fed again.
    void resetDropsAHalfFrame()
    {
        FrameReceiver rx;
        rx.set_own_address(kHost);
        int delivered = 0;
        const auto count = [&](const Frame&) { ++delivered; };
        const QByteArray good = reply(kHost, 7, hex("1608"));
        rx.feed(reinterpret_cast<const std::uint8_t*>(good.constData()), 6, count);
        rx.reset();
        rx.feed(reinterpret_cast<const std::uint8_t*>(good.constData()) + 6, std::size_t(good.size() - 6), count);
        QCOMPARE(delivered, 0);
        rx.feed(reinterpret_cast<const std::uint8_t*>(good.constData()), std::size_t(good.size()), count);
        QCOMPARE(delivered, 1);
    }
};

// Generates a main without an application object that runs the slots above.
QTEST_APPLESS_MAIN(TestFrame)
#include "test_frame.moc"
