/*
 * Walks every child object of a named window, giving each component a key (its name, or for an
 * unnamed one its place) and the text it was built with, which is cached in a dynamic property on
 * first use. walk hands each key and design text to a visitor and shows whatever the visitor
 * returns. ApplyScreenTexts' visitor looks each key up in the user's .onf file, then the shipped
 * one. CollectScreenTexts' visitor records the pairs and returns the design text, so nothing
 * changes. ExportScreenTexts walks the children itself and writes rows to TExpInfo through the
 * data module's connection.
 */
#include "screentexts.h"
#include "db/datasetmodel.h"
#include "dm.h"
#include "messages.h"
#include "settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

namespace qorvan {

namespace {

// Property names for the cached caption (C) and hint (H); a model keeps its list of column titles
// under kDesignC.
const char *const kDesignC = "qorvanDesignC";
const char *const kDesignH = "qorvanDesignH";

// The design-time text is kept on first use, so that switching languages
// back and forth always starts from it.
QString designText(QObject *o, const char *prop, const QString &current)
{
    // Once set, the property stays valid even for an empty string, so a window built with an empty
    // text keeps returning it instead of a later, translated one.
    const QVariant v = o->property(prop);
    if (v.isValid())
        return v.toString();
    o->setProperty(prop, current);
    return current;
}

// The user's own settings file wins; the texts shipped with the program
// come next; the window's own text last.
class Texts {
public:
    Texts(QWidget *window, const QString &languageId);
    QString get(const QString &key, const QString &design)
    {
        const QString k = key.toLower();
        // The user's entry wins even when its value is empty, since constFind tests for the key,
        // not its content.
        if (auto it = m_own.constFind(k); it != m_own.cend())
            return *it;
        // With neither file holding the key, the design text comes back, so the component shows
        // what it was built with.
        return m_shipped.value(k, design);
    }

private:
    QHash<QString, QString> m_own, m_shipped;   // by lower-case key
};

void paintPanel(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    // The Window colour of a child widget is only painted when its background is auto-filled.
    w->setAutoFillBackground(true);
}

// A grid's column titles belong to the data set's fields: "<data set><field>".
QString fieldComponent(const db::DataSetModel *m, const db::ColumnDef &c)
{
    // For example, data set "QueryH" and field "BillCode" give "QueryHBillCode", and walk adds
    // ".C".
    return m->dataSet()->objectName() + c.field;
}

// Column titles as the window built them, kept on the model on first use.
QString designTextFor(db::DataSetModel *m, int column)
{
    QStringList design = m->property(kDesignC).toStringList();
    // The cache is rebuilt when the column count no longer matches. A column without a caption
    // falls back to its field name, so captions {"Code", empty} for fields {BillCode, BillDate}
    // give {"Code", "BillDate"}.
    if (design.size() != m->columns().size()) {
        design.clear();
        for (const db::ColumnDef &col : m->columns())
            design << (col.caption.isEmpty() ? col.field : col.caption);
        m->setProperty(kDesignC, design);
    }
    // A column past the end gives an empty string.
    return design.value(column);
}

Texts::Texts(QWidget *window, const QString &languageId)
{
    // Window "SaleForm" and language "2" read section "LG2" of "SaleForm.onf", first the user's
    // copy, then the shipped one.
    const QString file = window->objectName() + QStringLiteral(".onf");
    const QString section = QStringLiteral("LG") + languageId;
    m_own = ReadSection(file, section);
    const QString folder = shippedTextsFolder();
    // An empty folder reads no shipped file, so only the user's file and the design texts remain.
    if (!folder.isEmpty())
        m_shipped = ReadSectionAt(QDir(folder).filePath(file), section);
}

} // namespace

namespace {

// Where a text goes and what the window was built with; the visitor gives
// back the text to show.
using Visitor = std::function<QString(const QString &key, const QString &design)>;

// A component without a name of its own is known by its place: the nearest
// named ancestor, its class and its number among like siblings. The shipped
// files are made from the windows themselves, so the place is the same for
// the writer and the reader.
QString placeName(QObject *o, QWidget *window)
{
    QStringList parts;
    // Example: an unnamed QLabel that is the second QLabel under an unnamed QWidget, which is the
    // first QWidget under "Panel1", climbs to "Panel1" and gives "Panel1_QWidget0_QLabel1".
    // Without a named ancestor, the name starts just below the window.
    for (QObject *p = o; p && p != window; p = p->parent()) {
        if (!p->objectName().isEmpty()) {
            parts.prepend(p->objectName());
            break;
        }
        QObject *up = p->parent();
        int n = 0;
        if (up)
            for (QObject *sibling : up->children()) {
                if (sibling == p)
                    break;
                // Only an identical meta-object counts, so a subclass is not numbered among
                // instances of its base.
                n += sibling->metaObject() == p->metaObject();
            }
        // Any namespace prefix is dropped, leaving only the last part of the class name.
        parts.prepend(QString::fromLatin1(p->metaObject()->className()).section(QLatin1String("::"), -1)
                      + QString::number(n));
    }
    return parts.join(QLatin1Char('_'));
}

bool hasWords(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return true;
    return false;
}

void walk(QWidget *window, const Visitor &visit, bool paint)
{
    static const QColor panel(253, 250, 240);
    // The window title is keyed "<window>.C" and cached on the window itself.
    window->setWindowTitle(visit(window->objectName() + QStringLiteral(".C"), designText(window, kDesignC, window->windowTitle())));
    // findChildren is recursive, so nested widgets, actions and models are all visited, and the
    // list is taken once before any text changes.
    const QList<QObject *> all = window->findChildren<QObject *>();
    for (QObject *o : all) {
        const bool named = !o->objectName().isEmpty();
        const QString name = named ? o->objectName() : placeName(o, window);
        // an unnamed part takes a text only for the words it was built with,
        // not for figures such as a clock or a count
        auto caption = [&](const QString &current) {
            const QString design = designText(o, kDesignC, current);
            return named || hasWords(design) ? visit(name + QStringLiteral(".C"), design) : design;
        };
        auto hint = [&](const QString &current) {
            const QString design = designText(o, kDesignH, current);
            return named || hasWords(design) ? visit(name + QStringLiteral(".H"), design) : design;
        };
        // The branches are tried in order: a tool bar is only painted, and a check box is caught
        // before QAbstractButton, so it gets a caption but no hint.
        if (auto *tb = qobject_cast<QToolBar *>(o)) {
            if (paint)
                paintPanel(tb, panel);
        } else if (auto *l = qobject_cast<QLabel *>(o)) {
            l->setText(caption(l->text()));
        } else if (auto *cb = qobject_cast<QCheckBox *>(o)) {
            cb->setText(caption(cb->text()));
        } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
            b->setText(caption(b->text()));
            b->setToolTip(hint(b->toolTip()));
        } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
            g->setTitle(caption(g->title()));
        } else if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
            for (int i = 0; i < tabs->count(); ++i) {
                QWidget *page = tabs->widget(i);
                // A tab's text is keyed by its page's name, and an unnamed page keeps its tab
                // text.
                if (!page->objectName().isEmpty())
                    tabs->setTabText(i, visit(page->objectName() + QStringLiteral(".C"),
                                              designText(page, kDesignC, tabs->tabText(i))));
            }
        } else if (qobject_cast<QComboBox *>(o) || qobject_cast<QLineEdit *>(o)) {
            auto *w = static_cast<QWidget *>(o);
            w->setToolTip(hint(w->toolTip()));
        } else if (auto *a = qobject_cast<QAction *>(o)) {
            a->setText(caption(a->text()));
        } else if (auto *m = qobject_cast<db::DataSetModel *>(o)) {
            // Without a named data set, a column title would have no prefix for its key, so the
            // model is skipped.
            if (!m->dataSet() || m->dataSet()->objectName().isEmpty())
                continue;
            for (int i = 0; i < m->columns().size(); ++i) {
                const QString key = fieldComponent(m, m->columns()[i]);
                m->setCaption(i, visit(key + QStringLiteral(".C"), designTextFor(m, i)));
            }
        } else if (auto *f = qobject_cast<QFrame *>(o); paint && f && named && f->objectName().startsWith(QLatin1String("Panel"))) {
            paintPanel(f, panel);
        }
    }
}

