#pragma once
#include "baseform.h"

class QToolButton;

namespace qorvan {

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
};

} // namespace qorvan
