/*
 * Tests the employee windows and the ID-number reader against a test database, starting a fresh
 * fixture before each test and stopping it after. init seeds three departments, three work
 * classes, and native-place and address entries keyed by province and region code. It also adds
 * four employees, one with no work class, each with a picture column that holds no image. The
 * reader tests check what readIdNumber takes from 15- and 18-character numbers and which messages
 * the edit form shows. The list tests cover moving an employee to the leavers table, filtering by
 * the department tree and which columns are loaded; the last test checks the demo data against the
 * reader.
 */
#include "db/query.h"
#include "db/schema.h"
#include "employees.h"
#include "recordingsink.h"
#include "windowtest.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::masterdata;

class TestEmployees : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QORVAN_REQUIRE_TEST_DB(); }
    void init();
    void cleanup() { fx.stop(); }

    void readsIdNumber_data();
    void readsIdNumber();
    void idNumberFillsTheBoxes();
    void idNumberWithLettersIsExplained_data();
    void idNumberWithLettersIsExplained();
    void leaveMovesTheEmployee();
    void leaveFailureLeavesEmployee_data();
    void leaveFailureLeavesEmployee();
    void treeFiltersLoadedRows();
    void listLoadsNoPicturesOrMemos();
    void emptyCodeBoxesStoreNull();
    void photoIsStoredAndReadByKey();
    void demoWorkersAreConsistent();

private:
    void addEmployee(const QString &code, const QVariant &workClass);
    test::MasterDataFixture fx;
};

void TestEmployees::init()
{
    fx.start();
    // D3 gets no work classes, so the tree has an empty department.
    fx.db().exec(QStringLiteral("INSERT INTO TDepartment (DepartmentCode, DepartmentName) VALUES ('D1', '缝制车间'), ('D2', '后整车间'), ('D3', '空部门')"));
    fx.db().exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName, DepartmentCode) VALUES"
                                " ('W1', '缝一组', 'D1'), ('W2', '缝二组', 'D1'), ('W3', '整烫组', 'D2')"));
    // Type 8 rows are native places keyed by the two-digit province code; type 7 rows are
    // addresses keyed by the six-digit region code. The ID-number tests resolve through both.
    fx.db().exec(QStringLiteral("INSERT INTO TSysLookupDB (Field_Type, Field_TypeDescription, Item_No, Description) VALUES"
                                " (8, '籍贯', 33, '浙江'), (8, '籍贯', 42, '湖北'),"
                                " (7, '地址', 330212, '浙江省宁波市鄞州区'), (7, '地址', 420222, '湖北省黄石市阳新县')"));
    addEmployee(QStringLiteral("E1"), QStringLiteral("W1"));
    addEmployee(QStringLiteral("E2"), QStringLiteral("W2"));
    addEmployee(QStringLiteral("E3"), QStringLiteral("W3"));
    // A null QVariant of string type binds a typed NULL for E4's work class.
    addEmployee(QStringLiteral("E4"), QVariant(QMetaType::fromType<QString>()));
}

void TestEmployees::addEmployee(const QString &code, const QVariant &workClass)
{
    fx.db().exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode, Resume, Picture)"
                                " VALUES (?, ?, ?, ?, ?)"),
                 {code, QStringLiteral("员工") + code, workClass, QStringLiteral("简历"), QByteArray("not a picture")});
}

void TestEmployees::readsIdNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number18");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<int>("province");
    QTest::addColumn<int>("region");
    // In an 18-character number the first six digits are the region and the first two the
    // province. Digits 7 to 14 are the birthday; an odd 17th digit means 男, an even one 女.
    QTest::newRow("18 digits, odd: man") << "330212198506151234" << "330212198506151234" << "男" << QDate(1985, 6, 15) << 33 << 330212;
    QTest::newRow("18 digits, even: woman") << "420222199912310048" << "420222199912310048" << "女" << QDate(1999, 12, 31) << 42 << 420222;
    QTest::newRow("ends in X, no such leap day") << "33021219900229123X" << QString() << QString() << QDate() << 0 << 0;
    // A lower-case x is accepted as the check character and kept as typed.
    QTest::newRow("ends in x, leap day") << "33021219920229123x" << "33021219920229123x" << "男" << QDate(1992, 2, 29) << 33 << 330212;
    // A 15-digit number gets 19 inserted before its two-digit year and a check character appended,
    // here 0, so 330212850615123 becomes 330212198506151230.
    QTest::newRow("15 digits widened") << "330212850615123" << "330212198506151230" << "男" << QDate(1985, 6, 15) << 33 << 330212;
    QTest::newRow("15 digits, even last") << "420222701105002" << "420222197011050020" << "女" << QDate(1970, 11, 5) << 42 << 420222;
    QTest::newRow("surrounding blanks") << " 330212198506151234 " << "330212198506151234" << "男" << QDate(1985, 6, 15) << 33 << 330212;
}

