#pragma once
#include "baseform.h"
#include "common.h"
#include "db/datasetmodel.h"
#include "dbgrid.h"
#include "fieldbinder.h"
#include "lookupmodel.h"

#include <functional>

namespace qorvan::db {
class SaveUnit;
}

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace qorvan {

// Makes the model of a window's grid over its data set.
using ModelFactory = std::function<db::DataSetModel *(db::DataSet *ds, QObject *owner)>;
db::DataSetModel *MakeLookupModel(db::DataSet *ds, QObject *owner);
// The parts every grid window has: an optional tool bar over the grid, and
// the one data set behind it with its model, in a fresh vertical layout.
struct GridParts {
    QVBoxLayout *layout;
    QToolBar *toolBar;   // nullptr when not asked for
    TDBGrid *grid;
    db::DataSet *data;
    db::DataSetModel *model;
};
GridParts BuildGridParts(QWidget *w, bool withToolBar, const ModelFactory &makeModel = {});

// A grid column: field, caption, width in pixels, read-only.
db::ColumnDef Column(const char *field, const char *caption, int width, bool readOnly = false);

// A window over one table: its name, key and optional condition. The hooks
// run once, before the window is first shown (or when a caller such as
// EditRecordDialog asks for them earlier through initialize()).
class TBaseDBForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TBaseDBForm(QWidget *parent = nullptr);
    QString KeyField;
    QString TableName;
    Where WhereClause;   // without the word "Where"; empty: all rows

    void initialize();
    bool isInitialized() const { return m_initialized; }

protected:
    // Subclasses bind their data sets and set TableName, KeyField and
    // WhereClause here, calling the inherited version first.
    virtual void InitDataSets() {}
    // Opens the window's data after InitDataSets.
    virtual void openData() {}
    void showEvent(QShowEvent *e) override;
    QAction *addAction(QToolBar *bar, const char *name, const QString &text);

private:
    bool m_initialized = false;
};

// What edit and bill windows share: one record of QueryH shown in edit
// controls, chosen by the code in KeyEdit. The four hooks default to the
// field binder Fields; a window overrides them only for what is its own.
class TBaseRecordDBForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TBaseRecordDBForm(QWidget *parent = nullptr);

    db::DataSet *QueryH;
    QLineEdit *KeyEdit = nullptr;
    QString CurrentCode;
    TFieldBinder Fields;

    void BindKeyEdit(QLineEdit *edit);
    virtual void LocateRecord(const QString &code) = 0;
    virtual void ClearRecord(bool empty);   // empty: the key box too
    virtual void ShowRecord();
    virtual void StoreRecord();

protected:
    // Detail data sets saved with the header, after it, in the order added.
    void addDetailSet(db::DataSet *ds);
    const QList<db::DataSet *> &detailSets() const { return m_details; }
    // Adds what is saved after the header: by default the detail sets. A
    // window adds its own statements here, so that they share the transaction.
    virtual void SaveDetails(db::SaveUnit &unit);
    // Header (its row posted) and details as one unit. On failure nothing is
    // written, the header's pending row is dropped (the controls still hold
    // what was typed) and the detail sets keep their edits.
    void saveHeaderAndDetails();
    // The code typed into KeyEdit, taken as if the box had been left.
    void keyEditExit();
    // The controls into QueryH's row of code: the stored one when there is
    // one, else a row begun by beginHeaderRow; posted. A refusal leaves no
    // row half-begun.
    void storeHeader(const QString &code);
    virtual void beginHeaderRow();

private:
    QList<db::DataSet *> m_details;
};

// A modal single-record editor.
class TBaseEditDBForm : public TBaseRecordDBForm {
    Q_OBJECT
public:
    explicit TBaseEditDBForm(QWidget *parent = nullptr);

    QWidget *PanelD;
    QFrame *PanelCtrl;
    QAction *Action_Prior, *Action_Next, *Action_Save, *Action_Cancel, *Action_Insert;
    QPushButton *BitBtn_Prior, *BitBtn_Next, *BitBtn_Save, *BitBtn_Cancel, *BitBtn_Insert;

    bool Modified = false;

    void LocateRecord(const QString &code) override;
    virtual void SaveRecord();

protected:
    void openData() override;
    void showEvent(QShowEvent *e) override;

private:
    void move(bool forward);
};

// Shows the edit window registered under className for a new record or for
// the given key; returns whether it saved anything.
bool EditRecordDialog(const QString &className, bool newRecord, const QVariant &key = {});

// What list and code-table windows share: the grid, the tool bar, delete,
// refresh, print and export.
class TBaseGridDBForm : public TBaseDBForm {
    Q_OBJECT
public:
    // makeModel gives the grid's model (look-up columns, colours, …); none: a plain one.
    explicit TBaseGridDBForm(QWidget *parent = nullptr, const ModelFactory &makeModel = {});

    QToolBar *ToolBar;
    TDBGrid *DBGridH;
    db::DataSet *ClientDataSetH;
    db::DataSet *QueryH;           // the same rows: one data set serves both roles
    db::DataSetModel *DataSourceH;
    QAction *Action_Close, *Action_Insert, *Action_Delete, *Action_Refresh, *Action_Filter, *Action_Print;
    // The columns the grid loads; empty: every column of TableName.
    QStringList ListFields;

    void deleteRecord();
    void refresh();
    void printGrid();
    void applyFilterText(const QString &text);   // empty: no filter

protected:
    void openData() override;
    void reopen();
};

class TBaseListDBForm : public TBaseGridDBForm {
    Q_OBJECT
public:
    explicit TBaseListDBForm(QWidget *parent = nullptr, const ModelFactory &makeModel = {});

    QString EditFormClass;
    QAction *Action_Edit, *Action_Preview;
    QToolButton *ToolButton_Print, *ToolButton_Setting;
    QMenu *PopupMenu_Export;
    QAction *EXCEL1, *txt1, *htm1;

    void insertRecord();
    void editRecord();
    void filterByWizard();
    // Writes the grid to path in the kind of the menu item's tag; the path
    // gets its extension when it lacks it. Errors are swallowed.
    QString exportTo(const QString &path, int tag);

private:
    void exportByMenu(int tag);
};

// An editable code-table grid: edits reach the database only on 保存.
class TBaseMainDBForm : public TBaseGridDBForm {
    Q_OBJECT
public:
    explicit TBaseMainDBForm(QWidget *parent = nullptr, const ModelFactory &makeModel = {});
    QAction *Action_Save, *Action_Cancel;
    db::DataSet *QueryEdit;        // for the subclass's own queries

    void insertRow();
    virtual bool save();
    void cancelEdits();

protected:
    void closeEvent(QCloseEvent *e) override;
};

// A statistics grid filled by QueryData.
class TBaseStatForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TBaseStatForm(QWidget *parent = nullptr);

    QToolBar *ToolBar;
    TDBGrid *DBGridH;
    db::DataSet *ClientDataSetH;
    db::DataSet *QueryH;
    db::DataSetModel *DataSourceH;
    QFrame *Panel_Info;
    QLabel *Animate;
    QAction *Action_Close, *Action_Prior, *Action_Next, *Action_Query, *Action_Filter, *Action_Preview, *Action_Print;

    void ShowBusyInfo();
    void HideBusyInfo();

protected:
    virtual void InitDataSets() {}
    virtual void QueryData() {}
    void showEvent(QShowEvent *e) override;

private:
    bool m_initialized = false;
};

} // namespace qorvan
