/*
 * Builds a filter dialog with one row per query item stored for a group. Each row offers a tick
 * box, an operator and value, an And or Or choice, and an optional second operator and value. A
 * reference-type item's value list is read from another table and filtered in the client. OK stays
 * enabled only while every ticked number row holds a complete number. condition() joins the ticked
 * rows into one text. The expected order is construct, buildRows, exec, then condition().
 */
#include "datrixform.h"

#include "db/database.h"
#include "db/filter.h"
#include "db/query.h"

#include <QCheckBox>
#include <QHash>
#include <QLocale>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

using namespace qorvan::db;

namespace datrix {

QString Words(const char *simplified)
{
    static const QHash<QString, QString> traditional{
        {QStringLiteral("数据过滤小精灵"), QStringLiteral("數據過濾小精靈")},
        {QStringLiteral("确定(&O)"), QStringLiteral("確定(&O)")},
        {QStringLiteral("并且"), QStringLiteral("並且")},
        {QStringLiteral("此窗口还没有定义查询项目（组名称：%1），无法过滤。\n请在“查询项目定义”中为它增加查询项目。"),
         QStringLiteral("此窗口還沒有定義查詢項目（組名稱：%1），無法過濾。\n請在“查詢項目定義”中為它增加查詢項目。")},
        {QStringLiteral("无"), QStringLiteral("無")},
    };
    const QString text = QString::fromUtf8(simplified);
    if (QLocale().script() != QLocale::TraditionalChineseScript)
        return text;
    // A phrase with no traditional entry is returned in its simplified form.
    return traditional.value(text, text);
}

namespace {

// Compared with the trimmed FieldType; any other code, empty included, gets a text editor and the
// text operators.
const QString TypeNumber = QStringLiteral("2");
const QString TypeDate = QStringLiteral("3");
const QString TypeLogic = QStringLiteral("4");
const QString TypeRefer = QStringLiteral("5");

// Names that reach SQL: letters, digits and underscores only.
bool isSqlName(const QString &s)
{
    // Anchored, so the whole name must match and it cannot start with a digit.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// What a number box may hold while typing, and what it must hold on OK: the
// forms the client filter reads as a number.
const QRegularExpression &numberTyping()
{
    // The validator accepts partial forms such as "", "-" or "5." while typing. isNumber decides
    // whether they are complete.
    static const QRegularExpression re(QStringLiteral("-?[0-9]*\\.?[0-9]*"));
    return re;
}

bool isNumber(const QString &s)
{
    // Accepts "12", "12.", ".5" and "-3.25"; rejects "", "-" and ".".
    static const QRegularExpression re(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return re.match(s).hasMatch();
}

} // namespace

struct TDatrixForm::Item {
    QString fieldName, descName, fieldType, referTable, referField, referDescField, referFilter;
};

// For example O'Hara becomes 'O''Hara'.
QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString filterFieldName(const QString &fieldName)
{
    const QString n = fieldName.trimmed();
    // A name holding ']' could not be closed inside brackets, so it gets no name at all.
    if (n.isEmpty() || n.contains(QLatin1Char(']')))
        return {};
    // isLetter also accepts non-Latin letters, so such names stay unbracketed. Examples: "a.b"
    // stays as is, "Bill Code" becomes "[Bill Code]" and "and" becomes "[and]".
    bool plain = n[0].isLetter() || n[0] == QLatin1Char('_');
    for (qsizetype i = 1; plain && i < n.size(); ++i)
        plain = n[i].isLetterOrNumber() || n[i] == QLatin1Char('_') || n[i] == QLatin1Char('.');
    // words of the filter grammar are read as keywords unless bracketed
    static const QSet<QString> keywords{QStringLiteral("and"),  QStringLiteral("or"),   QStringLiteral("not"),
                                        QStringLiteral("like"), QStringLiteral("is"),   QStringLiteral("null"),
                                        QStringLiteral("true"), QStringLiteral("false")};
    if (plain && !keywords.contains(n.toLower()))
        return n;
    return QLatin1Char('[') + n + QLatin1Char(']');
}

QStringList TDatrixForm::operatorsFor(const QString &fieldType)
{
    static const QStringList compare{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                                     QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<=")};
    static const QStringList text{QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("Like"),
                                  QStringLiteral("Not Like"), QStringLiteral(">"), QStringLiteral(">="),
                                  QStringLiteral("<"),  QStringLiteral("<=")};
    const bool known = fieldType == TypeNumber || fieldType == TypeDate || fieldType == TypeLogic
                       || fieldType == TypeRefer;
    // These strings go verbatim into the condition text. Only text fields get Like and Not Like.
    return known ? compare : text;
}

TDatrixForm::TDatrixForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDatrixForm"));
    setWindowTitle(Words("数据过滤小精灵"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    auto *rowArea = new QWidget(this);
    m_rowLayout = new QVBoxLayout(rowArea);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    main->addWidget(rowArea);
    main->addStretch();

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel_Bottom"));
    bar->setFrameShape(QFrame::StyledPanel);
    // With no rows the dialog is just this bar; buildRows adds RowHeight for each row.
    bar->setFixedHeight(BaseHeight);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 0, 12, 0);
    barLayout->addStretch();
    m_ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), Words("确定(&O)"), bar);
    m_ok->setObjectName(QStringLiteral("BitBtn_Ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), Words("取消(&C)"), bar);
    m_cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    // Only OK is the default button, so Enter accepts the dialog.
    m_cancel->setAutoDefault(false);
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setMinimumWidth(90);
        barLayout->addWidget(b);
    }
    main->addWidget(bar);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(FormWidth, BaseHeight);
}

TDatrixForm::~TDatrixForm() = default;

void TDatrixForm::buildRows(Database &db, const QString &groupName)
{
    // Deleting each panel also deletes its child widgets, so buildRows can be called again on the
    // same form.
    for (const Row &r : m_rows)
        delete r.panel;
    m_rows.clear();

    std::vector<Item> items;
    {
        Query q(db);
        // ordered by key: the engines give no order otherwise
        q.exec(QStringLiteral("SELECT FieldName, FieldDescName, FieldType, ReferTable, ReferFieldName,"
                              " ReferFieldDescName, ReferFilterStr FROM TQueryItem WHERE GroupName = ? ORDER BY ItemCode"),
               {groupName});
        // FieldDescName is kept as stored for the caption. FieldName is trimmed later by
        // filterFieldName.
        while (q.next())
            items.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString().trimmed(),
                             q.value(3).toString().trimmed(), q.value(4).toString().trimmed(),
                             q.value(5).toString().trimmed(), q.value(6).toString().trimmed()});
    }

