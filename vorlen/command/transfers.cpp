/*
 * Turns a file into a sequence of request payloads for three bus jobs: fixed 256-byte file blocks,
 * sorted pages of card numbers, and a firmware image parsed from Intel HEX. Each factory validates
 * its input and returns either a Transfer or null with a reason in why. A Transfer yields steps
 * from next_step until it returns nullopt, advancing its own counter or phase each time, and
 * on_reply judges each reply through step_reply, whose Next says whether to go on.
 */
#include "transfers.h"

#include "codec.h"

#include <algorithm>
#include <cstdio>

namespace vorlen {

namespace {

// A transfer step's reply: `code` and status 8 go on, anything else stops.
Outcome step_reply(const Bytes& reply, std::initializer_list<int> codes, int finished_status = -1)
{
    // Fewer than two bytes cannot hold code and status, so the transfer stops with 12, a bad
    // reply.
    if (reply.size() < 2)
        return {12, Next::Stop, {}};
    const int status = reply[1];
    if (std::find(codes.begin(), codes.end(), reply[0]) != codes.end()) {
        if (status == 8)
            return {8, Next::Continue, {}};
        // The default finished_status is -1, which no byte equals, so without it only status 8
        // continues; a file reply {198,128} finishes with 8, {198,8} continues and {198,3} stops
        // with 3.
        if (status == finished_status)
            return {8, Next::Stop, {}};
    }
    return {status, Next::Stop, {}};
}

class FileTransfer final : public Transfer {
public:
    explicit FileTransfer(Bytes file) : file_(std::move(file)) {}

    std::optional<Step> next_step() override
    {
        // A 600-byte file gives blocks 0 and 1 in full, block 2 with 88 bytes, and at block 3 the
        // offset 768 passes the end.
        const std::size_t offset = block_ * kFileBlock;
        if (offset >= file_.size())
            return std::nullopt;
        Step step;
        step.data.push_back(198);
        put_u16(step.data, static_cast<unsigned>(block_));
        const std::size_t n = std::min(kFileBlock, file_.size() - offset);
        step.data.insert(step.data.end(), file_.begin() + static_cast<long>(offset),
                         file_.begin() + static_cast<long>(offset + n));
        // Every block has the same length, 259 bytes, with a short last block padded with 0xFF.
        step.data.resize(3 + kFileBlock, 0xFF);
        ++block_;
        return step;
    }

    Outcome on_reply(const Bytes& reply) override { return step_reply(reply, {198}, 128); }

private:
    Bytes file_;
    std::size_t block_ = 0;
};

class CardListTransfer final : public Transfer {
public:
    CardListTransfer(std::uint8_t mode, std::vector<std::uint32_t> cards) : mode_(mode), cards_(std::move(cards)) {}

    std::optional<Step> next_step() override
    {
        const std::size_t first = page_ * kCardsPerPage;
        // An empty list still sends one page 0 with no cards; otherwise 130 cards give pages 0 and
        // 1 of 64 cards and page 2 of two.
        if (first >= cards_.size() && !(page_ == 0 && cards_.empty()))
            return std::nullopt;
        Step step;
        step.data.push_back(mode_);
        put_u16(step.data, static_cast<unsigned>(page_));
        for (std::size_t i = first; i < std::min(cards_.size(), first + kCardsPerPage); ++i)
            put_u32(step.data, cards_[i]);
        ++page_;
        return step;
    }

    Outcome on_reply(const Bytes& reply) override { return step_reply(reply, {162}); }

private:
    std::uint8_t mode_;
    std::vector<std::uint32_t> cards_;
    std::size_t page_ = 0;
};

class FirmwareTransfer final : public Transfer {
public:
    explicit FirmwareTransfer(std::vector<Bytes> records) : records_(std::move(records)) {}

    std::optional<Step> next_step() override
    {
        Step step;
        switch (phase_) {
        case Phase::Start:
            // Start and erase are sent without waiting for a reply and move the phase on at once.
            step.data = {193};
            step.expects_reply = false;
            phase_ = Phase::Erase;
            return step;
        case Phase::Erase:
            step.data = {194, 0};
            step.expects_reply = false;
            phase_ = Phase::Data;
            return step;
        case Phase::Data:
            if (next_ < records_.size()) {
                step.data = {195};
                // Whole records only, as many as fit in one chunk.
                while (next_ < records_.size() && step.data.size() - 1 + records_[next_].size() <= kFirmwareChunk) {
                    step.data.insert(step.data.end(), records_[next_].begin(), records_[next_].end());
                    ++next_;
                }
                return step;
            }
            // After the last record, 196 closes the transfer without a reply, and End yields
            // nothing more.
            step.data = {196};
            step.expects_reply = false;
            phase_ = Phase::End;
            return step;
        case Phase::End:
            return std::nullopt;
        }
        return std::nullopt;
    }

