/*
 * Qt Test suite for the style edit and list windows, run against a test database. initTestCase
 * starts the fixture once, writes JPEG, bitmap and GIF files to a temporary folder, and seeds two
 * style classes and two colours. init empties TStyle and sets FactoryType to "0" before every
 * test. Each test drives a TStyleEditForm through its widgets and actions as a user would, then
 * reads the tables back with stored() and column(), which keep a stored NULL apart from an empty
 * text. Messages the forms show are caught by a RecordingSink, whose texts the tests compare.
 */
#include "dbgrid.h"
#include "formregistry.h"
#include "recordingsink.h"
#include "styles.h"
#include "sizecolumns.h"
#include "windowtest.h"
#include "db/procedures.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::masterdata;

namespace {

// Encodes a 40 × 30 red image with a white square in the given format, in memory.
// savedAndShownAgain compares stored bytes with a second call, so encoding the same image twice
// must give the same bytes.
QByteArray picture(const char *format)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 40));
    QPainter(&img).fillRect(10, 5, 20, 20, Qt::white);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A 1 × 1 GIF: stored like any picture file, but not one the box shows.
const QByteArray kGif = QByteArray::fromHex("4749463839610100010080000000000000ffffff21f90401000000002c00000000010001000002024401003b");

// setText does not emit editingFinished, so the signal is raised by hand to run whatever the form
// connects to the end of code entry.
void typeCode(TStyleEditForm &f, const QString &code)
{
    f.Edit_StyleCode->setText(code);
    emit f.Edit_StyleCode->editingFinished();
}

// The button is found by its object name anywhere under the page, so the name must match the
// button's objectName exactly.
void click(QWidget *page, const char *name)
{
    page->findChild<QPushButton *>(QString::fromLatin1(name))->click();
}

// sizes.value(i) gives an empty text past the end of the list, so every box after the given sizes
// is cleared.
void setSizes(TStyleEditForm &f, const QStringList &sizes)
{
    for (int i = 0; i < f.LabeledEdit_Size.size(); ++i)
        f.LabeledEdit_Size[i]->setText(sizes.value(i));
}

// Adds a colour row and picks the colour by its name in the look-up column.
void addColour(TStyleEditForm &f, const QString &code)
{
    click(f.TabSheet_Color, "BitBtn_ColorInsert");
    // The look-up cell is set on the data set's current record, which the insert button has just
    // made the new row.
    auto *model = f.DBGrid_StyleColor->model();
    QVERIFY(model->setData(model->index(f.ClientDataSet_StyleColor->recNo(), model->columnOfField(QStringLiteral("ColorName"))), code));
}

// First column of every row of the query as text, in the order the query returns them.
QStringList column(db::Database &db, const QString &sql, const QVariantList &binds = {})
{
    db::DataSet ds;
    ds.open(db, sql, binds);
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.valueAt(r, 0).toString();
    return out;
}

} // namespace

// m is the started fixture; m_files is removed with the test object, and the picture files and
// copies live in it.
class TstStyles : public QObject {
    Q_OBJECT
    test::MasterDataFixture m;
    QTemporaryDir m_files;
    QHash<QString, QString> m_path;   // kind → picture file

