#include "screentexts.h"
#include "db/datasetmodel.h"
#include "dm.h"
#include "messages.h"
#include "settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace qorvan {

namespace {

const char *const kDesignC = "qorvanDesignC";
const char *const kDesignH = "qorvanDesignH";

// The design-time text is kept on first use, so that switching languages
// back and forth always starts from it.
QString designText(QObject *o, const char *prop, const QString &current)
{
    const QVariant v = o->property(prop);
    if (v.isValid())
        return v.toString();
    o->setProperty(prop, current);
    return current;
}

class Texts {
public:
    Texts(QWidget *window, const QString &languageId)
        : m_texts(ReadSection(window->objectName() + QStringLiteral(".onf"), QStringLiteral("LG") + languageId))
    {
    }
    QString get(const QString &key, const QString &design) { return m_texts.value(key.toLower(), design); }
    QString caption(QObject *o, const QString &current)
    {
        return get(o->objectName() + QStringLiteral(".C"), designText(o, kDesignC, current));
    }
    QString hint(QObject *o, const QString &current)
    {
        return get(o->objectName() + QStringLiteral(".H"), designText(o, kDesignH, current));
    }

private:
    QHash<QString, QString> m_texts;   // by lower-case key
};

void paintPanel(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// A grid's column titles belong to the data set's fields: "<data set><field>".
QString fieldComponent(const db::DataSetModel *m, const db::ColumnDef &c)
{
    return m->dataSet()->objectName() + c.field;
}

// Column titles as the window built them, kept on the model on first use.
QString designTextFor(db::DataSetModel *m, int column)
{
    QStringList design = m->property(kDesignC).toStringList();
    if (design.size() != m->columns().size()) {
        design.clear();
        for (const db::ColumnDef &col : m->columns())
            design << (col.caption.isEmpty() ? col.field : col.caption);
        m->setProperty(kDesignC, design);
    }
    return design.value(column);
}

} // namespace

void ApplyScreenTexts(QWidget *window, const QString &languageId)
{
    if (window->objectName().isEmpty())
        return;
    Texts t(window, languageId);
    window->setWindowTitle(t.caption(window, window->windowTitle()));
    static const QColor panel(253, 250, 240);
    const QList<QObject *> all = window->findChildren<QObject *>();
    for (QObject *o : all) {
        if (o->objectName().isEmpty() && !qobject_cast<db::DataSetModel *>(o))
            continue;
        if (auto *tb = qobject_cast<QToolBar *>(o)) {
            paintPanel(tb, panel);
        } else if (auto *l = qobject_cast<QLabel *>(o)) {
            l->setText(t.caption(l, l->text()));
        } else if (auto *cb = qobject_cast<QCheckBox *>(o)) {
            cb->setText(t.caption(cb, cb->text()));
        } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
            b->setText(t.caption(b, b->text()));
            b->setToolTip(t.hint(b, b->toolTip()));
        } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
            g->setTitle(t.caption(g, g->title()));
        } else if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
            for (int i = 0; i < tabs->count(); ++i) {
                QWidget *page = tabs->widget(i);
                if (!page->objectName().isEmpty())
                    tabs->setTabText(i, t.caption(page, tabs->tabText(i)));
            }
        } else if (qobject_cast<QComboBox *>(o) || qobject_cast<QLineEdit *>(o)) {
            auto *w = static_cast<QWidget *>(o);
            w->setToolTip(t.hint(w, w->toolTip()));
        } else if (auto *a = qobject_cast<QAction *>(o)) {
            a->setText(t.caption(a, a->text()));
        } else if (auto *m = qobject_cast<db::DataSetModel *>(o)) {
            if (!m->dataSet() || m->dataSet()->objectName().isEmpty())
                continue;
            for (int i = 0; i < m->columns().size(); ++i) {
                const db::ColumnDef &c = m->columns()[i];
                const QString key = fieldComponent(m, c);
                const QString design = designTextFor(m, i);
                m->setCaption(i, t.get(key + QStringLiteral(".C"), design));
            }
        } else if (auto *f = qobject_cast<QFrame *>(o); f && f->objectName().startsWith(QLatin1String("Panel"))) {
            paintPanel(f, panel);
        }
    }
}

void ExportScreenTexts(QWidget *window)
{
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
    conn.exec(QStringLiteral("Delete From TExpInfo Where FmName=?"), {fm});
    put(fm, "FM", window->windowTitle(), QString());
    for (QObject *o : window->findChildren<QObject *>()) {
        const QString n = o->objectName();
        if (auto *m = qobject_cast<db::DataSetModel *>(o)) {
            if (!m->dataSet() || m->dataSet()->objectName().isEmpty())
                continue;
            for (int i = 0; i < m->columns().size(); ++i) {
                const db::ColumnDef &c = m->columns()[i];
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
                put(fieldComponent(m, c), type, m->headerData(i, Qt::Horizontal).toString(), QString());
            }
            continue;
        }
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
