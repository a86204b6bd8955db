#include "progressdialogs.h"
#include "scheduleitems.h"
#include "templates.h"
#include "windowtest.h"
#include "db/schema.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace qorvan;


// The demo factory's templates and progress dictionaries load on both
// engines and their windows show them.
class TstProductionDemo : public QObject {
    Q_OBJECT
    test::MasterDataFixture m;

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        db::schema::loadDemo(m.db());
    }
    void cleanupTestCase() { m.stop(); }

    void templates()
    {
        production::TTemplateForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.resize(1200, 700);
        f.show();
        QCOMPARE(m.count(QStringLiteral("TTemplate")), 4);
        for (const char *code : {"BD2026001", "BD2026002", "BD2026003", "BD2026004"}) {
            const QString bill = QString::fromLatin1(code);
            f.Edit_BillCode->setText(bill);
            emit f.Edit_BillCode->editingFinished();
            QVERIFY2(!f.Edit_StyleName->text().isEmpty(), qPrintable(bill));
            QVERIFY2(!f.Edit_CompanyName->text().isEmpty(), qPrintable(bill));
            QVERIFY(f.ComboBox_Schedule->currentIndex() >= 0);
            QVERIFY(f.ClientDataSet_Qty->rowCount() >= 2);
            const int colour = f.Panel_Qty->Model->columnOfField(QStringLiteral("ColorName"));
            for (int r = 0; r < f.ClientDataSet_Qty->rowCount(); ++r)
                QVERIFY(!f.Panel_Qty->Model->lookupName(r, colour).isEmpty());
        }
        f.Edit_BillCode->setText(QStringLiteral("BD2026001"));
        emit f.Edit_BillCode->editingFinished();
        test::shot(&f, QStringLiteral("template-qty"));
        f.PageControl->setCurrentWidget(f.TabSheet_Pattern);
        QVERIFY(f.Panel_Picture->Image->hasPicture());
        test::shot(&f, QStringLiteral("template-pattern"));
    }

    void dictionaries()
    {
        schedule::TScheduleItemForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.resize(900, 600);
        f.show();
        QCOMPARE(f.ClientDataSetH->rowCount(), 2);
        QVERIFY(f.ClientDataSetD->rowCount() >= 5);
        test::shot(&f, QStringLiteral("schedule-items"));
        schedule::TScheduleEditForm d(QStringLiteral("002"), QStringLiteral("辅料"), QStringLiteral("BD2026001"));
        d.show();
        QCOMPARE(d.Edit_EmployeeCode->text(), QStringLiteral("admin"));
        QVERIFY(!d.Date_Complete->isEmpty());
        test::shot(&d, QStringLiteral("schedule-step"));
    }
};

QTEST_MAIN(TstProductionDemo)
#include "tst_productiondemo.moc"