// A null value means the folder was never set. setShippedTextsFolder stores an empty, non-null
// string for a null argument, so after any call the default search is skipped.
QString g_shippedFolder;

} // namespace

QString shippedTextsFolder()
{
    if (!g_shippedFolder.isNull())
        return g_shippedFolder;
    const QDir beside(QCoreApplication::applicationDirPath());
    // "lib" beside the program is used when it exists; otherwise the installation path is returned
    // without checking it.
    if (beside.exists(QStringLiteral("lib")))
        return beside.filePath(QStringLiteral("lib"));
    return beside.filePath(QStringLiteral("../share/qorvan/lib"));
}

void setShippedTextsFolder(const QString &folder)
{
    g_shippedFolder = folder.isNull() ? QStringLiteral("") : folder;
}

QString ScreenLanguage()
{
    // A missing setting gives language "1".
    return ReadSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"),
                       QStringLiteral("1"));
}

void ApplyScreenTexts(QWidget *window, const QString &languageId)
{
    // An unnamed window has no "<window>.onf" to read, so nothing is replaced.
    if (window->objectName().isEmpty())
        return;
    Texts t(window, languageId);
    // Painting is passed as true here and false when collecting, so only applying a language
    // colours panels.
    walk(window, [&t](const QString &key, const QString &design) { return t.get(key, design); }, true);
}

