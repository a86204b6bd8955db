#pragma once
#include <QList>
#include <QString>

namespace qorvan::db {
class Database;
}

namespace qorvan::production {

// A size laid on the marker and a colour spread, as generation reads them.
struct BedSize {
    QString sizeCode, sizeName;
    int bundleQty = 1;
    int modulus = 1;
};
struct BedLayer {
    QString colorCode, colorName;
    int layers = 1;
};
struct Bundle {
    QString sizeCode, sizeName, colorCode, colorName;
    int bundleNo = 0;
    QString sysBundleNo;
    int qty = 0;
};

// System bundle numbers are nine digits; a ticket code is one of them and
// a three-digit process code.
inline constexpr qint64 kLastSysBundleNo = 999999999;
QString SysBundleText(qint64 number);   // throws db::DbError past nine digits
int BundleCount(const QList<BedSize> &sizes, const QList<BedLayer> &layers);
// Per size, Modulus times, one bundle per layer; numbers run on from the firsts.
QList<Bundle> MakeBundles(const QList<BedSize> &sizes, const QList<BedLayer> &layers, int firstBundleNo,
                          qint64 firstSysBundleNo);
// count consecutive system numbers from the serial group, one block for
// the whole generation; refused (db::DbError) when they would pass nine digits.
qint64 TakeSysBundleBlock(db::Database &db, int count);

} // namespace qorvan::production
