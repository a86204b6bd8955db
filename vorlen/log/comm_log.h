#pragma once

#include "clock.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlen {

// Event kinds of a log record.
enum LogKind : int {
    kLogCodeDown = 0,
    kLogSendDown = 1,
    kLogRecvUp = 2,
    kLogDecodeUp = 3,
    kLogDecodeDown = 4,
    kLogCodeUp = 5,
    kLogSendUp = 6,
    kLogRecvDown = 7,
};

constexpr std::size_t kLogHeaderSize = 254;
constexpr std::size_t kLogRecordSize = 89;
constexpr std::size_t kLogFlushAbove = 5;
constexpr int kLogGenerations = 6;

using NameOf = const char* (*)(int code);

// CommLog.log and its six generations in one folder. Records are kept in
// memory until more than five are pending, and at the latest until the
// writer is destroyed.
class CommLog {
public:
    CommLog(std::filesystem::path folder, Clock& clock, NameOf name_of);
    CommLog(const CommLog&) = delete;
    CommLog& operator=(const CommLog&) = delete;
    ~CommLog();

    void add(int code, int kind, int address);
    void flush();
    std::size_t pending() const { return pending_.size(); }

    static std::string file_name(int generation);
    static std::array<char, kLogHeaderSize> header();

private:
    std::filesystem::path path(int generation) const { return folder_ / file_name(generation); }
    void rotate_if_new_day();
    bool create(int generation);

    std::filesystem::path folder_;
    Clock& clock_;
    NameOf name_of_;
    std::vector<std::array<char, kLogRecordSize>> pending_;
};

} // namespace vorlen
