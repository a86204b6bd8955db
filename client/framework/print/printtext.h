#pragma once
// Text in cells, shared by the page sources: layout in dots of 1/1200 inch,
// fonts that hold Chinese, wrapping that never runs into a neighbour.
#include <QFont>
#include <QRectF>
#include <QString>

class QFontMetricsF;
class QPainter;
class QTextLayout;

namespace qorvan::printtext {

// Layout is computed in dots of 1/1200 inch and scaled to each device, so
// that preview, printer, PDF and pictures break pages at the same rows.
constexpr qreal kDotsPerInch = 1200;
constexpr qreal kDotsPerMm = kDotsPerInch / 25.4;
constexpr qreal kMinPointSize = 4;

qreal pointsToDots(qreal pt);
// The font of reports: a Ming face that holds Chinese and maps every glyph
// back to one character, so that text copied out of a PDF is the text printed
// (Qt names a glyph by its lowest character: Noto CJK's are Kangxi radicals).
QFont reportFont();
// A print font at a size (never below kMinPointSize); the grid's by default.
QFont sizedFont(qreal pointSize, bool bold, QFont base);
QFont sizedFont(qreal pointSize, bool bold);
// Cell text as QTextLayout wants it: line breaks as line separators, tabs as spaces.
QString layoutText(QString s);
bool fitsOnOneLine(const QFontMetricsF &fm, const QString &text, qreal width);
// Wraps at word boundaries where it can, anywhere where it must (long codes,
// Chinese without spaces); returns the height of the block.
qreal wrap(QTextLayout &tl, qreal width, Qt::Alignment h);
qreal textHeight(const QString &text, const QFont &font, qreal width);
// Text inside a cell, centred vertically; clipped only when the row was
// capped at the page height.
void drawCellText(QPainter &p, const QFont &font, const QRectF &cell, qreal padX, qreal padY, const QString &text,
                  Qt::Alignment h);

} // namespace qorvan::printtext
