/*
 * Ties the frame link, command engine and optional communication log together behind the calls the
 * host makes. All work runs on the thread that built the Device: start() and end() spin run_until,
 * which pumps the link for a few milliseconds and then ticks the engine, while received bytes and
 * frames return through on_raw and on_frame. A finished command stays queued, so the engine
 * refuses the next start() until end() releases it. Other threads touch only the trace buffers,
 * under trace_mutex_, and the stop_ atomic.
 */
#include "device.h"

#include "vorlen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorlen {

namespace {

constexpr int kTickMs = 3;

void trim_front(Bytes& bytes, std::size_t keep)
{
    if (bytes.size() > keep)
        bytes.erase(bytes.begin(), bytes.end() - static_cast<long>(keep));
}

} // namespace

// Members are built in declaration order, so config_ and clock_ exist before engine_ takes
// references to them; owner_ is the constructing thread.
Device::Device(Config config, int own_address, std::unique_ptr<Clock> clock)
    : config_(std::move(config)),
      clock_(std::move(clock)),
      owner_(std::this_thread::get_id()),
      link_(*this),
      engine_(link_, *clock_, *this, config_),
      wait_ms_(config_.wait_ms)
{
    line_.direction = config_.direction;
    set_my_address(own_address);
    // Config parsing already required comm_key to have 8 characters.
    set_comm_key(config_.comm_key.c_str());
}

Device::~Device()
{
    engine_.clear();
    link_.disconnect();
}

bool Device::connect(const char* settings)
{
    apply_settings_text(settings ? settings : "", line_);
    const auto path = resolve_port(line_.port, config_.ports);
    if (!path) {
        error_ = "unknown port " + line_.port;
        return false;
    }
    return link_.connect(*path, line_, error_);
}

bool Device::disconnect()
{
    return link_.disconnect();
}

int Device::set_my_address(int address)
{
    const auto a = static_cast<std::uint16_t>(address);
    engine_.set_own_address(a);
    link_.set_own_address(a);
    return a;
}

int Device::set_wait_time(int ms)
{
    wait_ms_ = std::max(0, ms);
    return wait_ms_;
}

bool Device::set_comm_key(const char* key)
{
    // A limit of 9 is enough to tell exactly 8 characters from more.
    if (!key || strnlen(key, 9) != 8)
        return false;
    Key8 bytes;
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(key[i]) ^ config_.scramble[i];
    engine_.set_key(bytes);
    return true;
}

int Device::set_inner_code(int on)
{
    engine_.set_inner_code(on != 0);
    return on;
}

int Device::set_inner_cmd(int on)
{
    engine_.set_inner_cmd(on != 0);
    return on;
}

bool Device::set_add_log(int on)
{
    log_.reset();
    if (on)
        log_ = std::make_unique<CommLog>(config_.log_dir, *clock_, command_name);
    return true;
}

void Device::log(int code, int kind, int address)
{
    if (log_)
        log_->add(code, kind, address);
}

void Device::run_until(const std::function<bool()>& stop)
{
    while (!stop()) {
        // The tick bounds the wait, so a stop asked for meanwhile is seen
        // within one tick without waking the poll.
        link_.pump(kTickMs);
        // exchange consumes the request so it is applied once; an id matching no queued action is
        // dropped.
        if (const std::uint64_t id = stop_.exchange(0))
            if (Action* a = engine_.find(id))
                a->abort = true;
        engine_.tick();
    }
}

Action* Device::start(std::uint64_t id, int terminal, int code, const void* parameters, int user)
{
    Action* a = engine_.start(id, terminal, code, parameters, user, wait_ms_, error_);
    if (!a) {
        if (std::getenv("VORLEN_DEBUG"))
            std::fprintf(stderr, "vorlen: command %d refused: %s\n", code, error_.c_str());
        return nullptr;
    }
    waiting_for_ = id;
    // Returns when the action reaches done; it stays queued until end().
    run_until([a] { return a->done; });
    waiting_for_ = 0;
    return a;
}

bool Device::request_stop(std::uint64_t id)
{
    if (id == 0)
        id = waiting_for_;
    if (id == 0)
        return false;
    stop_ = id;
    return true;
}

bool Device::end(std::uint64_t id)
{
    Action* a = engine_.find(id);
    if (!a)
        return false;
    a->abort = true;
    // abort lets a done action move to release and a pending one finish; tick then erases it, and
    // the loop returns when the queue is empty.
    run_until([this] { return !engine_.busy(); });
    return true;
}

bool Device::send_frame(const char* hex)
{
    Bytes request;
    if (!parse_hex(hex, 4 + 0xFFFF, request) || request.size() < 4 || engine_.busy())
        return false;
    link_.purge();
    if (!link_.send(request))
        return false;
    // At least 100 ms: with wait_ms_ 0 the frame is still awaited for 100 ms.
    const std::int64_t until = clock_->now_ms() + std::max(wait_ms_, 100);
    run_until([&] { return link_.ready() || clock_->now_ms() >= until; });
    return link_.ready();
}

void Device::poll_idle()
{
    // Outside a command nobody else reads the port.
    if (std::this_thread::get_id() == owner_ && !engine_.busy())
        link_.pump(0);
}

bool Device::write_trace(const Bytes& bytes, bool& fresh, char* out)
{
    if (!out || !fresh)
        return false;
    const std::string text = hex_triplets(bytes);
    // The terminator is copied too, and fresh is cleared so the same bytes are reported only once.
    std::memcpy(out, text.c_str(), text.size() + 1);
    fresh = false;
    return true;
}

bool Device::recv_stream(char* out)
{
    poll_idle();
    std::lock_guard lock(trace_mutex_);
    return write_trace(raw_, new_raw_, out);
}

bool Device::recv_hdlc(char* out)
{
    poll_idle();
    std::lock_guard lock(trace_mutex_);
    return write_trace(last_frame_, new_frame_, out);
}

void Device::clear_received()
{
    std::lock_guard lock(trace_mutex_);
    // Only the raw stream is cleared; the last frame stays.
    raw_.clear();
    new_raw_ = false;
}

void Device::on_raw(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(trace_mutex_);
    raw_.insert(raw_.end(), data, data + size);
    // Keeps only the newest VORLEN_TRACE_BYTES bytes.
    trim_front(raw_, VORLEN_TRACE_BYTES);
    new_raw_ = true;
}

void Device::on_frame(const Frame& frame)
{
    {
        std::lock_guard lock(trace_mutex_);
        last_frame_ = frame.payload;
        trim_front(last_frame_, VORLEN_TRACE_BYTES);
        new_frame_ = true;
    }
    // The engine is fed after the lock is released, so trace readers on other threads wait only
    // for the copy.
    engine_.on_frame(frame);
}

} // namespace vorlen
