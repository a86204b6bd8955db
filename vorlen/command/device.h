#pragma once

#include "comm_log.h"
#include "config.h"
#include "engine.h"
#include "frame_link.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vorlen {

// One opened device: frame layer, command engine and log, all driven from
// the thread that opened it. Only the trace calls and request_stop may come
// from elsewhere.
class Device final : public LinkListener, public StepLog {
public:
    Device(Config config, int own_address, std::unique_ptr<Clock> clock = std::make_unique<SystemClock>());
    ~Device() override;

    std::thread::id owner() const { return owner_; }
    const std::string& last_error() const { return error_; }

    bool connect(const char* settings);
    bool disconnect();
    bool connected() const { return link_.connected(); }
    int set_my_address(int address);
    int set_wait_time(int ms);
    bool set_comm_key(const char* key);
    int set_inner_code(int on);
    int set_inner_cmd(int on);
    bool set_add_log(int on);

    // Runs the command to its end; null when refused.
    Action* start(std::uint64_t id, int terminal, int code, const void* parameters, int user);
    Action* find(std::uint64_t id) { return engine_.find(id); }
    int result_of(const Action& a) const { return engine_.result_of(a); }
    bool end(std::uint64_t id);
    // Any thread: asks the owner's wait to stop command `id`, or with 0 the
    // command start() is waiting for. The owner stops it at its next step.
    bool request_stop(std::uint64_t id);

    bool send_frame(const char* hex);
    // Trace exports: "%02x " text of the stored bytes when new ones came.
    bool recv_stream(char* out);
    bool recv_hdlc(char* out);
    void clear_received();

    void on_raw(const std::uint8_t* data, std::size_t size) override;
    void on_frame(const Frame& frame) override;
    void log(int code, int kind, int address) override;

private:
    void run_until(const std::function<bool()>& stop);
    void poll_idle();
    bool write_trace(const Bytes& bytes, bool& fresh, char* out);

    Config config_;
    std::unique_ptr<Clock> clock_;
    std::thread::id owner_;
    FrameLink link_;
    Engine engine_;
    std::unique_ptr<CommLog> log_;
    LineSettings line_;
    int wait_ms_;
    std::string error_;

    // Handed from other threads to the owner's wait; command ids, 0 = none.
    std::atomic<std::uint64_t> waiting_for_{0};
    std::atomic<std::uint64_t> stop_{0};

    std::mutex trace_mutex_;
    Bytes raw_;
    bool new_raw_ = false;
    Bytes last_frame_;
    bool new_frame_ = false;
};

} // namespace vorlen
