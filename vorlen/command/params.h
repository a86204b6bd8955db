#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace vorlen {

// Reads the caller's parameter block at the offsets its documented layout gives.
class Params {
public:
    explicit Params(const void* p) : p_(static_cast<const std::uint8_t*>(p)) {}
    std::int32_t i(std::size_t index) const
    {
        std::int32_t v;
        std::memcpy(&v, p_ + 4 * index, 4);
        return v;
    }
    std::uint8_t byte(std::size_t offset) const { return p_[offset]; }
    const std::uint8_t* at(std::size_t offset) const { return p_ + offset; }
    // A text field of `field` bytes, up to its first zero.
    std::string text(std::size_t offset, std::size_t field) const
    {
        const char* s = reinterpret_cast<const char*>(p_ + offset);
        return std::string(s, strnlen(s, field));
    }

private:
    const std::uint8_t* p_;
};

} // namespace vorlen
