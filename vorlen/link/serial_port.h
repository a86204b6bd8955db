#pragma once

#include "bytes.h"
#include "line_settings.h"

#include <string>

namespace vorlen {

// One serial port in non-blocking mode. Nothing here blocks except the
// 3 ms RTS lead and lag around a transmission in RTS mode.
class SerialPort {
public:
    SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort() { close(); }

    // Opens `path` exclusively and applies `settings`. On failure the port
    // stays closed and `error` tells why.
    bool open(const std::string& path, const LineSettings& settings, std::string& error);
    // True when the port was open.
    bool close();
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // The direction control actually in use (never Auto once open).
    Direction direction() const { return direction_; }

    // Starts a transmission; only when open, not hung up, and the previous
    // one is done.
    bool start_write(const Bytes& bytes);
    // Poll events the port wants: input unless the far end hung up, output
    // while a transmission is queued.
    short poll_events() const;
    void on_writable();
    // Reads what is waiting (up to `capacity`); 0 when nothing. A read
    // error means the line is gone (see mark_hung_up).
    std::size_t read(std::uint8_t* buffer, std::size_t capacity);
    // The far end closed: link fault, and no more input polling.
    void mark_hung_up();
    // True exactly once per transmission, when its last byte has left.
    bool take_transmission_done();

    bool ready() const { return ready_; }
    bool link_fault() const { return link_fault_; }
    bool hung_up() const { return hung_up_; }
    // Drops both directions and anything queued; ready to send again.
    void purge();

private:
    bool configure(const LineSettings& settings, std::string& error);
    void setup_direction(Direction wanted);
    void set_rts(bool on);
    bool output_drained() const;
    // A transmission that cannot complete: link fault, RTS dropped.
    void abandon_transmission();

    int fd_ = -1;
    Direction direction_ = Direction::None;
    Bytes pending_;
    std::size_t written_ = 0;
    bool sending_ = false;
    bool ready_ = true;
    bool link_fault_ = true;
    bool hung_up_ = false;
};

// Sets any baud rate through termios2; defined apart because its kernel
// header cannot live beside <termios.h>.
bool set_exact_baud(int fd, int baud);

} // namespace vorlen
