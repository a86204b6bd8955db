#pragma once
#include "dbforms.h"
#include "lookupmodel.h"

namespace qorvan {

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

// A table of a code and a name only.
CodeTableDesc CodeNameTable(const char *cls, const char *caption, const char *table, const char *key,
                            const char *keyCaption, const char *name, const char *nameCaption, const char *orderBy = "");
// A class tree: code, name and the parent's code.
CodeTableDesc ClassTreeTable(const char *cls, const char *caption, const char *table, const char *key,
                             const char *name, const char *parent);

// The window of any code table: a TBaseMainDBForm that its description gives.
class TCodeTableForm : public TBaseMainDBForm {
    Q_OBJECT
public:
    TCodeTableForm(const CodeTableDesc &desc, QWidget *parent = nullptr);
    const CodeTableDesc &desc() const { return m_desc; }
    LookupModel *model() const { return static_cast<LookupModel *>(DataSourceH); }
    bool save() override;   // a class tree is checked for loops first

protected:
    void InitDataSets() override;
    void openData() override;

private:
    QString classInCycle() const;

    const CodeTableDesc &m_desc;
};

// Registers one window class per description (the class name of each).
void RegisterCodeTableForms(const QList<CodeTableDesc> &descs);

} // namespace qorvan
