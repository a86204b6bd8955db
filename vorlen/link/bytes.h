#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlen {

using Bytes = std::vector<std::uint8_t>;

// Everything on the bus is big-endian.
inline void put_u16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

inline void put_u32(Bytes& out, std::uint32_t v)
{
    put_u16(out, v >> 16);
    put_u16(out, v & 0xFFFF);
}

inline unsigned get_u16(const std::uint8_t* p)
{
    return static_cast<unsigned>(p[0]) << 8 | p[1];
}

inline std::uint32_t get_u32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(get_u16(p)) << 16 | get_u16(p + 2);
}

// "%02x " triplets, as the trace exports hand them out.
std::string hex_triplets(const Bytes& bytes);

// Hex digits to bytes; blanks are skipped. False on any other character or
// on an odd number of digits.
bool parse_hex(const char* text, std::size_t max_bytes, Bytes& out);

} // namespace vorlen
