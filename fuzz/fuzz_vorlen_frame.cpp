// Any bytes off the bus: fed to the frame receiver in pieces, and every frame
// it delivers decoded as the reply to each command that takes one, to the
// card reads and to the steps of the transfers. After the noise a receiver
// that is reset must take a well-formed frame whole.
// Input: own address (2 bytes), piece size (1 byte), then the bytes received.
#include "cards.h"
#include "commands.h"
#include "frame.h"
#include "transfers.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vorlen;

namespace {

void decode_all(const Frame &frame)
{
    static const Config config;
    for (bool inner : {false, true}) {
        Context ctx{config, inner, true, {}};
        for (int code = 0; code < 256; ++code) {
            if (!is_allowed(code, true))
                continue;
            for (int subtype : {0, 1, 2, 3, 254})
                decode_reply(code, subtype, frame.source, frame.payload, ctx);
        }
        for (int subtype : {1, 2, 3, 254, 0, -1})
            decode_card(subtype, frame.payload, ctx);
    }
    std::string why;
    std::vector<std::unique_ptr<Transfer>> transfers;
    transfers.push_back(make_file_transfer(Bytes{1, 2, 3}, why));
    transfers.push_back(make_card_list_transfer(Bytes{0xAA, 0x00, 0x00, 0x00, 0x12, 0x34}, why));
    const std::string hex = ":0400000001020304F2\n:00000001FF\n";
    transfers.push_back(make_firmware_transfer(Bytes(hex.begin(), hex.end()), why));
    for (auto &t : transfers) {
        if (!t)
            std::abort();   // the fixed sources above are all valid
        while (t->next_step()) {
            const Outcome o = t->on_reply(frame.payload);
            if (o.next != Next::Continue)
                break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const auto own = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const std::size_t piece = data[2];
    data += 3;
    size -= 3;

    FrameReceiver rx;
    rx.set_own_address(own);
    rx.mark_sent();
    const auto deliver = [&](const Frame &frame) {
        if (frame.payload.size() > kMaxFramePayload) {
            std::fprintf(stderr, "frame of %zu bytes delivered\n", frame.payload.size());
            std::abort();
        }
        decode_all(frame);
    };
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = piece == 0 ? size - at : std::min(piece, size - at);
        rx.feed(data + at, n, deliver);
        at += n;
    }
    const int status = rx.status();
    if (status != kStatusSent && status != kStatusWrongAddress && status != kStatusBadCheck && status != kStatusGood) {
        std::fprintf(stderr, "receiver status %d\n", status);
        std::abort();
    }

    // a frame from 0x1234 carrying the first bytes of the input
    Bytes request{static_cast<std::uint8_t>(own >> 8), static_cast<std::uint8_t>(own), 0x12, 0x34};
    request.insert(request.end(), data, data + std::min<std::size_t>(size, 64));
    const auto wire = encode_frame(request);
    if (!wire)
        std::abort();
    rx.reset();
    int got = 0;
    rx.feed(wire->data(), wire->size(), [&](const Frame &frame) {
        ++got;
        if (frame.source != 0x1234 || !std::equal(frame.payload.begin(), frame.payload.end(), request.begin() + 4,
                                                 request.end()) || frame.payload.size() != request.size() - 4) {
            std::fprintf(stderr, "a clean frame came out changed\n");
            std::abort();
        }
    });
    if (got != 1 || rx.status() != kStatusGood) {
        std::fprintf(stderr, "a clean frame after reset: %d delivered, status %d\n", got, rx.status());
        std::abort();
    }
    return 0;
}
