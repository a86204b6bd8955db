// Any bytes as the files vorlen reads: vorlen.conf, a firmware image in
// Intel HEX and a card list. Each is read; what is accepted is sent step by
// step with every step answered, and no step may outgrow a frame.
#include "config.h"
#include "frame.h"
#include "transfers.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vorlen;

namespace {

void send_all(std::unique_ptr<Transfer> t, std::uint8_t reply_code)
{
    if (!t)
        return;
    std::size_t steps = 0;
    while (const auto step = t->next_step()) {
        if (step->data.size() + 6 > kMaxFramePayload || ++steps > (1u << 20)) {
            std::fprintf(stderr, "step %zu of %zu bytes\n", steps, step->data.size());
            std::abort();
        }
        if (step->expects_reply && t->on_reply(Bytes{reply_code, 8}).next != Next::Continue)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Bytes file(data, data + size);
    std::string error;
    parse_config(std::string(file.begin(), file.end()), error);
    send_all(make_firmware_transfer(file, error), 195);
    send_all(make_card_list_transfer(file, error), 162);
    return 0;
}
