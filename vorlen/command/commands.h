#pragma once

#include "bytes.h"
#include "config.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace vorlen {

// What a decoded reply means for the command.
enum class Next {
    Done,     // result final
    Continue, // transfer: next block after the pause
    Stop,     // transfer: stop here
    Wait,     // keep waiting for more replies (search)
};

struct Outcome {
    int result = 12;
    Next next = Next::Done;
    Bytes data;
};

// One request frame's data, after key and command code.
struct Step {
    Bytes data;
    bool expects_reply = true;
};

// The source of a multi-frame command.
class Transfer {
public:
    virtual ~Transfer() = default;
    // Nothing when everything has been sent.
    virtual std::optional<Step> next_step() = 0;
    virtual Outcome on_reply(const Bytes& reply) = 0;
};

struct Context {
    const Config& config;
    bool inner_code = false; // names are Big5 on the terminal
    bool inner_cmd = false;  // 192 and 199 allowed
    std::tm now{};           // local time for the commands that send a date
};

struct Plan {
    bool broadcast = false;
    Step first;
    int pause_ms = 50;
    int tries = 1;
    int subtype = 0;
    std::unique_ptr<Transfer> transfer;
};

constexpr int kMaxTransferFile = 16 << 20;
constexpr int kMaxTestBytes = 1024;
constexpr int kSearchSlots = 256;

bool is_allowed(int code, bool inner_cmd);
// Name of a request or reply code for the log; null when it has none.
const char* command_name(int code);

// Builds the first request; nothing when the parameters are missing or
// invalid, `why` telling what.
std::optional<Plan> build_plan(int code, const void* parameters, const Context& ctx, std::string& why);

// Decodes a reply (its first byte is the reply code) to a single-frame command.
Outcome decode_reply(int request_code, int subtype, std::uint16_t source, const Bytes& reply, const Context& ctx);

} // namespace vorlen
