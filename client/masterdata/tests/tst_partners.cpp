/*
 * Qt Test suite for the customer and supplier windows, which share TPartnerEditForm and
 * TPartnerListForm and differ in class name, table and captions. It covers saving and reopening
 * through EditRecordDialog, refusing an empty code, deleting a partner that bills still name
 * (listing them and offering to stop it), keeping customer and supplier bill tables apart in
 * partnerUses, and leaving stopped partners out of the selection dialog. Modal windows are driven
 * by test::onNextModal callbacks set before the window is opened; init clears sale orders and both
 * partner tables before each slot.
 */
#include "dbgrid.h"
#include "formregistry.h"
#include "partners.h"
#include "recordingsink.h"
#include "seldialogs.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::masterdata;

class TstPartners : public QObject {
    Q_OBJECT
    test::MasterDataFixture m;

    std::unique_ptr<TPartnerListForm> openList(const QString &className)
    {
        std::unique_ptr<TPartnerListForm> f(qobject_cast<TPartnerListForm *>(CreateFormByClassName(className)));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        return f;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
    }
    void cleanupTestCase() { m.stop(); }
    void init()
    {
        // Sale orders are cleared with the partners so each slot starts with no bills naming
        // anyone.
        m.db().exec(QStringLiteral("DELETE FROM TSaleOrderH"));
        m.db().exec(QStringLiteral("DELETE FROM TCustomer"));
        m.db().exec(QStringLiteral("DELETE FROM TSupplier"));
    }

    void savedAndShownAgain_data()
    {
        QTest::addColumn<QString>("editClass");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("codeCaption");
        // Each row gives the edit class, the table it saves into and the caption its code label
        // must show.
        QTest::newRow("customer") << "TCustomerEditForm" << "TCustomer" << "客户编号";
        QTest::newRow("supplier") << "TSupplierEditForm" << "TSupplier" << "供应商编号";
    }

