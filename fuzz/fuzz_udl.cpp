// Any bytes as a Connection.udl: read, and what was read written back and
// read again to the same fields. A malformed file must end in DbError.
#include "connectioninfo.h"
#include "error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using qorvan::db::ConnectionInfo;
using qorvan::db::DbError;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ConnectionInfo info;
    try {
        info = ConnectionInfo::parseBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const DbError &) {
        return 0;
    }
    try {
        const ConnectionInfo back = ConnectionInfo::parse(info.toText());
        if (back.engine != info.engine || back.dataSource != info.dataSource || back.catalog != info.catalog
            || back.user != info.user || back.password != info.password) {
            std::fprintf(stderr, "written and read again differs: %s\n", qPrintable(info.toText()));
            std::abort();
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "what was read cannot be read again: %s\n", qPrintable(e.text()));
        std::abort();
    }
    return 0;
}