    // the last item first; each panel goes on top of those made before
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const Item &item = *it;
        Row row;
        row.fieldType = item.fieldType;
        row.fieldName = filterFieldName(item.fieldName);
        if (row.fieldName.isEmpty())
            continue;   // no filter text can name it
        // Only reference items query another table; an unreadable reference leaves an empty list.
        const std::vector<ReferEntry> refer = item.fieldType == TypeRefer ? readRefer(db, item) : std::vector<ReferEntry>{};
        const QStringList ops = operatorsFor(item.fieldType);

        row.panel = new QWidget;
        row.panel->setFixedHeight(RowHeight);
        auto *h = new QHBoxLayout(row.panel);
        h->setContentsMargins(6, 2, 6, 2);
        h->setSpacing(4);
        // a caption is shown as stored, not read for a shortcut key
        row.check = new QCheckBox(QString(item.descName).replace(QLatin1Char('&'), QLatin1String("&&")), row.panel);
        row.check->setFixedWidth(96);
        // The caption box is 96 pixels wide and may cut the text, so the tooltip shows it in full.
        row.check->setToolTip(item.descName);
        row.op1 = new QComboBox(row.panel);
        row.op1->addItems(ops);
        row.value1 = createEditor(row, refer, row.panel);
        row.andButton = new QRadioButton(Words("并且"), row.panel);
        // And is preselected for the second comparison.
        row.andButton->setChecked(true);
        row.orButton = new QRadioButton(Words("或者"), row.panel);
        row.op2 = new QComboBox(row.panel);
        // The blank first entry means no second comparison. condition() and updateOk treat a
        // trimmed-empty op2 as off.
        row.op2->addItem(QStringLiteral(" "));
        row.op2->addItems(ops);
        row.value2 = createEditor(row, refer, row.panel);
        for (QComboBox *c : {row.op1, row.op2})
            c->setFixedWidth(76);
        for (QWidget *w : {row.value1, row.value2})
            w->setMinimumWidth(60);
        h->addWidget(row.check);
        h->addWidget(row.op1);
        h->addWidget(row.value1, 1);
        h->addWidget(row.andButton);
        h->addWidget(row.orButton);
        h->addWidget(row.op2);
        h->addWidget(row.value2, 1);

