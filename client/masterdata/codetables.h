#pragma once
#include "dbforms.h"
#include "lookupmodel.h"

namespace qorvan::masterdata {

// A look-up column of a code table: it shows the name, from the rows of sql,
// of the code stored in codeField.
struct LookupDef {
    QString field;
    QString codeField;
    QString sql;
    QString codeColumn;
    QString nameColumn;
};

// What one code-table window is: its class name, caption, table, key,
// columns and the few extras some tables need.
struct CodeTableDesc {
    QString className;
    QString caption;
    QString table;
    QString key;
    QList<db::ColumnDef> columns;
    QString orderBy;              // empty: rows as read
    QList<LookupDef> lookups;
    QStringList hidden;           // fields kept in the grid but not shown
    QString parentField;          // a class tree: no class may be its own ancestor
};

const QList<CodeTableDesc> &codeTableDescs();
const CodeTableDesc &codeTableDesc(const QString &className);

// The window of any code table: a TBaseMainDBForm that its description gives.
class TCodeTableForm : public TBaseMainDBForm {
    Q_OBJECT
public:
    TCodeTableForm(const CodeTableDesc &desc, QWidget *parent = nullptr);
    const CodeTableDesc &desc() const { return m_desc; }
    LookupModel *model() const { return m_model; }

protected:
    void InitDataSets() override;
    void openData() override;

private:
    void saveTree();
    QString classInCycle() const;

    const CodeTableDesc &m_desc;
    LookupModel *m_model;
};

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
