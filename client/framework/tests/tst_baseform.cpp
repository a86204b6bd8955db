/*
 * Tests TBaseForm through TSampleForm, a window with one control of each kind. The cases cover the
 * window size remembered in a per-window settings file, Enter-key movement between controls,
 * screen texts loaded per language from a settings file, and export of screen texts to TExpInfo.
 * initTestCase points settings at a temporary folder and opens the test database with a TDM before
 * any case runs. Cases that write settings files remove them at the end, so later cases see the
 * defaults again.
 */
#include "baseform.h"
#include "db/datasetmodel.h"
#include "dm.h"
#include "screentexts.h"
#include "settings.h"
#include "testdb.h"
#include "db/query.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace qorvan;

// A small window with one control of each kind the texts reach.
class TSampleForm : public TBaseForm {
    Q_OBJECT
public:
    // The object names are the keys the screen-text settings use (as in "Label1.C" or
    // "BitBtn_Save.H") and the component names stored in TExpInfo. Renaming one breaks those
    // cases.
    explicit TSampleForm(db::DataSet *ds = nullptr)
    {
        setWindowTitle(QStringLiteral("颜色资料"));
        auto *l = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("颜色编号："), this);
        label->setObjectName(QStringLiteral("Label1"));
        edit1 = new QLineEdit(this);
        edit1->setObjectName(QStringLiteral("Edit1"));
        edit2 = new QLineEdit(this);
        edit2->setObjectName(QStringLiteral("Edit2"));
        memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("Memo1"));
        check = new QCheckBox(QStringLiteral("停用"), this);
        check->setObjectName(QStringLiteral("CheckBox_Stopped"));
        button = new QPushButton(QStringLiteral("保存"), this);
        button->setObjectName(QStringLiteral("BitBtn_Save"));
        button->setToolTip(QStringLiteral("保存数据"));
        grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("DBGridH"));
        for (QWidget *w : std::initializer_list<QWidget *>{label, edit1, edit2, memo, check, button, grid})
            l->addWidget(w);
        // A model exists only when a dataset is given. enterKey and the screen-text cases need it;
        // sizeRememberedPerWindow does not.
        if (ds) {
            model = new db::DataSetModel(ds, this);
            // These captions are the language-1 texts that screenTextsInBothLanguages expects back
            // after switching from language 2.
            model->setColumns({{QStringLiteral("ColorCode"), QStringLiteral("颜色编号")}, {QStringLiteral("ColorName"), QStringLiteral("颜色名称")}});
            grid->setModel(model);
        }
    }
    QLabel *label;
    QLineEdit *edit1, *edit2;
    QPlainTextEdit *memo;
    QCheckBox *check;
    QPushButton *button;
    QTableView *grid;
    db::DataSetModel *model = nullptr;
};

namespace {

void pressEnter(QWidget *w)
{
    // keyClick sends both the press and the release straight to w.
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

class TstBaseForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestDb> m_t;
    std::unique_ptr<TDM> m_dm;

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Settings go to the temporary folder before anything reads or writes them, so no test
        // file lands outside it.
        setSettingsFolder(m_dir.path());
        m_t = std::make_unique<test::TestDb>();
        m_dm = std::make_unique<TDM>(m_t->db());
        m_t->db().exec(QStringLiteral("CREATE TABLE TColor (ColorCode VARCHAR(20) NOT NULL PRIMARY KEY, ColorName VARCHAR(50))"));
        m_t->db().exec(QStringLiteral("INSERT INTO TColor VALUES ('R', '红色')"));
    }

