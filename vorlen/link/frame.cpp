/*
 * Wraps a request into a bus frame and, in the other direction, parses a byte stream back into
 * frames addressed to this host. encode_frame and FrameReceiver share one layout: two sync bytes,
 * four address bytes, a 16-bit length, the payload and an XOR check over everything between the
 * syncs and the check. The receiver keeps its parse position across feed calls, so a frame may
 * arrive in any number of pieces.
 */
#include "frame.h"

namespace vorlen {

std::optional<Bytes> encode_frame(const Bytes& request)
{
    if (request.size() < 4 || request.size() - 4 > kMaxFramePayload)
        return std::nullopt;
    // The check byte skips these four lead bytes; a 6-byte request gives a 13-byte frame, the
    // request size plus 7.
    Bytes out{kPreamble, kPreamble, kSync, kSync};
    out.reserve(request.size() + 7);
    out.insert(out.end(), request.begin(), request.begin() + 4);
    put_u16(out, static_cast<unsigned>(request.size() - 4));
    out.insert(out.end(), request.begin() + 4, request.end());
    std::uint8_t check = 0;
    for (std::size_t i = 4; i < out.size(); ++i)
        check ^= out[i];
    out.push_back(check);
    return out;
}

void FrameReceiver::reset()
{
    state_ = State::Sync1;
    payload_.clear();
}

void FrameReceiver::feed(const std::uint8_t* data, std::size_t size, const Deliver& deliver)
{
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        // Bytes from the destination through the payload go into check_, the same span
        // encode_frame covers.
        if (state_ != State::Sync1 && state_ != State::Sync2 && state_ != State::Check)
            check_ ^= b;
        switch (state_) {
        case State::Sync1:
            if (b == kSync)
                state_ = State::Sync2;
            break;
        case State::Sync2:
            if (b == kSync) {
                state_ = State::DestHigh;
                check_ = 0;
            } else {
                state_ = State::Sync1;
            }
            break;
        case State::DestHigh:
            if (b == (own_ >> 8)) {
                state_ = State::DestLow;
            } else if (b == kSync) {
                check_ = 0; // noise ending in a sync byte: this is the real pair
            } else {
                state_ = State::Sync1;
                // A frame for another host leaves kStatusWrongAddress in status_, and the receiver
                // hunts for sync again.
                status_ = kStatusWrongAddress;
            }
            break;
        case State::DestLow:
            if (b == (own_ & 0xFF)) {
                state_ = State::SrcHigh;
            } else {
                state_ = State::Sync1;
                status_ = kStatusWrongAddress;
            }
            break;
        case State::SrcHigh:
            source_ = static_cast<std::uint16_t>(b << 8);
            state_ = State::SrcLow;
            break;
        case State::SrcLow:
            source_ = static_cast<std::uint16_t>(source_ | b);
            state_ = State::LenHigh;
            break;
        case State::LenHigh:
            length_ = static_cast<std::size_t>(b) << 8;
            state_ = State::LenLow;
            break;
        case State::LenLow:
            length_ |= b;
            payload_.clear();
            // A zero length skips straight to the check byte.
            state_ = length_ == 0 ? State::Check : State::Payload;
            break;
        case State::Payload:
            payload_.push_back(b);
            if (payload_.size() == length_)
                state_ = State::Check;
            break;
        case State::Check:
            state_ = State::Sync1;
            if (b == check_) {
                status_ = kStatusGood;
                Frame frame{source_, std::move(payload_)};
                // Cleared after the move because a moved-from vector is only valid, not known to
                // be empty.
                payload_.clear();
                deliver(frame);
            } else {
                status_ = kStatusBadCheck;
                payload_.clear();
            }
            break;
        }
    }
}

} // namespace vorlen
