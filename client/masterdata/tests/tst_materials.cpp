/*
 * Qt Test suite for the material windows: saving a material with its colours and showing it again,
 * defaults, a lost class, unit rates refused by the form and by the database, a refused colour
 * writing nothing, colour deletion that waits for the save, and the list window. initTestCase adds
 * a class pair, one with a 50-character code, and three colours that every slot uses; init clears
 * TMaterial before each slot. openEdit builds an edit window on an empty record and can type a
 * code into it, and test::RecordingSink collects the messages shown and hands out queued answers
 * to questions.
 */
#include "dbgrid.h"
#include "formregistry.h"
#include "materials.h"
#include "recordingsink.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::masterdata;

namespace {

// A class code as long as the class table allows.
const QString kLongClass = QStringLiteral("FAB-COTTON-POPLIN-40S-133X72-WIDE-147CM-BLEACHED-X");

void typeCode(TMaterialEditForm &f, const QString &code)
{
    f.Edit_MaterialCode->setText(code);
    emit f.Edit_MaterialCode->editingFinished();
}

void addColour(TMaterialEditForm &f, const QString &code)
{
    f.Panel_Color->BitBtn_Insert->click();
    auto *model = f.DBGrid_MaterialColor->model();
    QVERIFY(model->setData(model->index(f.ClientDataSet_MaterialColor->recNo(), model->columnOfField(QStringLiteral("ColorName"))), code));
}

} // namespace

class TstMaterials : public QObject {
    Q_OBJECT
    test::MasterDataFixture m;

