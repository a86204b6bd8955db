#pragma once
#include "codetableform.h"

namespace qorvan::masterdata {

const QList<CodeTableDesc> &codeTableDescs();
const CodeTableDesc &codeTableDesc(const QString &className);

// Colours: the ellipsis button of the colour value picks a colour.
class TColorForm : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TColorForm(QWidget *parent = nullptr);
    // Shows the colour dialog preset with the current row's colour; only a
    // confirmed choice changes the row (on an empty grid it starts one).
    void pickColour();

protected:
    void openData() override;
};

// Processes: a new row is offered the next three-character code.
class TProcessForm : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TProcessForm(QWidget *parent = nullptr);
};

// The code proposed for a new process when rowsBefore rows are held: the
// count plus one, zero-filled to three characters and cut to three.
QString proposeProcessCode(int rowsBefore);
QString cutProcessCode(const QString &code);

void registerCodeTableForms();

} // namespace qorvan::masterdata
