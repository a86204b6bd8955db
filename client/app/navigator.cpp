/*
 * Builds the navigation window, a grid of picture buttons laid out along the flow of the work.
 * buttons() holds ten entries, each with an object name, a caption and the window class it opens.
 * The constructor turns each entry into a QToolButton whose tile icon is coloured by group and
 * connects it to ShowFormByName. It then places the buttons by their index in that list, with
 * ArrowShape widgets between them. showEvent redraws the icons from each button's current caption
 * and the colour kept in its "tileColour" property.
 */
#include "navigator.h"
#include "showform.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace qorvan {

namespace {

// A flat arrow between two buttons of the flow.
class ArrowShape : public QWidget {
public:
    ArrowShape(Qt::Orientation o, QWidget *parent) : QWidget(parent), m_o(o)
    {
        // A horizontal arrow is 40×24, and a vertical one is 24×28 before rotation.
        if (o == Qt::Horizontal)
            setFixedSize(40, 24);
        else
            setFixedSize(24, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Turning the painter −90° about the bottom-left corner makes the path's right-pointing
        // tip point up. The drawing frame then swaps, so w is the widget's height and h its width.
        if (m_o == Qt::Vertical) {   // pointing up: what feeds the flow
            p.translate(0, height());
            p.rotate(-90);
        }
        const qreal w = m_o == Qt::Horizontal ? width() : height();
        const qreal h = m_o == Qt::Horizontal ? height() : width();
        QPainterPath a;
        // The shaft runs between 35% and 65% of h, and the head starts 14 px before the far end.
        // For 40×24 the shaft spans y 8.4 to 15.6, and the tip sits at (38, 12).
        a.moveTo(2, h * 0.35);
        a.lineTo(w - 14, h * 0.35);
        a.lineTo(w - 14, h * 0.1);
        a.lineTo(w - 2, h * 0.5);
        a.lineTo(w - 14, h * 0.9);
        a.lineTo(w - 14, h * 0.65);
        a.lineTo(2, h * 0.65);
        a.closeSubpath();
        p.setPen(QColor(70, 110, 160));
        p.setBrush(QColor(120, 165, 215));
        p.drawPath(a);
    }

private:
    Qt::Orientation m_o;
};

} // namespace

QIcon TileIcon(const QString &text, const QColor &colour, int size)
{
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour);
    painter.setPen(colour.darker(130));
    painter.setBrush(g);
    // The outline is inset 1.5 px so the pen stays inside the pixmap. The corner radius is a fifth
    // of the size: 8 px for 40.
    painter.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), size / 5.0, size / 5.0);
    QFont f = painter.font();
    f.setPixelSize(size / 2);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(Qt::white);
    // Only the first character is drawn, at half the tile's size (20 px for 40). An empty text
    // leaves a plain tile.
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text.left(1));
    return QIcon(p);
}

const QList<TNavigaterForm::Button> &TNavigaterForm::buttons()
{
    // The layout in the constructor uses positions in this list, so reordering or inserting
    // entries moves buttons on the grid. An empty "opens" gives a button that opens nothing.
    static const QList<Button> list{
        {"SpeedButton_Template", "办单管理", "TTemplateForm"},
        {"SpeedButton_Manufacture", "生产单管理", "TMfrManufactureForm"},
        {"SpeedButton_Schedule", "生产进度排期", "TScheduleForm"},
        {"SpeedButton_Monitor", "生产进度监控中心", ""},
        {"SpeedButton_Material", "物料资料库管理", "TMaterialListForm"},
        {"SpeedButton_MaterialClass", "物类别管理", "TMaterialClassForm"},
        {"SpeedButton_ScheduleItem", "进度字典", "TScheduleItemForm"},
        {"SpeedButton_Message", "信息中心", "TMessageManageAll"},
        {"SpeedButton_StyleClass", "款式类别", "TStyleClassForm"},
        {"SpeedButton_Style", "款式档案", "TStyleListForm"},
    };
    return list;
}

TNavigaterForm::TNavigaterForm(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("导航"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setSpacing(6);
    QList<QToolButton *> made;
    int i = 0;
    for (const Button &b : buttons()) {
        auto *t = new QToolButton(this);
        t->setObjectName(QString::fromLatin1(b.name));
        t->setText(QString::fromUtf8(b.caption));
        // the flow of orders in blue, what feeds it in green, messages in amber
        static const QColor colours[] = {QColor(52, 101, 164), QColor(78, 154, 6), QColor(196, 127, 0)};
        // Indices 0 to 3 (the order flow) are blue, index 7 (messages) is amber, and the rest are
        // green.
        const int group = i < 4 ? 0 : (i == 7 ? 2 : 1);
        ++i;
        // The colour is stored on the button so showEvent can rebuild the icon after the caption
        // changes.
        t->setProperty("tileColour", colours[group]);
        t->setIcon(TileIcon(t->text(), colours[group], 40));
        t->setIconSize(QSize(40, 40));
        t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        t->setAutoRaise(true);
        t->setMinimumSize(104, 68);
        const QString opens = QString::fromLatin1(b.opens);
        if (!opens.isEmpty())
            connect(t, &QToolButton::clicked, this, [opens, t] { ShowFormByName(opens, t->text()); });
        made << t;
    }
    // the order of the work, left to right: template, order, schedule,
    // monitor; below them, with arrows up, what feeds it
    auto place = [&](int button, int row, int col) { grid->addWidget(made[button], row, col, Qt::AlignCenter); };
    auto arrow = [&](Qt::Orientation o, int row, int col) { grid->addWidget(new ArrowShape(o, this), row, col, Qt::AlignCenter); };
    // Buttons go in even columns 0 to 6 with horizontal arrows between them. Row 1 holds upward
    // arrows under columns 0, 2 and 4.
    place(0, 0, 0);
    arrow(Qt::Horizontal, 0, 1);
    place(1, 0, 2);
    arrow(Qt::Horizontal, 0, 3);
    place(2, 0, 4);
    arrow(Qt::Horizontal, 0, 5);
    place(3, 0, 6);
    arrow(Qt::Vertical, 1, 0);
    arrow(Qt::Vertical, 1, 2);
    arrow(Qt::Vertical, 1, 4);
    place(9, 2, 0);   // styles feed templates
    place(4, 2, 2);   // materials feed orders
    place(6, 2, 4);   // the progress dictionary feeds the schedule
    place(8, 3, 0);
    place(5, 3, 2);
    place(7, 3, 6);   // messages
    // The stretch row and column past the last used ones keep the grid packed at the top left.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(7, 1);
}

void TNavigaterForm::showEvent(QShowEvent *e)
{
    TBaseForm::showEvent(e);
    for (QToolButton *t : findChildren<QToolButton *>())
        if (const QVariant c = t->property("tileColour"); c.isValid())
            t->setIcon(TileIcon(t->text(), c.value<QColor>(), 40));
}

} // namespace qorvan
