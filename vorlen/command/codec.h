#pragma once

#include "bytes.h"

#include <cstring>
#include <optional>
#include <string>

namespace vorlen {

// Result records are arrays of native ints, as the host reads them.
inline void put_int(Bytes& out, std::int32_t v)
{
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    for (auto c : b) // a range insert trips a false overflow warning in GCC 12
        out.push_back(c);
}

inline void put_text(Bytes& out, const std::string& text, std::size_t field)
{
    for (std::size_t i = 0; i < field; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// Five bytes of bit fields, most significant first.
struct PackedTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int flag_a = 0, flag_b = 0;
};
PackedTime unpack_time(const std::uint8_t* p);

// Sign in the top bit of `bits`, magnitude below it.
std::int32_t sign_magnitude(std::uint32_t raw, int bits);

// 6-bit code characters: blank, digits, A-Z, "_", a-z.
char code_char(unsigned index);
int code_index(char c);
// Seven characters: two 6-bit, then five 4-bit (blank, digits, A-E).
// Blanks are dropped and the rest left-aligned; nothing when a character has
// no code in its position.
std::optional<std::uint32_t> pack_code(const std::string& code);
std::string unpack_code(const std::uint8_t* p);

// Four packed-BCD bytes as "dd.dd.dddd".
std::string bcd_version(const std::uint8_t* p);
// Five packed-BCD bytes (ten digits); nothing for a non-decimal nibble.
std::optional<std::uint64_t> bcd_number(const std::uint8_t* p);

} // namespace vorlen
