/*
 * Bit-level helpers shared by the command encoders and decoders. unpack_time splits a five-byte
 * big-endian timestamp into fields; sign_magnitude turns a sign-and-magnitude field into an int.
 * pack_code and unpack_code map seven characters to and from a 32-bit word using kCodeSet, whose
 * index is each character's code. bcd_version and bcd_number read packed BCD, one decimal digit
 * per nibble.
 */
#include "codec.h"

#include <cstdio>

namespace vorlen {

PackedTime unpack_time(const std::uint8_t* p)
{
    // The five bytes form a 40-bit value, first byte highest; year is bits 32 to 39, month 28 to
    // 31, day 23 to 27, hour 18 to 22, minute 12 to 17, second 6 to 11, then two one-bit flags;
    // bits 0 to 3 are ignored.
    std::uint64_t v = 0;
    for (int i = 0; i < 5; ++i)
        v = v << 8 | p[i];
    const auto field = [&](int shift, int width) { return static_cast<int>((v >> shift) & ((1u << width) - 1)); };
    PackedTime t;
    t.year = 2000 + field(32, 8);
    t.month = field(28, 4);
    t.day = field(23, 5);
    t.hour = field(18, 5);
    t.minute = field(12, 6);
    t.second = field(6, 6);
    t.flag_a = field(5, 1);
    t.flag_b = field(4, 1);
    return t;
}

std::int32_t sign_magnitude(std::uint32_t raw, int bits)
{
    // bits must be 1 to 32. For bits 24, raw 0x800005 gives -5 and 0x000005 gives 5.
    const std::uint32_t sign = 1u << (bits - 1);
    const auto magnitude = static_cast<std::int32_t>(raw & (sign - 1));
    return raw & sign ? -magnitude : magnitude;
}

static const char kCodeSet[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

char code_char(unsigned index)
{
    // Indices 0 to 63 cover the whole set; anything above reads as a blank.
    return index < 64 ? kCodeSet[index] : ' ';
}

int code_index(char c)
{
    // strchr would match the terminating zero of kCodeSet, so a zero character is rejected here.
    if (c == '\0')
        return -1;
    const char* hit = std::strchr(kCodeSet, c);
    return hit ? static_cast<int>(hit - kCodeSet) : -1;
}

std::optional<std::uint32_t> pack_code(const std::string& code)
{
    std::string packed;
    for (char c : code)
        if (c != ' ')
            packed.push_back(c);
    // More than seven non-blank characters cannot fit.
    if (packed.size() > 7)
        return std::nullopt;
    packed.resize(7, ' ');
    std::uint32_t v = 0;
    for (int i = 0; i < 7; ++i) {
        const int index = code_index(packed[static_cast<std::size_t>(i)]);
        // The first two characters take 6 bits and the other five take 4 bits (32 bits in all), so
        // positions 3 to 7 accept only blank, digits and A to E. E.g. "AB12" packs as 11<<26 |
        // 12<<20 | 2<<16 | 3<<12.
        const int width = i < 2 ? 6 : 4;
        if (index < 0 || index >= (1 << width))
            return std::nullopt;
        v = v << width | static_cast<std::uint32_t>(index);
    }
    return v;
}

std::string unpack_code(const std::uint8_t* p)
{
    // Always returns seven characters; unused positions come back as blanks.
    const std::uint32_t v = get_u32(p);
    std::string code;
    code.push_back(code_char(v >> 26));
    code.push_back(code_char((v >> 20) & 63));
    for (int shift = 16; shift >= 0; shift -= 4)
        code.push_back(code_char((v >> shift) & 15));
    return code;
}

std::string bcd_version(const std::uint8_t* p)
{
    char text[48];
    // One digit per nibble, e.g. bytes 01 23 45 67 give "01.23.4567".
    std::snprintf(text, sizeof text, "%01d%01d.%01d%01d.%01d%01d%01d%01d", p[0] >> 4, p[0] & 15, p[1] >> 4,
                  p[1] & 15, p[2] >> 4, p[2] & 15, p[3] >> 4, p[3] & 15);
    return text;
}

std::optional<std::uint64_t> bcd_number(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    // Ten digits at most, so the largest value 9999999999 fits in 64 bits.
    for (int i = 0; i < 5; ++i)
        for (int nibble : {p[i] >> 4, p[i] & 15}) {
            if (nibble > 9)
                return std::nullopt;
            v = v * 10 + static_cast<std::uint64_t>(nibble);
        }
    return v;
}

} // namespace vorlen
