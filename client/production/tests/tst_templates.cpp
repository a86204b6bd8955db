/*
 * Drives TTemplateForm against a FormFixture database. Each test either seeds bills directly with
 * SQL through storeBill or types into the window with typeCode, pick and setCell. It then triggers
 * the window's actions and checks both the widgets and the tables through scalar queries.
 * initTestCase seeds the customer, colour, style, size-run, class and schedule rows once. init
 * empties TTemplate and resets FactoryType to "0" before every test, so no test can rely on a bill
 * another test left behind. RecordingSink collects the messages the window shows and replies to
 * confirmation prompts from its queued answers.
 */
#include "formfixture.h"
#include "recordingsink.h"
#include "typing.h"
#include "rights.h"
#include "sizecolumns.h"
#include "templates.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::production;
using namespace qorvan::test;

namespace {

// Encodes a 32x24 single-colour image as JPEG in memory. savedAndShownAgain calls it twice and
// compares the stored blob byte for byte with a fresh encoding, so that check relies on the
// encoder giving the same bytes for the same image.
QByteArray jpeg()
{
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(QColor(30, 60, 200));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return bytes;
}

// Returns the ColorCode of every row in row order, so a comparison checks both which colour rows
// exist and the order they are in.
QStringList colours(const db::DataSet &ds)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.valueAt(r, QStringLiteral("ColorCode")).toString();
    return out;
}

} // namespace

// Holds one FormFixture for the whole run. The helpers wrap its database so each check can be a
// single scalar query.
class TstTemplates : public QObject {
    Q_OBJECT
    test::FormFixture m;
    db::Database &db() { return m.db(); }
    // text and count return the first value of a query, as a string or an int. count also reads
    // plain numeric columns such as Qty, not only COUNT(*).
    QString text(const QString &sql, const QVariantList &binds = {}) { return db().scalar(sql, binds).toString(); }
    int count(const QString &sql, const QVariantList &binds = {}) { return db().scalar(sql, binds).toInt(); }
    // Reads the current counter of one TSysSerial group. colourRowsWhateverViewedBefore compares
    // it before and after viewing to show that loading a bill spends no number.
    qint64 serial(const QString &group)
    {
        return db().scalar(QStringLiteral("SELECT SerialValue FROM TSysSerial WHERE SerialGroup = ?"), {group}).toLongLong();
    }

