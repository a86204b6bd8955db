// vorlen-cli: runs one command against one terminal through the library's
// C interface, then prints the result and the data.
#include "vorlen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* kUsage =
    "usage: vorlen-cli [options] SETTINGS TERMINAL CODE\n"
    "  SETTINGS  port settings text, e.g. COM1:baud=9600,parity=E,data=8,stop=1\n"
    "            or /dev/ttyUSB0:baud=19200,parity=N,data=8,stop=1\n"
    "  TERMINAL  terminal address (decimal or 0x hex)\n"
    "  CODE      command code\n"
    "options:\n"
    "  -c FILE   settings file (default $VORLEN_CONFIG, else /etc/vorlen/vorlen.conf)\n"
    "  -a N      own address (default 0)\n"
    "  -w MS     wait time in milliseconds\n"
    "  -k KEY    communication key, 8 characters\n"
    "  -n        inner code: names are Big5 on the terminal\n"
    "  -I        allow the inner commands 192 and 199\n"
    "  -l        write the communication log\n"
    "  -f FILE   parameter: a file name (commands 162, 192, 197)\n"
    "  -p ITEMS  parameter block, comma-separated: a number is a 32-bit int,\n"
    "            b:N one byte, sN:TEXT a text field of N bytes, x:HEX raw bytes\n"
    "  -t        print the raw bytes received\n"
    "  -h, --help  this text;  --version  the version\n";

bool parse_number(const char* text, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 0);
    return *text && !*end;
}

bool append_item(const std::string& item, std::vector<unsigned char>& block)
{
    long v = 0;
    if (item.rfind("b:", 0) == 0 && parse_number(item.c_str() + 2, v)) {
        block.push_back(static_cast<unsigned char>(v));
        return true;
    }
    if (item.rfind("x:", 0) == 0) {
        const std::string hex = item.substr(2);
        if (hex.size() % 2)
            return false;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            if (!parse_number(("0x" + hex.substr(i, 2)).c_str(), v))
                return false;
            block.push_back(static_cast<unsigned char>(v));
        }
        return true;
    }
    if (item.size() > 1 && item[0] == 's') {
        const auto colon = item.find(':');
        long width = 0;
        if (colon == std::string::npos || !parse_number(item.substr(1, colon - 1).c_str(), width) || width <= 0)
            return false;
        std::string text = item.substr(colon + 1);
        text.resize(static_cast<std::size_t>(width), '\0');
        block.insert(block.end(), text.begin(), text.end());
        return true;
    }
    if (!parse_number(item.c_str(), v))
        return false;
    const auto i = static_cast<std::int32_t>(v);
    const auto* p = reinterpret_cast<const unsigned char*>(&i);
    block.insert(block.end(), p, p + 4);
    return true;
}

bool parse_block(const char* text, std::vector<unsigned char>& block)
{
    std::string items = text;
    for (std::size_t start = 0; start <= items.size();) {
        auto comma = items.find(',', start);
        if (comma == std::string::npos)
            comma = items.size();
        if (!append_item(items.substr(start, comma - start), block))
            return false;
        start = comma + 1;
    }
    return true;
}

const char* result_text(int result)
{
    switch (result) {
    case VORLEN_SENT: return "sent";
    case VORLEN_LINK_FAULT: return "link fault";
    case VORLEN_WRONG_ADDRESS: return "frame for another address";
    case VORLEN_BAD_CHECK: return "check byte wrong";
    case VORLEN_TIMEOUT: return "time-out";
    case VORLEN_OK: return "OK";
    case VORLEN_NEXT_FAILED: return "next block failed";
    case VORLEN_NOT_SENT: return "not sent";
    case VORLEN_BAD_REPLY: return "unexpected reply";
    case VORLEN_RECORDS: return "data";
    case VORLEN_NO_RECORDS: return "no records";
    default: return "terminal status";
    }
}

