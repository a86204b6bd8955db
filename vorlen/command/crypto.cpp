/*
 * DES block encryption, XOR scrambling with the 8-byte constant, and conversion of name text
 * between GB2312 and Big5 through iconv, one two-byte character at a time.
 */
#include "crypto.h"

#include <iconv.h>
#include <nettle/des.h>

namespace vorlen {

bool des_encrypt_blocks(const Key8& key, const Bytes& plain, Bytes& out)
{
    // No padding is added: 12 bytes fail, 16 bytes give two blocks.
    if (plain.size() % DES_BLOCK_SIZE != 0)
        return false;
    des_ctx ctx;
    // nettle's des_set_key returns false for a weak key, so such a key yields no output.
    if (!des_set_key(&ctx, key.data()))
        return false;
    out.resize(plain.size());
    des_encrypt(&ctx, plain.size(), out.data(), plain.data());
    return true;
}

Bytes scramble(const Key8& constant, const std::uint8_t* data, std::size_t size)
{
    Bytes out(data, data + size);
    // E.g. byte 9 is XORed with constant byte 1.
    for (std::size_t i = 0; i < size; ++i)
        out[i] ^= constant[i % constant.size()];
    return out;
}

namespace {

std::string convert(const std::string& text, const char* from, const char* to)
{
    iconv_t cd = iconv_open(to, from);
    // Without that iconv conversion the text is returned unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // ASCII passes through; a lead byte with no partner at the end becomes one blank.
        if (c < 0x80 || i + 1 == text.size()) {
            out.push_back(c < 0x80 ? static_cast<char>(c) : ' ');
            ++i;
            continue;
        }
        char in[2] = {text[i], text[i + 1]};
        char result[8];
        char* inp = in;
        char* outp = result;
        std::size_t inleft = 2, outleft = sizeof result;
        // Resets the conversion state so one bad pair cannot affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Only a two-byte result is kept; anything else, failure included, becomes two blanks, so
        // the text keeps its byte length.
        if (iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<std::size_t>(-1) && outp - result == 2)
            out.append(result, 2);
        else
            out.append("  ");
        i += 2;
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string gb2312_to_big5(const std::string& text)
{
    return convert(text, "GB2312", "BIG5");
}

std::string big5_to_gb2312(const std::string& text)
{
    return convert(text, "BIG5", "GB2312");
}

} // namespace vorlen