    Outcome on_reply(const Bytes& reply) override { return step_reply(reply, {193, 194, 195}); }

private:
    enum class Phase { Start, Erase, Data, End };
    std::vector<Bytes> records_;
    std::size_t next_ = 0;
    Phase phase_ = Phase::Start;
};

int hex_pair(const std::string& line, std::size_t at)
{
    Bytes b;
    // The substring is exactly two characters; two blanks parse to no byte, so the size check
    // turns them, like a bad digit or a short line, into -1.
    if (at + 2 > line.size() || !parse_hex(line.substr(at, 2).c_str(), 1, b) || b.size() != 1)
        return -1;
    return b[0];
}

} // namespace

bool read_whole_file(const std::string& path, Bytes& out, std::string& why)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = path + ": cannot be opened";
        return false;
    }
    out.clear();
    std::uint8_t buffer[4096];
    // Reading stops with an error as soon as the next 4 KiB piece would pass kMaxTransferFile,
    // before that piece is appended.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
        if (out.size() + n > static_cast<std::size_t>(kMaxTransferFile)) {
            std::fclose(f);
            why = path + ": larger than 16 MiB";
            return false;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    // fread returns 0 both at end of file and on error, so ferror tells the two apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok)
        why = path + ": read error";
    return ok;
}

std::unique_ptr<Transfer> make_file_transfer(Bytes file, std::string& why)
{
    if (file.empty()) {
        why = "empty file";
        return nullptr;
    }
    return std::make_unique<FileTransfer>(std::move(file));
}

std::unique_ptr<Transfer> make_card_list_transfer(const Bytes& file, std::string& why)
{
    // An 11-byte file is a mode byte and two card numbers; 10 or 12 bytes are refused.
    if (file.empty() || (file.size() - 1) % 5 != 0 || (file[0] != 0xAA && file[0] != 0xBB)) {
        why = "a card list is a mode byte (AA or BB) and 5-byte card numbers";
        return nullptr;
    }
    std::vector<std::uint32_t> cards;
    for (std::size_t at = 1; at < file.size(); at += 5) {
        const auto n = bcd_number(&file[at]);
        if (!n || *n > 0xFFFFFFFFu) {
            why = "card number " + std::to_string((at - 1) / 5 + 1) + " is not a 32-bit BCD number";
            return nullptr;
        }
        cards.push_back(static_cast<std::uint32_t>(*n));
    }
    // Sorting and dropping duplicates make the pages ascending; the limit then keeps every page
    // number within 16 bits.
    std::sort(cards.begin(), cards.end());
    cards.erase(std::unique(cards.begin(), cards.end()), cards.end());
    if (cards.size() > 0xFFFF * kCardsPerPage) {
        why = "too many cards";
        return nullptr;
    }
    return std::make_unique<CardListTransfer>(file[0], std::move(cards));
}

std::unique_ptr<Transfer> make_firmware_transfer(const Bytes& file, std::string& why)
{
    std::vector<Bytes> records;
    bool ended = false;
    std::size_t line_no = 0;
    std::string text(file.begin(), file.end());
    for (std::size_t start = 0; start < text.size() && !ended;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++line_no;
        // Trailing CR and blanks are stripped so files with CRLF line endings parse.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty())
            continue;
        const int count = hex_pair(line, 1);
        // A line is ':' plus count, a four-digit address, type, data and checksum, so it has 11 +
        // 2*count characters; count 16 means 43.
        if (line[0] != ':' || count < 0 || line.size() != 11 + 2 * static_cast<std::size_t>(count)) {
            why = "HEX line " + std::to_string(line_no) + " is malformed";
            return nullptr;
        }
        Bytes bytes;
        unsigned sum = 0;
        for (std::size_t i = 1; i < line.size(); i += 2) {
            const int b = hex_pair(line, i);
            if (b < 0) {
                why = "HEX line " + std::to_string(line_no) + " is malformed";
                return nullptr;
            }
            bytes.push_back(static_cast<std::uint8_t>(b));
            sum += static_cast<unsigned>(b);
        }
        // All bytes, the checksum included, must add up to 0 modulo 256.
        if ((sum & 0xFF) != 0) {
            why = "HEX line " + std::to_string(line_no) + " has a wrong checksum";
            return nullptr;
        }
        // bytes[0] is the count and bytes[1..2] the address, which is not kept, so data records go
        // out in file order.
        const int type = bytes[3];
        // Data records keep only their data bytes, without the checksum; type 1 ends parsing so
        // later lines are ignored, and types 2 to 5 are accepted and skipped.
        if (type == 0 && count > 0)
            records.emplace_back(bytes.begin() + 4, bytes.end() - 1);
        else if (type == 1)
            ended = true;
        else if (type > 5) {
            why = "HEX line " + std::to_string(line_no) + " has an unknown record type";
            return nullptr;
        }
    }
    // A file with only end or address records is refused.
    if (records.empty()) {
        why = "HEX file without data";
        return nullptr;
    }
    return std::make_unique<FirmwareTransfer>(std::move(records));
}

} // namespace vorlen