    std::unique_ptr<TMaterialEditForm> openEdit(const QString &code = {})
    {
        auto f = std::make_unique<TMaterialEditForm>();
        f->initialize();
        f->show();
        f->ClearRecord(true);
        if (!code.isEmpty())
            typeCode(*f, code);
        return f;
    }
    // Reads the first column of the first row, with optional bound values.
    QVariant stored(const QString &sql, const QVariantList &binds = {}) { return m.db().scalar(sql, binds); }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        // Fails at once if the constant is ever shortened, so the full-width case stays tested.
        QCOMPARE(kLongClass.size(), 50);
        // Class '01' is the parent; the long code, bound as a parameter, is its child.
        m.db().exec(QStringLiteral("INSERT INTO TMaterialClass VALUES ('01', '面料', ''), (?, '漂白府绸', '01')"), {kLongClass});
        m.db().exec(QStringLiteral("INSERT INTO TColor VALUES ('R', '大红', 255), ('B', '藏青', 6697728), ('W', '白色', 16777215)"));
    }
    void cleanupTestCase() { m.stop(); }
    // Only materials are cleared per slot; the classes and colours from initTestCase stay.
    void init() { m.db().exec(QStringLiteral("DELETE FROM TMaterial")); }

    // Units, rates, limits, a class with a code of full width and two
    // colours, saved as one, then shown again.
    void savedWithColoursAndShownAgain()
    {
        // The sink is made before the form so every message raised during the save is caught; an
        // empty list means the save went through silently.
        test::RecordingSink sink;
        {
            // The form lives in an inner block and is destroyed before the stored values are read.
            auto f = openEdit(QStringLiteral("M001"));
            f->Edit_MaterialName->setText(QStringLiteral("全棉府绸"));
            f->Edit_MaterialSpec->setText(QStringLiteral("40S 147cm"));
            // IndexOfCode finds the combo entry carrying the long class code.
            f->ComboBox_MaterialClass->setCurrentIndex(IndexOfCode(f->ComboBox_MaterialClass, kLongClass));
            f->ComboBox_MaterialUnit->setCurrentText(QStringLiteral("米"));
            f->ComboBox_PackUnit->setCurrentText(QStringLiteral("匹"));
            f->Edit_UnitRate->setText(QStringLiteral("100"));
            f->Edit_WasteRate->setText(QStringLiteral("3"));
            f->Edit_MaxQty->setText(QStringLiteral("5000"));
            f->Edit_MinQty->setText(QStringLiteral("500"));
            addColour(*f, QStringLiteral("R"));
            addColour(*f, QStringLiteral("B"));
            test::shot(f.get(), QStringLiteral("material-new"));
            f->Action_Save->trigger();
            QCOMPARE(sink.texts, QStringList());
        }
        QCOMPARE(stored(QStringLiteral("SELECT MaterialClassCode FROM TMaterial WHERE MaterialCode='M001'")).toString(), kLongClass);
        QCOMPARE(stored(QStringLiteral("SELECT UnitRate FROM TMaterial")).toDouble(), 100.0);
        QCOMPARE(stored(QStringLiteral("SELECT PackUnit FROM TMaterial")).toString(), QStringLiteral("匹"));
        QCOMPARE(stored(QStringLiteral("SELECT MinQty FROM TMaterial")).toDouble(), 500.0);
        QCOMPARE(m.count(QStringLiteral("TMaterialColor"), QStringLiteral("MaterialCode='M001'")), 2);
        // ItemOrder follows insert order: R got 1, B got 2.
        QCOMPARE(stored(QStringLiteral("SELECT ColorCode FROM TMaterialColor WHERE ItemOrder=2")).toString(), QStringLiteral("B"));

        auto f = openEdit(QStringLiteral("M001"));
        QCOMPARE(f->Edit_MaterialName->text(), QStringLiteral("全棉府绸"));
        // CodeNameAt gives the code behind the selected entry; comparing the whole 50 characters
        // shows nothing was cut.
        QCOMPARE(CodeNameAt(f->ComboBox_MaterialClass, f->ComboBox_MaterialClass->currentIndex()).Code, kLongClass);
        QCOMPARE(f->ComboBox_PackUnit->currentText(), QStringLiteral("匹"));
        QCOMPARE(f->Edit_UnitRate->text(), QStringLiteral("100"));
        QCOMPARE(f->ClientDataSet_MaterialColor->rowCount(), 2);
        // the units typed are offered from now on
        QVERIFY(f->ComboBox_MaterialUnit->findText(QStringLiteral("米")) >= 0);
    }

    // A new material's defaults are stored as shown; a class that is gone
    // shows as none and is stored as ''.
    void defaultsAndLostClass()
    {
        {
            auto f = openEdit(QStringLiteral("M002"));
            QCOMPARE(f->Edit_UnitRate->text(), QStringLiteral("1"));
            QCOMPARE(f->Edit_WasteRate->text(), QStringLiteral("0"));
            f->Action_Save->trigger();
        }
        // One row must match every default at once, including the limits and Stopped, none of
        // which were typed.
        QCOMPARE(m.count(QStringLiteral("TMaterial"), QStringLiteral("UnitRate=1 AND WasteRate=0 AND MaxQty=0 AND MinQty=0 AND Stopped=0")), 1);
        // Points the material at a class code with no class row.
        m.db().exec(QStringLiteral("UPDATE TMaterial SET MaterialClassCode='GONE'"));
        auto f = openEdit(QStringLiteral("M002"));
        // Index -1 means no entry is selected.
        QCOMPARE(f->ComboBox_MaterialClass->currentIndex(), -1);
        f->Action_Save->trigger();
        // The stored class must read back as empty.
        QCOMPARE(stored(QStringLiteral("SELECT MaterialClassCode FROM TMaterial")).toString(), QString());
    }

    void unitRateRefused_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        // Zero written with decimals must be caught as a number, not only the text "0".
        QTest::newRow("zero with decimals") << "0.00";
        QTest::newRow("negative") << "-2";
        QTest::newRow("not a number") << "abc";
    }

    // A rate that a later division cannot use is refused, and nothing is
    // written; the typing stays.
    void unitRateRefused()
    {
        QFETCH(QString, rate);
        test::RecordingSink sink;
        auto f = openEdit(QStringLiteral("M003"));
        f->Edit_MaterialName->setText(QStringLiteral("四孔树脂纽扣"));
        addColour(*f, QStringLiteral("W"));
        f->Edit_UnitRate->setText(rate);
        f->Action_Save->trigger();
        // Exactly one message, which must carry the rate's caption; QVERIFY2 prints the whole
        // message if it does not.
        QCOMPARE(sink.texts.size(), 1);
        QVERIFY2(sink.last().contains(QStringLiteral("换算系数")), qPrintable(sink.last()));
        // Neither the material nor its colour row reaches the database.
        QCOMPARE(m.count(QStringLiteral("TMaterial")), 0);
        QCOMPARE(m.count(QStringLiteral("TMaterialColor")), 0);
        QCOMPARE(f->Edit_MaterialName->text(), QStringLiteral("四孔树脂纽扣"));
        QCOMPARE(f->ClientDataSet_MaterialColor->rowCount(), 1);
        // With a usable rate the same window saves, colour row and all, so the refusal left its
        // state intact.
        f->Edit_UnitRate->setText(QStringLiteral("144"));
        f->Action_Save->trigger();
        QCOMPARE(m.count(QStringLiteral("TMaterialColor"), QStringLiteral("MaterialCode='M003'")), 1);
    }

    void unitRateRefusedByTheDatabase_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("zero") << "INSERT INTO TMaterial (MaterialCode, UnitRate) VALUES ('Z', 0)";
        QTest::newRow("null") << "INSERT INTO TMaterial (MaterialCode, UnitRate) VALUES ('Z', NULL)";
        // This row updates the valid row inserted first, so refusal covers changes as well as
        // inserts.
        QTest::newRow("changed to zero") << "UPDATE TMaterial SET UnitRate=0";
    }

    // Rows written by other programs keep the rule too.
    void unitRateRefusedByTheDatabase()
    {
        QFETCH(QString, sql);
        // Inserted without a rate, so the column default must give 1, which is checked at the end.
        m.db().exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode) VALUES ('OK')"));
        bool refused = false;
        try {
            m.db().exec(sql);
        } catch (const db::DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        // The valid row still holds 1, so a refused update changed nothing.
        QCOMPARE(stored(QStringLiteral("SELECT UnitRate FROM TMaterial WHERE MaterialCode='OK'")).toDouble(), 1.0);
    }

    // A colour the database refuses writes nothing of the material either,
    // and the next save, mended, goes through.
    void refusedColourWritesNothing()
    {
        test::RecordingSink sink;
        auto f = openEdit(QStringLiteral("M006"));
        f->Edit_MaterialName->setText(QStringLiteral("尼龙拉链"));
        addColour(*f, QStringLiteral("R"));
        // A 51-character colour code is set straight on the colour dataset; post commits it to the
        // client rows so the save sends it.
        f->ClientDataSet_MaterialColor->setValue(QStringLiteral("ColorCode"), QString(51, QLatin1Char('R')));
        f->ClientDataSet_MaterialColor->post();
        f->Action_Save->trigger();
        QCOMPARE(sink.texts.size(), 1);
        // The material row is not written either: the colour failing takes the whole save back.
        QCOMPARE(m.count(QStringLiteral("TMaterial")), 0);
        QCOMPARE(f->Edit_MaterialName->text(), QStringLiteral("尼龙拉链"));
        // The same window, with the code mended, then saves both.
        f->ClientDataSet_MaterialColor->setValue(QStringLiteral("ColorCode"), QStringLiteral("R"));
        f->ClientDataSet_MaterialColor->post();
        f->Action_Save->trigger();
        QCOMPARE(m.count(QStringLiteral("TMaterialColor"), QStringLiteral("MaterialCode='M006' AND ColorCode='R'")), 1);
    }

    // 删除 asks, and the row goes only when the material is saved.
    void colourDeletedWithTheSave()
    {
        m.db().exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode, MaterialName) VALUES ('M004', '涤纶线')"));
        // Two colour rows for M004 are put in directly, so the window opens with existing rows to
        // delete.
        m.db().exec(QStringLiteral("INSERT INTO TMaterialColor VALUES ('c1', 1, 'M004', 'R'), ('c2', 2, 'M004', 'B')"));
        test::RecordingSink sink;
        {
            auto f = openEdit(QStringLiteral("M004"));
            // Answers are queued before the click that asks; No leaves both rows in the grid.
            sink.answers << QMessageBox::No;
            f->Panel_Color->BitBtn_Delete->click();
            QCOMPARE(f->ClientDataSet_MaterialColor->rowCount(), 2);
            sink.answers << QMessageBox::Yes;
            f->Panel_Color->BitBtn_Delete->click();
            QCOMPARE(sink.captions.last(), QStringLiteral("系统信息"));
            QCOMPARE(f->ClientDataSet_MaterialColor->rowCount(), 1);
            // The grid lost a row but the database still holds both until the save.
            QCOMPARE(m.count(QStringLiteral("TMaterialColor")), 2);
            // Cancelling throws the client-side delete away, as the count after the block shows.
            f->Action_Cancel->trigger();
        }
        QCOMPARE(m.count(QStringLiteral("TMaterialColor")), 2);
        auto f = openEdit(QStringLiteral("M004"));
        sink.answers << QMessageBox::Yes;
        f->Panel_Color->BitBtn_Delete->click();
        // Saving applies the delete, leaving one row in the database.
        f->Action_Save->trigger();
        QCOMPARE(m.count(QStringLiteral("TMaterialColor")), 1);
        // none left to delete: said so, nothing asked
        sink.answers << QMessageBox::Yes;
        f = openEdit(QStringLiteral("M004"));
        // With one row left, the first click uses the queued Yes and deletes it; the second finds
        // none and shows the no-data message.
        f->Panel_Color->BitBtn_Delete->click();
        f->Panel_Color->BitBtn_Delete->click();
        QCOMPARE(sink.last(), QStringLiteral("没有数据可删除！"));
    }

    // The list shows the class by name and the waste rate in per cent; a
    // material deleted there takes its colours along.
    void listWindow()
    {
        // M005 is put in the long class with a waste rate of 5, bound as a parameter.
        m.db().exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode, MaterialName, MaterialClassCode, WasteRate) VALUES ('M005', '府绸', ?, 5)"),
                    {kLongClass});
        m.db().exec(QStringLiteral("INSERT INTO TMaterialColor VALUES ('c9', 1, 'M005', 'R')"));
        std::unique_ptr<QWidget> w(CreateFormByClassName(QStringLiteral("TMaterialListForm")));
        auto *f = qobject_cast<TMaterialListForm *>(w.get());
        QVERIFY(f);
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        auto *model = f->DBGridH->model();
        // The list looks the class name up from the code.
        QCOMPARE(model->index(0, model->columnOfField(QStringLiteral("MaterialClassName"))).data().toString(), QStringLiteral("漂白府绸"));
        // A stored 5 is shown as "5%".
        QCOMPARE(model->index(0, model->columnOfField(QStringLiteral("WasteRate"))).data().toString(), QStringLiteral("5%"));
        // The code column is hidden, since the name stands for it.
        QVERIFY(f->DBGridH->view()->isColumnHidden(model->columnOfField(QStringLiteral("MaterialClassCode"))));
        test::RecordingSink sink;
        sink.answers << QMessageBox::Yes;
        // The queued Yes answers the delete question; the material's colour rows go with it.
        f->Action_Delete->trigger();
        QCOMPARE(m.count(QStringLiteral("TMaterial")), 0);
        QCOMPARE(m.count(QStringLiteral("TMaterialColor")), 0);
    }
};

QTEST_MAIN(TstMaterials)
#include "tst_materials.moc"
