/*
 * A borderless, always-on-top progress window. ProgressReset sets the step count, and each
 * ProgressStep advances one step, walking the gauge through every percent between the old and new
 * position while paint events run. Done becomes true when Position reaches Maximum.
 */
#include "splashform.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace qorvan {

TSplashForm::TSplashForm(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("进度条"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(254, 251, 239));
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    Label1 = new QLabel(QStringLiteral("系统正在进入...模, 请稍候..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    layout->addWidget(Label1);
    layout->addWidget(Gauge1);
    resize(360, 80);
}

void TSplashForm::ProgressReset(int maximum)
{
    Position = 0;
    Maximum = maximum;
    Done = false;
    Gauge1->setValue(0);
}

void TSplashForm::ProgressStep()
{
    // A step past the end, or a Maximum of zero or less, pins the gauge at 100 without dividing by
    // Maximum.
    if (Position >= Maximum) {
        Done = true;
        Gauge1->setValue(100);
        Position = Maximum;
        return;
    }
    const int p = Position;
    Position = p + 1;
    // With Maximum 3 and p 1, from is lround(33.3) = 33 and to is lround(66.7) = 67, so values 33
    // … 67 are shown.
    const int from = int(std::lround(p * 100.0 / Maximum));
    const int to = int(std::lround((p + 1) * 100.0 / Maximum));
    for (int v = from; v <= to; ++v) {
        Gauge1->setValue(v);
        Gauge1->repaint();
        // paint, but take no clicks while the work runs
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    Done = Position == Maximum;
}

} // namespace qorvan