void TestEmployees::readsIdNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, number18);
    QFETCH(QString, sex);
    QFETCH(QDate, birthday);
    QFETCH(int, province);
    QFETCH(int, region);
    const IdNumber id = readIdNumber(text);
    // An empty expected number marks a row that must be refused.
    if (number18.isEmpty()) {
        QVERIFY(!id.error.isEmpty());   // 1990 was no leap year
        return;
    }
    QVERIFY2(id.error.isEmpty(), qPrintable(id.error));
    QCOMPARE(id.number18, number18);
    QCOMPARE(id.sex, sex);
    QCOMPARE(id.birthday, birthday);
    QCOMPARE(id.province, province);
    QCOMPARE(id.region, region);
}

void TestEmployees::idNumberFillsTheBoxes()
{
    test::RecordingSink sink;
    TEmployeeEditForm form;
    form.initialize();
    form.ClearRecord(true);
    // The 15-digit 420222880301004 ends in 4, which is even, so 女. Its birthday is 1988-03-01, and
    // its codes 42 and 420222 are both in the seeded lists.
    form.Edit_IDNo->setText(QStringLiteral("420222880301004"));
    form.Edit_IDNoExit();
    QVERIFY(sink.texts.isEmpty());
    QCOMPARE(form.ComboBox_Sex->currentText(), QStringLiteral("女"));
    QCOMPARE(form.Date_Birthday->date(), QDate(1988, 3, 1));
    QCOMPARE(form.ComboBox_NativePlace->currentText(), QStringLiteral("湖北"));
    QCOMPARE(form.Edit_Address->text(), QStringLiteral("湖北省黄石市阳新县"));
    // a region the lists do not know empties the boxes
    form.Edit_IDNo->setText(QStringLiteral("110101199001011234"));
    form.Edit_IDNoExit();
    QCOMPARE(form.ComboBox_NativePlace->currentText(), QString());
    QCOMPARE(form.Edit_Address->text(), QString());
    // The sex still comes from the 17th digit, 3, even though neither list knows 110101.
    QCOMPARE(form.ComboBox_Sex->currentText(), QStringLiteral("男"));
}

void TestEmployees::idNumberWithLettersIsExplained_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("letters in the region") << "33A212198506151234" << "第 3 位";
    QTest::newRow("quote in the region") << "33'212198506151234" << "第 3 位";
    QTest::newRow("letter deciding the sex") << "3302121985061512A4" << "第 17 位";
    // Positions are counted in the widened 18-character form: the 15th character of a 15-digit
    // number becomes the 17th once 19 is inserted.
    QTest::newRow("X in a 15-digit number") << "33021285061512X" << "第 17 位";
    // Impossible dates are reported by quoting the eight-digit birthday.
    QTest::newRow("month 13") << "330212198513151234" << "19851315";
    QTest::newRow("day 0") << "330212198506001234" << "19850600";
    QTest::newRow("February 30") << "330212200002301234" << "20000230";
    QTest::newRow("bad check character") << "33021219850615123Y" << "第 18 位";
    QTest::newRow("full-width digits") << "３３０２１２１９８５０６１５１２３４" << "第 1 位";
}

void TestEmployees::idNumberWithLettersIsExplained()
{
    QFETCH(QString, text);
    QFETCH(QString, fragment);
    test::RecordingSink sink;
    TEmployeeEditForm form;
    form.initialize();
    form.ClearRecord(true);
    // Sex is preset so the test can see that a failed read leaves it alone.
    form.ComboBox_Sex->setCurrentText(QStringLiteral("男"));
    form.Edit_IDNo->setText(text);
    form.Edit_IDNoExit();
    QCOMPARE(sink.texts.size(), 1);
    QVERIFY2(sink.last().contains(fragment), qPrintable(sink.last()));
    // nothing is filled from a number that cannot be read
    QCOMPARE(form.ComboBox_Sex->currentText(), QStringLiteral("男"));
    QVERIFY(form.Date_Birthday->isEmpty());
    // other lengths are left alone without a word
    form.Edit_IDNo->setText(QStringLiteral("33021219850615"));
    form.Edit_IDNoExit();
    QCOMPARE(sink.texts.size(), 1);
}

