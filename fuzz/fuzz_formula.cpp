// Any text typed into a payroll formula: parsed, explained, then evaluated
// on a few rows. A malformed text must end in FormulaError, nothing else.
#include "formula.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qorvan::payroll;
    static const QHash<QString, QString> names = {{QStringLiteral("F01"), QStringLiteral("F01")},
                                                  {QStringLiteral("F02"), QStringLiteral("F01加班")}};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    explainFormula(text, names);
    try {
        Formula f = Formula::parse(text);
        for (double v : {0.0, 1.0, -2.5, 1e300}) {
            QStringList warnings;
            f.evaluate([v](const QString &) { return v; }, &warnings);
        }
        // over a row every name reads its one slot: the same as by name
        f.bindSlots([](const QString &) { return 0; });
        for (double v : {0.0, -2.5, 1e300, std::nan("")}) {
            const auto byName = f.evaluateNullable([v](const QString &) { return v; });
            const auto overRow = f.evaluateRow(&v);
            if (byName.has_value() != overRow.has_value() || (byName && *byName != *overRow))
                std::abort();
        }
    } catch (const FormulaError &) {
        // the clerk is told where; nothing else may escape
    }
    return 0;
}
