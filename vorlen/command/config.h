#pragma once

#include "line_settings.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vorlen {

using Key8 = std::array<std::uint8_t, 8>;

// The values that must match the terminals, and local defaults.
struct Config {
    Key8 scramble{};           // XORed into keys, scrambled fields and the four-digit code
    std::string comm_key;      // default communication key, 8 characters
    Key8 des_key{};            // encrypts the card keys
    int wait_ms = 1000;        // default wait time of a new device
    std::string log_dir = "."; // where the communication log goes
    Direction direction = Direction::Auto;
    std::map<std::string, std::string> ports; // "COM3" -> "/dev/ttyUSB0"
};

// $VORLEN_CONFIG, else /etc/vorlen/vorlen.conf.
std::string config_path();
std::optional<Config> load_config(const std::string& path, std::string& error);
std::optional<Config> parse_config(const std::string& text, std::string& error);

} // namespace vorlen
