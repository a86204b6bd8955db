#pragma once
#include "dbforms.h"

class QLineEdit;

namespace qorvan::schedule {

// A grid model whose key columns take typing only on rows not yet stored:
// progress rows and bills refer to stored keys.
class NewRowKeyModel : public db::DataSetModel {
    Q_OBJECT
public:
    NewRowKeyModel(db::DataSet *ds, const QStringList &keyFields, QObject *parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_keys;
};

// The progress dictionaries and, below them, the steps of the current one.
// The list that last had the focus takes the commands; 保存 writes both
// lists in one transaction.
class TScheduleItemForm : public TBaseMainDBForm {
    Q_OBJECT
public:
    explicit TScheduleItemForm(QWidget *parent = nullptr);

    TDBGrid *DBGridD;
    db::DataSet *ClientDataSetD;   // every step; the grid shows the current dictionary's
    db::DataSetModel *DataSourceD;
    QAction *Action_Copy;

    bool stepsActive() const { return m_stepsActive; }
    void setStepsActive(bool on) { m_stepsActive = on; }
    QString currentScheduleCode() const;

    void insertItem();      // 新增
    void deleteItem();      // 删除
    bool saveAll();         // 保存
    void cancelAll();       // 取消
    void refreshAll();      // 刷新
    void copyCurrent();     // 复制

protected:
    void InitDataSets() override;
    void openData() override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void showStepsOf(const QString &code);
    bool refuseWhileModified();
    void deleteDictionary();

    bool m_stepsActive = false;
};

// "复制进度字典": the source code given, the target typed.
class TScheduleCopyForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TScheduleCopyForm(const QString &source, QWidget *parent = nullptr);
    QLineEdit *Edit_Source, *Edit_Target;
    // Checks the codes and copies; true when copied (the dialog then closes).
    bool copy();
};

// The dictionary of source under the code target, its name row and every
// step in one transaction. Returns the message that refused it, or an empty
// text when it was copied; a database failure throws and writes nothing.
QString copyScheduleDictionary(db::Database &db, const QString &source, const QString &target);

// The bills (of the tables that hold a dictionary code) that use the dictionary.
QStringList billsUsingSchedule(db::Database &db, const QString &scheduleCode);

// Shows the copy dialog; true when a dictionary was copied.
bool CopySchedule(const QString &source);

} // namespace qorvan::schedule