QList<ScreenText> CollectScreenTexts(QWidget *window)
{
    QList<ScreenText> texts;
    if (window->objectName().isEmpty())
        return texts;
    walk(window, [&texts](const QString &key, const QString &design) {
        // Components with an empty design text are left out, and returning design leaves the
        // window as it was.
        if (!design.isEmpty())
            texts.append({key, design});
        return design;
    }, false);
    return texts;
}

void ExportScreenTexts(QWidget *window)
{
    // Only an exact "Y" exports; any other value, or none, returns at once.
    if (ReadSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("EXP"), QStringLiteral("N"))
        != QLatin1String("Y"))
        return;
    TDM *dm = TDM::instance();
    if (!dm)
        return;
    db::Database &conn = dm->Connection;
    const QString fm = window->objectName();
    static const QString insert = QStringLiteral(
        "Insert Into TExpInfo(FmName, ComponentName, ComponentType, LangC,LangH)\nVALUES (?, ?, ?, ?, ?)");
    auto put = [&](const QString &name, const char *type, const QString &c, const QString &h) {
        try {
            conn.exec(insert, {fm, name, QString::fromLatin1(type), c, h});
        } catch (const db::DbError &e) {
            // the translator sees which row failed; the export goes on
            ShowInfo(insert + QStringLiteral("\n(%1, %2, %3)\n").arg(fm, name, QString::fromLatin1(type)) + e.text());
        }
    };
    // The form's old rows are deleted first, so exporting again replaces them rather than adding
    // duplicates.
    conn.exec(QStringLiteral("Delete From TExpInfo Where FmName=?"), {fm});
    put(fm, "FM", window->windowTitle(), QString());
    for (QObject *o : window->findChildren<QObject *>()) {
        const QString n = o->objectName();
        if (auto *m = qobject_cast<db::DataSetModel *>(o)) {
            if (!m->dataSet() || m->dataSet()->objectName().isEmpty())
                continue;
            for (int i = 0; i < m->columns().size(); ++i) {
                const db::ColumnDef &c = m->columns()[i];
                // A column with no field keeps "SF". An Int field shown as a check box becomes
                // "TS", otherwise "IG".
                const int f = m->fieldOfColumn(i);
                const char *type = "SF";
                if (f >= 0) {
                    switch (m->dataSet()->field(f).type) {
                    case QMetaType::QDate: case QMetaType::QDateTime: type = "MU"; break;
                    case QMetaType::Short: type = "BU"; break;
                    case QMetaType::Bool: type = "TS"; break;
                    case QMetaType::Int: case QMetaType::LongLong: type = c.checkBox ? "TS" : "IG"; break;
                    case QMetaType::Double: type = "FF"; break;
                    case QMetaType::QByteArray: type = "BF"; break;
                    default: break;
                    }
                }
                // The exported caption is the header as it is shown now, which differs from
                // CollectScreenTexts once a language has been applied.
                put(fieldComponent(m, c), type, m->headerData(i, Qt::Horizontal).toString(), QString());
            }
            continue;
        }
        // Unlike walk, unnamed components are not exported at all.
        if (n.isEmpty())
            continue;
        if (auto *l = qobject_cast<QLabel *>(o))
            put(n, "LB", l->text(), QString());
        else if (auto *a = qobject_cast<QAction *>(o))
            put(n, "MU", a->text(), QString());
        else if (auto *pb = qobject_cast<QPushButton *>(o))
            put(n, n.startsWith(QLatin1String("BitBtn")) ? "BB" : "BU", pb->text(), pb->toolTip());
        else if (auto *tb = qobject_cast<QToolButton *>(o))
            put(n, n.startsWith(QLatin1String("SpeedButton")) ? "SB" : "TB", tb->text(), n.startsWith(QLatin1String("SpeedButton")) ? tb->toolTip() : QString());
        else if (auto *cb = qobject_cast<QCheckBox *>(o))
            put(n, "CB", cb->text(), QString());
        else if (auto *rb = qobject_cast<QRadioButton *>(o))
            put(n, "RB", rb->text(), QString());
        else if (auto *g = qobject_cast<QGroupBox *>(o))
            put(n, n.startsWith(QLatin1String("RadioGroup")) ? "RG" : "GB", g->title(), QString());
        else if (auto *e = qobject_cast<QLineEdit *>(o))
            put(n, "ED", QString(), e->toolTip());
        else if (auto *w = qobject_cast<QWidget *>(o); w && qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
            auto *tabs = static_cast<QTabWidget *>(w->parentWidget()->parentWidget());
            put(n, "TS", tabs->tabText(tabs->indexOf(w)), QString());
        } else if (auto *f = qobject_cast<QFrame *>(o); f && n.startsWith(QLatin1String("Panel")))
            put(n, "PA", QString(), QString());
    }
}

} // namespace qorvan
