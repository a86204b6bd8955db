/*
 * Writes a fixed-width text log of communication events to CommLog.log, with older days kept in
 * numbered files. The constructor makes sure every generation file exists with its header and
 * shifts the set once the current file was last written on an earlier date. add builds an 89-byte
 * record in memory, and flush appends the pending records to the current file. Both the header and
 * the records are fixed-size arrays, padded with zero bytes.
 */
#include "comm_log.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlen {

namespace {

template <std::size_t N>
void put(std::array<char, N>& out, std::size_t offset, std::size_t field, const char* text)
{
    // Copies at most `field` bytes and no terminator, so a longer text is cut and a shorter one
    // leaves zero bytes after it.
    std::memcpy(out.data() + offset, text, std::min(field, std::strlen(text)));
}

const char* event_name(int kind)
{
    static const char* const names[] = {"Code Down_Frm",   "Send Down_Frm", "Recv Up_Frm",
                                        "Decode Up_Frm",   "Decode Down_Frm", "Code Up_Frm",
                                        "Send Up_Frm",     "\r\nRecv Down_Frm"};
    // The table is indexed by LogKind; a kind outside 0 to 7 gets an empty name.
    return kind >= 0 && kind <= 7 ? names[kind] : "";
}

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A zero-byte or failed write ends the loop with false instead of retrying.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string CommLog::file_name(int generation)
{
    return generation == 0 ? "CommLog.log" : "CommLog" + std::to_string(generation) + ".log";
}

std::array<char, kLogHeaderSize> CommLog::header()
{
    std::array<char, kLogHeaderSize> h{};
    put(h, 0, 50, "Brenholt Science & Technology Development CO.LTD.");
    put(h, 50, 40, "\r\nMivex System Communication Log File");
    put(h, 90, 80, "\r\n\r\nCmd.Name            Ter.Adr.  Evt.Name        Ope.Rst.  Exe.Data    Exe.Time");
    h[170] = '\r';
    h[171] = '\n';
    // The underscore rule fills bytes 172 to 251 and leaves the last two of the 254 bytes zero.
    std::memset(h.data() + 172, '_', 80);
    return h;
}

CommLog::CommLog(std::filesystem::path folder, Clock& clock, NameOf name_of)
    : folder_(std::move(folder)), clock_(clock), name_of_(name_of)
{
    // All seven files, from generation 0 to 6, are checked. One that is missing, or exists but is
    // not writable, is recreated with only the header.
    for (int g = 0; g <= kLogGenerations; ++g)
        if (access(path(g).c_str(), W_OK) != 0)
            create(g);
    rotate_if_new_day();
}

CommLog::~CommLog()
{
    flush();
}

bool CommLog::create(int generation)
{
    const int fd = ::open(path(generation).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const auto h = header();
    const bool ok = write_all(fd, h.data(), h.size());
    ::close(fd);
    return ok;
}

void CommLog::rotate_if_new_day()
{
    struct stat st {};
    if (::stat(path(0).c_str(), &st) != 0)
        return;
    std::tm written{};
    localtime_r(&st.st_mtime, &written);
    const std::tm today = clock_.local_now().tm;
    // The whole date: a file from the same day of another month is old too.
    if (written.tm_year == today.tm_year && written.tm_mon == today.tm_mon && written.tm_mday == today.tm_mday)
        return;
    // Each file moves up one generation: 6 is deleted, 5 becomes 6, and so on down to 0, which
    // becomes 1. A fresh 0 with only the header is then created.
    std::remove(path(kLogGenerations).c_str());
    for (int g = kLogGenerations - 1; g >= 0; --g)
        std::rename(path(g).c_str(), path(g + 1).c_str());
    create(0);
}

void CommLog::add(int code, int kind, int address)
{
    std::array<char, kLogRecordSize> r{};
    // These kinds start with an extra line break in bytes 0 to 1. Byte 2 stays zero.
    if (kind == kLogCodeDown || kind == kLogRecvDown)
        put(r, 0, 3, "\r\n");
    const char* name = name_of_ ? name_of_(code) : nullptr;
    // Send and receive-up records leave the name field blank even when a name is known.
    const bool named = name && kind != kLogSendDown && kind != kLogRecvUp && kind != kLogSendUp;
    put(r, 3, 2, "\r\n");
    if (named)
        put(r, 5, 20, name);
    if (kind == kLogCodeDown || kind == kLogDecodeUp || kind == kLogDecodeDown || kind == kLogCodeUp) {
        char address_text[24];
        // Only the low 16 bits are printed, so -1 gives "0xFFFF" and 0x12345 gives "0x2345".
        std::snprintf(address_text, sizeof address_text, "0x%04X", static_cast<unsigned>(address) & 0xFFFF);
        put(r, 25, 10, address_text);
    }
    put(r, 35, 16, event_name(kind));
    put(r, 51, 10, "Success");
    const LocalTime t = clock_.local_now();
    char when[96];
    // The time fills 24 of the 28 bytes at offset 61, the last field, which ends at byte 88.
    std::snprintf(when, sizeof when, "%04d.%02d.%02d  %02d:%02d:%02d.%03d", t.tm.tm_year + 1900, t.tm.tm_mon + 1,
                  t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.ms);
    put(r, 61, 28, when);
    pending_.push_back(r);
    // The sixth pending record triggers the write, since the limit is "more than five".
    if (pending_.size() > kLogFlushAbove)
        flush();
}

void CommLog::flush()
{
    if (pending_.empty())
        return;
    // If the current file was removed meanwhile, it is recreated with a header before the records
    // are appended.
    if (access(path(0).c_str(), F_OK) != 0)
        create(0);
    const int fd = ::open(path(0).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        for (const auto& r : pending_)
            if (!write_all(fd, r.data(), r.size()))
                break;
        ::close(fd);
    }
    // Pending records are discarded even when the file could not be opened or a write stopped
    // early.
    pending_.clear();
}

} // namespace vorlen
