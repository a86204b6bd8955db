/*
 * Converts card records between the host's parameter blocks (ints and fixed text fields) and the
 * terminal's bus layout for sub-types 1, 2, 3 and 254. encode_card builds the request data after
 * the code byte, checking the seven-character code, the four ASCII digits and the year.
 * decode_card checks the reply's length and sub-type byte, then rebuilds a host block of native
 * ints and zero-padded text fields. Sub-types 1 and 2 share encode_basic and decode_basic and hide
 * their digits with a mask from the configured scramble bytes. With inner_code set, names are
 * converted to Big5 on the way out and back to GB2312 on the way in.
 */
#include "cards.h"

#include "codec.h"
#include "crypto.h"

#include <cstdio>

namespace vorlen {

namespace {

// Appended after the record for sub-types 1 and 2 only.
constexpr std::uint8_t kWriteTrailer[] = {0x01, 0x00, 0x00, 0x03, 0xAA};

// Big-endian value of the first two scramble bytes, e.g. 0x12, 0x34 gives 0x1234; XOR with it both
// hides and restores the digits.
unsigned digit_mask(const Context& ctx)
{
    return static_cast<unsigned>(ctx.config.scramble[0]) << 8 | ctx.config.scramble[1];
}

// Reads exactly four ASCII digits from the block, e.g. "0420" gives 420; any other byte, a zero
// byte included, gives nothing.
std::optional<unsigned> parse_digits(const Params& block, std::size_t offset)
{
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto c = block.byte(offset + i);
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The modulo keeps the text at four characters even when the unmasked value goes past 9999, e.g.
// 12345 gives "2345".
std::string format_digits(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04u", v % 10000);
    return std::string(text, 4);
}

// Only years 2000 to 2255 fit the one-byte offset, e.g. 2024 is stored as 24.
std::optional<std::uint8_t> year_byte(std::int32_t year)
{
    if (year < 2000 || year > 2255)
        return std::nullopt;
    return static_cast<std::uint8_t>(year - 2000);
}

// Takes eight bytes at the offset. Zero bytes become blanks before the conversion, and every blank
// becomes a zero byte on the bus, so a blank in the name and padding look the same to the
// terminal.
void put_name(Bytes& out, const Params& block, std::size_t offset, const Context& ctx)
{
    std::string name(reinterpret_cast<const char*>(block.at(offset)), 8);
    for (auto& c : name)
        if (c == '\0')
            c = ' ';
    if (ctx.inner_code)
        name = gb2312_to_big5(name);
    for (char c : name)
        out.push_back(c == ' ' ? 0 : static_cast<std::uint8_t>(c));
}

// Inverse of put_name: zero bytes come back as blanks, then the Big5 text is converted when
// inner_code is set.
std::string get_name(const std::uint8_t* p, const Context& ctx)
{
    std::string name(reinterpret_cast<const char*>(p), 8);
    for (auto& c : name)
        if (c == '\0')
            c = ' ';
    return ctx.inner_code ? big5_to_gb2312(name) : name;
}

// Packs the seven characters at the offset into four bytes; fails when pack_code rejects a
// character.
bool put_code(Bytes& out, const Params& block, std::size_t offset)
{
    const auto packed = pack_code(block.text(offset, 7));
    if (!packed)
        return false;
    put_u32(out, *packed);
    return true;
}

// Sub-types 1 and 2 share their first 24 bus bytes.
std::optional<Bytes> encode_basic(const Params& block, const Context& ctx)
{
    // Bus layout: sub-type, u32, packed code (4), two bytes, masked digits (2), name (8), year,
    // two bytes: 24 bytes in all.
    Bytes out{static_cast<std::uint8_t>(block.i(0))};
    put_u32(out, static_cast<std::uint32_t>(block.i(1)));
    if (!put_code(out, block, 8))
        return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(block.i(4)));
    out.push_back(static_cast<std::uint8_t>(block.i(5)));
    const auto digits = parse_digits(block, 24);
    const auto year = year_byte(block.i(9));
    if (!digits || !year)
        return std::nullopt;
    // The digits travel XOR-ed with digit_mask; decode_basic applies the same mask to undo it.
    put_u16(out, *digits ^ digit_mask(ctx));
    put_name(out, block, 28, ctx);
    out.push_back(*year);
    out.push_back(static_cast<std::uint8_t>(block.i(10)));
    out.push_back(static_cast<std::uint8_t>(block.i(11)));
    return out;
}

// Reads the 24 bytes written by encode_basic, starting at the sub-type byte, and lays them out as
// ints and text fields of 8, 4 and 8 bytes.
Bytes decode_basic(const std::uint8_t* d, const Context& ctx)
{
    Bytes out;
    put_int(out, d[0]);
    put_int(out, static_cast<std::int32_t>(get_u32(d + 1)));
    put_text(out, unpack_code(d + 5), 8);
    put_int(out, d[9]);
    put_int(out, d[10]);
    put_text(out, format_digits(get_u16(d + 11) ^ digit_mask(ctx)), 4);
    put_text(out, get_name(d + 13, ctx), 8);
    put_int(out, 2000 + d[21]);
    put_int(out, d[22]);
    put_int(out, d[23]);
    return out;
}

} // namespace

// Sub-types 1, 2, 3 and 254 are accepted.
bool valid_card_subtype(int subtype)
{
    return subtype == 1 || subtype == 2 || subtype == 3 || subtype == 254;
}

// Size in bytes of the host block for each sub-type; 0 for any other.
std::size_t card_block_size(int subtype)
{
    switch (subtype) {
    case 1: return 48;
    case 2: return 52;
    case 3: return 48;
    case 254: return 12;
    default: return 0;
    }
}

// Picks the layout from the sub-type in the block's first int; an unknown sub-type or any rejected
// field gives nothing.
std::optional<Bytes> encode_card(const Params& block, const Context& ctx)
{
    const int subtype = block.i(0);
    if (subtype == 1 || subtype == 2) {
        auto out = encode_basic(block, ctx);
        if (!out)
            return std::nullopt;
        // Sub-type 2 adds a u16 after the 24 shared bytes; the trailer follows, so sub-type 1 is
        // 29 bytes and sub-type 2 is 31 bytes padded with zeros to 42.
        if (subtype == 2)
            put_u16(*out, static_cast<unsigned>(block.i(12)));
        out->insert(out->end(), std::begin(kWriteTrailer), std::end(kWriteTrailer));
        out->resize(subtype == 1 ? 29 : 42, 0);
        return out;
    }
    if (subtype == 3) {
        // Sub-type 3 layout: sub-type, u32, code, digits without the mask, name, year, then four
        // bytes: 24 bytes and no trailer.
        Bytes out{3};
        put_u32(out, static_cast<std::uint32_t>(block.i(1)));
        const auto digits = parse_digits(block, 16);
        const auto year = year_byte(block.i(7));
        if (!put_code(out, block, 8) || !digits || !year)
            return std::nullopt;
        put_u16(out, *digits);
        put_name(out, block, 20, ctx);
        out.push_back(*year);
        for (std::size_t i = 8; i <= 11; ++i)
            out.push_back(static_cast<std::uint8_t>(block.i(i)));
        return out;
    }
    if (subtype == 254) {
        // Sub-type 254 sends sub-type, u32 and digits, then today's date from ctx.now (tm_year 124
        // gives 24), padded with zeros to 28 bytes.
        Bytes out{0xFE};
        put_u32(out, static_cast<std::uint32_t>(block.i(1)));
        const auto digits = parse_digits(block, 8);
        if (!digits)
            return std::nullopt;
        put_u16(out, *digits);
        out.push_back(static_cast<std::uint8_t>(ctx.now.tm_year - 100));
        out.push_back(static_cast<std::uint8_t>(ctx.now.tm_mon + 1));
        out.push_back(static_cast<std::uint8_t>(ctx.now.tm_mday));
        out.resize(28, 0);
        return out;
    }
    return std::nullopt;
}

Outcome decode_card(int subtype, const Bytes& reply, const Context& ctx)
{
    // Reply lengths include the reply code byte, so reply[1] is the sub-type echoed by the
    // terminal.
    static const std::pair<int, std::size_t> sizes[] = {{1, 30}, {2, 43}, {3, 25}, {254, 29}};
    bool fits = false;
    for (const auto& [s, n] : sizes)
        fits |= s == subtype && reply.size() == n && reply[1] == static_cast<std::uint8_t>(subtype);
    // A wrong length or sub-type gives result 12 with no data.
    if (!fits)
        return {12, Next::Done, {}};
    // d starts at the sub-type byte, so offsets below match encode_card's layouts.
    const std::uint8_t* d = reply.data() + 1;
    Outcome out{13, Next::Done, {}};
    if (subtype == 1 || subtype == 2) {
        out.data = decode_basic(d, ctx);
        if (subtype == 2)
            put_int(out.data, static_cast<std::int32_t>(get_u16(d + 24)));
    } else if (subtype == 3) {
        put_int(out.data, 3);
        put_int(out.data, static_cast<std::int32_t>(get_u32(d + 1)));
        put_text(out.data, unpack_code(d + 5), 8);
        put_text(out.data, format_digits(get_u16(d + 9)), 4);
        put_text(out.data, get_name(d + 11, ctx), 8);
        put_int(out.data, 2000 + d[19]);
        for (int i = 20; i <= 23; ++i)
            put_int(out.data, d[i]);
    } else {
        put_int(out.data, 254);
        put_int(out.data, static_cast<std::int32_t>(get_u32(d + 1)));
        put_text(out.data, format_digits(get_u16(d + 5)), 4);
    }
    return out;
}

} // namespace vorlen
