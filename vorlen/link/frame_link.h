#pragma once

#include "frame.h"
#include "line_settings.h"
#include "serial_port.h"

namespace vorlen {

// What the command layer needs from the frame layer.
class Link {
public:
    virtual ~Link() = default;
    // Receiver back to waiting for sync, port buffers dropped.
    virtual void purge() = 0;
    // request = destination, source, payload.
    virtual bool send(const Bytes& request) = 0;
    // The last transmission has completed.
    virtual bool ready() const = 0;
    virtual int status() const = 0;
};

class LinkListener {
public:
    virtual ~LinkListener() = default;
    virtual void on_raw(const std::uint8_t* data, std::size_t size) = 0;
    virtual void on_frame(const Frame& frame) = 0;
};

// The frame layer over a serial port, driven by pump() from the thread that
// owns the device.
class FrameLink final : public Link {
public:
    explicit FrameLink(LinkListener& listener) : listener_(listener) {}

    bool connect(const std::string& path, const LineSettings& settings, std::string& error);
    bool disconnect() { return port_.close(); }
    bool connected() const { return port_.is_open(); }
    Direction direction() const { return port_.direction(); }
    void set_own_address(std::uint16_t address) { receiver_.set_own_address(address); }

    void purge() override;
    bool send(const Bytes& request) override;
    bool ready() const override { return port_.ready(); }
    int status() const override { return port_.link_fault() ? kStatusInitial : receiver_.status(); }

    // Waits up to `timeout_ms` for the port, then handles what it reported.
    void pump(int timeout_ms);

private:
    void handle_transmission();

    LinkListener& listener_;
    SerialPort port_;
    FrameReceiver receiver_;
};

} // namespace vorlen
