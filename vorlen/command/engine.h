#pragma once

#include "clock.h"
#include "commands.h"
#include "frame.h"
#include "frame_link.h"

#include <list>
#include <memory>

namespace vorlen {

// Records each step of a command; does nothing unless logging is on.
class StepLog {
public:
    virtual ~StepLog() = default;
    virtual void log(int code, int kind, int address) = 0;
};

enum ActionState : int {
    kDone = 0,
    kRelease = 1,
    kSend = 2,
    kWaitSent = 3,
    kWaitReply = 4,
    kPause = 5,
    kTimedOut = 6,
};

constexpr int kNextStep = 8;
constexpr int kNoNextStep = 9;

struct Action {
    std::uint64_t id = 0;
    std::uint16_t terminal = 0;
    int code = 0;
    int user = 0;
    bool broadcast = false;
    int subtype = 0;

    int state = kSend;
    int tries = 1;
    bool expects_reply = true;
    bool sent = false; // the link accepted the request
    int wait_ms = 0;
    int pause_ms = 50;
    int result = 10;
    int next = kNoNextStep;
    bool decoded = false;
    bool abort = false;
    bool done = false;
    std::int64_t mark = 0;

    Bytes request;
    Bytes reply;
    Bytes data;
    std::unique_ptr<Transfer> transfer;
    std::vector<std::uint16_t> found; // command 4
};

// The command state machine, stepped by tick() every few milliseconds and
// fed with reply frames by on_frame().
class Engine {
public:
    Engine(Link& link, Clock& clock, StepLog& log, const Config& config)
        : link_(link), clock_(clock), log_(log), config_(config)
    {
    }

    void set_own_address(std::uint16_t a) { own_ = a; }
    std::uint16_t own_address() const { return own_; }
    // The 8 key bytes as they go on the bus.
    void set_key(const Key8& key) { key_ = key; }
    void set_inner_code(bool on) { inner_code_ = on; }
    void set_inner_cmd(bool on) { inner_cmd_ = on; }

    bool busy() const { return !actions_.empty(); }
    // Builds and queues a command; null when refused.
    Action* start(std::uint64_t id, int terminal, int code, const void* parameters, int user, int wait_ms,
                  std::string& why);
    Action* find(std::uint64_t id);
    void tick();
    void on_frame(const Frame& frame);
    // What the host sees as the command's result.
    int result_of(const Action& a) const;
    void clear() { actions_.clear(); }

private:
    void compose(Action& a, const Step& step);
    void time_out(Action& a);
    void step(Action& a, std::int64_t now);
    void accept(Action& a, const Frame& frame);
    Context context();
    void publish_search(Action& a);

    Link& link_;
    Clock& clock_;
    StepLog& log_;
    std::uint16_t own_ = 0;
    Key8 key_{};
    const Config& config_;
    std::list<std::unique_ptr<Action>> actions_;
    bool inner_code_ = false;
    bool inner_cmd_ = false;
};

} // namespace vorlen