void TestEmployees::leaveMovesTheEmployee()
{
    test::RecordingSink sink;
    TEmployeeListForm form;
    form.initialize();
    QVERIFY(form.ClientDataSetH->locate(QStringLiteral("EmployeeCode"), QStringLiteral("E2")));
    // N1Click copies the current employee into TLeaveEmployee with today as LeaveDay, including
    // the resume and picture bytes. It then deletes the employee from TEmployee and from the grid.
    form.N1Click();
    QCOMPARE(sink.last(), QStringLiteral("离职完成！"));
    QCOMPARE(fx.count(QStringLiteral("TEmployee"), QStringLiteral("EmployeeCode = 'E2'")), 0);
    db::Query q(fx.db());
    q.exec(QStringLiteral("SELECT EmployeeName, WorkClassCode, Resume, Picture, LeaveDay FROM TLeaveEmployee WHERE EmployeeCode = 'E2'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("员工E2"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("W2"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("简历"));
    QCOMPARE(q.value(3).toByteArray(), QByteArray("not a picture"));
    QCOMPARE(q.value(4).toDate(), QDate::currentDate());
    QVERIFY(!form.ClientDataSetH->locate(QStringLiteral("EmployeeCode"), QStringLiteral("E2")));
    QCOMPARE(form.ClientDataSetH->rowCount(), 3);
}

void TestEmployees::leaveFailureLeavesEmployee_data()
{
    QTest::addColumn<QString>("step");
    // Either the copy fails, since E1 already has a leavers row, or the delete fails after the
    // copy through a trigger; each case must leave E1 where it was.
    QTest::newRow("copy refused: left once before") << "insert";
    QTest::newRow("delete refused after the copy") << "delete";
}

void TestEmployees::leaveFailureLeavesEmployee()
{
    QFETCH(QString, step);
    const bool sqlite = fx.db().engine() == db::Engine::SQLite;
    if (step == QLatin1String("insert")) {
        fx.db().exec(QStringLiteral("INSERT INTO TLeaveEmployee (EmployeeCode, EmployeeName) VALUES ('E1', '旧')"));
    } else if (sqlite) {
        // The refusing trigger is written in each engine's own dialect: RAISE(ABORT) for SQLite, a
        // plpgsql function for PostgreSQL.
        fx.db().exec(QStringLiteral("CREATE TRIGGER TR_Refuse BEFORE DELETE ON TEmployee BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        fx.db().exec(QStringLiteral("CREATE FUNCTION refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
        fx.db().exec(QStringLiteral("CREATE TRIGGER TR_Refuse BEFORE DELETE ON TEmployee FOR EACH ROW EXECUTE FUNCTION refuse_delete()"));
    }
    test::RecordingSink sink;
    TEmployeeListForm form;
    form.initialize();
    QVERIFY(form.ClientDataSetH->locate(QStringLiteral("EmployeeCode"), QStringLiteral("E1")));
    form.N1Click();
    QCOMPARE(sink.texts.size(), 1);
    QVERIFY2(sink.last().startsWith(QStringLiteral("离职失败！")), qPrintable(sink.last()));
    QCOMPARE(fx.count(QStringLiteral("TEmployee"), QStringLiteral("EmployeeCode = 'E1'")), 1);
    // In the delete case no leavers row remains, so the copy was undone along with the failed
    // delete; in the insert case only the old row, with no LeaveDay, is there.
    const int left = step == QLatin1String("insert") ? 1 : 0;
    QCOMPARE(fx.count(QStringLiteral("TLeaveEmployee"), QStringLiteral("EmployeeCode = 'E1'")), left);
    QCOMPARE(fx.count(QStringLiteral("TLeaveEmployee"), QStringLiteral("LeaveDay IS NOT NULL")), 0);
    QVERIFY(form.ClientDataSetH->locate(QStringLiteral("EmployeeCode"), QStringLiteral("E1")));
}

void TestEmployees::treeFiltersLoadedRows()
{
    TEmployeeListForm form;
    form.initialize();
    QTreeWidgetItem *root = form.TreeView->topLevelItem(0);
    // The root's children are departments, each labelled with code and name, with their work
    // classes below; D3 has none.
    QCOMPARE(root->childCount(), 3);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("D1 缝制车间"));
    QCOMPARE(root->child(0)->childCount(), 2);
    QCOMPARE(root->child(0)->child(1)->text(0), QStringLiteral("W2 缝二组"));
    QCOMPARE(root->child(2)->childCount(), 0);
    auto codes = [&] {
        QStringList c;
        for (int r = 0; r < form.ClientDataSetH->rowCount(); ++r)
            c << form.ClientDataSetH->valueAt(r, QStringLiteral("EmployeeCode")).toString();
        c.sort();
        return c;
    };
    // rows added behind the window's back prove that no new query runs
    addEmployee(QStringLiteral("E9"), QStringLiteral("W1"));
    form.TreeView->setCurrentItem(root->child(0));
    QCOMPARE(codes(), QStringList({"E1", "E2"}));
    form.TreeView->setCurrentItem(root->child(0)->child(1));
    QCOMPARE(codes(), QStringList({"E2"}));
    form.TreeView->setCurrentItem(root->child(2));
    QCOMPARE(codes(), QStringList());
    // The root shows every loaded row, E4 with no work class included, but still not E9.
    form.TreeView->setCurrentItem(root);
    QCOMPARE(codes(), QStringList({"E1", "E2", "E3", "E4"}));
    // a department name in the grid through the work class
    auto *model = static_cast<LookupModel *>(form.DataSourceH);
    const int col = model->columnOfField(QStringLiteral("DepartmentName"));
    QVERIFY(form.ClientDataSetH->locate(QStringLiteral("EmployeeCode"), QStringLiteral("E3")));
    // DepartmentName is reached through the work class: E3 is in W3, whose department is D2.
    QCOMPARE(model->index(form.ClientDataSetH->recNo(), col).data().toString(), QStringLiteral("后整车间"));
}

void TestEmployees::listLoadsNoPicturesOrMemos()
{
    TEmployeeListForm form;
    form.initialize();
    // The large columns stay out of the list query, and a refresh does not bring them back.
    for (const char *f : {"Picture", "Resume", "Remark", "SocialInsurance"})
        QCOMPARE(form.ClientDataSetH->fieldIndex(QString::fromLatin1(f)), -1);
    QVERIFY(form.ClientDataSetH->fieldIndex(QStringLiteral("IDNo")) >= 0);
    form.refresh();
    QCOMPARE(form.ClientDataSetH->fieldIndex(QStringLiteral("Picture")), -1);
}

void TestEmployees::emptyCodeBoxesStoreNull()
{
    test::RecordingSink sink;
    TEmployeeEditForm form;
    form.initialize();
    form.ClearRecord(true);
    form.Edit_EmployeeCode->setText(QStringLiteral("E20"));
    // E20 is not stored yet, so the save below inserts it.
    form.LocateRecord(QStringLiteral("E20"));
    form.Edit_EmployeeName->setText(QStringLiteral("新员工"));
    form.SaveRecord();
    QVERIFY(sink.texts.isEmpty());
    // Combo boxes and the date left empty are stored as NULL, not as empty text.
    QCOMPARE(fx.count(QStringLiteral("TEmployee"),
                      QStringLiteral("EmployeeCode = 'E20' AND FactoryCode IS NULL AND WorkClassCode IS NULL"
                                     " AND PayrollTypeCode IS NULL AND Birthday IS NULL")),
             1);
    // and a chosen work class is stored with its department shown
    form.ComboBox_WorkClassCode->setCurrentIndex(IndexOfCode(form.ComboBox_WorkClassCode, QStringLiteral("W3")));
    // Choosing a work class shows its department as code and name.
    QCOMPARE(form.Edit_Department->text(), QStringLiteral("D2 后整车间"));
    form.SaveRecord();
    QCOMPARE(fx.count(QStringLiteral("TEmployee"), QStringLiteral("EmployeeCode = 'E20' AND WorkClassCode = 'W3'")), 1);
}

void TestEmployees::photoIsStoredAndReadByKey()
{
    QImage img(8, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("face.jpg"));
    QVERIFY(img.save(path, "JPEG"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();

    test::RecordingSink sink;
    {
        TEmployeeEditForm form;
        form.initialize();
        form.LocateRecord(QStringLiteral("E3"));
        // E3's seeded bytes are not an image, so no picture is shown.
        QVERIFY(!form.ImagePicture->hasPicture());   // stored bytes that are no picture
        QVERIFY(form.loadPicture(path));
        form.SaveRecord();
    }
    // The forms live in their own scopes, so they are gone before the database is read; the stored
    // bytes must equal the JPEG file exactly.
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT Picture FROM TEmployee WHERE EmployeeCode = 'E3'")).toByteArray(), bytes);
    {
        TEmployeeEditForm form;
        form.initialize();
        // The edit form's query leaves Picture out; LocateRecord reads the picture for the located
        // key on its own.
        QCOMPARE(form.QueryH->fieldIndex(QStringLiteral("Picture")), -1);
        form.LocateRecord(QStringLiteral("E3"));
        QVERIFY(form.ImagePicture->hasPicture());
        QCOMPARE(form.ImagePicture->bytes(), bytes);
        form.clearPicture();
        form.SaveRecord();
    }
    // Clearing the picture stores NULL.
    QVERIFY(fx.db().scalar(QStringLiteral("SELECT Picture FROM TEmployee WHERE EmployeeCode = 'E3'")).isNull());
    QVERIFY(sink.texts.isEmpty());
}

void TestEmployees::demoWorkersAreConsistent()
{
    // The seeded rows are removed so that loadDemo fills these tables from nothing.
    fx.db().exec(QStringLiteral("DELETE FROM TEmployee"));
    fx.db().exec(QStringLiteral("DELETE FROM TSysLookupDB"));
    fx.db().exec(QStringLiteral("DELETE FROM TWorkClass"));
    fx.db().exec(QStringLiteral("DELETE FROM TDepartment"));
    db::schema::loadDemo(fx.db());
    // The demo holds 120 workers across current staff and leavers, at least 3 of them with a leave
    // day.
    QCOMPARE(fx.count(QStringLiteral("TEmployee")) + fx.count(QStringLiteral("TLeaveEmployee")), 120);
    QVERIFY(fx.count(QStringLiteral("TLeaveEmployee"), QStringLiteral("LeaveDay IS NOT NULL")) >= 3);
    // what the reader takes from each ID number is what the row says
    QList<QVariantList> workers;
    {
        db::Query q(fx.db());
        q.exec(QStringLiteral("SELECT EmployeeCode, IDNo, Sex, Birthday, NativePlace, Address FROM TEmployee"));
        while (q.next())
            workers.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    }
    const int rows = int(workers.size());
    for (const QVariantList &w : workers) {
        // Each current worker's ID number must read without error and give the stored sex and
        // birthday. Its province and region codes must look up the stored native place and
        // address.
        const IdNumber id = readIdNumber(w[1].toString());
        const QString code = w[0].toString();
        QVERIFY2(id.error.isEmpty(), qPrintable(code + QLatin1Char(' ') + id.error));
        QCOMPARE(id.sex, w[2].toString());
        QCOMPARE(id.birthday, w[3].toDate());
        QCOMPARE(fx.db().scalar(QStringLiteral("SELECT Description FROM TSysLookupDB WHERE Field_Type = 8 AND Item_No = ?"),
                                {id.province}).toString(),
                 w[4].toString());
        QCOMPARE(fx.db().scalar(QStringLiteral("SELECT Description FROM TSysLookupDB WHERE Field_Type = 7 AND Item_No = ?"),
                                {id.region}).toString(),
                 w[5].toString());
    }
    QCOMPARE(rows, fx.count(QStringLiteral("TEmployee")));
    // every work class of the demo has workers, and the tree shows them all
    TEmployeeListForm list;
    list.initialize();
    QCOMPARE(list.ClientDataSetH->rowCount(), rows);
    QTreeWidgetItem *root = list.TreeView->topLevelItem(0);
    QCOMPARE(root->childCount(), fx.count(QStringLiteral("TDepartment")));
    list.TreeView->setCurrentItem(root->child(1));
    QVERIFY(list.ClientDataSetH->rowCount() > 20);
    list.TreeView->setCurrentItem(root);
    list.resize(1200, 650);
    test::shot(&list, QStringLiteral("employees"));
    TEmployeeEditForm edit;
    edit.initialize();
    // E0023 is a demo worker with a resume and a work class whose department is shown.
    edit.LocateRecord(QStringLiteral("E0023"));
    QCOMPARE(edit.Memo_Resume->toPlainText().isEmpty(), false);
    QVERIFY(!edit.Edit_Department->text().isEmpty());
    test::shot(&edit, QStringLiteral("employee-edit"));
}

QTEST_MAIN(TestEmployees)
#include "tst_employees.moc"
