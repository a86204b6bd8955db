// Request encodings and reply decodings, checked against byte strings
// written out by hand from the terminal protocol tables.
#include "commands.h"
#include "transfers.h"

#include <QtTest>

#include <climits>
#include <cstring>

using namespace vorlen;

namespace {

// Fixed scramble, communication and DES keys make the scrambled and keyed encodings (codes 161,
// 101 and 200) come out the same on every run, so their expected bytes can be written out once.
Config test_config()
{
    Config c;
    c.scramble = {0x5A, 0xA5, 0x3C, 0xC3, 0x69, 0x96, 0x0F, 0xF0};
    c.comm_key = "88888888";
    c.des_key = {0x3B, 0x8E, 0x1D, 0x07, 0xC4, 0x62, 0xA9, 0xF5};
    return c;
}

// Monday 2024-05-06 07:08:09
std::tm test_now()
{
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 4 give May 2024; the date bytes 18 05
    // 06 in the expected requests come from these fields.
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 4;
    t.tm_mday = 6;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    t.tm_wday = 1;
    return t;
}

// Each value goes in as its four bytes in the host's native byte order, the layout the host uses
// for the int fields of a parameter block.
QByteArray ints(std::initializer_list<qint32> values)
{
    QByteArray out;
    for (qint32 v : values)
        out.append(reinterpret_cast<const char*>(&v), 4);
    return out;
}

// Builds a fixed-width text field: shorter text is padded with NUL bytes up to `field`, longer
// text is cut to `field`, and text exactly `field` long ends with no terminator.
QByteArray text(const char* s, int field)
{
    QByteArray out(s);
    out.resize(field, '\0');
    return out;
}

QByteArray qbytes(const Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

Bytes bytes(const QByteArray& b)
{
    return Bytes(b.begin(), b.end());
}

// A card record, sub-type 1, as the host passes it.
QByteArray card_block()
{
    // The block is 48 bytes: sub-type at 0, id at 4, 8-byte code at 8, two ints at 16 and 20, four
    // digits at 24, 8-byte name at 28, year, month and day at 36, 40 and 44; the refused-request
    // rows splice replacements in at these offsets.
    return ints({1, 0x01020304}) + text("AB 12", 8) + ints({5, 6}) + QByteArray("1234") + QByteArray("ZHANG   ") +
           ints({2024, 5, 6});
}

// Expected wire form of card_block(): the sub-type 01 and id 01020304 go out as written, the ints
// 5 and 6 as one byte each, and year 2024 as 18 (24).
const char* kCardOnBus = "01" "01020304" "2CC23000" "05" "06" "5E77" "5A48414E47000000" "180506" "01000003AA";

// Members are initialised in declaration order, so `config` is already built when `ctx` is
// constructed from it; swapping the two lines would hand an unbuilt Config to the Context.
struct Fixture {
    Config config = test_config();
    Context ctx{config, false, true, test_now()};
};

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void allowedCodes()
    {
        // These codes are refused when the second argument is false; 192 and 199 are checked again
        // below with it set to true.
        for (int code : {1, 2, 3, 4, 6, 10, 16, 23, 30, 54, 96, 104, 128, 134, 160, 165, 197, 200, 201, 202})
            QVERIFY2(is_allowed(code, false), qPrintable(QString::number(code)));
        for (int code : {0, 5, 7, 11, 15, 31, 53, 55, 95, 105, 127, 135, 159, 166, 192, 198, 199, 203, 255})
            QVERIFY2(!is_allowed(code, false), qPrintable(QString::number(code)));
        QVERIFY(is_allowed(192, true));
        QVERIFY(is_allowed(199, true));
    }

    void requests_data()
    {
        // A null `block` stands for "no parameter block" and is turned into a null pointer in
        // requests(); `reply` is whether the first step waits for an answer.
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("broadcast");
        QTest::addColumn<bool>("reply");

        const QByteArray none;
        // Code 1 takes no block; all eight bytes it sends come from the fixture's fixed time and
        // configuration.
        QTest::newRow("1 adjust time") << 1 << none << QByteArray::fromHex("1418050607080902") << true << false;
        QTest::newRow("2 set address") << 2 << ints({0x01020304, 0x0A0B}) << QByteArray::fromHex("010203040A0B")
                                       << true << true;
        QTest::newRow("3 search") << 3 << none << QByteArray() << true << true;
        QTest::newRow("4 search online") << 4 << none << QByteArray() << true << true;
        // Only the first byte of the block is used: 03FFFF goes out as 03.
        QTest::newRow("6 realtime, one byte") << 6 << QByteArray::fromHex("03FFFF") << QByteArray::fromHex("03")
                                              << false << true;
        QTest::newRow("10 time hand") << 10 << QByteArray::fromHex("0102030405060708")
                                      << QByteArray::fromHex("0102030405060708") << true << false;
        // The first int goes out as two bytes big-endian (1234) and the second as one byte (07).
        QTest::newRow("16 records") << 16 << ints({0x1234, 7}) << QByteArray::fromHex("123407") << false << true;
        // Each field is one byte, with the year sent as its last two digits: 2024 and 24 both give
        // 18, 12 gives 0C, and 31 gives 1F.
        QTest::newRow("17 index") << 17 << ints({1, 2024, 5, 6, 24, 12, 31})
                                  << QByteArray::fromHex("01180506180C1F") << false << true;
        QTest::newRow("18 property") << 18 << ints({3, 0x11223344}) << QByteArray::fromHex("0311223344") << false
                                     << true;
        // Twenty entries of three ints (hour, minute, flag); 8:30 becomes 8 * 60 + 30 = 510 =
        // 01FE, the flag 1 follows, and the 19 zero entries give 19 * 3 = 57 zero bytes.
        QByteArray jow = ints({8, 30, 1});
        jow.append(ints({0, 0, 0}).repeated(19));
        QTest::newRow("24 times of day") << 24 << jow
                                         << QByteArray::fromHex("01FE01") + QByteArray(57, '\0') << false << true;
        // Sub-type 2, then eight entries of four ints (from hour, from minute, to hour, to
        // minute); 8:00 gives 480 = 01E0 and 12:00 gives 720 = 02D0, and the seven zero entries
        // give 7 * 4 = 28 zero bytes.
        QByteArray cardTime = ints({2, 8, 0, 12, 0});
        cardTime.append(ints({0, 0, 0, 0}).repeated(7));
        QTest::newRow("25 card times") << 25 << cardTime
                                       << QByteArray::fromHex("0201E002D0") + QByteArray(28, '\0') << false << true;
        // The last of the 20 entries is encoded last: 23:59 gives 23 * 60 + 59 = 1439 = 059F.
        QByteArray lastMinutes = ints({0, 0, 0}).repeated(19);
        lastMinutes.append(ints({23, 59, 7}));
        QTest::newRow("24 last minute of the day") << 24 << lastMinutes
                                                   << QByteArray(57, '\0') + QByteArray::fromHex("059F07") << false
                                                   << true;
        // Code 29 takes no block and expects no reply; requests() also checks that it is the one
        // code here with no pause.
        QTest::newRow("29 delete confirmation") << 29 << none << QByteArray::fromHex("08") << false << false;
        QTest::newRow("96 read card") << 96 << ints({1}) << QByteArray::fromHex("01") << false << true;
        QTest::newRow("97 write card 1") << 97 << card_block() << QByteArray::fromHex(kCardOnBus) << false << true;
        // The four-digit text "0042" is read as the decimal 42 and sent as two bytes, 002A, then
        // the date and 18 zero bytes.
        QTest::newRow("97 write card 254")
            << 97 << ints({254, 0x0A0B0C0D}) + QByteArray("0042")
            << QByteArray::fromHex("FE0A0B0C0D002A180506") + QByteArray(18, '\0') << false << true;
        // Sub-type 2, the amount 1000 as four bytes (000003E8), 5 as one byte, then the date and
        // two zero bytes.
        QTest::newRow("98 add money") << 98 << ints({2, 1000, 5}) << QByteArray::fromHex("02000003E8051805060000")
                                      << false << true;
        QTest::newRow("103 read money") << 103 << ints({2}) << QByteArray::fromHex("02") << false << true;
        QTest::newRow("101 card key, DES")
            << 101 << ints({7}) + text("00112233445566778899AABBCCDDEEFF", 33)
            << QByteArray::fromHex("07d6b0f4405c4a52b1d7f9274b5b2b8beb") << false << true;
        // A count of 5 gives five bytes counting up from 00; kMaxTestBytes bounds the count (see
        // the refused rows).
        QTest::newRow("128 test bytes") << 128 << ints({5}) << QByteArray::fromHex("0001020304") << false << true;
        QTest::newRow("129 reset") << 129 << none << QByteArray::fromHex("00") << false << true;
        // The three 16-byte title fields pass through unchanged, including the empty middle one,
        // which stays all NUL.
        QTest::newRow("134 LCD titles") << 134 << text("LINE1", 16) + text("", 16) + text("3", 16)
                                        << text("LINE1", 16) + text("", 16) + text("3", 16) << false << true;
        QTest::newRow("161 user key, scrambled")
            << 161 << ints({1}) + QByteArray::fromHex("000102030405060708090A0B0C0D0E0F")
            << QByteArray::fromHex("015aa43ec06d9309f752ac36c8659b01ffff") << false << true;
        QTest::newRow("163 black card") << 163 << QByteArray::fromHex("DEADBEEF") << QByteArray::fromHex("DEADBEEF")
                                        << false << true;
        // Sub-type as one byte, the count 3 as two bytes (0003), then exactly that many raw bytes.
        QTest::newRow("165 grade") << 165 << ints({1, 3}) + QByteArray::fromHex("AABBCC")
                                   << QByteArray::fromHex("010003AABBCC") << false << true;
        // The serial number goes out as five bytes with a leading zero.
        QTest::newRow("199 serial number") << 199 << ints({0x01020304}) << QByteArray::fromHex("0001020304")
                                           << false << true;
        // With a block of 62 zero bytes, the output is the fixture's eight scramble bytes repeated
        // over 62 positions, then the date 18 05 06.
        QTest::newRow("200 system card")
            << 200 << QByteArray(62, '\0')
            << QByteArray::fromHex("5aa53cc369960ff0").repeated(8).left(62) + QByteArray::fromHex("180506") << false
            << true;
    }

    void requests()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, block);
        Fixture f;
        std::string why;
        // A null block reaches build_plan as a null pointer, which is how codes 1, 3, 4, 29 and
        // 129 are built.
        const auto plan = build_plan(code, block.isNull() ? nullptr : block.constData(), f.ctx, why);
        QVERIFY2(plan, why.c_str());
        QTEST(qbytes(plan->first.data), "data");
        QTEST(plan->broadcast, "broadcast");
        QTEST(plan->first.expects_reply, "reply");
        // Every code in requests_data pauses 50 ms after its step except 29, which pauses 0.
        QCOMPARE(plan->pause_ms, code == 29 ? 0 : 50);
    }

    void refusedRequests_data()
    {
        // `innerCmd` is copied into ctx.inner_cmd before building; only the code 5 row sets it,
        // which shows that code 5 is refused even then.
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("innerCmd");
        QTest::newRow("code 5") << 5 << QByteArray() << true;
        // Code 192 is allowed only with inner commands on, and this row leaves them off.
        QTest::newRow("192 without inner commands") << 192 << QByteArray("x.hex") << false;
        QTest::newRow("missing block") << 16 << QByteArray() << false;
        QTest::newRow("unknown card sub-type") << 96 << ints({7}) << false;
        // The id becomes 1, the code field holds "A*", and card_block().mid(16) keeps the rest of
        // the 48-byte block valid, so only the '*' can cause the refusal.
        QTest::newRow("card code with a bad character") << 97 << ints({1, 1}) + text("A*", 8) + card_block().mid(16)
                                                        << false;
        // Bytes 24 to 27 hold the four digits; here they become "12x4" while every other field
        // stays valid.
        QTest::newRow("card digits not digits") << 97 << card_block().left(24) + "12x4" + card_block().mid(28)
                                                << false;
        // The date starts at byte 36, so this swaps in 1999-05-06 and keeps everything else.
        QTest::newRow("card year before 2000") << 97 << card_block().left(36) + ints({1999, 5, 6}) << false;
        QTest::newRow("102 other than sub-type 1") << 102 << ints({3}) + QByteArray(44, '\0') << false;
        // Money with sub-type 2 is accepted in requests_data; the same layout with sub-type 1 is
        // refused.
        QTest::newRow("money sub-type 1") << 98 << ints({1, 5, 5}) << false;
        QTest::newRow("key text too short") << 101 << ints({7}) + text("0011", 33) << false;
        // The field holds 64 characters and a NUL, so its length passes and only the characters
        // are at fault.
        QTest::newRow("key text not hex") << 104 << ints({1, 2}) + text(QByteArray(64, 'G').constData(), 65)
                                          << false;
        QTest::newRow("test length too big") << 128 << ints({kMaxTestBytes + 1}) << false;
        QTest::newRow("negative grade count") << 165 << ints({1, -1}) << false;
        QTest::newRow("missing transfer file") << 197 << QByteArray("/nonexistent/file.bin") << false;
        // Times of day go out as hour * 60 + minute in 16 bits.
        const auto jow = [](int entry, int hour, int minute) {
            // Entries are 12 bytes (hour, minute, flag), so entry n begins at byte 12 * n; only
            // that entry's hour and minute are replaced, and the rows cover the first, a middle
            // and the last entry.
            QByteArray block = ints({0, 0, 0}).repeated(20);
            block.replace(12 * entry, 8, ints({hour, minute}));
            return block;
        };
        const auto cardTimes = [](int field, int value) {
            // After the sub-type come 32 ints, four per entry (from hour, from minute, to hour, to
            // minute), all valid at 8:00 to 17:30; field 31 is the last entry's to-minute, 30 its
            // to-hour, and 14 is entry 3's to-hour.
            QByteArray block = ints({1}) + ints({8, 0, 17, 30}).repeated(8);
            block.replace(4 + 4 * field, 4, ints({value}));
            return block;
        };
        QTest::newRow("24 hour 24") << 24 << jow(0, 24, 0) << false;
        QTest::newRow("24 minute 60") << 24 << jow(5, 8, 60) << false;
        QTest::newRow("24 negative minute") << 24 << jow(19, 8, -1) << false;
        QTest::newRow("24 hour past the int range") << 24 << jow(3, INT_MAX, 0) << false;
        QTest::newRow("24 hour below the int range") << 24 << jow(3, INT_MIN, 59) << false;
        QTest::newRow("25 from hour 24") << 25 << cardTimes(0, 24) << false;
        QTest::newRow("25 to minute 60") << 25 << cardTimes(31, 60) << false;
        QTest::newRow("25 negative to hour") << 25 << cardTimes(30, -1) << false;
        QTest::newRow("25 hour past the int range") << 25 << cardTimes(14, INT_MAX) << false;
    }

    void refusedRequests()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, block);
        QFETCH(bool, innerCmd);
        Fixture f;
        f.ctx.inner_cmd = innerCmd;
        std::string why;
        QVERIFY(!build_plan(code, block.isNull() ? nullptr : block.constData(), f.ctx, why));
        // A refusal must also leave a reason in `why`, not only return an empty plan.
        QVERIFY(!why.empty());
    }

    void replies_data()
    {
        // `reply` starts with the reply code byte; `result` is what decode_reply reports, and
        // `data` is the host-side layout it builds.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("subtype");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("data");

        const QByteArray none;
        // For a status reply the result is its second byte; the rows below expect 12 when the
        // reply is empty, short or a byte out, 13 for decoded data, and 14 when a record reply
        // holds no records.
        QTest::newRow("status") << 27 << 0 << QByteArray::fromHex("1B08") << 8 << none;
        QTest::newRow("status from the terminal") << 27 << 0 << QByteArray::fromHex("1B21") << 0x21 << none;
        QTest::newRow("status too short") << 27 << 0 << QByteArray::fromHex("1B") << 12 << none;
        QTest::newRow("empty reply") << 22 << 0 << QByteArray() << 12 << none;
        // The two bytes after the code are read as a 16-bit address, 0012, and returned as the int
        // 0x12.
        QTest::newRow("3 search") << 3 << 0 << QByteArray::fromHex("030012") << 13 << ints({0x12});
        QTest::newRow("3 search, short") << 3 << 0 << QByteArray::fromHex("0300") << 12 << none;
        // Each record is 9 bytes and decodes to ten ints; FFFFFFFF becomes -1, and the last int of
        // each is 0x0042, the address replies() passes to decode_reply.
        QTest::newRow("two punch records")
            << 16 << 0 << QByteArray::fromHex("10" "0000007B18531C8260" "FFFFFFFF63CFDFBEDF") << 13
            << ints({123, 2024, 5, 6, 7, 8, 9, 1, 0, 0x0042, -1, 2099, 12, 31, 23, 59, 59, 0, 1, 0x0042});
        QTest::newRow("no records") << 16 << 0 << QByteArray::fromHex("10") << 14 << none;
        QTest::newRow("one amount record")
            << 54 << 0 << QByteArray::fromHex("36" "2CC23000" "18531C8260" "800123" "00000456" "0102" "09") << 13
            << text("   AB12", 8) + ints({-0x123, 0x456, 0x102, 9, 2024, 5, 6, 7, 8, 9, 1, 0, 0x0042});
        // A 20-byte record area is refused with 12.
        QTest::newRow("records of 20 bytes") << 16 << 0 << QByteArray::fromHex("10") + QByteArray(20, '\0') << 12
                                             << none;
        // A code 6 request is answered with reply code 07 and decoded as one punch record.
        QTest::newRow("realtime records, reply code 7")
            << 6 << 0 << QByteArray::fromHex("07" "0000007B18531C8260") << 13
            << ints({123, 2024, 5, 6, 7, 8, 9, 1, 0, 0x0042});
        QTest::newRow("28 answered with a status") << 28 << 0 << QByteArray::fromHex("1C08") << 8 << none;
        QTest::newRow("17 index") << 17 << 0 << QByteArray::fromHex("110000000100000002") << 13 << ints({1, 2});
        QTest::newRow("19 property")
            << 19 << 0 << QByteArray::fromHex("13" "0102" "0304" "05060708090A0B0C0D0E" "000100" "AABB" "00") << 13
            << ints({0x102, 0x304, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1, 0, 0xAA, 0xBB});
        // The BCD bytes 04100523 come back as the text "04.10.0523" in a 12-byte field, and
        // 00BC614E as 12345678.
        QTest::newRow("21 system property")
            << 21 << 0
            << QByteArray::fromHex("15" "04100523" "00BC614E" "FA" "00" "01") + QByteArray("FIELD-ONE.") +
                   QByteArray("FIELD-TWO.") + QByteArray(1, '\0')
            << 13 << text("04.10.0523", 12) + ints({12345678, 19200, 1, 0}) + "FIELD-ONE.FIELD-TWO.";
        // The trailing 00 is required: the next row, one byte shorter, gives 12.
        QTest::newRow("22 status") << 22 << 0 << QByteArray::fromHex("16" "18050607080902" "0000ABCD" "00") << 13
                                   << ints({2024, 5, 6, 7, 8, 9, 2, 0xABCD});
        QTest::newRow("22 status, one byte short") << 22 << 0 << QByteArray::fromHex("16180506070809020000ABCD")
                                                   << 12 << none;
        QTest::newRow("30 index") << 30 << 0 << QByteArray::fromHex("1E00000102") << 13 << ints({0x102});
        QTest::newRow("100 card id") << 100 << 0 << QByteArray::fromHex("64010A0B0C0D") << 13
                                     << ints({1, 0x0A0B0C0D});
        QTest::newRow("96 card 1") << 96 << 1 << QByteArray::fromHex(QByteArray("60") + kCardOnBus) << 13
                                   << ints({1, 0x01020304}) + text("AB12   ", 8) + ints({5, 6}) + "1234" +
                                          "ZHANG   " + ints({2024, 5, 6});
        QTest::newRow("96 card 1, reply a byte short")
            << 96 << 1 << QByteArray::fromHex(QByteArray("60") + kCardOnBus).chopped(1) << 12 << none;
        QTest::newRow("96 card 1, wrong sub-type in reply")
            << 96 << 1 << QByteArray::fromHex(QByteArray("6002") + QByteArray(kCardOnBus).mid(2)) << 12 << none;
        QTest::newRow("96 card 3")
            << 96 << 3 << QByteArray::fromHex("6003" "00000009" "2CC23000" "04D2" "5A48414E47000000" "1805060708")
            << 13
            << ints({3, 9}) + text("AB12   ", 8) + "1234" + "ZHANG   " + ints({2024, 5, 6, 7, 8});
        // The id 0000000A becomes 10 and the two bytes 0007 become the four-character text "0007".
        QTest::newRow("96 card 254") << 96 << 254 << QByteArray::fromHex("60FE0000000A0007") + QByteArray(21, '\0')
                                     << 13 << ints({254, 10}) + "0007";
        // As with amounts, the set top bit of 800003E8 gives -1000; the trailing 0011 becomes 17.
        QTest::newRow("98 money") << 98 << 2 << QByteArray::fromHex("62" "02" "800003E8" "05" "180506" "0011") << 13
                                  << ints({2, -1000, 5, 2024, 5, 6, 17});
        // A reply carrying code 17 to request 22 still gives result 8, taken from its second byte.
        QTest::newRow("reply code of another command") << 22 << 0 << QByteArray::fromHex("1708") << 8 << none;
    }

    void replies()
    {
        QFETCH(int, code);
        QFETCH(int, subtype);
        QFETCH(QByteArray, reply);
        Fixture f;
        // 0x0042 stands in as the own address and is copied into each decoded record.
        const Outcome out = decode_reply(code, subtype, 0x0042, bytes(reply), f.ctx);
        QTEST(out.result, "result");
        QTEST(qbytes(out.data), "data");
    }

    void searchCollectsAddresses()
    {
        Fixture f;
        // Each search answer keeps the command waiting for more (Next::Wait) and yields the
        // two-byte address; a short answer yields nothing and still waits.
        const Outcome hit = decode_reply(4, 0, 7, bytes(QByteArray::fromHex("050007")), f.ctx);
        QCOMPARE(hit.next, Next::Wait);
        QCOMPARE(qbytes(hit.data), QByteArray::fromHex("0007"));
        const Outcome junk = decode_reply(4, 0, 7, bytes(QByteArray::fromHex("0500")), f.ctx);
        QCOMPARE(junk.next, Next::Wait);
        QVERIFY(junk.data.empty());
    }

    void cardListPages()
    {
        std::string why;
        // Mode byte, then 5-byte BCD numbers out of order.
        const QByteArray file = QByteArray::fromHex("BB" "0000000300" "4294967295" "0000000017" "0000000300");
        auto transfer = make_card_list_transfer(bytes(file), why);
        QVERIFY2(transfer, why.c_str());
        const auto page = transfer->next_step();
        QVERIFY(page && page->expects_reply);
        // The page holds the mode byte, 0000 as the page number, then 0x11, 0x12C and 0xFFFFFFFF.
        QCOMPARE(qbytes(page->data), QByteArray::fromHex("BB0000" "00000011" "0000012C" "FFFFFFFF"));
        // Three cards fit one page, so there is no second step.
        QVERIFY(!transfer->next_step());
        // Reply 08 lets the transfer continue; any other status, here 09, stops it and becomes the
        // result.
        QCOMPARE(transfer->on_reply(bytes(QByteArray::fromHex("A208"))).next, Next::Continue);
        const Outcome refused = transfer->on_reply(bytes(QByteArray::fromHex("A209")));
        QCOMPARE(refused.next, Next::Stop);
        QCOMPARE(refused.result, 9);

        QByteArray many = QByteArray::fromHex("AA");
        // Writing i as ten decimal digits and reading them as hex gives i in five BCD bytes, so
        // the file holds the cards 0 to 64.
        for (int i = 0; i < 65; ++i)
            many.append(QByteArray::fromHex(QByteArray::number(i).rightJustified(10, '0')));
        transfer = make_card_list_transfer(bytes(many), why);
        QVERIFY(transfer);
        // The second page's header is page 0001 and it holds only card 64, so the first page took
        // cards 0 to 63 and kCardsPerPage must be 64 for both checks to pass.
        QCOMPARE(transfer->next_step()->data.size(), std::size_t(3 + 4 * kCardsPerPage));
        QCOMPARE(qbytes(transfer->next_step()->data), QByteArray::fromHex("AA0001" "00000040"));
    }

    void refusedTransferFiles_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("file");
        // Five bytes are one byte short of a mode byte plus one 5-byte number.
        QTest::newRow("card list, length not 5n+1") << 162 << QByteArray::fromHex("BB00000001");
        QTest::newRow("card list, unknown mode") << 162 << QByteArray::fromHex("CC0000000001");
        QTest::newRow("card list, not BCD") << 162 << QByteArray::fromHex("BB00000000A1");
        // 4294967296 is one past what fits in the four bytes each number is sent in.
        QTest::newRow("card list, over 32 bits") << 162 << QByteArray::fromHex("BB4294967296");
        QTest::newRow("card list, empty file") << 162 << QByteArray();
        QTest::newRow("file, empty") << 197 << QByteArray();
        // The bytes 04, 0000, 00 and 01020304 sum to 14, so the right checksum is F2 (as in the
        // engine's firmware test), not F3.
        QTest::newRow("HEX, bad checksum") << 192 << QByteArray(":0400000001020304F3\n");
        QTest::newRow("HEX, short line") << 192 << QByteArray(":04000000010203\n");
        // A file holding only the end-of-file record gives nothing to send.
        QTest::newRow("HEX, no data") << 192 << QByteArray(":00000001FF\n");
        QTest::newRow("HEX, not HEX at all") << 192 << QByteArray("hello\n");
    }

    void refusedTransferFiles()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, file);
        std::string why;
        const auto transfer = code == 162   ? make_card_list_transfer(bytes(file), why)
                              : code == 197 ? make_file_transfer(bytes(file), why)
                                            : make_firmware_transfer(bytes(file), why);
        QVERIFY(!transfer);
        QVERIFY(!why.empty());
    }

    void firmwareChunksHoldWholeRecords()
    {
        QByteArray hex;
        // Each record is count 10, a two-byte address r * 16, type 00, sixteen bytes of value r,
        // and a checksum.
        for (int r = 0; r < 20; ++r) { // 20 records of 16 bytes
            QByteArray record = QByteArray::fromHex("10") + QByteArray::fromHex("0000") + QByteArray(1, '\0');
            record.replace(1, 2, QByteArray::fromHex(QByteArray::number(r * 16, 16).rightJustified(4, '0')));
            record.append(QByteArray(16, char(r)));
            char sum = 0;
            for (char c : record)
                sum = char(sum + c);
            // The checksum is the two's complement of the byte sum, so all of a record's bytes add
            // to 0 mod 256.
            record.append(char(-sum));
            hex.append(":" + record.toHex().toUpper() + "\r\n");
        }
        std::string why;
        auto transfer = make_firmware_transfer(bytes(hex), why);
        QVERIFY2(transfer, why.c_str());
        // The transfer starts with a C1 step and a C200 step before any data.
        QCOMPARE(qbytes(transfer->next_step()->data), QByteArray::fromHex("C1"));
        QCOMPARE(qbytes(transfer->next_step()->data), QByteArray::fromHex("C200"));
        const auto first = transfer->next_step();
        // A chunk ends on a record boundary: its last byte is 15, the value of record 15, so
        // records 0 to 15 fill it and 16 to 19 make the 64-byte chunk that follows.
        QCOMPARE(first->data.size(), std::size_t(1 + 256)); // 16 records of 16 bytes
        QCOMPARE(int(first->data[256]), 15);
        QCOMPARE(transfer->next_step()->data.size(), std::size_t(1 + 64));
        const auto last = transfer->next_step();
        QCOMPARE(qbytes(last->data), QByteArray::fromHex("C4"));
        // The closing C4 step expects no reply, and after it the transfer has no more steps.
        QVERIFY(!last->expects_reply);
        QVERIFY(!transfer->next_step());
    }

    void namesGoThroughBig5WithTheInnerCode()
    {
        Fixture f;
        f.ctx.inner_code = true;
        QByteArray block = card_block();
        // The name field begins at byte 28 of the block; four non-ASCII bytes and four spaces
        // replace "ZHANG   ".
        block.replace(28, 8, QByteArray::fromHex("d6d0cec4") + "    ");
        std::string why;
        const auto plan = build_plan(97, block.constData(), f.ctx, why);
        QVERIFY(plan);
        // In the request the name starts at byte 13 (1 sub-type + 4 id + 4 code + 1 + 1 + 2
        // digits); with inner_code set its four bytes come out converted and the spaces become
        // zeros.
        QCOMPARE(qbytes(plan->first.data).mid(13, 8), QByteArray::fromHex("a4a4a4e500000000"));
        // The fake reply is code 96 followed by the request bytes, so decoding must convert the
        // name back to the bytes the host passed.
        const Bytes reply = bytes(QByteArray(1, char(96)) + qbytes(plan->first.data));
        const Outcome out = decode_reply(96, 1, 1, reply, f.ctx);
        QCOMPARE(qbytes(out.data).mid(28, 8), QByteArray::fromHex("d6d0cec4") + "    ");
    }
};

QTEST_APPLESS_MAIN(TestCommands)
#include "test_commands.moc"
