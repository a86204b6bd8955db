/*
 * Test helpers that read a written .xlsx package back as text. part() extracts one member with the
 * unzip tool, all() and attribute() pick pieces out of the XML with regular expressions, and
 * unescape() undoes XML entities. Book loads the workbook, styles, shared strings and up to eight
 * sheets once in its constructor. Its lookups then go from a cell reference to the cell element,
 * its value or shared string, and through its s index to the xf and to the font, fill or border
 * that the xf names. Matching is by text pattern, not by XML parsing.
 */
#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Reads a written .xlsx back as a spreadsheet program would, for tests.
namespace qorvan::test {

// One part of the written package, as Excel would read it.
inline QString part(const QString &xlsx, const QString &name)
{
    // unzip -p writes the named member to standard output; a timeout of 60 seconds or a non-zero
    // exit code gives an empty string, which Book reads as "no such part".
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, name});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

inline QString unescape(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // &amp; is replaced last, so "&amp;lt;" becomes the text "&lt;" and not "<".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

inline QStringList all(const QString &xml, const QString &pattern, int group = 1)
{
    QStringList found;
    // DotMatchesEverything lets . span line breaks; each match contributes its capture group,
    // group 1 by default.
    for (auto it = QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).globalMatch(xml);
         it.hasNext();)
        found << it.next().captured(group);
    return found;
}

inline QString attribute(const QString &element, const QString &name)
{
    // The word boundary keeps a short name such as s or t from matching the tail of a longer
    // attribute name; only the first match counts.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name)).match(element);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The pieces of a workbook a test looks at.
struct Book {
    QString workbook, styles;
    QStringList strings;
    QStringList sheets;   // xl/worksheets/sheetN.xml

    explicit Book(const QString &path)
    {
        workbook = part(path, QStringLiteral("xl/workbook.xml"));
        styles = part(path, QStringLiteral("xl/styles.xml"));
        // An <si> may hold several <t> runs, which are joined so that a rich-text string reads as
        // one; a string's position in strings equals its shared-string index.
        for (const QString &s : all(part(path, QStringLiteral("xl/sharedStrings.xml")), QStringLiteral("<si>(.*?)</si>")))
            strings << unescape(all(s, QStringLiteral("<t[^>]*>([^<]*)</t>")).join(QString()));
        // Sheets are read as sheet1.xml, sheet2.xml and so on until the first missing one, at most
        // eight; sheets[0] is sheet1.
        for (int i = 1; i <= 8; ++i) {
            const QString xml = part(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i));
            if (xml.isEmpty())
                break;
            sheets << xml;
        }
    }

    // <c r="B3" …>…</c> of a sheet: the whole element.
    QString cell(int sheet, const QString &ref) const
    {
        // The quote after the reference keeps A1 from matching A10; the lazy match ends at the
        // first </c>, or at /> for an empty cell; no match gives an empty string.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]*?(/>|>.*?</c>)").arg(ref)).match(sheets.value(sheet));
        return m.captured(0);
    }
    QString value(int sheet, const QString &ref) const
    {
        return all(cell(sheet, ref), QStringLiteral("<v>([^<]*)</v>")).value(0);
    }
    // The text of a string cell; empty for any other kind.
    QString text(int sheet, const QString &ref) const
    {
        const QString c = cell(sheet, ref);
        // Only the opening tag is tested for t="s", so attributes of child elements are not seen.
        if (attribute(c.section(QLatin1Char('>'), 0, 0), QStringLiteral("t")) != QLatin1String("s"))
            return {};
        // The value of a string cell is an index into strings: <v>3</v> gives strings[3].
        return strings.value(value(sheet, ref).toInt());
    }
    // The parts of the style of a cell: its xf, font, fill and border.
    QString xf(int sheet, const QString &ref) const
    {
        const QString cellXfs = all(styles, QStringLiteral("<cellXfs[^>]*>(.*?)</cellXfs>")).value(0);
        const QStringList xfs = all(cellXfs, QStringLiteral("(<xf\\b[^>]*?(/>|>.*?</xf>))"));
        // A cell without s gives an empty string, whose toInt() is 0, so it reads the first xf.
        return xfs.value(attribute(cell(sheet, ref).section(QLatin1Char('>'), 0, 0), QStringLiteral("s")).toInt());
    }
    QString styleItem(const QString &list, const QString &item, const QString &index) const
    {
        // The list's opening tag must carry attributes, because the pattern has a space after the
        // name, e.g. <fonts count="3">; index picks the item in document order.
        const QString xml = all(styles, QStringLiteral("<%1 [^>]*>(.*?)</%1>").arg(list)).value(0);
        return all(xml, QStringLiteral("(<%1\\b[^>]*?(/>|>.*?</%1>))").arg(item)).value(index.toInt());
    }
    QString font(int sheet, const QString &ref) const
    {
        return styleItem(QStringLiteral("fonts"), QStringLiteral("font"), attribute(xf(sheet, ref), QStringLiteral("fontId")));
    }
    QString fill(int sheet, const QString &ref) const
    {
        return styleItem(QStringLiteral("fills"), QStringLiteral("fill"), attribute(xf(sheet, ref), QStringLiteral("fillId")));
    }
    QString border(int sheet, const QString &ref) const
    {
        return styleItem(QStringLiteral("borders"), QStringLiteral("border"),
                         attribute(xf(sheet, ref), QStringLiteral("borderId")));
    }
    QString element(int sheet, const QString &name) const
    {
        // Only the opening tag of the first such element in the sheet; empty if there is none.
        return all(sheets.value(sheet), QStringLiteral("(<%1\\b[^>]*>)").arg(name)).value(0);
    }
};

// The merged ranges of a sheet, as "A1:D1".
inline QStringList merges(const QString &sheetXml)
{
    return all(sheetXml, QStringLiteral("<mergeCell ref=\"([^\"]+)\""));
}

} // namespace qorvan::test
