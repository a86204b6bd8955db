/*
 * Builds the printable report of one bill from its kind. The header section lists the bill number,
 * date, each of the kind's boxes with codes turned into names, the employee and the remark; one
 * detail section holds the lines, with columns that depend on whether the kind converts units or
 * carries prices; the footer names creator, approver and approval date. The column list and the
 * SELECT list grow together, so each row is copied by position.
 */
#include "db/database.h"
#include "db/dataset.h"
#include "mtrbillforms.h"

namespace qorvan::inventory {

namespace {

QString nameOf(db::Database &db, const QString &sql, const QVariant &code)
{
    // An empty code gives empty text without querying.
    return code.toString().isEmpty() ? QString() : db.scalar(sql, {code.toString()}).toString();
}

// What a header box prints: the name behind a code where there is one.
QString printed(db::Database &db, const HeaderBox &b, const QVariant &v)
{
    // A supplier prints its code followed by its name; warehouse and work class print the name
    // only.
    switch (b.box) {
    case Box::Supplier:
        return v.toString() + QLatin1Char(' ')
               + nameOf(db, QStringLiteral("Select CompanyName From TSupplier Where CompanyCode=?"), v);
    case Box::WareHouse:
        return nameOf(db, QStringLiteral("Select WareHouseName From TWareHouse Where WareHouseCode=?"), v);
    case Box::WorkClass:
        return nameOf(db, QStringLiteral("Select WorkClassName From TWorkClass Where WorkClassCode=?"), v);
    case Box::Date:
        return v.toDate().toString(Qt::ISODate);
    // The stored refund type is position + 1: 1 and 2 have captions, any other value prints empty.
    case Box::Refund: {
        const int i = v.toString().trimmed().toInt();
        return i == 1 ? QStringLiteral("退款冲减应付款") : i == 2 ? QStringLiteral("供应商退现款") : QString();
    }
    case Box::Flag:
    case Box::Stop:
        return v.toInt() ? QStringLiteral("是") : QStringLiteral("否");
    // These print the stored text unchanged.
    case Box::MfrBill:
    case Box::Text:
        break;
    }
    return v.toString();
}

ReportColumn col(const char *caption, qreal weight, int decimals = -1, bool total = false)
{
    ReportColumn c;
    c.caption = QString::fromUtf8(caption);
    c.weight = weight;
    c.decimals = decimals;
    c.total = total;
    // Only numeric columns, those given decimals, are right-aligned; -1 leaves a text column at
    // the default alignment.
    if (decimals >= 0)
        c.align = Qt::AlignRight;
    return c;
}

} // namespace

Report BillReport(db::Database &db, const BillKind &kind, const QString &billCode)
{
    db::DataSet h;
    h.open(db, QStringLiteral("Select * From %1 Where BillCode=?").arg(QString::fromLatin1(kind.headerTable)), {billCode});
    Report r;
    r.title = QString::fromUtf8(kind.caption);
    QList<ReportField> head{{QStringLiteral("单号"), billCode},
                            {QStringLiteral("日期"), h.value(QStringLiteral("BillDate")).toDate().toString(Qt::ISODate)}};
    // Only boxes with a field print, and the spaces that pad captions for the window are removed.
    for (const HeaderBox &b : kind.boxes)
        if (b.field)
            head << ReportField{QString::fromUtf8(b.caption).remove(QLatin1Char(' ')),
                                printed(db, b, h.value(QString::fromLatin1(b.field)))};
    head << ReportField{QStringLiteral("业务员"), h.value(QStringLiteral("EmployeeCode")).toString()}
         << ReportField{QStringLiteral("备注"), h.value(QStringLiteral("Remark")).toString()};

    // Each column added below needs its SELECT expression at the same position, since line values
    // are copied by index.
    QString select = QStringLiteral("Select d.MaterialCode, m.MaterialName, m.MaterialSpec, c.ColorName");
    r.columns = {col("物料编号", 1.2), col("物料名称", 1.6), col("物料规格", 1.6), col("颜色", 0.8)};
    if (kind.convert) {
        select += QStringLiteral(", d.UnitBefore, d.MaterialQtyBefore, d.UnitAfter, d.MaterialQtyAfter");
        r.columns << col("转换前单位", 0.8) << col("转换前数量", 1, 2, true) << col("转换后单位", 0.8)
                  << col("转换后数量", 1, 2, true);
    } else {
        select += QStringLiteral(", d.Unit, d.MaterialQty");
        r.columns << col("单位", 0.6) << col("数量", 1, 2, true);
        if (kind.priced) {
            // The amount is computed in the query rather than read from a stored column.
            select += QStringLiteral(", d.MaterialPrice, d.MaterialQty * d.MaterialPrice");
            r.columns << col("单价", 0.9, 4) << col("金额", 1.1, 2, true);
        }
    }
    db::DataSet lines;
    // The same length-then-code order that approval uses, so lines print in the order they were
    // added.
    lines.open(db,
               select
                   + QStringLiteral(" From %1 d Left Join TMaterial m On m.MaterialCode = d.MaterialCode"
                                    " Left Join TColor c On c.ColorCode = d.ColorCode Where d.BillCode=? Order By LENGTH(d.ItemCode), d.ItemCode")
                         .arg(QString::fromLatin1(kind.detailTable)),
               {billCode});
    ReportSection &s = r.addSection(head);
    for (int row = 0; row < lines.rowCount(); ++row) {
        QVariantList values;
        // Takes exactly as many values as there are columns.
        for (int c = 0; c < r.columns.size(); ++c)
            values << lines.valueAt(row, c);
        s.rows << values;
    }
    r.footerFields = {{QStringLiteral("制单"), h.value(QStringLiteral("Creater")).toString()},
                      {QStringLiteral("审核人"), h.value(QStringLiteral("Checker")).toString()},
                      {QStringLiteral("审核日期"), h.value(QStringLiteral("CheckDate")).toDate().toString(Qt::ISODate)}};
    return r;
}

} // namespace qorvan::inventory
