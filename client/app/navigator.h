#pragma once
#include "baseform.h"

#include <QIcon>

class QToolButton;

namespace qorvan {

// A picture: the first character of a text on a rounded tile of a colour.
QIcon TileIcon(const QString &text, const QColor &colour, int size);

// "导航": picture buttons along the flow of the work, each opening a window.
class TNavigaterForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TNavigaterForm(QWidget *parent = nullptr);
    // the buttons in order, with the window each opens (empty: none)
    struct Button {
        const char *name;
        const char *caption;
        const char *opens;
    };
    static const QList<Button> &buttons();

protected:
    // the pictures follow the captions of the screen language
    void showEvent(QShowEvent *e) override;
};

} // namespace qorvan
