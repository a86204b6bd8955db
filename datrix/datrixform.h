#pragma once
#include <QDialog>
#include <QString>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace qorvan::db {
class Database;
}

namespace datrix {

// The wizard's own fixed words in the caller's script: traditional when the
// caller's default locale is written in traditional characters (the client
// sets it with its screen language), else simplified.
QString Words(const char *simplified);

// The wizard: one row per query item of a group; condition() joins the
// ticked rows into a client filter text.
class TDatrixForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int RowHeight = 28;
    static constexpr int BaseHeight = 67;
    static constexpr int FormWidth = 600;

    struct Row {
        QWidget *panel = nullptr;
        QString fieldType;          // "1" to "5"; anything else is offered as text
        QString fieldName;
        QCheckBox *check = nullptr;
        QComboBox *op1 = nullptr;
        QWidget *value1 = nullptr;
        QRadioButton *andButton = nullptr;
        QRadioButton *orButton = nullptr;
        QComboBox *op2 = nullptr;
        QWidget *value2 = nullptr;
    };

    explicit TDatrixForm(QWidget *parent = nullptr);
    ~TDatrixForm() override;

    // Reads the group's query items; throws qorvan::db::DbError.
    void buildRows(qorvan::db::Database &db, const QString &groupName);
    // Rows in creation order: the last query item first.
    const std::vector<Row> &rows() const { return m_rows; }
    QString condition() const;

    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    static QStringList operatorsFor(const QString &fieldType);

private:
    struct Item;
    struct ReferEntry {
        QString code;
        QString name;
    };

    QWidget *createEditor(const Row &row, const std::vector<ReferEntry> &refer, QWidget *parent);
    QString valueText(const Row &row, const QWidget *editor) const;
    bool valueComplete(const Row &row, const QWidget *editor) const;
    void updateOk();
    static std::vector<ReferEntry> readRefer(qorvan::db::Database &db, const Item &item);

    std::vector<Row> m_rows;
    QVBoxLayout *m_rowLayout = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The field name as the client filter reads it: bracketed unless it is a
// plain name; empty when no filter text can name it.
QString filterFieldName(const QString &fieldName);
// A text between single quotes, embedded quotes doubled.
QString quoted(const QString &text);

} // namespace datrix
