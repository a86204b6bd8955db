/*
 * Reads the key = value configuration text a Device is built from, checking each value as it is
 * read. load_config reads the file its caller names (config_path gives the usual one) and passes
 * the text to parse_config, which stops at the first bad line with a "line N: " message and
 * requires scramble, comm_key and des_key.
 */
#include "config.h"

#include "bytes.h"

#include <cstdlib>
#include <fstream>
#include <nettle/des.h>
#include <sstream>

namespace vorlen {

namespace {

// Only exactly 8 bytes pass: parse_hex is capped at key.size(), and the size check also rejects
// shorter input such as "0102".
bool parse_key8(const std::string& text, Key8& key)
{
    Bytes bytes;
    if (!parse_hex(text.c_str(), key.size(), bytes) || bytes.size() != key.size())
        return false;
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return true;
}

} // namespace

std::string config_path()
{
    // An empty VORLEN_CONFIG counts as unset.
    if (const char* env = std::getenv("VORLEN_CONFIG"); env && *env)
        return env;
    return "/etc/vorlen/vorlen.conf";
}

std::optional<Config> parse_config(const std::string& text, std::string& error)
{
    Config c;
    bool have_scramble = false, have_key = false, have_des = false;
    std::istringstream in(text);
    std::string line;
    // The count includes blank and comment lines, so messages match the file; a repeated key
    // overwrites the earlier value.
    for (int number = 1; std::getline(in, line); ++number) {
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // The split is at the first '=', so a value may itself contain '='.
        const auto eq = line.find('=');
        const std::string where = "line " + std::to_string(number) + ": ";
        if (eq == std::string::npos) {
            error = where + "expected key = value";
            return std::nullopt;
        }
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "scramble") {
            // The flag records presence and validity at once; it is read only after the loop.
            if (!(have_scramble = parse_key8(value, c.scramble))) {
                error = where + "scramble needs 8 hex bytes";
                return std::nullopt;
            }
        } else if (key == "comm_key") {
            if (!(have_key = value.size() == 8)) {
                error = where + "comm_key needs 8 characters";
                return std::nullopt;
            }
            c.comm_key = value;
        } else if (key == "des_key") {
            if (!(have_des = parse_key8(value, c.des_key))) {
                error = where + "des_key needs 8 hex bytes";
                return std::nullopt;
            }
            // A key that des_set_key refuses would also make des_encrypt_blocks fail, so it is
            // rejected at load time.
            des_ctx probe;
            if (!des_set_key(&probe, c.des_key.data())) {
                error = where + "des_key is a weak key";
                return std::nullopt;
            }
        } else if (key == "wait_ms") {
            char* end = nullptr;
            const long ms = std::strtol(value.c_str(), &end, 10);
            // The *end test rejects trailing text such as "100ms"; empty needs its own test
            // because strtol returns 0 for it.
            if (value.empty() || *end || ms < 0 || ms > 600000) {
                error = where + "wait_ms needs 0 to 600000";
                return std::nullopt;
            }
            c.wait_ms = static_cast<int>(ms);
        } else if (key == "log_dir") {
            c.log_dir = value.empty() ? "." : value;
        } else if (key == "rs485") {
            const auto d = parse_direction(value);
            if (!d) {
                error = where + "rs485 is auto, kernel, rts or none";
                return std::nullopt;
            }
            c.direction = *d;
        } else if (key.size() > 3 && (key.compare(0, 3, "COM") == 0 || key.compare(0, 3, "com") == 0)) {
            c.ports[key] = value;
        } else {
            error = where + "unknown key " + key;
            return std::nullopt;
        }
    }
    // Reported without a line number, since it concerns the whole text.
    if (!have_scramble || !have_key || !have_des) {
        error = "scramble, comm_key and des_key are required";
        return std::nullopt;
    }
    return c;
}

std::optional<Config> load_config(const std::string& path, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto c = parse_config(text.str(), error);
    if (!c)
        error = path + ": " + error;
    return c;
}

} // namespace vorlen
