/*
 * Joins the serial port to the frame receiver: send encodes a request and starts a non-blocking
 * write, and pump waits on the port, pushes queued output, checks whether the transmission has
 * fully left, then reads input into both listener callbacks. Connect and purge reset the receiver
 * first, so parsing restarts at sync and no half-read frame carries over.
 */
#include "frame_link.h"

#include <poll.h>

namespace vorlen {

bool FrameLink::connect(const std::string& path, const LineSettings& settings, std::string& error)
{
    receiver_.reset();
    return port_.open(path, settings, error);
}

void FrameLink::purge()
{
    receiver_.reset();
    port_.purge();
}

bool FrameLink::send(const Bytes& request)
{
    const auto frame = encode_frame(request);
    return frame && port_.start_write(*frame);
}

void FrameLink::handle_transmission()
{
    if (port_.take_transmission_done())
        receiver_.mark_sent();
}

void FrameLink::pump(int timeout_ms)
{
    pollfd pfd{port_.fd(), port_.poll_events(), 0};
    const bool watch = pfd.fd >= 0 && pfd.events != 0;
    // With no descriptor to watch, poll gets an empty set and only sleeps for the timeout.
    // Completion is still checked on timeout, because the output queue draining raises no poll
    // event of its own.
    if (poll(watch ? &pfd : nullptr, watch ? 1 : 0, timeout_ms) <= 0) {
        handle_transmission();
        return;
    }
    if (pfd.revents & POLLOUT)
        port_.on_writable();
    // The end of our transmission comes before any reply to it.
    handle_transmission();
    if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
        std::uint8_t buffer[512];
        bool got = false;
        // Reads until the port reports nothing more, so one wakeup empties the driver buffer in
        // 512-byte chunks.
        for (std::size_t n; (n = port_.read(buffer, sizeof buffer)) > 0;) {
            got = true;
            listener_.on_raw(buffer, n);
            receiver_.feed(buffer, n, [this](const Frame& f) { listener_.on_frame(f); });
        }
        // A hang-up or error flag with no data at all means the line is gone; if data did arrive,
        // the next pump sees the condition again.
        if (!got && (pfd.revents & (POLLHUP | POLLERR)))
            port_.mark_hung_up();
    }
}

} // namespace vorlen
