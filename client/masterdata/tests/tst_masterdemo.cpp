/*
 * Qt Test suite that loads the demo data into the test database and checks it against each
 * code-table window, the stored style pattern pictures, size runs and serials, and the style list
 * and edit windows. initTestCase must run first: it skips the run when no test database is set up,
 * starts the fixture and loads the demo rows that every later slot counts on. cleanupTestCase
 * stops the fixture. Each window is shown and captured by test::shot so the demo can be seen as
 * well as checked.
 */
#include "codetables.h"
#include "formregistry.h"
#include "pictures.h"
#include "styles.h"
#include "sizecolumns.h"
#include "windowtest.h"
#include "db/procedures.h"
#include "db/schema.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::masterdata;

// The demo factory loads on both engines and every window shows it.
class TstMasterDemo : public QObject {
    Q_OBJECT
    test::MasterDataFixture m;

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        // The demo is loaded once for the whole suite, so the fixed counts below (three code-table
        // rows, six styles, seven sizes, three pictures) all rest on it.
        db::schema::loadDemo(m.db());
    }
    void cleanupTestCase() { m.stop(); }

    void codeTables_data()
    {
        QTest::addColumn<QString>("className");
        // One data row per code-table descriptor, named by its class name, so each window passes
        // or fails on its own.
        for (const CodeTableDesc &s : codeTableDescs())
            QTest::newRow(qPrintable(s.className)) << s.className;
    }

    void codeTables()
    {
        QFETCH(QString, className);
        std::unique_ptr<QWidget> w(CreateFormByClassName(className));
        auto *f = qobject_cast<TCodeTableForm *>(w.get());
        QVERIFY(f);
        // The unique_ptr owns the form, and Qt would otherwise delete it on close, leaving the
        // pointer dangling.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        QVERIFY(f->ClientDataSetH->rowCount() >= 3);
        // every look-up of a demo row finds its name
        for (const LookupDef &l : f->desc().lookups)
            for (int r = 0; r < f->ClientDataSetH->rowCount(); ++r)
                QVERIFY(!f->model()->lookupName(r, f->model()->columnOfField(l.field)).isEmpty());
        test::shot(f, className);
    }

    void picturesReadOnBothEngines()
    {
        db::DataSet ds;
        ds.open(m.db(), QStringLiteral("SELECT StyleCode, StylePattern FROM TStylePattern ORDER BY ItemCode"));
        QStringList formats;
        for (int r = 0; r < ds.rowCount(); ++r) {
            QByteArray format;
            // decodePicture reports the image format through its out parameter; a null result
            // means the bytes could not be read as a picture.
            QVERIFY(!decodePicture(ds.valueAt(r, 1).toByteArray(), &format).isNull());
            formats << QString::fromLatin1(format);
        }
        // ORDER BY ItemCode fixes the order, so the formats must match position by position.
        QCOMPARE(formats, (QStringList{"JPEG", "JPEG", "BMP"}));
    }

    void stylesAndSerials()
    {
        // Index 3 is the fourth entry of the size run of style ST003.
        QCOMPARE(readSizeRun(m.db(), QStringLiteral("ST003"))[3], QStringLiteral("170/92A"));
        db::DataSet sizes;
        db::callProcedure(m.db(), QStringLiteral("PStyleSize"), {QStringLiteral("ST004")}, sizes);
        QCOMPARE(sizes.rowCount(), 7);
        // new rows of the demo styles do not take numbers the demo rows hold
        const int colours = m.count(QStringLiteral("TStyleColor"));
        // The next serial must be one past the rows already there: with 5 colour rows it must be
        // 6.
        QCOMPARE(GetSerial(QStringLiteral("TStyleColorItemCode")).toInt(), colours + 1);
        // Every work class in the view must resolve to a department.
        QCOMPARE(m.count(QStringLiteral("VWorkClass"), QStringLiteral("DepartmentName IS NULL")), 0);
    }

    void styleWindows()
    {
        std::unique_ptr<QWidget> w(CreateFormByClassName(QStringLiteral("TStyleListForm")));
        auto *list = qobject_cast<TStyleListForm *>(w.get());
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->show();
        QCOMPARE(list->ClientDataSetH->rowCount(), 6);
        test::shot(list, QStringLiteral("TStyleListForm"));

        TStyleEditForm f;
        f.initialize();
        f.show();
        // LocateRecord moves the form onto style ST001 before its boxes, picture and colour rows
        // are read.
        f.LocateRecord(QStringLiteral("ST001"));
        QCOMPARE(f.Edit_StyleName->text(), QStringLiteral("女式长袖衬衫"));
        QVERIFY(f.Image_StylePattern->hasPicture());
        QCOMPARE(f.ClientDataSet_StyleColor->rowCount(), 3);
        test::shot(&f, QStringLiteral("TStyleEditForm-size"));
        // Each tab page is brought to the front and shot under a name taken from its object name.
        for (QWidget *page : {f.TabSheet_Color, f.TabSheet_Pattern}) {
            f.PageControl->setCurrentWidget(page);
            test::shot(&f, QStringLiteral("TStyleEditForm-") + page->objectName());
        }
        // Unchecking stretch shows the pattern picture at its own size, shot separately.
        f.CheckBox_Stretch->setChecked(false);
        test::shot(&f, QStringLiteral("TStyleEditForm-own-size"));
    }
};

QTEST_MAIN(TstMasterDemo)
#include "tst_masterdemo.moc"
