#pragma once

#include "commands.h"

namespace vorlen {

bool read_whole_file(const std::string& path, Bytes& out, std::string& why);

// 197: the file in 256-byte blocks.
std::unique_ptr<Transfer> make_file_transfer(Bytes file, std::string& why);
// 162: a mode byte and 5-byte BCD card numbers, sent sorted in pages.
std::unique_ptr<Transfer> make_card_list_transfer(const Bytes& file, std::string& why);
// 192: an Intel-HEX image.
std::unique_ptr<Transfer> make_firmware_transfer(const Bytes& file, std::string& why);

constexpr std::size_t kFileBlock = 256;
constexpr std::size_t kCardsPerPage = 64;
constexpr std::size_t kFirmwareChunk = 256;

} // namespace vorlen
