/*
 * Turns a command code and the host's parameter block into a Plan and turns the terminal's replies
 * back into Outcomes. build_plan gates the code by is_allowed and needs_parameters, sends commands
 * 162, 192 and 197 to a file transfer whose parameter is a path, and builds the single frame of
 * every other command in request_data. decode_reply dispatches on the request code: record
 * replies, card replies, fixed-size replies, or a status byte. Results are arrays of native ints
 * and fixed text fields as written by put_int and put_text.
 */
#include "commands.h"

#include "cards.h"
#include "codec.h"
#include "crypto.h"
#include "params.h"
#include "transfers.h"

#include <algorithm>

namespace vorlen {

namespace {

struct NamedCode {
    int code;
    const char* name;
};

// Display names looked up by command_name; codes not listed, such as 192 and 197, have no name.
constexpr NamedCode kNames[] = {
    {1, "Adjust Time(B)"},       {2, "Set DM_Address(B)"},     {3, "Search DM(B)"},
    {4, "Search DM_Online(B)"},  {5, "Search DM_Rlt(B)"},      {6, "Recv Realtime(B)"},
    {7, "Recv RealtimeRlt(B)"},  {10, "Set Time_Hand(B)"},     {16, "Recv Record"},
    {17, "Recv Rec_Index"},      {18, "Set DM_Property"},      {19, "Recv DM_Property"},
    {20, "Set DM_SysProp"},      {21, "Recv DM_SysProp"},      {22, "Recv DM_Status"},
    {23, "Recv WC/BC_Count"},    {24, "Set Jow_Time"},         {25, "Set Card_Time"},
    {26, "Set Write_Ptr"},       {27, "Beep"},                 {28, "RecvDel Record"},
    {29, "RecvDel RecordRlt"},   {30, "Cur Rec_Index"},        {54, "Recv BackupRecord"},
    {96, "Read Card_Info"},      {97, "Write Card_Info"},      {98, "Add Money"},
    {99, "Dec Money"},           {100, "Read Card_ID"},        {101, "Init Card_Key"},
    {102, "Upadte Card_Info"},   {103, "Read Money"},          {104, "Upadte Card_Key"},
    {128, "Test"},               {129, "Reset WC_Region"},     {130, "Reset BC_Region"},
    {131, "Init DM_Property"},   {132, "Init Pointer"},        {133, "Init DM"},
    {134, "DownLoad LCD_Title"}, {160, "DownLoad Sys_Key"},    {161, "DownLoad User_Key"},
    {162, "AddDel White_Card"},  {163, "AddDel Black_Card"},   {164, "Open Lock"},
    {165, "Auth Grade"},         {199, "Set Serial_Num"},      {200, "Write System_Card"},
    {201, "Load System_Key"},    {202, "Init DM_Key"},
};

std::uint8_t u8(std::int32_t v)
{
    return static_cast<std::uint8_t>(v);
}

// Three bytes: years since 2000 (tm_year counts from 1900), month 1 to 12, day.
void put_date(Bytes& out, const std::tm& now)
{
    out.push_back(u8(now.tm_year - 100));
    out.push_back(u8(now.tm_mon + 1));
    out.push_back(u8(now.tm_mday));
}

// `digits` hex digits from a text field, DES-encrypted.
bool put_encrypted(Bytes& out, const Params& p, std::size_t offset, std::size_t digits, const Context& ctx)
{
    // Reads digits+1 characters of text and needs exactly digits/2 bytes from it, e.g. 32 hex
    // digits give 16 plain bytes before DES with the configured key.
    Bytes plain, cipher;
    if (!parse_hex(p.text(offset, digits + 1).c_str(), digits / 2, plain) || plain.size() != digits / 2 ||
        !des_encrypt_blocks(ctx.config.des_key, plain, cipher))
        return false;
    out.insert(out.end(), cipher.begin(), cipher.end());
    return true;
}

void put_scrambled(Bytes& out, const Params& p, std::size_t offset, std::size_t size, const Context& ctx)
{
    const Bytes s = scramble(ctx.config.scramble, p.at(offset), size);
    out.insert(out.end(), s.begin(), s.end());
}

// A time of day as the terminal counts it, in minutes.
bool put_minute_of_day(Bytes& out, std::int32_t hour, std::int32_t minute, std::string& why)
{
    // Out-of-range values fail the whole request and leave the reason in why.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        why = "hours are 0 to 23, minutes 0 to 59";
        return false;
    }
    // E.g. 8:30 is sent as 510.
    put_u16(out, static_cast<unsigned>(hour * 60 + minute));
    return true;
}

bool is_broadcast(int code)
{
    // These are sent as broadcasts, per Plan.broadcast.
    return code == 1 || code == 2 || code == 3 || code == 4 || code == 10;
}

bool needs_parameters(int code)
{
    // Codes in this list run without a parameter block; every other code needs one.
    static const int none[] = {1, 3, 4, 19, 21, 22, 23, 29, 30, 100, 129, 130, 131, 132, 133, 202};
    return std::find(std::begin(none), std::end(none), code) == std::end(none);
}

std::optional<Plan> transfer_plan(int code, const char* path, std::string& why)
{
    Bytes file;
    if (!read_whole_file(path, file, why))
        return std::nullopt;
    Plan plan;
    // The transfer kind follows the code: 197 a plain file, 162 a card list, any other (192)
    // firmware, which also pauses 200 ms.
    plan.tries = 3;
    if (code == 197)
        plan.transfer = make_file_transfer(std::move(file), why);
    else if (code == 162)
        plan.transfer = make_card_list_transfer(file, why);
    else {
        plan.transfer = make_firmware_transfer(file, why);
        plan.pause_ms = 200;
    }
    if (!plan.transfer)
        return std::nullopt;
    // The first frame is the transfer's first step; the transfer supplies the later ones.
    plan.first = *plan.transfer->next_step();
    return plan;
}

// Request data of the single-frame commands.
std::optional<Bytes> request_data(int code, const Params& p, const Context& ctx, Plan& plan, std::string& why)
{
    Bytes d;
    switch (code) {
    case 1: {
        // Eight bytes: century and year within it (2024 gives 20, 24), month 1 to 12, day, time,
        // and weekday 1 to 7 with Sunday as 1.
        const int year = ctx.now.tm_year + 1900;
        d = {u8(year / 100), u8(year % 100), u8(ctx.now.tm_mon + 1), u8(ctx.now.tm_mday), u8(ctx.now.tm_hour),
             u8(ctx.now.tm_min), u8(ctx.now.tm_sec), u8(ctx.now.tm_wday + 1)};
        return d;
    }
    case 2:
        put_u32(d, static_cast<std::uint32_t>(p.i(0)));
        put_u16(d, static_cast<unsigned>(p.i(1)));
        return d;
    case 6: case 26: case 27: case 28: case 164:
        return Bytes{p.byte(0)};
    case 10:
        return Bytes(p.at(0), p.at(8));
    case 163:
        return Bytes(p.at(0), p.at(4));
    case 16: case 54:
        put_u16(d, static_cast<unsigned>(p.i(0)));
        d.push_back(u8(p.i(1)));
        return d;
    case 17:
        d.push_back(u8(p.i(0)));
        // Runs twice, for ints 1 to 3 and 4 to 6: two dates, each year sent modulo 2000.
        for (std::size_t i = 1; i <= 4; i += 3) {
            d.push_back(u8(p.i(i) % 2000));
            d.push_back(u8(p.i(i + 1)));
            d.push_back(u8(p.i(i + 2)));
        }
        return d;
    case 18: case 20:
        d.push_back(u8(p.i(0)));
        put_u32(d, static_cast<std::uint32_t>(p.i(1)));
        return d;
    case 24:
        // Twenty entries of hour, minute and one byte: 60 bytes; one bad time fails the command.
        for (std::size_t e = 0; e < 20; ++e) {
            if (!put_minute_of_day(d, p.i(3 * e), p.i(3 * e + 1), why))
                return std::nullopt;
            d.push_back(u8(p.i(3 * e + 2)));
        }
        return d;
    case 25:
        d.push_back(u8(p.i(0)));
        // One byte, then sixteen hour and minute pairs from ints 1 to 32: 33 bytes.
        for (std::size_t i = 1; i < 33; i += 2)
            if (!put_minute_of_day(d, p.i(i), p.i(i + 1), why))
                return std::nullopt;
        return d;
    case 29:
        // No pause after this frame, and build_plan expects no reply for it.
        plan.pause_ms = 0;
        return Bytes{8};
    case 96:
        plan.subtype = p.i(0);
        // A break leaves the switch and reports an unsupported sub-type.
        if (!valid_card_subtype(plan.subtype))
            break;
        return Bytes{u8(plan.subtype)};
    case 97: case 102:
        plan.subtype = p.i(0);
        // Command 102 accepts sub-type 1 only; 97 takes any sub-type encode_card knows.
        if (code == 102 && plan.subtype != 1)
            break;
        if (auto card = encode_card(p, ctx))
            return card;
        why = "card record with an invalid code, four digits or year";
        return std::nullopt;
    case 98: case 99:
        // Only sub-type 2 is handled for money commands; its 9 bytes are padded with zeros to 11.
        if (p.i(0) != 2)
            break;
        plan.subtype = 2;
        d.push_back(2);
        put_u32(d, static_cast<std::uint32_t>(p.i(1)));
        d.push_back(u8(p.i(2)));
        put_date(d, ctx.now);
        d.resize(11, 0);
        return d;
    case 103:
        if (p.i(0) != 2)
            break;
        plan.subtype = 2;
        return Bytes{2};
    case 101:
        d.push_back(u8(p.i(0)));
        // A byte from int 0, then 16 encrypted bytes from the hex text at offset 4.
        if (put_encrypted(d, p, 4, 32, ctx))
            return d;
        why = "the key text needs 32 hex digits";
        return std::nullopt;
    case 104: case 160:
        d.push_back(u8(p.i(0)));
        // Same as 101 with 64 hex digits at offset 8, giving 32 encrypted bytes, plus a trailing
        // byte from int 1.
        if (!put_encrypted(d, p, 8, 64, ctx)) {
            why = "the key text needs 64 hex digits";
            return std::nullopt;
        }
        d.push_back(u8(p.i(1)));
        return d;
    case 128: {
        const int n = p.i(0);
        if (n < 0 || n > kMaxTestBytes) {
            why = "test length is 0 to " + std::to_string(kMaxTestBytes);
            return std::nullopt;
        }
        // Sends n bytes counting 0, 1, 2 and wrapping at 256.
        for (int i = 0; i < n; ++i)
            d.push_back(u8(i));
        return d;
    }
    case 129: case 130:
        return Bytes{0};
    case 134: {
        // Three 16-byte lines at offsets 0, 16 and 32.
        for (std::size_t line = 0; line < 3; ++line) {
            std::string text(reinterpret_cast<const char*>(p.at(16 * line)), 16);
            if (ctx.inner_code)
                text = gb2312_to_big5(text);
            d.insert(d.end(), text.begin(), text.end());
        }
        return d;
    }
    case 161:
        d.push_back(u8(p.i(0)));
        put_scrambled(d, p, 4, 16, ctx);
        d.push_back(0xFF);
        return d;
    case 165: {
        // The count bounds the bytes copied from offset 8 into the frame.
        const int count = p.i(1);
        if (count < 0 || count > 1024) {
            why = "grade count is 0 to 1024";
            return std::nullopt;
        }
        d.push_back(u8(p.i(0)));
        put_u16(d, static_cast<unsigned>(count));
        d.insert(d.end(), p.at(8), p.at(8 + static_cast<std::size_t>(count)));
        return d;
    }
    case 199:
        d.push_back(0);
        put_u32(d, static_cast<std::uint32_t>(p.i(0)));
        return d;
    case 200:
        put_scrambled(d, p, 0, 62, ctx);
        put_date(d, ctx.now);
        return d;
    case 201:
        d.push_back(u8(p.i(0)));
        put_scrambled(d, p, 4, 16, ctx);
        return d;
    // Among others, codes 3, 4, 19, 21, 22, 23, 30 and 100 reach here with no data.
    default: // commands without data
        return d;
    }
    why = "unsupported sub-type";
    return std::nullopt;
}

// The second byte of a reply is the result; a shorter reply gives 12.
Outcome status_reply(const Bytes& reply)
{
    if (reply.size() < 2)
        return {12, Next::Done, {}};
    return {reply[1], Next::Done, {}};
}

Outcome records_reply(const Bytes& reply, std::uint16_t source)
{
    // decode_reply rejects empty replies first, so at least the code byte is present here.
    const std::size_t d = reply.size() - 1;
    const std::uint8_t* p = reply.data() + 1;
    Outcome out{13, Next::Done, {}};
    if (d == 0)
        return {14, Next::Done, {}};
    // Nine-byte records are checked first, so a length that is a multiple of both 9 and 19 (such
    // as 171) is read as nine-byte records. Each gives a u32, the eight time fields and the
    // source: ten ints.
    if (d % 9 == 0) {
        for (std::size_t at = 0; at < d; at += 9) {
            const PackedTime t = unpack_time(p + at + 4);
            for (std::int32_t v : {static_cast<std::int32_t>(get_u32(p + at)), t.year, t.month, t.day, t.hour,
                                   t.minute, t.second, t.flag_a, t.flag_b, static_cast<std::int32_t>(source)})
                put_int(out.data, v);
        }
        return out;
    }
    if (d % 19 == 0) {
        for (std::size_t at = 0; at < d; at += 19) {
            const std::uint8_t* r = p + at;
            std::string code = unpack_code(r);
            // Trailing blanks are cut and the code right-aligned in seven characters, e.g. "AB"
            // becomes five blanks and "AB"; an all-blank code is erased and refilled with seven
            // blanks.
            code.erase(code.find_last_not_of(' ') + 1);
            code.insert(0, 7 - code.size(), ' ');
            put_text(out.data, code, 8);
            const PackedTime t = unpack_time(r + 4);
            // The 24-bit amount is byte 9 followed by the u16 at bytes 10 and 11. Each 19-byte
            // record gives an 8-byte code field and thirteen ints.
            const std::uint32_t amount24 = static_cast<std::uint32_t>(r[9]) << 16 | get_u16(r + 10);
            for (std::int32_t v : {sign_magnitude(amount24, 24), sign_magnitude(get_u32(r + 12), 32),
                                   static_cast<std::int32_t>(get_u16(r + 16)), static_cast<std::int32_t>(r[18]),
                                   t.year, t.month, t.day, t.hour, t.minute, t.second, t.flag_a, t.flag_b,
                                   static_cast<std::int32_t>(source)})
                put_int(out.data, v);
        }
        return out;
    }
    // A payload fitting neither record size gives 12.
    return {12, Next::Done, {}};
}

int line_speed(std::uint8_t code)
{
    switch (code) {
    case 244: return 9600;
    case 248: return 14400;
    case 250: return 19200;
    case 252: return 28800;
    case 254: return 57600;
    // Any byte not listed maps to 38400.
    default: return 38400;
    }
}

// Fixed-size replies: their length including the code byte.
std::size_t fixed_reply_size(int code)
{
    switch (code) {
    case 3: return 3;
    case 17: case 23: return 9;
    case 19: return 21;
    case 21: return 33;
    case 22: return 13;
    case 30: return 5;
    case 100: return 6;
    case 98: case 99: case 103: return 12;
    default: return 0;
    }
}

// d points past the reply code byte; fixed_reply_size has already matched the length.
Outcome fixed_reply(int code, const std::uint8_t* d)
{
    Outcome out{13, Next::Done, {}};
    Bytes& r = out.data;
    const auto i32 = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    switch (code) {
    case 3:
        put_int(r, i32(get_u16(d)));
        break;
    case 17: case 23:
        put_int(r, i32(get_u32(d)));
        put_int(r, i32(get_u32(d + 4)));
        break;
    case 19:
        put_int(r, i32(get_u16(d)));
        put_int(r, i32(get_u16(d + 2)));
        for (int i = 4; i < 19; ++i)
            put_int(r, d[i]);
        break;
    case 21:
        put_text(r, bcd_version(d), 12);
        put_int(r, i32(get_u32(d + 4)));
        put_int(r, line_speed(d[8]));
        // A zero byte reports 1 and a non-zero byte reports 0.
        put_int(r, d[9] ? 0 : 1);
        put_int(r, d[10] ? 0 : 1);
        r.insert(r.end(), d + 11, d + 31);
        break;
    case 22:
        put_int(r, 2000 + d[0]);
        for (int i = 1; i < 7; ++i)
            put_int(r, d[i]);
        put_int(r, i32(get_u32(d + 7)));
        break;
    case 30:
        put_int(r, i32(get_u32(d)));
        break;
    case 100:
        put_int(r, d[0]);
        put_int(r, i32(get_u32(d + 1)));
        break;
    case 98: case 99: case 103:
        // A sub-type other than 2 in the reply gives 12 with no data.
        if (d[0] != 2)
            return {12, Next::Done, {}};
        put_int(r, 2);
        put_int(r, sign_magnitude(get_u32(d + 1), 32));
        put_int(r, d[5]);
        put_int(r, 2000 + d[6]);
        put_int(r, d[7]);
        put_int(r, d[8]);
        put_int(r, i32(get_u16(d + 9)));
        break;
    default:
        break;
    }
    return out;
}

bool is_record_code(int code)
{
    // Reply codes that carry record lists.
    return code == 7 || code == 16 || code == 54;
}

} // namespace