    void sizeRememberedPerWindow()
    {
        {
            TSampleForm f;
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            // The key and the 600 by 420 size are what the test expects of a window with no stored
            // size yet.
            QCOMPARE(f.FormKey, QStringLiteral("SampleForm"));
            QCOMPARE(f.height(), 420);
            QCOMPARE(f.width(), 600);
            f.resize(700, 380);
            f.close();
        }
        QCOMPARE(ReadSetting(QStringLiteral("SampleForm.onf"), QStringLiteral("Size"), QStringLiteral("Form.Width"), QString()),
                 QStringLiteral("700"));
        TSampleForm again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.size(), QSize(700, 380));
        // a modal window ends through done(): its size is kept too
        again.resize(640, 400);
        again.accept();
        QCOMPARE(ReadSetting(QStringLiteral("SampleForm.onf"), QStringLiteral("Size"), QStringLiteral("Form.Height"), QString()),
                 QStringLiteral("400"));
        // Removing the file lets later runs start from the default size again.
        QFile::remove(settingsPath(QStringLiteral("SampleForm.onf")));
    }

    void enterKey()
    {
        db::DataSet ds;
        ds.open(m_t->db(), QStringLiteral("SELECT * FROM TColor"));
        TSampleForm f(&ds);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        f.edit1->setFocus();
        // Focus arrives only once the window is active, so the test waits for it instead of
        // checking at once.
        QVERIFY(QTest::qWaitFor([&] { return f.edit1->hasFocus(); }));
        pressEnter(f.edit1);   // a single-line box: the next control
        QVERIFY(f.edit2->hasFocus());
        f.memo->setFocus();
        pressEnter(f.memo);    // a multi-line box: a line break
        QVERIFY(f.memo->hasFocus());
        QCOMPARE(f.memo->toPlainText(), QStringLiteral("\n"));
        f.grid->setFocus();
        // The current cell starts in column 0, so a move to column 1 shows that Enter acted as
        // Tab.
        f.grid->setCurrentIndex(f.model->index(0, 0));
        pressEnter(f.grid);    // a grid: Tab, to the next cell
        QVERIFY(f.grid->hasFocus());
        QCOMPARE(f.grid->currentIndex().column(), 1);
    }

    void screenTextsInBothLanguages()
    {
        db::DataSet ds;
        // The dataset's name prefixes the keys of its field captions, as in
        // "ClientDataSetHColorName.C".
        ds.setObjectName(QStringLiteral("ClientDataSetH"));
        ds.open(m_t->db(), QStringLiteral("SELECT * FROM TColor"));
        // The same string is passed to settingsPath when the file is removed at the end.
        const QString file = QStringLiteral(".\\LIB\\SampleForm.onf");
        // Section "LG2" holds language 2; a key ending ".C" is a caption or title, and one ending
        // ".H" is a tooltip.
        WriteSetting(file, QStringLiteral("LG2"), QStringLiteral("SampleForm.C"), QStringLiteral("顏色資料"));
        WriteSetting(file, QStringLiteral("LG2"), QStringLiteral("Label1.C"), QStringLiteral("顏色編號："));
        WriteSetting(file, QStringLiteral("LG2"), QStringLiteral("BitBtn_Save.C"), QStringLiteral("儲存"));
        WriteSetting(file, QStringLiteral("LG2"), QStringLiteral("BitBtn_Save.H"), QStringLiteral("儲存資料"));
        WriteSetting(file, QStringLiteral("LG2"), QStringLiteral("Edit1.H"), QStringLiteral("輸入編號"));
        WriteSetting(file, QStringLiteral("LG2"), QStringLiteral("ClientDataSetHColorName.C"), QStringLiteral("顏色名稱"));
        TSampleForm f(&ds);
        f.setObjectName(QStringLiteral("SampleForm"));
        ApplyScreenTexts(&f, QStringLiteral("2"));
        QCOMPARE(f.windowTitle(), QStringLiteral("顏色資料"));
        QCOMPARE(f.label->text(), QStringLiteral("顏色編號："));
        QCOMPARE(f.button->text(), QStringLiteral("儲存"));
        QCOMPARE(f.button->toolTip(), QStringLiteral("儲存資料"));
        QCOMPARE(f.edit1->toolTip(), QStringLiteral("輸入編號"));
        // Column 1 is ColorName, as set by setColumns in TSampleForm.
        QCOMPARE(f.model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("顏色名稱"));
        QCOMPARE(f.check->text(), QStringLiteral("停用"));   // no key: the text it was built with
        // back to language 1, which has no file section: the built texts return
        ApplyScreenTexts(&f, QStringLiteral("1"));
        QCOMPARE(f.windowTitle(), QStringLiteral("颜色资料"));
        QCOMPARE(f.label->text(), QStringLiteral("颜色编号："));
        QCOMPARE(f.button->toolTip(), QStringLiteral("保存数据"));
        QCOMPARE(f.model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("颜色名称"));
        QFile::remove(settingsPath(file));
    }

    void screenTextExport()
    {
        db::DataSet ds;
        ds.setObjectName(QStringLiteral("ClientDataSetH"));
        ds.open(m_t->db(), QStringLiteral("SELECT * FROM TColor"));
        TSampleForm f(&ds);
        f.setObjectName(QStringLiteral("SampleForm"));
        ExportScreenTexts(&f);   // EXP is "N": nothing
        QCOMPARE(m_t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TExpInfo")).toInt(), 0);
        // Export runs only while EXP in section SYSTEM of VedEv.onf is "Y". It is set back to "N"
        // after the two exports.
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("EXP"), QStringLiteral("Y"));
        f.label->setText(QStringLiteral("O'Brien's \"编号\""));   // quotes are stored as they are
        ExportScreenTexts(&f);
        ExportScreenTexts(&f);   // again: the window's rows are replaced, not doubled
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("EXP"), QStringLiteral("N"));
        QMap<QString, QString> rows;
        db::Query q(m_t->db());
        // Each row is keyed by component name, with ComponentType|LangC|LangH as its value, so one
        // compare checks all three.
        q.exec(QStringLiteral("SELECT ComponentName, ComponentType, LangC, LangH FROM TExpInfo WHERE FmName = ?"), {QStringLiteral("SampleForm")});
        while (q.next())
            rows.insert(q.value(0).toString(), q.value(1).toString() + QLatin1Char('|') + q.value(2).toString() + QLatin1Char('|') + q.value(3).toString());
        QCOMPARE(rows.value(QStringLiteral("SampleForm")), QStringLiteral("FM|颜色资料|"));
        QCOMPARE(rows.value(QStringLiteral("Label1")), QStringLiteral("LB|O'Brien's \"编号\"|"));
        QCOMPARE(rows.value(QStringLiteral("BitBtn_Save")), QStringLiteral("BB|保存|保存数据"));
        QCOMPARE(rows.value(QStringLiteral("CheckBox_Stopped")), QStringLiteral("CB|停用|"));
        // Edit1 has no text and no tooltip in this window, so both stored texts are empty.
        QCOMPARE(rows.value(QStringLiteral("Edit1")), QStringLiteral("ED||"));
        // Dataset fields are exported under dataset name plus field name, with type SF and the
        // column caption as the text.
        QCOMPARE(rows.value(QStringLiteral("ClientDataSetHColorCode")), QStringLiteral("SF|颜色编号|"));
    }

    void cleanupTestCase()
    {
        // The TDM was built on the test database, so it is released first.
        m_dm.reset();
        m_t.reset();
    }
};

QTEST_MAIN(TstBaseForm)
#include "tst_baseform.moc"
