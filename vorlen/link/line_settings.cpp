/*
 * Parses the text forms of serial line settings and port names. apply_settings_text splits
 * "port:item,item,..." and sends each item to a per-setting apply function, either by its name or
 * by its position. Each apply function checks its value and leaves the setting unchanged when the
 * value is invalid. resolve_port then maps the port part to a device path.
 */
#include "line_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace vorlen {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The whole string must be digits with an optional leading minus; from_chars rejects blanks and a
// leading '+', so "12 " or "+9" give nothing.
std::optional<int> parse_int(const std::string& s)
{
    int v = 0;
    const auto* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end)
        return std::nullopt;
    return v;
}

void apply_baud(const std::string& v, LineSettings& s)
{
    if (auto n = parse_int(v); n && *n >= 50 && *n <= 4000000)
        s.baud = *n;
}

void apply_parity(const std::string& v, LineSettings& s)
{
    if (v.size() != 1)
        return;
    // Each row lists the letter forms and the digit for one parity code, in the order of the
    // Parity enum. For example "E", "e" and "2" all select kParityEven.
    static const std::string letters[] = {"Nn0", "Oo1", "Ee2", "Mm3", "Ss4"};
    for (int code = 0; code < 5; ++code)
        if (letters[code].find(v[0]) != std::string::npos)
            s.parity = code;
}

void apply_data(const std::string& v, LineSettings& s)
{
    if (auto n = parse_int(v); n && *n >= 5 && *n <= 8)
        s.data_bits = *n;
}

void apply_stop(const std::string& v, LineSettings& s)
{
    if (v == "1")
        s.stop_bits = kStop1;
    else if (v == "1.5")
        s.stop_bits = kStop1_5;
    else if (v == "2")
        s.stop_bits = kStop2;
}

void apply_handshake(const std::string& v, LineSettings& s)
{
    if (auto n = parse_int(v); n && *n >= 0 && *n <= 7)
        s.handshake = *n;
}

void apply_direction(const std::string& v, LineSettings& s)
{
    if (auto d = parse_direction(v))
        s.direction = *d;
}

} // namespace

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::optional<Direction> parse_direction(const std::string& text)
{
    const auto t = lower(trim(text));
    if (t == "auto")
        return Direction::Auto;
    if (t == "kernel")
        return Direction::Kernel;
    if (t == "rts")
        return Direction::Rts;
    if (t == "none")
        return Direction::None;
    return std::nullopt;
}

const char* direction_name(Direction d)
{
    switch (d) {
    case Direction::Auto: return "auto";
    case Direction::Kernel: return "kernel";
    case Direction::Rts: return "rts";
    case Direction::None: return "none";
    }
    return "?";
}

void apply_settings_text(const std::string& text, LineSettings& settings)
{
    // A text that is empty or only blanks is replaced by kDefaultSettingsText before anything else
    // is parsed.
    const std::string t = trim(text).empty() ? std::string(kDefaultSettingsText) : trim(text);
    const auto colon = t.find(':');
    // Without a colon the whole text is the port name, and every other setting keeps its previous
    // value.
    settings.port = trim(t.substr(0, colon));
    if (colon == std::string::npos)
        return;

    std::vector<std::string> items;
    std::string rest = t.substr(colon + 1);
    for (std::size_t start = 0;;) {
        const auto comma = rest.find(',', start);
        // When no comma is left, comma is npos, so substr takes the rest. A trailing comma yields
        // an empty last item, which every apply function ignores.
        items.push_back(trim(rest.substr(start, comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }

    using Apply = void (*)(const std::string&, LineSettings&);
    static const std::pair<const char*, Apply> named[] = {
        {"baud", apply_baud},           {"parity", apply_parity}, {"data", apply_data},
        {"stop", apply_stop},           {"handshake", apply_handshake},
        {"rs485", apply_direction},
    };
    // position counts every item, named ones included. So in "COM1:parity=O,19200" the second item
    // is taken as parity, which its apply function rejects, and the baud rate stays unchanged.
    std::size_t position = 0;
    for (const auto& item : items) {
        const auto eq = item.find('=');
        // An item without '=' has an empty key, which matches no name; its whole text becomes the
        // value for the positional slot.
        const std::string key = eq == std::string::npos ? std::string() : lower(trim(item.substr(0, eq)));
        const std::string value = eq == std::string::npos ? item : trim(item.substr(eq + 1));
        const auto hit = std::find_if(std::begin(named), std::end(named),
                                      [&](const auto& n) { return key == n.first; });
        if (hit != std::end(named))
            hit->second(value, settings);
        else if (position < 4)
            named[position].second(value, settings);
        ++position;
    }
}

std::optional<std::string> resolve_port(const std::string& name,
                                        const std::map<std::string, std::string>& names)
{
    // A leading '/' marks a path that is returned as it is, without any lookup.
    if (!name.empty() && name.front() == '/')
        return name;
    // The name table is searched for every other name, not only COMn, and that search comes before
    // the numeric fallback.
    const auto key = lower(name);
    for (const auto& [k, path] : names)
        if (lower(k) == key)
            return path;
    // "comN" with N from 1 to 256 maps to /dev/ttyS(N-1), so "COM3" gives /dev/ttyS2. A bare "com"
    // or "com0" gives nothing.
    if (key.size() > 3 && key.compare(0, 3, "com") == 0) {
        const auto n = parse_int(key.substr(3));
        if (n && *n >= 1 && *n <= 256)
            return "/dev/ttyS" + std::to_string(*n - 1);
    }
    return std::nullopt;
}

} // namespace vorlen