bool is_allowed(int code, bool inner_cmd)
{
    // Commands 192 and 199 run only when inner commands are allowed.
    if (code == 192 || code == 199)
        return inner_cmd;
    return code == 1 || code == 2 || code == 3 || code == 4 || code == 6 || code == 10 ||
           (code >= 16 && code <= 30) || code == 54 || (code >= 96 && code <= 104) ||
           (code >= 128 && code <= 134) || (code >= 160 && code <= 165) || code == 197 || code == 200 ||
           code == 201 || code == 202;
}

const char* command_name(int code)
{
    for (const auto& n : kNames)
        if (n.code == code)
            return n.name;
    return nullptr;
}

std::optional<Plan> build_plan(int code, const void* parameters, const Context& ctx, std::string& why)
{
    // The allow check runs before the parameter check, so a refused code reports that reason.
    if (!is_allowed(code, ctx.inner_cmd)) {
        why = "command " + std::to_string(code) + " is not allowed";
        return std::nullopt;
    }
    if (needs_parameters(code) && !parameters) {
        why = "command " + std::to_string(code) + " needs a parameter block";
        return std::nullopt;
    }
    // For these codes the parameter is a path to a file, not a block.
    if (code == 162 || code == 192 || code == 197)
        return transfer_plan(code, static_cast<const char*>(parameters), why);

    Plan plan;
    plan.broadcast = is_broadcast(code);
    // Commands 1, 10 and 29 are sent without waiting for a reply.
    plan.first.expects_reply = code != 1 && code != 10 && code != 29;
    // A null block is passed through for commands that need none.
    auto data = request_data(code, Params(parameters), ctx, plan, why);
    if (!data)
        return std::nullopt;
    plan.first.data = std::move(*data);
    return plan;
}

