#pragma once
#include <QWidget>

class QLabel;
class QProgressBar;

namespace qorvan {

// "进度条": a borderless, always-on-top progress gauge for long work.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);

    bool Done = false;
    int Position = 0;
    int Maximum = 0;
    QProgressBar *Gauge1;
    QLabel *Label1;

    void ProgressReset(int maximum);
    // One step of Maximum; the gauge moves through every percent between.
    void ProgressStep();
};

} // namespace qorvan
