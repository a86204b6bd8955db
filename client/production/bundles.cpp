/*
 * Turns a cut bed's sizes and spread colours into numbered bundles and reserves the nine-digit
 * system numbers they carry. BundleCount gives the size of a run, TakeSysBundleBlock reserves that
 * many consecutive system numbers from the serial group, and MakeBundles hands them out in order,
 * formatting each through SysBundleText.
 */
#include "bundles.h"
#include "db/error.h"
#include "db/procedures.h"

namespace qorvan::production {

QString SysBundleText(qint64 number)
{
    if (number < 0 || number > kLastSysBundleNo)
        throw db::DbError(QStringLiteral("系统扎号已用完（最大 999999999），不能再生成裁床明细！"));
    // Zero-padded to nine digits, so 42 becomes "000000042".
    return QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0'));
}

int BundleCount(const QList<BedSize> &sizes, const QList<BedLayer> &layers)
{
    int modules = 0;
    // A negative modulus counts as zero, matching MakeBundles, whose loop then runs no times for
    // that size.
    for (const BedSize &s : sizes)
        modules += std::max(0, s.modulus);
    // Sizes with modulus 2 and 1 spread in three colours give (2+1)*3 = 9 bundles.
    return modules * int(layers.size());
}

QList<Bundle> MakeBundles(const QList<BedSize> &sizes, const QList<BedLayer> &layers, int firstBundleNo,
                          qint64 firstSysBundleNo)
{
    QList<Bundle> out;
    out.reserve(BundleCount(sizes, layers));
    int bundleNo = firstBundleNo;
    qint64 sys = firstSysBundleNo;
    // Sizes S (modulus 2) and M (modulus 1) with layers red and blue give S-red, S-blue, S-red,
    // S-blue, M-red, M-blue, numbered on from firstBundleNo and firstSysBundleNo.
    for (const BedSize &s : sizes)
        for (int m = 0; m < s.modulus; ++m)
            for (const BedLayer &l : layers)
                out.append({s.sizeCode, s.sizeName, l.colorCode, l.colorName, bundleNo++, SysBundleText(sys++),
                            s.bundleQty * l.layers});
    return out;
}

qint64 TakeSysBundleBlock(db::Database &db, int count)
{
    const qint64 first = db::takeSerialBlock(db, QStringLiteral("SysBundleNo"), count);
    SysBundleText(first + count - 1);   // the whole block fits in nine digits, or none of it is used
    return first;
}

} // namespace qorvan::production