    // A fresh, initialized and shown form; with a code, the code is typed in as a user would,
    // before the test touches anything else.
    std::unique_ptr<TStyleEditForm> openEdit(const QString &code = {})
    {
        auto f = std::make_unique<TStyleEditForm>();
        f->initialize();
        f->show();
        if (!code.isEmpty())
            typeCode(*f, code);
        return f;
    }
    // The value of a query as text; a stored NULL shows as "(NULL)" so that it
    // never passes for '' (no row at all: a null text).
    QString stored(const QString &sql, const QVariantList &binds = {})
    {
        const QVariant v = m.db().scalar(sql, binds);
        return v.isValid() && v.isNull() ? QStringLiteral("(NULL)") : v.toString();
    }

private slots:
    // Everything set up here is shared by all tests; only TStyle and the FactoryType setting are
    // reset per test.
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        // JPEG and bitmap are drawn by picture(); the GIF comes from kGif. Each is written as
        // p.<kind>.
        const QList<QPair<QString, QByteArray>> files = {
            {QStringLiteral("jpeg"), picture("JPEG")}, {QStringLiteral("bmp"), picture("BMP")}, {QStringLiteral("gif"), kGif}};
        for (const auto &[kind, bytes] : files) {
            m_path[kind] = m_files.filePath(QStringLiteral("p.") + kind);
            QFile f(m_path[kind]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // Class A1 names A in its third column, which is what classBox shows as one level of
        // indentation.
        m.db().exec(QStringLiteral("INSERT INTO TStyleClass VALUES ('A', '上衣', ''), ('A1', '衬衫', 'A')"));
        m.db().exec(QStringLiteral("INSERT INTO TColor VALUES ('R', '大红', 255), ('B', '藏青', 6697728)"));
    }
    void cleanupTestCase() { m.stop(); }

    // Each test starts with no styles and with FactoryType "0", so the cup page is hidden unless a
    // test says otherwise.
    void init()
    {
        m.db().exec(QStringLiteral("DELETE FROM TStyle"));
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("FactoryType"), QStringLiteral("0"));
    }

    // Through the list window's way in: a new style with its class, sizes,
    // cups, colours and a picture, saved, then opened again.
    void savedAndShownAgain()
    {
        // FactoryType "1" shows the cup page and makes it the current page, which the callback
        // checks first.
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("FactoryType"), QStringLiteral("1"));
        test::RecordingSink sink;
        const QByteArray jpeg = picture("JPEG");
        bool acted = false;
        // The callback runs on the next modal TStyleEditForm; acted proves it ran, since a
        // callback never reached would leave every check inside it unchecked.
        test::onNextModal<TStyleEditForm>([&](TStyleEditForm *f) {
            acted = true;
            QCOMPARE(f->PageControl->currentWidget(), f->TabSheet_CupCode);
            typeCode(*f, QStringLiteral("ST100"));
            f->ComboBox_StyleClass->setCurrentIndex(IndexOfCode(f->ComboBox_StyleClass, QStringLiteral("A1")));
            f->Edit_StyleName->setText(QStringLiteral("女式长袖衬衫"));
            f->Edit_Unit->setText(QStringLiteral("件"));
            f->Memo_Remark->setPlainText(QStringLiteral("纯棉\n免烫"));
            setSizes(*f, {"S", "M", "L", "XL"});
            f->LabeledEdit_CupCode[0]->setText(QStringLiteral("75A"));
            f->LabeledEdit_CupCode[1]->setText(QStringLiteral("75B"));
            addColour(*f, QStringLiteral("R"));
            addColour(*f, QStringLiteral("B"));
            click(f->TabSheet_Pattern, "BitBtn_PatternInsert");
            f->ClientDataSet_StylePattern->setValue(QStringLiteral("StylePatternName"), QStringLiteral("正面"));
            QVERIFY(f->importPicture(m_path[QStringLiteral("jpeg")]));
            f->PageControl->setCurrentWidget(f->TabSheet_Pattern);
            test::shot(f, QStringLiteral("style-new"));
            f->Action_Save->trigger();
        });
        // EditRecordDialog returns true here, after the save, and false at the end, after the
        // cancel.
        QVERIFY(EditRecordDialog(QStringLiteral("TStyleEditForm"), true));
        QVERIFY(acted);
        // An empty sink means the save showed no message at all.
        QCOMPARE(sink.texts, QStringList());
        QCOMPARE(stored(QStringLiteral("SELECT StyleName FROM TStyle WHERE StyleCode = 'ST100'")), QStringLiteral("女式长袖衬衫"));
        QCOMPARE(stored(QStringLiteral("SELECT StyleClassCode FROM TStyle")), QStringLiteral("A1"));
        QCOMPARE(stored(QStringLiteral("SELECT Size4 FROM TStyleSize WHERE StyleCode = 'ST100'")), QStringLiteral("XL"));
        // A size box left empty is stored as an empty text, not NULL; stored() would show NULL as
        // "(NULL)".
        QCOMPARE(stored(QStringLiteral("SELECT Size5 FROM TStyleSize WHERE StyleCode = 'ST100'")), QStringLiteral(""));
        QCOMPARE(stored(QStringLiteral("SELECT CupCode2 FROM TStyleCupCode WHERE StyleCode = 'ST100'")), QStringLiteral("75B"));
        QCOMPARE(column(m.db(), QStringLiteral("SELECT ColorCode FROM TStyleColor WHERE StyleCode = 'ST100' ORDER BY ItemOrder")),
                 (QStringList{"R", "B"}));
        // The stored picture equals a fresh JPEG encoding of the same image, byte for byte.
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT StylePattern FROM TStylePattern WHERE StyleCode = 'ST100'")).toByteArray(), jpeg);
        // The first picture row of a style gets the code "1".
        QCOMPARE(stored(QStringLiteral("SELECT StylePatternCode FROM TStylePattern")), QStringLiteral("1"));

