/*
 * Simulates terminals on a bus through a pseudo-terminal: the code under test opens the slave
 * side's device, and a worker thread reads request frames from the master side. Each request with
 * a valid check is logged and passed to handle, which answers for each terminal whose address (or
 * the broadcast address) matches. Replies are shaped by that terminal's Fault setting. Terminals
 * and the request log are shared with the test thread under mutex_.
 */
#include "bus_sim.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

void put16(QByteArray& out, unsigned v)
{
    out.append(char(v >> 8)).append(char(v & 0xFF));
}

unsigned get16(const QByteArray& b, int at)
{
    return unsigned(std::uint8_t(b[at])) << 8 | std::uint8_t(b[at + 1]);
}

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

Bus::Bus(QByteArray scramble, QByteArray comm_key) : scramble_(std::move(scramble)), key_(std::move(comm_key))
{
    char name[128];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        qFatal("openpty failed");
    device_ = name;
    // The master is made non-blocking so reads and writes in the worker never hang; write_all
    // retries on EAGAIN.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Bus::~Bus()
{
    // The worker is joined before the descriptors are closed. The master may already be closed and
    // set to -1 by a Close fault.
    stop();
    if (master_ >= 0)
        close(master_);
    close(slave_);
}

void Bus::add(const Terminal& t)
{
    std::lock_guard lock(mutex_);
    terminals_[t.address] = t;
}

void Bus::set_fault(std::uint16_t address, Fault f)
{
    std::lock_guard lock(mutex_);
    // Indexing by address creates a default terminal when none is registered; terminal() does the
    // same.
    terminals_[address].fault = f;
}

Terminal Bus::terminal(std::uint16_t address)
{
    std::lock_guard lock(mutex_);
    return terminals_[address];
}

QList<Request> Bus::requests()
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void Bus::start()
{
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void Bus::stop()
{
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

QByteArray Bus::punch(std::uint32_t card, int year, int month, int day, int hour, int minute, int second,
                      int flag_a, int flag_b)
{
    QByteArray out;
    put16(out, card >> 16);
    put16(out, card & 0xFFFF);
    // Fields are packed from the most significant bit down, 40 bits in all (8+4+5+5+6+6+1+1+4). So
    // the year is stored minus 2000, and the last four bits are always zero.
    const std::pair<int, int> fields[] = {{year - 2000, 8}, {month, 4},  {day, 5},    {hour, 5}, {minute, 6},
                                          {second, 6},      {flag_a, 1}, {flag_b, 1}, {0, 4}};
    std::uint64_t v = 0;
    for (const auto& [value, width] : fields)
        v = v << width | std::uint64_t(value);
    // Shifts 32, 24, 16, 8 and 0 emit the 40 bits as five bytes, high byte first, after the four
    // card bytes: nine bytes per punch.
    for (int shift = 32; shift >= 0; shift -= 8)
        out.append(char(v >> shift));
    return out;
}

void Bus::write_all(const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (errno == EAGAIN)
            sleep_ms(1);
        else
            return;
    }
}

// Reads request frames: preamble, sync, destination, source, length,
// payload, XOR check over destination to payload.
void Bus::run()
{
    QByteArray buffer;
    while (running_ && master_ >= 0) {
        pollfd pfd{master_, POLLIN, 0};
        // The 10 ms poll timeout bounds how long stop() waits for the loop to notice running_.
        if (poll(&pfd, 1, 10) <= 0)
            continue;
        char chunk[512];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) {
            sleep_ms(5);
            continue;
        }
        buffer.append(chunk, n);
        for (;;) {
            const qsizetype sync = buffer.indexOf(QByteArray("\x0F\x0F\xAB\xAB", 4));
            // Ten bytes from the pattern start are needed before the length at offsets 8 to 9 can
            // be read. The whole frame is 11 + length bytes.
            if (sync < 0 || buffer.size() < sync + 10)
                break;
            const int length = int(get16(buffer, int(sync) + 8));
            if (buffer.size() < sync + 11 + length)
                break;
            const QByteArray body = buffer.mid(sync + 4, 6 + length);
            const char check = buffer[sync + 10 + length];
            // The frame is removed before it is checked, so a bad frame is skipped rather than
            // searched again. Any bytes before the pattern go with it.
            buffer.remove(0, sync + 11 + length);
            char x = 0;
            for (char c : body)
                x ^= c;
            // The payload must hold at least the 8-byte key and the 1-byte code; data is whatever
            // follows.
            if (x != check || length < 9)
                continue;
            Request r;
            r.dest = std::uint16_t(get16(body, 0));
            r.source = std::uint16_t(get16(body, 2));
            r.key = body.mid(6, 8);
            r.code = std::uint8_t(body[14]);
            r.data = body.mid(15);
            {
                std::lock_guard lock(mutex_);
                requests_.append(r);
            }
            handle(r);
        }
    }
}

void Bus::answer(const Terminal& t, std::uint16_t to, const QByteArray& payload)
{
    QByteArray body;
    // WrongAddress sends the reply to the requester's address plus one; BadCheck flips bits of the
    // check byte below.
    put16(body, t.fault == Fault::WrongAddress ? to + 1u : to);
    put16(body, t.address);
    put16(body, unsigned(payload.size()));
    body.append(payload);
    char x = 0;
    for (char c : body)
        x ^= c;
    if (t.fault == Fault::BadCheck)
        x ^= 0x5A;
    const QByteArray frame = QByteArray("\xAB\xAB", 2) + body + x;
    switch (t.fault) {
    case Fault::Late:
        sleep_ms(late_ms_);
        write_all(frame);
        break;
    case Fault::Split:
        // Split sends 3-byte pieces 2 ms apart, so the receiver has to join one frame across
        // several reads.
        for (qsizetype at = 0; at < frame.size(); at += 3) {
            write_all(frame.mid(at, 3));
            sleep_ms(2);
        }
        break;
    case Fault::Noise:
        write_all(QByteArray::fromHex("00AB55AB12FF"));
        write_all(frame);
        write_all(QByteArray::fromHex("AB0F"));
        break;
    default:
        write_all(frame);
        break;
    }
}

void Bus::handle(const Request& r)
{
    QByteArray expected_key;
    // A request is accepted only when its key equals the comm key XORed byte by byte with the
    // scramble bytes. Both must have at least 8 bytes.
    for (int i = 0; i < 8; ++i)
        expected_key.append(char(key_[i] ^ scramble_[i]));
    std::lock_guard lock(mutex_);
    for (auto& [address, t] : terminals_) {
        if (r.dest != address && r.dest != 0xAAAA)
            continue;
        if (r.key != expected_key || t.fault == Fault::Silence)
            continue;
        // Closing the master makes run's loop end, since it runs only while master_ >= 0.
        if (t.fault == Fault::Close) {
            close(master_);
            master_ = -1;
            return;
        }
        QByteArray reply(1, char(r.code));
        switch (r.code) {
        case 29: // the host has stored what 28 handed out
            // Only a confirmation byte of 8 removes the punches handed out by the last 28, and
            // never more than are still stored. Any 29 forgets the count.
            if (r.data == QByteArray(1, 8))
                t.punches.remove(0, qMin(t.unconfirmed, int(t.punches.size())));
            t.unconfirmed = 0;
            continue;
        case 1: case 10: // no reply
            continue;
        case 3:
            put16(reply, address);
            break;
        case 4:
            reply = QByteArray(1, 5);
            put16(reply, address);
            break;
        case 28: // answered as a record list, kept until 29 confirms it
            // The reply carries code 16 instead of 28. The count of punches sent is kept so a
            // later 29 removes exactly those, even if more were added meanwhile.
            reply = QByteArray(1, 16);
            t.unconfirmed = int(t.punches.size());
            [[fallthrough]];
        case 16:
            for (const auto& p : t.punches)
                reply.append(p);
            break;
        case 22: // 2024-05-06 07:08:09, Monday, serial number
            reply.append(QByteArray::fromHex("18050607080902" "00BC614E" "00"));
            break;
        case 27:
            reply.append(char(8));
            break;
        case 96: // sub-type 1: the stored record with its trailer
            if (r.data == QByteArray(1, 1) && t.card.size() == 29)
                reply.append(t.card);
            else
                reply.append(char(0x31));
            break;
        case 97:
            t.card = r.data;
            reply.append(char(8));
            break;
        case 128: {
            bool counting = true;
            // The data must count up from zero: 00 01 02 passes with 8, and 00 02 fails with 0x33.
            // Empty data also passes.
            for (int i = 0; i < r.data.size(); ++i)
                counting &= std::uint8_t(r.data[i]) == std::uint8_t(i);
            reply.append(char(counting ? 8 : 0x33));
            break;
        }
        case 197: // 198, block address, 256 bytes
            reply = QByteArray(1, char(198));
            // A valid write is 259 bytes: the 198 marker, a 16-bit block number and 256 bytes of
            // data.
            if (r.data.size() == 259 && std::uint8_t(r.data[0]) == 198) {
                const int block = int(get16(r.data, 1));
                // The file grows to cover the block, so block 2 makes it at least 768 bytes and
                // fills bytes 512 to 767. Blocks skipped over stay zero.
                t.file.resize(qMax(t.file.size(), qsizetype(block + 1) * 256));
                t.file.replace(block * 256, 256, r.data.mid(3));
                reply.append(char(8));
            } else {
                reply.append(char(0x44));
            }
            break;
        default:
            reply.append(char(8));
            break;
        }
        const Terminal copy = t;
        // The reply is sent from a copy with the lock released, so the delays in answer do not
        // block add, set_fault or requests on the test thread.
        mutex_.unlock();
        answer(copy, r.source, reply);
        mutex_.lock();
    }
}

} // namespace sim
