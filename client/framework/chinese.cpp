/*
 * Converts simplified Chinese text to traditional through OpenCC, with one converter opened on
 * first use and kept for the life of the program; any failure returns the input unchanged.
 */
#include "chinese.h"

#include <opencc/opencc.h>

namespace qorvan {

namespace {

struct Converter {
    // -1 marks a handle that failed to open, and valid() compares against it.
    opencc_t handle = reinterpret_cast<opencc_t>(-1);
    Converter() { handle = opencc_open("s2t.json"); }
    ~Converter()
    {
        if (valid())
            opencc_close(handle);
    }
    bool valid() const { return handle != reinterpret_cast<opencc_t>(-1); }
};

} // namespace

QString toTraditional(const QString &text)
{
    if (text.isEmpty())
        return text;
    static Converter conv;   // the tables load once, on first use
    if (!conv.valid())
        return text;
    const QByteArray in = text.toUtf8();
    char *out = opencc_convert_utf8(conv.handle, in.constData(), size_t(in.size()));
    if (!out)
        return text;
    const QString result = QString::fromUtf8(out);
    // OpenCC allocates the result, so it is freed through its own function after it has been
    // copied.
    opencc_convert_utf8_free(out);
    return result;
}

} // namespace qorvan
