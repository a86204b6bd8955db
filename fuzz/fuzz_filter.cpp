// Any text typed or pasted into a filter cell: parsed, then evaluated on a
// few rows. A malformed text must end in FilterError, nothing else.
#include "filter.h"

#include <QDate>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList fields = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Qty"),
                                       QStringLiteral("BillDate"), QStringLiteral("Remark")};
    static const std::vector<std::vector<QVariant>> rows = {
        {QStringLiteral("A01"), QStringLiteral("红色 T恤"), 10.0, QDate(2026, 1, 5), QVariant(QMetaType::fromType<QString>())},
        {QStringLiteral("b%_"), QString(), -3.5, QVariant(QMetaType::fromType<QDate>()), QStringLiteral("急")},
    };
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const qorvan::db::Filter f = qorvan::db::Filter::parse(text, fields);
        for (const auto &row : rows)
            f.matches(row.data());
    } catch (const qorvan::db::FilterError &) {
        // the user is told; nothing else may escape
    }
    return 0;
}
