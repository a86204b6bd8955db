#pragma once

#include "bytes.h"

#include <functional>
#include <optional>

namespace vorlen {

// Receiver / link status values as the command layer reads them.
enum LinkStatus : int {
    kStatusSent = 0,        // request transmitted, no reply yet
    kStatusInitial = 1,     // nothing sent yet, or the port failed
    kStatusWrongAddress = 2,
    kStatusBadCheck = 4,
    kStatusGood = 7,
};

constexpr std::uint8_t kPreamble = 0x0F;
constexpr std::uint8_t kSync = 0xAB;
constexpr std::uint16_t kBroadcast = 0xAAAA;

// Largest payload a frame can carry: the length field has 16 bits. Record
// lists run past 2 KiB, so the receiver takes any length it can announce.
constexpr std::size_t kMaxFramePayload = 0xFFFF;

// request = destination (2), source (2), payload. Returns the bytes to put on
// the wire, or nothing when the payload does not fit the 16-bit length.
std::optional<Bytes> encode_frame(const Bytes& request);

struct Frame {
    std::uint16_t source = 0;
    Bytes payload;
};

class FrameReceiver {
public:
    using Deliver = std::function<void(const Frame&)>;

    void set_own_address(std::uint16_t address) { own_ = address; }
    std::uint16_t own_address() const { return own_; }
    int status() const { return status_; }
    void mark_sent() { status_ = kStatusSent; }
    // Back to waiting for sync; the status is kept.
    void reset();
    void feed(const std::uint8_t* data, std::size_t size, const Deliver& deliver);

private:
    enum class State { Sync1, Sync2, DestHigh, DestLow, SrcHigh, SrcLow, LenHigh, LenLow, Payload, Check };

    std::uint16_t own_ = 0;
    int status_ = kStatusInitial;
    State state_ = State::Sync1;
    std::uint8_t check_ = 0;
    std::uint16_t source_ = 0;
    std::size_t length_ = 0;
    Bytes payload_;
};

} // namespace vorlen
