#pragma once

#include "bytes.h"
#include "config.h"

#include <string>

namespace vorlen {

// DES (ECB, block by block); `plain` must be a whole number of blocks.
bool des_encrypt_blocks(const Key8& key, const Bytes& plain, Bytes& out);

// XOR with the scramble constant, byte i with constant byte i mod 8.
Bytes scramble(const Key8& constant, const std::uint8_t* data, std::size_t size);

// Name bytes between the host's GB2312 and the terminal's Big5, one
// character at a time; a character without a counterpart becomes a blank.
std::string gb2312_to_big5(const std::string& text);
std::string big5_to_gb2312(const std::string& text);

} // namespace vorlen
