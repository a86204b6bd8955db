#pragma once
#include "dbforms.h"

class QCheckBox;
class QPlainTextEdit;

namespace qorvan::masterdata {

// What tells a customer window from a supplier window: the table and the
// captions that differ.
struct PartnerKind {
    const char *table;
    const char *editClass;
    const char *listCaption;
    const char *editCaption;
    const char *codeCaption;
    const char *nameCaption;
    const char *abbrCaption;
    const char *addressCaption;
    const char *stoppedCaption;
    const char *noun;   // in messages: 客户 / 供应商
};
const PartnerKind &customerKind();
const PartnerKind &supplierKind();

// The bills that still name the partner, as "销售订单 SO001" texts; only
// bill tables present in this database are asked.
QStringList partnerUses(db::Database &db, const PartnerKind &kind, const QString &code);

class TPartnerListForm : public TBaseListDBForm {
    Q_OBJECT
public:
    TPartnerListForm(const PartnerKind &kind, QWidget *parent);
    // 删除: a partner that bills still name is not deleted; the clerk may
    // stop it instead.
    void deletePartner();

protected:
    void InitDataSets() override;
    void openData() override;

private:
    const PartnerKind &m_kind;
};

class TPartnerEditForm : public TBaseEditDBForm {
    Q_OBJECT
public:
    TPartnerEditForm(const PartnerKind &kind, QWidget *parent);

    QLineEdit *Edit_CompanyCode, *Edit_CompanyName, *Edit_AbbrName, *Edit_ContactMan, *Edit_Zip, *Edit_City,
        *Edit_Address, *Edit_Tel, *Edit_Fax, *Edit_Email, *Edit_BankName, *Edit_BankNo, *Edit_TaxNo;
    QPlainTextEdit *Memo_Remark;
    QCheckBox *CheckBox_Stopped;

    void SaveRecord() override;

protected:
    void InitDataSets() override;

private:
    const PartnerKind &m_kind;
};

class TCustomerListForm : public TPartnerListForm {
    Q_OBJECT
public:
    explicit TCustomerListForm(QWidget *parent = nullptr) : TPartnerListForm(customerKind(), parent) {}
};
class TCustomerEditForm : public TPartnerEditForm {
    Q_OBJECT
public:
    explicit TCustomerEditForm(QWidget *parent = nullptr) : TPartnerEditForm(customerKind(), parent) {}
};
class TSupplierListForm : public TPartnerListForm {
    Q_OBJECT
public:
    explicit TSupplierListForm(QWidget *parent = nullptr) : TPartnerListForm(supplierKind(), parent) {}
};
class TSupplierEditForm : public TPartnerEditForm {
    Q_OBJECT
public:
    explicit TSupplierEditForm(QWidget *parent = nullptr) : TPartnerEditForm(supplierKind(), parent) {}
};

} // namespace qorvan::masterdata
