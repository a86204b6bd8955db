/*
 * Converts print sizes into a layout unit of 1200 dots per inch and lays out cell text in that
 * unit: fonts get pixel sizes in dots, text is normalised for QTextLayout, then measured or drawn.
 * textHeight and drawCellText both use fitsOnOneLine and wrap, so a row sized by the first is
 * filled the same way by the second.
 */
#include "printtext.h"
#include "gridprinter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace qorvan::printtext {

qreal pointsToDots(qreal pt)
{
    // Example: 10 pt gives 10 * 1200 / 72 ≈ 166.7 dots.
    return pt * kDotsPerInch / 72;
}

QFont reportFont()
{
    QFont f = TGridPrinter::printFont();
    QStringList families = f.families();
    // The Ming face goes just before Noto Serif CJK SC when that family is listed; indexOf gives
    // -1 when it is absent, and max turns that into 0, so the face then goes first.
    families.insert(std::max<qsizetype>(0, families.indexOf(QStringLiteral("Noto Serif CJK SC"))),
                    QStringLiteral("AR PL UMing CN"));
    f.setFamilies(families);
    return f;
}

QFont sizedFont(qreal pointSize, bool bold)
{
    return sizedFont(pointSize, bold, TGridPrinter::printFont());
}

QFont sizedFont(qreal pointSize, bool bold, QFont base)
{
    QFont f = std::move(base);
    // A pixel size rather than a point size, because the painter works in dots; the 4 pt floor
    // gives about 67 dots, and the outer max keeps at least 1.
    f.setPixelSize(std::max(1, int(std::lround(pointsToDots(std::max(pointSize, kMinPointSize))))));
    f.setBold(bold);
    return f;
}

// Cell text as QTextLayout wants it: line breaks as line separators, tabs as spaces.
QString layoutText(QString s)
{
    // "\r\n" is replaced first, so such a break becomes one separator, not two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return s;
}

bool fitsOnOneLine(const QFontMetricsF &fm, const QString &text, qreal width)
{
    return !text.contains(QChar::LineSeparator) && fm.horizontalAdvance(text) <= width;
}

// Wraps at word boundaries where it can, anywhere where it must (long codes,
// Chinese without spaces); returns the height of the block.
qreal wrap(QTextLayout &tl, qreal width, Qt::Alignment h)
{
    QTextOption opt(h);
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl.setTextOption(opt);
    qreal y = 0;
    tl.beginLayout();
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    tl.endLayout();
    return y;
}

qreal textHeight(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF fm(font);
    // Empty text still takes one line's height, so an empty cell keeps the height of a normal row.
    if (text.isEmpty() || fitsOnOneLine(fm, text, width))
        return fm.height();
    QTextLayout tl(text, font);
    // The max keeps a layout that came out shorter than one line from shrinking the row below one
    // line.
    return std::max(wrap(tl, width, Qt::AlignLeft), fm.height());
}

// Text inside a cell, centred vertically; clipped only when the row was
// capped at the page height.
void drawCellText(QPainter &p, const QFont &font, const QRectF &cell, qreal padX, qreal padY, const QString &text,
                  Qt::Alignment h)
{
    if (text.isEmpty())
        return;
    const QRectF r = cell.adjusted(padX, padY, -padX, -padY);
    const QFontMetricsF fm(font);
    if (fitsOnOneLine(fm, text, r.width())) {
        p.setFont(font);
        p.drawText(r, int(h | Qt::AlignVCenter | Qt::TextSingleLine), text);
        return;
    }
    QTextLayout tl(text, font);
    const qreal height = wrap(tl, r.width(), h);
    // The half-dot tolerance keeps rounding differences between measuring and drawing from causing
    // a clip.
    const bool clip = height > r.height() + 0.5;
    if (clip) {
        p.save();
        p.setClipRect(cell, Qt::IntersectClip);
    }
    // The vertical offset is never negative: a block taller than the cell starts at its top and is
    // cut at the cell edge.
    tl.draw(&p, QPointF(r.left(), r.top() + std::max<qreal>(0, (r.height() - height) / 2)));
    if (clip)
        p.restore();
}

} // namespace qorvan::printtext