Outcome decode_reply(int request_code, int subtype, std::uint16_t source, const Bytes& reply, const Context& ctx)
{
    if (reply.empty())
        return {12, Next::Done, {}};
    const int code = reply[0];
    switch (request_code) {
    case 4:
        // Every reply to command 4 keeps the command waiting; a three-byte reply with code 5
        // carries its two payload bytes, anything else carries no data.
        if (code == 5 && reply.size() == 3)
            return {5, Next::Wait, {reply[1], reply[2]}};
        return {5, Next::Wait, {}};
    case 6:
        return code == 7 ? records_reply(reply, source) : status_reply(reply);
    case 16: case 28: case 54:
        // A record reply code gives the records; any other reply is read as a status byte.
        return is_record_code(code) ? records_reply(reply, source) : status_reply(reply);
    case 96:
        return code == 96 ? decode_card(subtype, reply, ctx) : status_reply(reply);
    default:
        break;
    }
    // A reply with another code carries only a status.
    if (code != request_code)
        return status_reply(reply);
    // Codes with a fixed size need an exact length, or the result is 12; other codes fall back to
    // the status byte.
    if (const std::size_t size = fixed_reply_size(code))
        return reply.size() == size ? fixed_reply(code, reply.data() + 1) : Outcome{12, Next::Done, {}};
    return status_reply(reply);
}

} // namespace vorlen