        acted = false;
        // Second pass: the same style is opened again, and every value typed above must come back.
        test::onNextModal<TStyleEditForm>([&](TStyleEditForm *f) {
            acted = true;
            QCOMPARE(f->Edit_StyleName->text(), QStringLiteral("女式长袖衬衫"));
            QCOMPARE(CodeNameAt(f->ComboBox_StyleClass, f->ComboBox_StyleClass->currentIndex()).Code, QStringLiteral("A1"));
            QCOMPARE(f->Memo_Remark->toPlainText(), QStringLiteral("纯棉\n免烫"));
            QCOMPARE(f->LabeledEdit_Size[3]->text(), QStringLiteral("XL"));
            QCOMPARE(f->LabeledEdit_CupCode[0]->text(), QStringLiteral("75A"));
            auto *colours = f->DBGrid_StyleColor->model();
            QCOMPARE(colours->rowCount(), 2);
            // The second colour row shows the name looked up in TColor for code B, set in
            // initTestCase.
            QCOMPARE(colours->index(1, colours->columnOfField(QStringLiteral("ColorName"))).data().toString(), QStringLiteral("藏青"));
            QVERIFY(f->Image_StylePattern->hasPicture());
            QCOMPARE(f->Image_StylePattern->format(), QByteArray("JPEG"));
            f->Action_Cancel->trigger();
        });
        // Cancel leaves the dialog with false.
        QVERIFY(!EditRecordDialog(QStringLiteral("TStyleEditForm"), false, QStringLiteral("ST100")));
        QVERIFY(acted);
    }

    void factoryType_data()
    {
        QTest::addColumn<QString>("setting");   // "~" : the key missing
        QTest::addColumn<bool>("cupPage");
        QTest::newRow("cupped garments") << "1" << true;
        QTest::newRow("other factory") << "0" << false;
        QTest::newRow("no setting") << "~" << false;
    }

    // The cup page follows the setting; its row is saved either way, and so
    // is a size row with every box empty.
    void factoryType()
    {
        QFETCH(QString, setting);
        QFETCH(bool, cupPage);
        // A fresh settings folder, so that the "~" row really has no FactoryType key.
        QTemporaryDir folder;
        setSettingsFolder(folder.path());
        if (setting != QLatin1String("~"))
            WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("FactoryType"), setting);
        auto f = openEdit(QStringLiteral("CUP1"));
        // The fixture's folder is restored as soon as the form is open; the page checks below rely
        // on the setting having been read while opening.
        setSettingsFolder(m.settings.path());
        QCOMPARE(f->PageControl->isTabVisible(f->PageControl->indexOf(f->TabSheet_CupCode)), cupPage);
        QCOMPARE(f->PageControl->currentWidget(), cupPage ? f->TabSheet_CupCode : f->TabSheet_Size);
        // A cup is typed even when its page is hidden, and it is still saved.
        f->LabeledEdit_CupCode[7]->setText(QStringLiteral("80C"));
        f->Action_Save->trigger();
        QCOMPARE(stored(QStringLiteral("SELECT CupCode8 FROM TStyleCupCode WHERE StyleCode = 'CUP1'")), QStringLiteral("80C"));
        QCOMPARE(m.count(QStringLiteral("TStyleSize"), QStringLiteral("StyleCode = 'CUP1'")), 1);
        // QStringList(kSizeCount) is kSizeCount empty texts: one size row with every position
        // empty.
        QCOMPARE(readSizeRun(m.db(), QStringLiteral("CUP1")), QStringList(kSizeCount));
    }

    void sizeColumns_data()
    {
        QTest::addColumn<QStringList>("run");   // empty list: no size row at all
        QTest::newRow("three sizes") << QStringList{"S", "M", "L"};
        QTest::newRow("a gap") << QStringList{"S", "", "L"};
        QTest::newRow("blank is no size") << QStringList{"  ", "M"};
        QTest::newRow("no size row") << QStringList{};
        QStringList full;
        // n from 1 up gives 75, 80, 85 and so on, one size per position.
        for (int n = 1; n <= kSizeCount; ++n)
            full << QString::number(70 + 5 * n);
        QTest::newRow("all 24") << full;
        // kSizeCount - 1 empty texts followed by "XXXL", so only the last position has a size.
        QTest::newRow("last only") << (QStringList(kSizeCount - 1) << QStringLiteral("XXXL"));
    }

    // The size-column rule on a quantity grid, after an earlier style that
    // used every position; PStyleSize lists the same sizes.
    void sizeColumns()
    {
        QFETCH(QStringList, run);
        // Style Z has a size row only when the run is not empty; run.value(n) pads the missing
        // positions with empty texts.
        m.db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode) VALUES ('Z')"));
        if (!run.isEmpty()) {
            QStringList marks(kSizeCount, QStringLiteral("?"));
            QVariantList values{QStringLiteral("Z")};
            for (int n = 0; n < kSizeCount; ++n)
                values << run.value(n);
            QStringList fields;
            for (int n = 1; n <= kSizeCount; ++n)
                fields << sizeField(n);
            m.db().exec(QStringLiteral("INSERT INTO TStyleSize (StyleCode, %1) VALUES (?, %2)")
                            .arg(fields.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), values);
        }
        // A quantity data set with one row per style: ColorCode and every size field as 0.
        db::DataSet qty;
        QStringList sizeColumns;
        for (int n = 1; n <= kSizeCount; ++n)
            sizeColumns << QStringLiteral("0 AS ") + sizeField(n);
        qty.open(m.db(), QStringLiteral("SELECT 'R' AS ColorCode, ") + sizeColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM TStyle"));
        db::DataSetModel model(&qty);
        TDBGrid grid;
        grid.setModel(&model);
        // Applying a run that uses every position first shows all columns, so the second apply
        // must hide the unused ones itself.
        QStringList everyPosition;
        for (int n = 1; n <= kSizeCount; ++n)
            everyPosition << QStringLiteral("x%1").arg(n);
        applySizeColumns(&grid, everyPosition);

        const QStringList applied = applySizeColumns(&grid, m.db(), QStringLiteral("Z"));
        // Reloading the rows must not bring hidden columns back or undo the headers.
        qty.refresh();   // the rule holds across a reload of the rows
        QStringList shown, sizes;
        for (int n = 1; n <= kSizeCount; ++n) {
            // trimmed() makes a blank like "  " count as no size, the same as an empty text.
            const QString size = run.value(n - 1).trimmed();
            QCOMPARE(applied[n - 1], size);
            const int c = model.columnOfField(sizeField(n));
            QCOMPARE(grid.view()->isColumnHidden(c), size.isEmpty());
            // A shown column is headed by its size name; a hidden one keeps its field name.
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), size.isEmpty() ? sizeField(n) : size);
            if (!size.isEmpty()) {
                shown << sizeField(n);
                sizes << size;
            }
        }
        QVERIFY(!grid.view()->isColumnHidden(model.columnOfField(QStringLiteral("ColorCode"))));
        QCOMPARE(shownSizeFields(applied), shown);

        db::DataSet proc;
        // PStyleSize must list, in position order, the field of each used position as SizeCode and
        // its size as SizeName.
        db::callProcedure(m.db(), QStringLiteral("PStyleSize"), {QStringLiteral("Z")}, proc);
        QCOMPARE(proc.fieldCount(), 2);
        QStringList codes, names;
        for (int r = 0; r < proc.rowCount(); ++r) {
            codes << proc.valueAt(r, QStringLiteral("SizeCode")).toString();
            names << proc.valueAt(r, QStringLiteral("SizeName")).toString();
        }
        QCOMPARE(codes, shown);
        QCOMPARE(names, sizes);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("format");   // empty: stored but not shown
        QTest::newRow("JPEG") << "jpeg" << QByteArray("JPEG");
        QTest::newRow("bitmap") << "bmp" << QByteArray("BMP");
        QTest::newRow("GIF kept, not shown") << "gif" << QByteArray();
    }

    // A picture file is stored byte for byte, read as JPEG, then as bitmap,
    // shown enlarged and written back to a file unchanged.
    void pictures()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, format);
        QFile file(m_path[kind]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        {
            auto f = openEdit(QStringLiteral("PIC"));
            QVERIFY(f->importPicture(m_path[kind]));   // no row yet: one is begun
            QCOMPARE(f->ClientDataSet_StylePattern->rowCount(), 1);
            QCOMPARE(f->Image_StylePattern->format(), format);
            f->Action_Save->trigger();
        }
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT StylePattern FROM TStylePattern WHERE StyleCode = 'PIC'")).toByteArray(), bytes);

        auto f = openEdit(QStringLiteral("PIC"));
        // The GIF is kept but not shown: no picture in the box and an empty format.
        QCOMPARE(f->Image_StylePattern->hasPicture(), !format.isEmpty());
        QCOMPARE(f->Image_StylePattern->format(), format);
        const QString copy = m_files.filePath(QStringLiteral("copy"));
        // Saving the picture as a file writes back the stored bytes unchanged, for the GIF too.
        QVERIFY(f->savePictureAs(copy));
        QFile back(copy);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), bytes);
        f->showPictureWindow();
        TShowImageForm *window = TShowImageForm::instance(false);
        // The enlarged window is visible only for the formats the box shows.
        QCOMPARE(window && window->isVisible(), !format.isEmpty());
        if (window)
            window->close();

        // Clearing the picture stores NULL in StylePattern but keeps the pattern row.
        f->clearPicture();
        QVERIFY(!f->Image_StylePattern->hasPicture());
        f->Action_Save->trigger();
        QVERIFY(m.db().scalar(QStringLiteral("SELECT StylePattern FROM TStylePattern WHERE StyleCode = 'PIC'")).isNull());
        QCOMPARE(m.count(QStringLiteral("TStylePattern")), 1);
    }

    void pictureRowsInTextOrder()
    {
        // Ten picture rows with codes "1" to "10".
        m.db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode) VALUES ('P10')"));
        for (int n = 1; n <= 10; ++n)
            m.db().exec(QStringLiteral("INSERT INTO TStylePattern (ItemCode, StyleCode, StylePatternCode) VALUES (?, 'P10', ?)"),
                        {QStringLiteral("x%1").arg(n), QString::number(n)});
        auto f = openEdit(QStringLiteral("P10"));
        db::DataSet &ds = *f->ClientDataSet_StylePattern;
        // The rows come back in text order, "1", "10", "2" and so on, so index 1 holds "10" and
        // index 2 holds "2".
        QCOMPARE(ds.valueAt(1, QStringLiteral("StylePatternCode")).toString(), QStringLiteral("10"));
        QCOMPARE(ds.valueAt(2, QStringLiteral("StylePatternCode")).toString(), QStringLiteral("2"));
        click(f->TabSheet_Pattern, "BitBtn_PatternInsert");
        // The new code is the numeric largest plus one, 10 + 1 = 11, not the text largest "9" plus
        // one.
        QCOMPARE(ds.value(QStringLiteral("StylePatternCode")).toString(), QStringLiteral("11"));
        QCOMPARE(ds.value(QStringLiteral("StyleCode")).toString(), QStringLiteral("P10"));
        QVERIFY(!ds.value(QStringLiteral("ItemCode")).toString().isEmpty());
    }

    void failedSave_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new style") << false;
        QTest::newRow("stored style") << true;
    }

    // A failure late in the save (a picture name too long for its column)
    // writes nothing of the style; once mended, one more 保存 writes it all.
    void failedSave()
    {
        // Both cases: a style not yet stored, and one stored with a name, a size and colour B.
        QFETCH(bool, existing);
        if (existing) {
            m.db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('F1', '旧名')"));
            m.db().exec(QStringLiteral("INSERT INTO TStyleSize (StyleCode, Size1) VALUES ('F1', 'S')"));
            m.db().exec(QStringLiteral("INSERT INTO TStyleColor (ItemCode, ItemOrder, StyleCode, ColorCode) VALUES ('old', 1, 'F1', 'B')"));
        }
        test::RecordingSink sink;
        auto f = openEdit(QStringLiteral("F1"));
        if (existing)
            click(f->TabSheet_Color, "BitBtn_ColorDelete");   // the stored colour goes
        f->Edit_StyleName->setText(QStringLiteral("新名"));
        setSizes(*f, {"M"});
        addColour(*f, QStringLiteral("R"));
        click(f->TabSheet_Pattern, "BitBtn_PatternInsert");
        // 60 characters is more than the StylePatternName column takes, so the save fails only
        // after the earlier tables would have been written.
        f->ClientDataSet_StylePattern->setValue(QStringLiteral("StylePatternName"), QString(60, QChar(u'图')));
        f->Action_Save->trigger();
        // Exactly one message, naming the column that failed.
        QCOMPARE(sink.texts.size(), 1);
        QVERIFY(sink.last().contains(QStringLiteral("StylePatternName"), Qt::CaseInsensitive));
        // The form stays open, so the user can mend the data and save again.
        QVERIFY(f->isVisible());
        // Nothing of the failed save is left: no row for a new style; the old name, size and
        // colour for a stored one.
        QCOMPARE(m.count(QStringLiteral("TStyle")), existing ? 1 : 0);
        QCOMPARE(stored(QStringLiteral("SELECT StyleName FROM TStyle")), existing ? QStringLiteral("旧名") : QString());
        QCOMPARE(stored(QStringLiteral("SELECT Size1 FROM TStyleSize")), existing ? QStringLiteral("S") : QString());
        QCOMPARE(column(m.db(), QStringLiteral("SELECT ColorCode FROM TStyleColor")), existing ? QStringList{"B"} : QStringList{});
        for (const char *table : {"TStyleCupCode", "TStylePattern"})
            QCOMPARE(m.count(QString::fromLatin1(table)), 0);

        // With the name mended, one more save writes everything and closes the form.
        f->ClientDataSet_StylePattern->setValue(QStringLiteral("StylePatternName"), QStringLiteral("背面"));
        f->Action_Save->trigger();
        // Still one message: the second save adds none.
        QCOMPARE(sink.texts.size(), 1);
        QVERIFY(!f->isVisible());
        QCOMPARE(stored(QStringLiteral("SELECT StyleName FROM TStyle")), QStringLiteral("新名"));
        QCOMPARE(stored(QStringLiteral("SELECT Size1 FROM TStyleSize")), QStringLiteral("M"));
        QCOMPARE(column(m.db(), QStringLiteral("SELECT ColorCode FROM TStyleColor")), QStringList{"R"});
        QCOMPARE(stored(QStringLiteral("SELECT StylePatternName FROM TStylePattern")), QStringLiteral("背面"));
        // A cup row is written even though no cup was typed.
        QCOMPARE(m.count(QStringLiteral("TStyleCupCode")), 1);
    }

    // Typing stops at each column's width, so nothing is cut on saving.
    void typingLimits()
    {
        auto f = openEdit();
        // Each limit is read from the widget; the cup boxes do not all share one width.
        QCOMPARE(f->Edit_StyleCode->maxLength(), 50);
        QCOMPARE(f->Edit_StyleName->maxLength(), 100);
        QCOMPARE(f->LabeledEdit_CupCode[0]->maxLength(), 50);
        QCOMPARE(f->LabeledEdit_CupCode[1]->maxLength(), 10);
        QCOMPARE(f->LabeledEdit_Size[23]->maxLength(), 10);
    }

    void emptyCodeRefused()
    {
        test::RecordingSink sink;
        auto f = openEdit();
        f->Edit_StyleName->setText(QStringLiteral("无编号"));
        f->Action_Save->trigger();
        // The exact message is the only one shown, and no style row is written.
        QCOMPARE(sink.texts, QStringList{QStringLiteral("款式编号不能为空！")});
        QCOMPARE(m.count(QStringLiteral("TStyle")), 0);
    }

    // The class box lists the tree from the top-level classes down, each
    // level indented; a style of an unknown class shows no class.
    void classBox()
    {
        // GONE is not in TStyleClass, so the box can match no class.
        m.db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleClassCode) VALUES ('G1', 'GONE')"));
        auto f = openEdit(QStringLiteral("G1"));
        QStringList items;
        for (int i = 0; i < f->ComboBox_StyleClass->count(); ++i)
            items << f->ComboBox_StyleClass->itemText(i);
        QCOMPARE(items, (QStringList{"上衣", "  衬衫"}));
        // An unknown class leaves the box with no current item.
        QCOMPARE(f->ComboBox_StyleClass->currentIndex(), -1);
        f->Action_Save->trigger();
        // Saving with no class chosen stores an empty text, not NULL.
        QCOMPARE(stored(QStringLiteral("SELECT StyleClassCode FROM TStyle WHERE StyleCode = 'G1'")), QStringLiteral(""));
    }

    // The list shows the class name; deleting a style takes its sizes, cups,
    // colours and pictures with it.
    void listAndDelete()
    {
        {
            // D1 is saved with class A, colour B and the bitmap picture, plus the size and cup
            // rows every save writes.
            auto f = openEdit(QStringLiteral("D1"));
            f->ComboBox_StyleClass->setCurrentIndex(IndexOfCode(f->ComboBox_StyleClass, QStringLiteral("A")));
            addColour(*f, QStringLiteral("B"));
            QVERIFY(f->importPicture(m_path[QStringLiteral("bmp")]));
            f->Action_Save->trigger();
        }
        test::RecordingSink sink;
        // The list form is made by its registered class name; the unique_ptr owns it, so
        // delete-on-close is turned off below.
        std::unique_ptr<QWidget> w(CreateFormByClassName(QStringLiteral("TStyleListForm")));
        auto *list = qobject_cast<TStyleListForm *>(w.get());
        QVERIFY(list);
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->show();
        QCOMPARE(list->windowTitle(), QStringLiteral("款式"));
        auto *model = list->DataSourceH;
        // Column 3 is headed by the class name, and the only row shows the name of class A.
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("分类名称"));
        QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("上衣"));
        // The queued Yes answers the delete confirmation.
        sink.answers.enqueue(QMessageBox::Yes);
        list->Action_Delete->trigger();
        // After the delete, D1 has no rows left in any of the five tables.
        for (const char *table : {"TStyle", "TStyleSize", "TStyleCupCode", "TStyleColor", "TStylePattern"})
            QCOMPARE(m.count(QString::fromLatin1(table)), 0);
    }
};

QTEST_MAIN(TstStyles)
#include "tst_styles.moc"