        connect(row.check, &QCheckBox::toggled, this, &TDatrixForm::updateOk);
        // Number editors add their own textChanged hook in createEditor, so OK is rechecked on
        // every input that affects it.
        connect(row.op2, &QComboBox::currentIndexChanged, this, &TDatrixForm::updateOk);
        // With items A, B, C in ItemCode order, C is inserted first, then B and A above it. The
        // screen shows A, B, C, while m_rows holds C, B, A, and condition() follows m_rows.
        m_rowLayout->insertWidget(0, row.panel);
        m_rows.push_back(row);
    }
    // For example, three rows give 28 × 3 + 67 = 151 pixels.
    setFixedSize(FormWidth, RowHeight * int(m_rows.size()) + BaseHeight);
    updateOk();
}

// Any failed check returns an empty list, which leaves the reference combo empty.
std::vector<TDatrixForm::ReferEntry> TDatrixForm::readRefer(Database &db, const Item &item)
{
    // the names are stored configuration: only names the live schema knows reach SQL
    if (!isSqlName(item.referTable) || !isSqlName(item.referField) || !isSqlName(item.referDescField)
        || !db.hasTable(item.referTable))
        return {};
    // The SQL uses the schema's own column names, taken from code and desc, rather than the stored
    // spelling.
    const TableInfo &table = db.tableInfo(item.referTable);
    const ColumnInfo *code = table.column(item.referField);
    const ColumnInfo *desc = table.column(item.referDescField);
    if (!code || !desc)
        return {};
    QStringList columns{code->name, desc->name};
    Filter filter;
    if (!item.referFilter.isEmpty()) {
        // the condition may test other columns of the table: read those it names
        QSet<QString> words;
        // Table columns named anywhere in the condition are added after code and desc,
        // case-insensitively. Code and desc keep positions 0 and 1, and the condition can be
        // parsed against the extra columns.
        static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        for (auto m = word.globalMatch(item.referFilter); m.hasNext();)
            words.insert(m.next().captured().toLower());
        for (const ColumnInfo &c : table.columns)
            if (words.contains(c.name.toLower()) && isSqlName(c.name) && !columns.contains(c.name, Qt::CaseInsensitive))
                columns << c.name;
        try {
            filter = Filter::parse(item.referFilter, columns);
        } catch (const FilterError &) {
            return {};   // a condition we cannot read must not widen the list
        }
    }

    std::vector<ReferEntry> entries;
    Query q(db);
    // Every row is read and ordered by the code column; the reference filter is applied here in
    // the client, not in SQL.
    q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(QLatin1String(", ")), item.referTable, code->name));
    // The values are laid out in the same order as the columns list that the filter was parsed
    // with.
    std::vector<QVariant> values(size_t(columns.size()));
    while (q.next()) {
        for (int i = 0; i < columns.size(); ++i)
            values[size_t(i)] = q.value(i);
        if (filter.matches(values.data()))
            entries.push_back({values[0].toString(), values[1].toString()});
    }
    return entries;
}

