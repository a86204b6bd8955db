/*
 * Converts between bytes and hex text for the trace exports and for frame input.
 */
#include "bytes.h"

namespace vorlen {

std::string hex_triplets(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (auto b : bytes) {
        // Each byte becomes two lowercase digits and a blank: {0x0A, 0xFF} gives "0a ff ".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
        out.push_back(' ');
    }
    return out;
}

static int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parse_hex(const char* text, std::size_t max_bytes, Bytes& out)
{
    out.clear();
    if (!text)
        return false;
    int high = -1;
    for (const char* p = text; *p; ++p) {
        // Blanks may even split a pair: "a b" gives 0xAB.
        if (*p == ' ')
            continue;
        const int v = hex_value(*p);
        if (v < 0)
            return false;
        if (high < 0) {
            high = v;
            continue;
        }
        // A byte past max_bytes fails, and out keeps what was parsed so far.
        if (out.size() == max_bytes)
            return false;
        out.push_back(static_cast<std::uint8_t>(high << 4 | v));
        high = -1;
    }
    return high < 0;
}

} // namespace vorlen