    // WA_DeleteOnClose is switched off so the unique_ptr stays the only owner. If the window
    // deleted itself on close, the unique_ptr would delete it a second time.
    std::unique_ptr<TTemplateForm> openForm()
    {
        auto f = std::make_unique<TTemplateForm>();
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        return f;
    }
    // Writes a bill header with company C1, schedule S1 and Qty 10, plus one TTemplateCSQty row
    // per colour with Size1 set to 5. ItemCode is the bill code plus the index and ItemOrder
    // counts from 1, so storeBill("T5", ..., {"R", "B"}) stores ItemCodes "T50" and "T51" with
    // orders 1 and 2. No TSysSerial number is spent.
    void storeBill(const QString &code, const QString &style, const QStringList &rowColours)
    {
        db().exec(QStringLiteral("INSERT INTO TTemplate (BillCode, BillDate, CompanyCode, StyleCode, ScheduleCode, Qty)"
                                 " VALUES (?, '2026-11-01', 'C1', ?, 'S1', 10)"),
                  {code, style});
        for (int i = 0; i < rowColours.size(); ++i)
            db().exec(QStringLiteral("INSERT INTO TTemplateCSQty (ItemCode, BillCode, ItemOrder, ColorCode, Size1)"
                                     " VALUES (?, ?, ?, ?, 5)"),
                      {code + QString::number(i), code, i + 1, rowColours[i]});
    }

private slots:
    // STA has sizes S, M and L and colours R then B. STB has a run with an empty Size2 and colour
    // W. STN has no TStyleSize row at all. These rows drive the colour and column expectations
    // below.
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        db().exec(QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName, Stopped) VALUES ('C1', '美佳服饰', 0)"));
        db().exec(QStringLiteral("INSERT INTO TColor (ColorCode, ColorName, ColorValue) VALUES ('R', '大红', 255), ('B', '藏青', 6697728), ('W', '白色', 16777215)"));
        db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('STA', '女衬衫'), ('STB', '男T恤'), ('STN', '无尺码款')"));
        db().exec(QStringLiteral("INSERT INTO TStyleSize (StyleCode, Size1, Size2, Size3) VALUES ('STA', 'S', 'M', 'L'), ('STB', '38', '', '40')"));
        db().exec(QStringLiteral("INSERT INTO TStyleColor (ItemCode, ItemOrder, StyleCode, ColorCode) VALUES"
                                 " ('1', 1, 'STA', 'R'), ('2', 2, 'STA', 'B'), ('3', 1, 'STB', 'W')"));
        db().exec(QStringLiteral("INSERT INTO TTemplateClass (TemplateClassCode, TemplateClassName) VALUES ('01', '大货'), ('02', '样衣')"));
        db().exec(QStringLiteral("INSERT INTO TScheduleName (ScheduleCode, ScheduleName) VALUES ('S1', '办单进度'), ('S2', '大货进度')"));
    }
    void cleanupTestCase() { m.stop(); }
    // sizeAndCupColumns writes other FactoryType values, so every test starts again from "0" here.
    void init()
    {
        db().exec(QStringLiteral("DELETE FROM TTemplate"));
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("FactoryType"), QStringLiteral("0"));
    }

    // Two colours of a size run, a measurement and a picture: saved as one
    // bill and shown again as typed.
    void savedAndShownAgain()
    {
        test::RecordingSink sink;
        auto f = openForm();
        // Typing the company code fills the company name from TCustomer.
        typeCode(f->Edit_BillCode, QStringLiteral("T100"));
        typeCode(f->Edit_CompanyCode, QStringLiteral("C1"));
        QCOMPARE(f->Edit_CompanyName->text(), QStringLiteral("美佳服饰"));
        // Typing STA fills the quantity grid with one row per style colour, in ItemOrder: R then
        // B.
        typeCode(f->Edit_StyleCode, QStringLiteral("STA"));
        QCOMPARE(colours(*f->ClientDataSet_Qty), (QStringList{"R", "B"}));
        f->Edit_OrderNo->setText(QStringLiteral("MJ-118"));
        f->Edit_Qty->setValue(21);
        pick(f->ComboBox_Schedule, QStringLiteral("S1"));
        pick(f->ComboBox_TemplateClass, QStringLiteral("02"));
        f->Memo_FactureDesc->setPlainText(QStringLiteral("门襟六粒扣"));
        f->Memo_CustomerRemark->setPlainText(QStringLiteral("领围减0.5"));
        // Row 0 (R) gets 3 in S and 4 in M, and row 1 (B) gets 14 in L. SumBySize on row 0 is
        // 3+4=7 and the grid total is 7+14=21, which matches the 21 typed into Edit_Qty.
        setCell(f->Panel_Qty, 0, QStringLiteral("Size1"), 3);
        setCell(f->Panel_Qty, 0, QStringLiteral("Size2"), 4);
        setCell(f->Panel_Qty, 1, QStringLiteral("Size3"), 14);
        f->ClientDataSet_Qty->post();
        QCOMPARE(f->ClientDataSet_Qty->valueAt(0, QStringLiteral("SumBySize")).toInt(), 7);
        QCOMPARE(f->Panel_Qty->Grid->sumText(QStringLiteral("SumBySize")).toDouble(), 21.0);
        f->Panel_SizeRequire->addRow();
        setCell(f->Panel_SizeRequire, 0, QStringLiteral("PartName"), QStringLiteral("胸围"));
        setCell(f->Panel_SizeRequire, 0, QStringLiteral("Size2"), QStringLiteral("92"));
        f->ClientDataSet_SizeRequire->post();
        // The picture goes through a real file because importFile takes a path.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.jpg"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(jpeg());
        out.close();
        QVERIFY(f->Panel_Picture->importFile(file));
        f->ClientDataSet_Pattern->setValue(QStringLiteral("PatternName"), QStringLiteral("正面"));
        f->ClientDataSet_Pattern->post();
        // The sink must hold exactly one message, the success text, and nothing else.
        f->Action_Save->trigger();
        QCOMPARE(sink.texts, QStringList{QStringLiteral("保存成功！")});

        QCOMPARE(text(QStringLiteral("SELECT OrderNo FROM TTemplate WHERE BillCode = 'T100'")), QStringLiteral("MJ-118"));
        QCOMPARE(count(QStringLiteral("SELECT Qty FROM TTemplate")), 21);
        QCOMPARE(text(QStringLiteral("SELECT ScheduleCode FROM TTemplate")), QStringLiteral("S1"));
        QCOMPARE(text(QStringLiteral("SELECT TemplateClassCode FROM TTemplate")), QStringLiteral("02"));
        QCOMPARE(count(QStringLiteral("SELECT Size2 FROM TTemplateCSQty WHERE ColorCode = 'R'")), 4);
        // Two distinct ItemCodes show that each colour row got its own number when saved.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT ItemCode) FROM TTemplateCSQty WHERE BillCode = 'T100'")), 2);
        QCOMPARE(text(QStringLiteral("SELECT Size2 FROM TTemplateSizeRequire")), QStringLiteral("92"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Pattern FROM TTemplatePattern")).toByteArray(), jpeg());

        // the window cleared for a new bill; the saved one comes back as stored
        QCOMPARE(f->Edit_BillCode->text(), QString());
        // A successful save clears the window. Typing the code again reloads every field from the
        // tables.
        typeCode(f->Edit_BillCode, QStringLiteral("T100"));
        QCOMPARE(f->Edit_StyleName->text(), QStringLiteral("女衬衫"));
        QCOMPARE(f->Edit_Qty->value(), 21);
        QCOMPARE(CodeNameAt(f->ComboBox_Schedule, f->ComboBox_Schedule->currentIndex()).Code, QStringLiteral("S1"));
        QCOMPARE(f->Memo_CustomerRemark->toPlainText(), QStringLiteral("领围减0.5"));
        QCOMPARE(colours(*f->ClientDataSet_Qty), (QStringList{"R", "B"}));
        // hasChanges is false: loading a bill that already holds every style colour adds no
        // pending rows.
        QVERIFY(!f->ClientDataSet_Qty->hasChanges());
        QCOMPARE(f->ClientDataSet_Qty->valueAt(0, QStringLiteral("SumBySize")).toInt(), 7);
        auto *model = f->Panel_Qty->Model;
        // The header of Size3 comes from the style's run ("L"). Size4 is hidden because STA
        // defines only three sizes.
        QCOMPARE(model->headerData(model->columnOfField(QStringLiteral("Size3")), Qt::Horizontal).toString(), QStringLiteral("L"));
        QVERIFY(f->Panel_Qty->Grid->view()->isColumnHidden(model->columnOfField(QStringLiteral("Size4"))));
        QVERIFY(f->Panel_Picture->Image->hasPicture());
    }

    // before is typed first, to show that state from an earlier bill does not leak into the next
    // one. T1 stores R only, T2 nothing, T3 is style STB, and T4 stores W, which STA lacks. Stored
    // rows come first and the style's missing colours follow in style order, so T4 gives W, R, B.
    void colourRowsWhateverViewedBefore_data()
    {
        QTest::addColumn<QString>("before");   // bill viewed first; empty: none
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("fresh window") << "" << "T2" << QStringList{"R", "B"};
        QTest::newRow("after a bill of the same style") << "T1" << "T2" << QStringList{"R", "B"};
        QTest::newRow("after a bill of another style") << "T3" << "T2" << QStringList{"R", "B"};
        QTest::newRow("stored row kept, missing one added") << "T2" << "T1" << QStringList{"R", "B"};
        QTest::newRow("colours the style lacks stay") << "T1" << "T4" << QStringList{"W", "R", "B"};
    }

    // The style's missing colours show on every bill, numbered only when saved.
    void colourRowsWhateverViewedBefore()
    {
        QFETCH(QString, before);
        QFETCH(QString, bill);
        QFETCH(QStringList, expected);
        storeBill(QStringLiteral("T1"), QStringLiteral("STA"), {QStringLiteral("R")});
        storeBill(QStringLiteral("T2"), QStringLiteral("STA"), {});
        storeBill(QStringLiteral("T3"), QStringLiteral("STB"), {});
        storeBill(QStringLiteral("T4"), QStringLiteral("STA"), {QStringLiteral("W")});
        // The counter is read before the window opens, so any number spent while viewing would
        // show as a difference.
        const qint64 numbers = serial(QStringLiteral("TTempletCSQtyItemCode"));
        auto f = openForm();
        if (!before.isEmpty())
            typeCode(f->Edit_BillCode, before);
        typeCode(f->Edit_BillCode, bill);
        QCOMPARE(colours(*f->ClientDataSet_Qty), expected);
        // viewing spends no number
        QCOMPARE(serial(QStringLiteral("TTempletCSQtyItemCode")), numbers);
        // ItemOrder runs 1..n over stored and added rows alike. For T4 that is W 1, R 2 and B 3.
        for (int r = 0; r < f->ClientDataSet_Qty->rowCount(); ++r)
            QCOMPARE(f->ClientDataSet_Qty->valueAt(r, QStringLiteral("ItemOrder")).toInt(), r + 1);
    }

    // A line the database refuses: nothing of the bill is written, what was
    // typed stays, and the save after the fix stores every row once.
    void failingLineWritesNothing()
    {
        test::RecordingSink sink;
        auto f = openForm();
        typeCode(f->Edit_BillCode, QStringLiteral("T200"));
        typeCode(f->Edit_StyleCode, QStringLiteral("STA"));
        pick(f->ComboBox_Schedule, QStringLiteral("S2"));
        f->Edit_OrderNo->setText(QStringLiteral("PO-9"));
        // Row 1 gets a CupCode value the database refuses, so the save fails partway through the
        // lines.
        setCell(f->Panel_Qty, 1, QStringLiteral("CupCode"), QStringLiteral("far too long a cup"));
        f->ClientDataSet_Qty->post();
        f->Panel_SizeRequire->addRow();
        setCell(f->Panel_SizeRequire, 0, QStringLiteral("PartName"), QStringLiteral("衣长"));
        f->ClientDataSet_SizeRequire->post();
        f->Action_Save->trigger();
        // Exactly one message is shown, and it starts with the failure prefix.
        QCOMPARE(sink.texts.size(), 1);
        QVERIFY(sink.last().startsWith(QStringLiteral("保存失败！")));
        // All three tables are empty: the header, quantity and size-requirement writes fail or
        // succeed together.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplate")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplateCSQty")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplateSizeRequire")), 0);
        // What was typed stays in the window so the user can correct it and save again.
        QCOMPARE(f->Edit_OrderNo->text(), QStringLiteral("PO-9"));
        QCOMPARE(f->ClientDataSet_Qty->rowCount(), 2);
        QCOMPARE(f->ClientDataSet_SizeRequire->rowCount(), 1);

        // After the correction, the second save must store the header once and two colour rows,
        // with nothing duplicated from the failed attempt.
        setCell(f->Panel_Qty, 1, QStringLiteral("CupCode"), QStringLiteral("75B"));
        f->ClientDataSet_Qty->post();
        f->Action_Save->trigger();
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        QCOMPARE(text(QStringLiteral("SELECT OrderNo FROM TTemplate WHERE BillCode = 'T200'")), QStringLiteral("PO-9"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT ItemCode) FROM TTemplateCSQty WHERE BillCode = 'T200'")), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplateSizeRequire WHERE BillCode = 'T200'")), 1);
        // a later bill's rows take new numbers
        typeCode(f->Edit_BillCode, QStringLiteral("T201"));
        typeCode(f->Edit_StyleCode, QStringLiteral("STA"));
        pick(f->ComboBox_Schedule, QStringLiteral("S2"));
        f->Action_Save->trigger();
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT ItemCode) FROM TTemplateCSQty")), 4);
    }

    // No schedule is picked, so the save is refused with the schedule message. Nothing is written
    // to any of the three tables, and the typed pattern row remains in the window.
    void emptyScheduleRefused()
    {
        test::RecordingSink sink;
        auto f = openForm();
        typeCode(f->Edit_BillCode, QStringLiteral("T300"));
        typeCode(f->Edit_StyleCode, QStringLiteral("STA"));
        f->Panel_Pattern->addRow();
        f->ClientDataSet_Pattern->setValue(QStringLiteral("PatternName"), QStringLiteral("背面"));
        f->ClientDataSet_Pattern->post();
        f->Action_Save->trigger();
        QCOMPARE(sink.texts, QStringList{QStringLiteral("进度字典不能为空!")});
        for (const char *table : {"TTemplate", "TTemplateCSQty", "TTemplatePattern"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0);
        QCOMPARE(f->ClientDataSet_Pattern->rowCount(), 1);
    }

    // Stores T5 with class 01, then selects combo index 0, the empty entry. The save must clear
    // TemplateClassCode rather than keep 01.
    void classCleared()
    {
        test::RecordingSink sink;
        storeBill(QStringLiteral("T5"), QStringLiteral("STA"), {QStringLiteral("R"), QStringLiteral("B")});
        db().exec(QStringLiteral("UPDATE TTemplate SET TemplateClassCode = '01'"));
        auto f = openForm();
        typeCode(f->Edit_BillCode, QStringLiteral("T5"));
        QCOMPARE(CodeNameAt(f->ComboBox_TemplateClass, f->ComboBox_TemplateClass->currentIndex()).Code, QStringLiteral("01"));
        f->ComboBox_TemplateClass->setCurrentIndex(0);
        f->Action_Save->trigger();
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        QCOMPARE(text(QStringLiteral("SELECT TemplateClassCode FROM TTemplate WHERE BillCode = 'T5'")), QString());
    }

    // FactoryType "0" hides CupCode and "1" shows it. STB's run is '38', '', '40', so only two
    // size columns show: an empty size name hides its column even inside the run. STN has no run
    // row, which gives zero.
    void sizeAndCupColumns_data()
    {
        QTest::addColumn<QString>("factoryType");
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("shownSizes");
        QTest::addColumn<bool>("cups");
        QTest::newRow("three sizes, no cups") << "0" << "STA" << 3 << false;
        QTest::newRow("gap in the run, cups") << "1" << "STB" << 2 << true;
        QTest::newRow("no size run") << "1" << "STN" << 0 << true;
    }

    void sizeAndCupColumns()
    {
        QFETCH(QString, factoryType);
        QFETCH(QString, style);
        QFETCH(int, shownSizes);
        QFETCH(bool, cups);
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("FactoryType"), factoryType);
        auto f = openForm();
        typeCode(f->Edit_BillCode, QStringLiteral("T6"));
        typeCode(f->Edit_StyleCode, style);
        // Both detail panels must show the same size and cup columns.
        for (TDetailGridPanel *p : {f->Panel_Qty, f->Panel_SizeRequire}) {
            int shown = 0;
            for (int n = 1; n <= kSizeCount; ++n)
                shown += p->Grid->view()->isColumnHidden(p->Model->columnOfField(sizeField(n))) ? 0 : 1;
            QCOMPARE(shown, shownSizes);
            QCOMPARE(!p->Grid->view()->isColumnHidden(p->Model->columnOfField(QStringLiteral("CupCode"))), cups);
        }
    }

    // The queued Yes answers the delete confirmation. Deleting T7 removes its header and its
    // colour row, while T8's row stays.
    void deletingBillTakesItsRows()
    {
        test::RecordingSink sink;
        sink.answers.enqueue(QMessageBox::Yes);
        storeBill(QStringLiteral("T7"), QStringLiteral("STA"), {QStringLiteral("R")});
        storeBill(QStringLiteral("T8"), QStringLiteral("STA"), {QStringLiteral("B")});
        auto f = openForm();
        typeCode(f->Edit_BillCode, QStringLiteral("T7"));
        f->Action_Delete->trigger();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplate WHERE BillCode = 'T7'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplateCSQty WHERE BillCode = 'T7'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplateCSQty WHERE BillCode = 'T8'")), 1);
    }

    // An approved bill shows as it is: nothing can be typed, and the style's
    // missing colours are not added to it.
    void checkedBillReadOnly()
    {
        // Checked is set with SQL after the bill is stored, so the window sees an approved bill on
        // load.
        storeBill(QStringLiteral("T10"), QStringLiteral("STA"), {QStringLiteral("R")});
        db().exec(QStringLiteral("UPDATE TTemplate SET Checked = 1 WHERE BillCode = 'T10'"));
        auto f = openForm();
        typeCode(f->Edit_BillCode, QStringLiteral("T10"));
        QVERIFY(f->CheckBox_Checked->isChecked());
        // Only the stored R row shows: the style's missing colour B is not added to an approved
        // bill.
        QCOMPARE(colours(*f->ClientDataSet_Qty), QStringList{"R"});
        QVERIFY(!f->Action_Save->isEnabled());
        QVERIFY(!f->ComboBox_Schedule->isEnabled());
        QVERIFY(f->Date_Bill->isReadOnly());
        QVERIFY(f->Edit_OrderNo->isReadOnly());
        QVERIFY(!f->Panel_Qty->BitBtn_Insert->isEnabled());
        QVERIFY(f->Memo_FactureDesc->isReadOnly());
        // the next bill is editable again
        typeCode(f->Edit_BillCode, QStringLiteral("T11"));
        // Loading T11, which does not exist, makes the controls editable again.
        QVERIFY(f->ComboBox_Schedule->isEnabled());
        QVERIFY(!f->Date_Bill->isReadOnly());
        QVERIFY(f->Panel_Qty->BitBtn_Insert->isEnabled());
    }

    void refusedRight_data()
    {
        // Each row refuses one right. A new bill needs AddNew to save, a stored bill needs Alter,
        // and deleting needs Delete. what is the command name the refusal text is built from.
        QTest::addColumn<int>("refused");    // the Right refused to everyone
        QTest::addColumn<bool>("stored");    // the bill exists before
        QTest::addColumn<QString>("action"); // Action_Save or Action_Delete
        QTest::addColumn<QString>("what");
        QTest::newRow("new bill, no right to add") << int(Right::AddNew) << false << "Action_Save" << "保存";
        QTest::newRow("stored bill, no right to alter") << int(Right::Alter) << true << "Action_Save" << "保存";
        QTest::newRow("no right to delete") << int(Right::Delete) << true << "Action_Delete" << "删除";
    }

    // A command the user has no right to writes nothing, whatever the button showed.
    void refusedRight()
    {
        QFETCH(int, refused);
        QFETCH(bool, stored);
        QFETCH(QString, action);
        QFETCH(QString, what);
        if (stored)
            storeBill(QStringLiteral("T9"), QStringLiteral("STA"), {QStringLiteral("R")});
        // Denies only the chosen right and only for class TTemplateForm. It is installed before
        // the window opens, so the window's first enabling of its commands already sees it.
        SetRightsCheck([refused](const QString &cls, Right r) { return cls != QLatin1String("TTemplateForm") || int(r) != refused; });
        test::RecordingSink sink;
        // A possible delete confirmation is answered Yes, so only the rights check can stop the
        // command.
        sink.answers.enqueue(QMessageBox::Yes);
        auto f = openForm();
        typeCode(f->Edit_BillCode, QStringLiteral("T9"));
        pick(f->ComboBox_Schedule, QStringLiteral("S2"));
        f->Edit_OrderNo->setText(QStringLiteral("changed"));
        // Looked up by object name, so the action strings in the data table must match the QAction
        // object names.
        QAction *command = f->findChild<QAction *>(action);
        const bool greyed = !command->isEnabled();   // the window greys what its user may not use
        command->trigger();
        // A disabled QAction ignores trigger, so a greyed command is enabled and triggered again
        // to show that its slot checks the right as well. Either way exactly one refusal text is
        // expected.
        if (greyed) {
            // the command itself refuses too, whatever its button shows
            command->setEnabled(true);
            command->trigger();
        }
        // The check is reset before the comparisons, because a failing QCOMPARE returns early and
        // would leave the check installed for later tests.
        SetRightsCheck({});
        QCOMPARE(sink.texts, QStringList{RefusedText(what)});
        // A stored bill keeps its one header and one colour row, and OrderNo never becomes
        // 'changed'.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplate")), stored ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplateCSQty")), stored ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTemplate WHERE OrderNo = 'changed'")), 0);
    }
};

QTEST_MAIN(TstTemplates)
#include "tst_templates.moc"
