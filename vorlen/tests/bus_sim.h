#pragma once

// A simulated RS-485 bus of terminals behind a pseudo-terminal, written from
// the terminal protocol tables (frame, key, commands) on its own, so that it
// checks the library rather than mirroring it.

#include <QByteArray>
#include <QList>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

enum class Fault {
    None,
    Silence,      // no answer
    Late,         // answer after the late delay
    BadCheck,     // answer with a wrong check byte
    WrongAddress, // answer addressed to another host
    Split,        // answer in small pieces with gaps
    Noise,        // garbage (with sync bytes) before and after the answer
    Close,        // close the line on the next request
};

struct Terminal {
    std::uint16_t address = 0;
    Fault fault = Fault::None;
    QList<QByteArray> punches;  // 9-byte records handed out by command 16
    QByteArray card;            // last card record written (bus form, sub-type 1)
    QByteArray file;            // what command 197 delivered
    // Command 28 hands out the punches too; the first `unconfirmed` of them
    // are deleted when command 29 confirms them.
    int unconfirmed = 0;
};

struct Request {
    std::uint16_t dest = 0, source = 0;
    QByteArray key;
    int code = -1;
    QByteArray data;
};

class Bus {
public:
    // The keys as the terminals know them.
    Bus(QByteArray scramble, QByteArray comm_key);
    ~Bus();

    std::string device() const { return device_; }
    void add(const Terminal& t);
    void set_fault(std::uint16_t address, Fault f);
    void set_late_ms(int ms) { late_ms_ = ms; }
    Terminal terminal(std::uint16_t address);
    QList<Request> requests();
    void start();
    void stop();

    // 9-byte punch record: card, then the packed date-time.
    static QByteArray punch(std::uint32_t card, int year, int month, int day, int hour, int minute, int second,
                            int flag_a, int flag_b);

private:
    void run();
    void handle(const Request& r);
    void answer(const Terminal& t, std::uint16_t to, const QByteArray& payload);
    void write_all(const QByteArray& bytes);

    QByteArray scramble_, key_;
    int master_ = -1, slave_ = -1;
    std::string device_;
    int late_ms_ = 400;
    std::mutex mutex_;
    std::map<std::uint16_t, Terminal> terminals_;
    QList<Request> requests_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

} // namespace sim
