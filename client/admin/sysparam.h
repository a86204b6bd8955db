#pragma once
#include "baseform.h"
#include "db/dataset.h"

#include <QSet>
#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qorvan {

class TDBGrid;

// Runs insert with MAX + 1 of a numbered key; when another client took that
// number first (the unique key refuses it and the number now exists), reads
// the next one and tries again. Returns the number stored.
int InsertWithNextNumber(const std::function<int()> &next, const std::function<void(int)> &insert,
                         const std::function<bool(int)> &taken, int tries = 5);

// The company data (TSysParam, type "CO", orders 1–8), the weekly rest days
// (type "PR", restdays.h) and the look-up lists of TSysLookupDB.
class TSysParamForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TSysParamForm(QWidget *parent = nullptr);

    QTabWidget *PageControl;
    QLineEdit *Edit_CompanyName, *Edit_Corporation, *Edit_Tel, *Edit_Fax, *Edit_WebSite, *Edit_Email, *Edit_PostCode,
        *Edit_Address;
    // 休息日: the factory's weekly rest days, Monday (1) to Sunday (7)
    QList<QCheckBox *> CheckBox_RestDays;
    QTreeWidget *TreeView;
    QAction *Action_AddList, *Action_RenameList, *Action_DeleteList, *Action_SaveItem, *Action_DeleteItem;
    TDBGrid *DBGridD;
    db::DataSet *ClientDataSetD;

    void loadCompany();
    void storeCompany();
    bool companyModified() const;

    void addList();
    // Renames the list of node; false (the clerk told why) when refused.
    bool renameList(QTreeWidgetItem *node, const QString &newName);
    void deleteList(QTreeWidgetItem *node);
    void showList(QTreeWidgetItem *node);
    void saveItems();
    void deleteItem();

protected:
    void done(int r) override;

private:
    QList<QLineEdit *> companyBoxes() const;
    void loadLists();
    QSet<int> checkedRestDays() const;
    QStringList m_loaded;
    QSet<int> m_loadedRestDays;
    bool m_renaming = false;
};

} // namespace qorvan