QWidget *TDatrixForm::createEditor(const Row &row, const std::vector<ReferEntry> &refer, QWidget *parent)
{
    if (row.fieldType == TypeDate) {
        // A date editor starts at today's date.
        auto *d = new QDateEdit(QDate::currentDate(), parent);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    }
    if (row.fieldType == TypeLogic) {
        auto *c = new QComboBox(parent);
        // valueText writes the index, so the first entry gives 0 and the second gives 1.
        c->addItems({Words("否"), Words("是")});
        return c;
    }
    if (row.fieldType == TypeRefer) {
        auto *c = new QComboBox(parent);
        for (const ReferEntry &e : refer)
            c->addItem(e.name, e.code);
        return c;
    }
    auto *e = new QLineEdit(parent);
    if (row.fieldType == TypeNumber) {
        // Parented to the editor, the validator is deleted along with it.
        e->setValidator(new QRegularExpressionValidator(numberTyping(), e));
        connect(e, &QLineEdit::textChanged, this, &TDatrixForm::updateOk);
    }
    return e;
}

QString TDatrixForm::valueText(const Row &row, const QWidget *editor) const
{
    // For example, 13 December 2026 becomes '2026-12-13'.
    if (row.fieldType == TypeDate)
        return quoted(static_cast<const QDateEdit *>(editor)->date().toString(Qt::ISODate));
    if (row.fieldType == TypeLogic)
        return QString::number(static_cast<const QComboBox *>(editor)->currentIndex());
    if (row.fieldType == TypeRefer)
        // an empty list compares with an empty code rather than with nothing
        return quoted(static_cast<const QComboBox *>(editor)->currentData().toString());
    const QString text = static_cast<const QLineEdit *>(editor)->text();
    // Numbers go in unquoted, as typed. Any other text is quoted.
    return row.fieldType == TypeNumber ? text : quoted(text);
}

bool TDatrixForm::valueComplete(const Row &row, const QWidget *editor) const
{
    // Only number fields can be incomplete; every other editor always holds a usable value.
    return row.fieldType != TypeNumber || isNumber(static_cast<const QLineEdit *>(editor)->text());
}

void TDatrixForm::updateOk()
{
    // Unticked rows never block OK. A ticked row blocks it when its first value is incomplete, or
    // when its second comparison is on with an incomplete value.
    bool ok = true;
    for (const Row &r : m_rows)
        if (r.check->isChecked()
            && (!valueComplete(r, r.value1) || (!r.op2->currentText().trimmed().isEmpty() && !valueComplete(r, r.value2))))
            ok = false;
    m_ok->setEnabled(ok);
}

QString TDatrixForm::condition() const
{
    QString result;
    for (const Row &r : m_rows) {
        if (!r.check->isChecked())
            continue;
        // For example, Qty with > 5, Or, < 2 gives "Qty > 5 Or Qty < 2". A second ticked row, Name
        // Like 'A%', is then joined as "(Qty > 5 Or Qty < 2) And (Name Like 'A%')".
        QString part = r.fieldName + QLatin1Char(' ') + r.op1->currentText() + QLatin1Char(' ') + valueText(r, r.value1);
        if (!r.op2->currentText().trimmed().isEmpty())
            part += (r.andButton->isChecked() ? QLatin1String(" And ") : QLatin1String(" Or ")) + r.fieldName
                    + QLatin1Char(' ') + r.op2->currentText() + QLatin1Char(' ') + valueText(r, r.value2);
        // " And " goes only between parts, never before the first one.
        if (!result.isEmpty())
            result += QLatin1String(" And ");
        result += QLatin1Char('(') + part + QLatin1Char(')');
    }
    // Empty when nothing is ticked.
    return result;
}

} // namespace datrix
