/*
 * Drives one serial device without blocking. The device is opened exclusively, set to raw mode,
 * and given an RS-485 direction method. A transmission goes through start_write, then on_writable
 * while poll reports POLLOUT, then take_transmission_done once the driver queue and the
 * transmitter are empty. ready_ blocks a new write until that last step or a purge. link_fault_
 * starts true, is cleared only when a transmission completes, and is set again by close, a failed
 * write or a hang-up.
 */
#include "serial_port.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vorlen {

namespace {

// RS-485 transceivers need the line driven a little before the first and
// after the last bit.
constexpr int kTurnaroundMs = 3;

void wait_turnaround()
{
    timespec ts{0, kTurnaroundMs * 1000000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
    }
}

void set_modem_bit(int fd, int bit, bool on)
{
    ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

} // namespace

bool SerialPort::open(const std::string& path, const LineSettings& settings, std::string& error)
{
    close();
    // O_NOCTTY keeps the device from becoming the controlling terminal. O_NONBLOCK makes every
    // later read and write return at once.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!isatty(fd)) {
        error = path + ": not a serial port";
        ::close(fd);
        return false;
    }
    // flock stops other processes that also use flock. TIOCEXCL then refuses further opens of the
    // tty by non-privileged processes.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = path + ": in use by another program";
        ::close(fd);
        return false;
    }
    ioctl(fd, TIOCEXCL);
    fd_ = fd;
    if (!configure(settings, error)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    setup_direction(settings.direction);
    set_modem_bit(fd_, TIOCM_DTR, true);
    // In kernel mode the driver owns RTS. Otherwise RTS starts low so the transmitter is off until
    // a send.
    if (direction_ != Direction::Kernel)
        set_rts(false);
    tcflush(fd_, TCIOFLUSH);
    pending_.clear();
    sending_ = false;
    // link_fault_ is left as it was, so status reads as initial until the first transmission on
    // this port completes.
    ready_ = true;
    hung_up_ = false;
    return true;
}

bool SerialPort::configure(const LineSettings& s, std::string& error)
{
    termios t{};
    if (tcgetattr(fd_, &t) != 0) {
        error = std::string("cannot read line settings: ") + std::strerror(errno);
        return false;
    }
    // cfmakeraw turns off line editing, echo and character translation, so each byte passes
    // through unchanged.
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem status lines, and CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // data_bits must be 5 to 8 or this indexes past the table; apply_data accepts only that range.
    t.c_cflag |= sizes[s.data_bits - 5];
    switch (s.parity) {
    case kParityOdd: t.c_cflag |= PARENB | PARODD; break;
    case kParityEven: t.c_cflag |= PARENB; break;
    // CMSPAR makes the parity bit fixed: with PARODD it is always 1 (mark), without it always 0
    // (space).
    case kParityMark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case kParitySpace: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (s.parity != kParityNone)
        t.c_iflag |= INPCK;
    // Linux has no 1.5 stop bits apart from 5-bit characters, where CSTOPB means it.
    if (s.stop_bits != kStop1)
        t.c_cflag |= CSTOPB;
    if (s.handshake & kHandshakeRtsCts)
        t.c_cflag |= CRTSCTS;
    if (s.handshake & kHandshakeXonXoff) {
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = 0x11;
        t.c_cc[VSTOP] = 0x13;
    }
    // With VMIN and VTIME both 0, read returns at once with whatever is buffered, possibly
    // nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
        error = std::string("cannot apply line settings: ") + std::strerror(errno);
        return false;
    }
    // The termios speed is then replaced by set_exact_baud, which sets s.baud itself, so rates
    // without a B constant work too.
    if (!set_exact_baud(fd_, s.baud)) {
        error = "baud rate " + std::to_string(s.baud) + " refused: " + std::strerror(errno);
        return false;
    }
    return true;
}

void SerialPort::setup_direction(Direction wanted)
{
    // direction_ ends as the method that actually took effect. If Kernel is wanted but the driver
    // refuses RS-485 mode, it ends as None with no fallback to RTS.
    direction_ = Direction::None;
    if (wanted == Direction::None)
        return;
    if (wanted == Direction::Auto || wanted == Direction::Kernel) {
        serial_rs485 rs{};
        rs.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
        rs.delay_rts_before_send = kTurnaroundMs;
        rs.delay_rts_after_send = kTurnaroundMs;
        if (ioctl(fd_, TIOCSRS485, &rs) == 0) {
            direction_ = Direction::Kernel;
            return;
        }
        if (wanted == Direction::Kernel)
            return;
    }
    int bits = 0;
    // RTS mode is taken only when the modem lines can be read and RTS can be cleared; bits is
    // reused as the RTS mask for the clear.
    if (ioctl(fd_, TIOCMGET, &bits) == 0 && ioctl(fd_, TIOCMBIC, &(bits = TIOCM_RTS)) == 0)
        direction_ = Direction::Rts;
}

