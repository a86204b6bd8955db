#pragma once
#include "baseform.h"
#include "common.h"
#include "db/datasetmodel.h"
#include "dbgrid.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace qorvan {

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

// A modal single-record editor.
class TBaseEditDBForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TBaseEditDBForm(QWidget *parent = nullptr);

    QWidget *PanelD;
    QFrame *PanelCtrl;
    db::DataSet *QueryH;
    QAction *Action_Prior, *Action_Next, *Action_Save, *Action_Cancel, *Action_Insert;
    QPushButton *BitBtn_Prior, *BitBtn_Next, *BitBtn_Save, *BitBtn_Cancel, *BitBtn_Insert;

    QLineEdit *KeyEdit = nullptr;
    bool Modified = false;
    QString CurrentCode;

    void BindKeyEdit(QLineEdit *edit);
    virtual void LocateRecord(const QString &code);
    virtual void ClearRecord(bool empty) { Q_UNUSED(empty); }
    virtual void ShowRecord() {}
    virtual void StoreRecord() {}
    virtual void SaveRecord();

protected:
    void openData() override;
    void showEvent(QShowEvent *e) override;

private:
    void keyEditExit();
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
    explicit TBaseGridDBForm(QWidget *parent = nullptr);

    QToolBar *ToolBar;
    TDBGrid *DBGridH;
    db::DataSet *ClientDataSetH;
    db::DataSet *QueryH;           // the same rows: one data set serves both roles
    db::DataSetModel *DataSourceH;
    QAction *Action_Close, *Action_Insert, *Action_Delete, *Action_Refresh, *Action_Filter, *Action_Print;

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
    explicit TBaseListDBForm(QWidget *parent = nullptr);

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
    explicit TBaseMainDBForm(QWidget *parent = nullptr);
    QAction *Action_Save, *Action_Cancel;
    db::DataSet *QueryEdit;        // for the subclass's own queries

    void insertRow();
    bool save();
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
