#pragma once

#include <map>
#include <optional>
#include <string>

namespace vorlen {

// How the transmitter is switched on an RS-485 line.
enum class Direction {
    Auto,   // kernel RS-485 mode, else RTS toggling, else none
    Kernel, // kernel RS-485 mode only
    Rts,    // RTS raised around each transmission
    None,   // the adapter switches by itself
};

// Without leading and trailing blanks, tabs and carriage returns.
std::string trim(const std::string& s);

std::optional<Direction> parse_direction(const std::string& text);
const char* direction_name(Direction d);

enum Parity : int { kParityNone = 0, kParityOdd = 1, kParityEven = 2, kParityMark = 3, kParitySpace = 4 };
enum StopBits : int { kStop1 = 0, kStop1_5 = 1, kStop2 = 2 };

// Handshake bits.
constexpr int kHandshakeDtrDsr = 1;
constexpr int kHandshakeRtsCts = 2;
constexpr int kHandshakeXonXoff = 4;

struct LineSettings {
    std::string port = "COM1";
    int baud = 9600;
    int parity = kParityEven;
    int data_bits = 8;
    int stop_bits = kStop1;
    int handshake = 0;
    Direction direction = Direction::Auto;
};

constexpr const char* kDefaultSettingsText = "COM1:baud=9600,parity=E,data=8,stop=1";

// Applies a settings text ("COM2:baud=19200,parity=N,data=8,stop=2") on top
// of `settings`. Items are taken by name (baud, parity, data, stop,
// handshake, rs485) or, without a known name, by position (baud, parity,
// data, stop). Unrecognised values leave the previous setting. An empty text
// stands for the default text.
void apply_settings_text(const std::string& text, LineSettings& settings);

// "COMn" goes through `names` (keys compared without case), else to
// /dev/ttyS(n-1); a path is taken as it is. Nothing for other names.
std::optional<std::string> resolve_port(const std::string& name,
                                        const std::map<std::string, std::string>& names);

} // namespace vorlen