void SerialPort::set_rts(bool on)
{
    set_modem_bit(fd_, TIOCM_RTS, on);
}

bool SerialPort::close()
{
    if (fd_ < 0)
        return false;
    // A zeroed serial_rs485 turns the driver's RS-485 mode off again before the descriptor is
    // closed.
    if (direction_ == Direction::Kernel) {
        serial_rs485 rs{};
        ioctl(fd_, TIOCSRS485, &rs);
    }
    set_modem_bit(fd_, TIOCM_DTR, false);
    set_rts(false);
    tcflush(fd_, TCIOFLUSH);
    ::close(fd_);
    fd_ = -1;
    pending_.clear();
    sending_ = false;
    ready_ = true;
    link_fault_ = true;
    return true;
}

bool SerialPort::start_write(const Bytes& bytes)
{
    // ready_ is false while a transmission is in flight and after one is abandoned, so only one
    // frame is ever queued at a time.
    if (fd_ < 0 || !ready_ || hung_up_)
        return false;
    ready_ = false;
    // The 3 ms wait happens here in the caller's thread, before the first byte.
    if (direction_ == Direction::Rts) {
        set_rts(true);
        wait_turnaround();
    }
    pending_ = bytes;
    written_ = 0;
    sending_ = true;
    // As much as the driver takes is written at once. Any rest waits for POLLOUT, which
    // poll_events requests while written_ is short of the frame size.
    on_writable();
    return true;
}

short SerialPort::poll_events() const
{
    if (fd_ < 0)
        return 0;
    short events = hung_up_ ? 0 : POLLIN;
    if (sending_ && written_ < pending_.size())
        events |= POLLOUT;
    return events;
}

void SerialPort::on_writable()
{
    while (sending_ && written_ < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + written_, pending_.size() - written_);
        if (n > 0) {
            written_ += static_cast<std::size_t>(n);
            continue;
        }
        // EAGAIN and EINTR leave the rest for the next POLLOUT. A zero-byte write or any other
        // error abandons the frame.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        abandon_transmission();
        return;
    }
}

void SerialPort::abandon_transmission()
{
    // Not ready until the next purge.
    link_fault_ = true;
    if (!sending_)
        return;
    sending_ = false;
    pending_.clear();
    if (direction_ == Direction::Rts)
        set_rts(false);
}

bool SerialPort::output_drained() const
{
    int queued = 0;
    // Data can still sit in the driver queue (TIOCOUTQ) or in the UART shift register (TEMT
    // clear). An ioctl that fails counts as drained.
    if (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0)
        return false;
    unsigned lsr = 0;
    if (ioctl(fd_, TIOCSERGETLSR, &lsr) == 0 && !(lsr & TIOCSER_TEMT))
        return false;
    return true;
}

bool SerialPort::take_transmission_done()
{
    // sending_ is cleared below, so a finished transmission reports true only once.
    if (!sending_ || written_ < pending_.size() || !output_drained())
        return false;
    // RTS stays up for 3 ms after the last bit has left, then drops.
    if (direction_ == Direction::Rts) {
        wait_turnaround();
        set_rts(false);
    }
    sending_ = false;
    pending_.clear();
    link_fault_ = false;
    ready_ = true;
    return true;
}

std::size_t SerialPort::read(std::uint8_t* buffer, std::size_t capacity)
{
    if (fd_ < 0 || hung_up_)
        return 0;
    const ssize_t n = ::read(fd_, buffer, capacity);
    if (n > 0)
        return static_cast<std::size_t>(n);
    // In raw mode without VMIN and VTIME an empty read returns 0, not EOF.
    if (n == 0 || errno == EAGAIN || errno == EINTR)
        return 0;
    mark_hung_up();
    return 0;
}

void SerialPort::mark_hung_up()
{
    // What was still draining never arrives; once the driver's queries fail
    // it would look drained and clear the fault.
    hung_up_ = true;
    abandon_transmission();
}

void SerialPort::purge()
{
    if (fd_ >= 0) {
        tcflush(fd_, TCIOFLUSH);
        // An RTS-mode frame cut off mid-flight would otherwise leave the transmitter driving the
        // line.
        if (direction_ == Direction::Rts && sending_)
            set_rts(false);
    }
    // purge does not clear link_fault_ or hung_up_; only a completed transmission or a new open
    // changes those.
    pending_.clear();
    sending_ = false;
    ready_ = true;
}

} // namespace vorlen