    // Every box reaches its column and comes back; typing stops at the width.
    void savedAndShownAgain()
    {
        QFETCH(QString, editClass);
        QFETCH(QString, table);
        QFETCH(QString, codeCaption);
        test::RecordingSink sink;
        // The callback is set up before EditRecordDialog opens the window, since the dialog is
        // modal.
        test::onNextModal<TPartnerEditForm>([&](TPartnerEditForm *f) {
            QCOMPARE(f->findChild<QLabel *>(QStringLiteral("Label_CompanyCode"))->text(), codeCaption);
            f->Edit_CompanyCode->setText(QStringLiteral("P01"));
            emit f->Edit_CompanyCode->editingFinished();
            f->Edit_CompanyName->setText(QStringLiteral("苏州恒达纺织有限公司"));
            // Twenty-two characters are typed; the stored value must hold 20, so the box stops at
            // its width.
            f->Edit_AbbrName->setText(QStringLiteral("恒达恒达恒达恒达恒达恒达恒达恒达恒达恒达恒达"));
            f->Edit_Tel->setText(QStringLiteral("0512-66881234"));
            f->Edit_BankNo->setText(QStringLiteral("6222 0212 0300 1234"));
            f->Memo_Remark->setPlainText(QStringLiteral("月结30天\n需开增值税发票"));
            f->CheckBox_Stopped->setChecked(true);
            test::shot(f, editClass);
            f->Action_Save->trigger();
        });
        // Opened for a new record, the dialog returns true only when the record was saved.
        QVERIFY(EditRecordDialog(editClass, true));
        QCOMPARE(sink.texts, QStringList());
        db::DataSet ds;
        ds.open(m.db(), QStringLiteral("SELECT * FROM ") + table);
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("Tel")).toString(), QStringLiteral("0512-66881234"));
        QCOMPARE(ds.value(QStringLiteral("AbbrName")).toString().size(), 20);
        QCOMPARE(ds.value(QStringLiteral("Stopped")).toInt(), 1);
        // A box left empty reads back as an empty string.
        QCOMPARE(ds.value(QStringLiteral("Zip")).toString(), QString());
        test::onNextModal<TPartnerEditForm>([&](TPartnerEditForm *f) {
            QCOMPARE(f->Edit_CompanyName->text(), QStringLiteral("苏州恒达纺织有限公司"));
            QCOMPARE(f->Memo_Remark->toPlainText(), QStringLiteral("月结30天\n需开增值税发票"));
            QVERIFY(f->CheckBox_Stopped->isChecked());
            f->Action_Cancel->trigger();
        });
        // Opened on P01 it loads the saved values; cancelling makes it return false.
        QVERIFY(!EditRecordDialog(editClass, false, QStringLiteral("P01")));
    }

    void emptyCodeRefused()
    {
        test::RecordingSink sink;
        test::onNextModal<TPartnerEditForm>([&](TPartnerEditForm *f) {
            f->Edit_CompanyName->setText(QStringLiteral("无编号公司"));
            f->Action_Save->trigger();
            // A refused save keeps the window open with what was typed.
            QVERIFY(f->isVisible());
        });
        QVERIFY(!EditRecordDialog(QStringLiteral("TCustomerEditForm"), true));
        // The refusal is the only message, word for word.
        QCOMPARE(sink.texts, QStringList{QStringLiteral("客户编号不能为空！")});
        QCOMPARE(m.count(QStringLiteral("TCustomer")), 0);
    }

    // A customer that orders still name is not deleted: the clerk learns
    // which orders, and may stop the customer instead.
    void deletingACustomerInUse()
    {
        m.db().exec(QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName) VALUES ('C1', '美佳'), ('C2', '雅琪')"));
        m.db().exec(QStringLiteral("INSERT INTO TSaleOrderH (BillCode, CompanyCode) VALUES ('SO-2', 'C1'), ('SO-1', 'C1'), ('SO-3', 'C2')"));
        // SO-3 is inserted then deleted, so C2 once had a bill but no longer does.
        m.db().exec(QStringLiteral("DELETE FROM TSaleOrderH WHERE BillCode='SO-3'"));
        auto f = openList(QStringLiteral("TCustomerListForm"));
        test::RecordingSink sink;
        QVERIFY(f->ClientDataSetH->locate(QStringLiteral("CompanyCode"), QStringLiteral("C1")));
        // No answers the offer to stop C1 instead.
        sink.answers << QMessageBox::No;
        f->Action_Delete->trigger();
        QCOMPARE(sink.texts.size(), 1);
        // Bills are listed by code, SO-1 before SO-2, though SO-2 was inserted first.
        QVERIFY2(sink.last().contains(QStringLiteral("销售订单 SO-1\n销售订单 SO-2")), qPrintable(sink.last()));
        QVERIFY(sink.last().contains(QStringLiteral("暂停使用")));
        // Answering No leaves C1 neither deleted nor stopped.
        QCOMPARE(m.count(QStringLiteral("TCustomer"), QStringLiteral("CompanyCode='C1' AND Stopped=0")), 1);

        sink.answers << QMessageBox::Yes;
        f->Action_Delete->trigger();
        QCOMPARE(m.count(QStringLiteral("TCustomer"), QStringLiteral("CompanyCode='C1' AND Stopped=1")), 1);
        // The list's own row is stopped too, without reopening the window.
        QCOMPARE(f->ClientDataSetH->value(QStringLiteral("Stopped")).toInt(), 1);

        // one no bill names any more goes as usual
        QVERIFY(f->ClientDataSetH->locate(QStringLiteral("CompanyCode"), QStringLiteral("C2")));
        sink.answers << QMessageBox::Yes;
        f->Action_Delete->trigger();
        // C2 gets the usual confirmation instead of a bill list.
        QCOMPARE(sink.last(), QStringLiteral("你确定要删除数据吗？"));
        QCOMPARE(m.count(QStringLiteral("TCustomer")), 1);
    }

    void billsOfTheOtherKindDoNotCount()
    {
        m.db().exec(QStringLiteral("INSERT INTO TSupplier (CompanyCode, CompanyName) VALUES ('C1', '华纺')"));
        m.db().exec(QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName) VALUES ('C1', '美佳')"));
        m.db().exec(QStringLiteral("INSERT INTO TSaleOrderH (BillCode, CompanyCode) VALUES ('SO-1', 'C1')"));
        // The same code C1 is both a customer and a supplier; the sale order counts only for the
        // customer.
        QCOMPARE(partnerUses(m.db(), customerKind(), QStringLiteral("C1")), QStringList{QStringLiteral("销售订单 SO-1")});
        QCOMPARE(partnerUses(m.db(), supplierKind(), QStringLiteral("C1")), QStringList());
        auto f = openList(QStringLiteral("TSupplierListForm"));
        test::RecordingSink sink;
        sink.answers << QMessageBox::Yes;
        // The supplier list's current row is C1, which no supplier bill names, so it deletes as
        // usual.
        f->Action_Delete->trigger();
        QCOMPARE(m.count(QStringLiteral("TSupplier")), 0);
    }

    void billTablesOfOtherAreas_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("customers");
        QTest::addColumn<QString>("caption");
        QTest::newRow("purchase orders") << "TMtrPurchaseOrderH" << false << "采购单";
        QTest::newRow("purchase returns") << "TMtrPurchaseReturnH" << false << "退料单";
        QTest::newRow("shipments") << "TShipmentH" << true << "销售出货单";
        QTest::newRow("production orders") << "TMfrManufacture" << true << "生产制单";
    }

    // Bills of areas built later count as soon as their tables exist.
    void billTablesOfOtherAreas()
    {
        QFETCH(QString, table);
        QFETCH(bool, customers);
        QFETCH(QString, caption);
        // The row says which kind this table's bills belong to.
        const PartnerKind &kind = customers ? customerKind() : supplierKind();
        QCOMPARE(partnerUses(m.db(), kind, QStringLiteral("P1")), QStringList());
        // linked into this test, an area brings its own table
        const bool made = !m.db().hasTable(table);
        // Only when the table is absent is a minimal one made, and only that one is dropped
        // afterwards.
        if (made)
            m.db().exec(QStringLiteral("CREATE TABLE %1 (BillCode VARCHAR(15) NOT NULL PRIMARY KEY, CompanyCode VARCHAR(50))").arg(table));
        m.db().exec(QStringLiteral("INSERT INTO %1 (BillCode, CompanyCode) VALUES ('B-7', 'P1'), ('B-8', 'P2')").arg(table));
        const QStringList uses = partnerUses(m.db(), kind, QStringLiteral("P1"));
        const QStringList otherKind = partnerUses(m.db(), customers ? supplierKind() : customerKind(), QStringLiteral("P1"));
        // Clean-up runs before the checks, so a failed compare does not leave rows or a table
        // behind.
        m.db().exec(made ? QStringLiteral("DROP TABLE ") + table : QStringLiteral("DELETE FROM %1 WHERE BillCode IN ('B-7', 'B-8')").arg(table));
        m.db().forgetSchema();
        // Only B-7 names P1, so one use is listed: caption, space, bill code.
        QCOMPARE(uses, QStringList{caption + QStringLiteral(" B-7")});
        QCOMPARE(otherKind, QStringList());
    }

    // A stopped partner stays in its list but is no longer offered.
    void stoppedNotOffered()
    {
        m.db().exec(QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName, Stopped) VALUES ('C1', '美佳', 0), ('C2', '红帆', 1)"));
        auto f = openList(QStringLiteral("TCustomerListForm"));
        QCOMPARE(f->ClientDataSetH->rowCount(), 2);
        auto *model = f->DBGridH->model();
        // The grid shows the column by its caption.
        QCOMPARE(model->headerData(model->columnOfField(QStringLiteral("AbbrName")), Qt::Horizontal).toString(), QStringLiteral("名称缩写"));
        QVERIFY(f->DBGridH->view()->isColumnHidden(model->columnOfField(QStringLiteral("Remark"))));
        int offered = -1;
        // The callback records how many partners the selection dialog offers.
        test::onNextModal<TSelDialogForm>([&](TSelDialogForm *d) { offered = d->ClientDataSetH->rowCount(); });
        QString code, name;
        SelectCustomer(code, name);
        // Of the two customers only the one not stopped is offered.
        QCOMPARE(offered, 1);
    }
};

QTEST_MAIN(TstPartners)
#include "tst_partners.moc"
