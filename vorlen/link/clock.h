#pragma once

#include <cstdint>
#include <ctime>

namespace vorlen {

struct LocalTime {
    std::tm tm{};
    int ms = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds: time-outs and pauses.
    virtual std::int64_t now_ms() = 0;
    // Wall clock: dates sent to terminals and log time stamps.
    virtual LocalTime local_now() = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t now_ms() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }

    LocalTime local_now() override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        LocalTime t;
        localtime_r(&ts.tv_sec, &t.tm);
        t.ms = static_cast<int>(ts.tv_nsec / 1000000);
        return t;
    }
};

} // namespace vorlen