void print_data(const std::vector<unsigned char>& data)
{
    for (std::size_t row = 0; row < data.size(); row += 16) {
        std::printf("%04zx:", row);
        for (std::size_t i = row; i < row + 16 && i < data.size(); ++i)
            std::printf(" %02x", data[i]);
        std::printf("\n");
    }
    if (data.size() % 4 == 0 && !data.empty()) {
        std::printf("int32:");
        for (std::size_t i = 0; i < data.size(); i += 4) {
            std::int32_t v;
            std::memcpy(&v, &data[i], 4);
            std::printf(" %d", v);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    long own = 0, wait = -1;
    const char* key = nullptr;
    const char* file = nullptr;
    bool inner_code = false, inner_cmd = false, log = false, trace = false, have_block = false;
    std::vector<unsigned char> block;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::puts("vorlen-cli " VORLEN_VERSION);
            return 0;
        } else if (a == "-c" && has_value) {
            setenv("VORLEN_CONFIG", argv[++i], 1);
        } else if (a == "-a" && has_value && parse_number(argv[i + 1], own)) {
            ++i;
        } else if (a == "-w" && has_value && parse_number(argv[i + 1], wait)) {
            ++i;
        } else if (a == "-k" && has_value) {
            key = argv[++i];
        } else if (a == "-f" && has_value) {
            file = argv[++i];
        } else if (a == "-p" && has_value) {
            if (!parse_block(argv[++i], block)) {
                std::fprintf(stderr, "vorlen-cli: bad parameter block %s\n", argv[i]);
                return 2;
            }
            have_block = true;
        } else if (a == "-n") {
            inner_code = true;
        } else if (a == "-I") {
            inner_cmd = true;
        } else if (a == "-l") {
            log = true;
        } else if (a == "-t") {
            trace = true;
        } else if (!a.empty() && a[0] == '-' && a.size() > 1 && !std::isdigit(static_cast<unsigned char>(a[1]))) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            args.push_back(argv[i]);
        }
    }
    long terminal = 0, code = 0;
    if (args.size() != 3 || !parse_number(args[1], terminal) || !parse_number(args[2], code)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    void* device = OpenDevice(static_cast<int>(own), nullptr);
    if (!device)
        return 2;
    if (wait >= 0)
        SetWaitTime(device, static_cast<int>(wait));
    if (key && !SetCommKey(device, key)) {
        std::fprintf(stderr, "vorlen-cli: the key needs 8 characters\n");
        CloseDevice(device);
        return 2;
    }
    SetInnerCode(device, inner_code);
    SetInnerCmd(device, inner_cmd);
    SetAddLog(device, log);
    if (!ConnectPort(device, args[0])) {
        std::fprintf(stderr, "vorlen-cli: cannot open %s\n", args[0]);
        CloseDevice(device);
        return 2;
    }

    // Blocks shorter than their documented layout are padded with zeros.
    if (have_block)
        block.resize(block.size() + 4096, 0);
    void* parameters = file ? static_cast<void*>(const_cast<char*>(file))
                            : have_block ? static_cast<void*>(block.data()) : nullptr;
    void* command = StartVorlenCommand(device, static_cast<int>(terminal), static_cast<int>(code), parameters, 0);
    if (!command) {
        std::fprintf(stderr, "vorlen-cli: command %ld refused (not allowed, or parameters missing or invalid)\n", code);
        CloseDevice(device);
        return 1;
    }
    const int result = GetCmdResult(command);
    std::vector<unsigned char> data(static_cast<std::size_t>(GetSizeOfData(command)));
    GetData(command, data.data(), static_cast<int>(data.size()));
    EndVorlenCommand(command);
    std::printf("result: %d (%s)\nsize: %zu\n", result, result_text(result), data.size());
    print_data(data);
    if (trace) {
        std::vector<char> text(VORLEN_TRACE_TEXT_SIZE);
        if (RecvStream(device, text.data()))
            std::printf("received: %s\n", text.data());
    }
    DisConnectPort(device);
    CloseDevice(device);
    const bool ok = result == VORLEN_SENT || result == VORLEN_OK || result == VORLEN_RECORDS ||
                    result == VORLEN_NO_RECORDS || (code == 4 && result == VORLEN_TIMEOUT);
    return ok ? 0 : 1;
}
