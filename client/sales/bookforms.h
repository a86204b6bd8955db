#pragma once
#include "accounts.h"
#include "dbforms.h"

namespace qorvan {
class TDateEdit;
}

namespace qorvan::sales {

// An account book: per partner the opening balance, the increase, the
// decrease and the closing balance of a period.
class TAccountBookForm : public TBaseStatForm {
    Q_OBJECT
public:
    TAccountBookForm(const AccountSide &side, QWidget *parent);

    const AccountSide &Side;
    TDateEdit *DateTimePicker_Begin, *DateTimePicker_End;

    void QueryData() override;
    void openPartner(int row);   // double click: the partner's detailed account

protected:
    void InitDataSets() override;
};

// One partner's detailed account: the opening row, the movements with the
// running balance, the closing row.
class TAccountDetailForm : public TBaseStatForm {
    Q_OBJECT
public:
    TAccountDetailForm(const AccountSide &side, QWidget *parent);

    const AccountSide &Side;
    TDateEdit *DateTimePicker_Begin, *DateTimePicker_End;
    QLineEdit *Edit_CompanyCode, *Edit_CompanyName;
    QString PartnerCode;

    void showPartner(const QString &code, const QString &name, const QDate &begin, const QDate &end);
    void QueryData() override;

protected:
    void InitDataSets() override;
};

class TReceivableSumForm : public TAccountBookForm {
    Q_OBJECT
public:
    explicit TReceivableSumForm(QWidget *parent = nullptr);
};
class TPayableSumForm : public TAccountBookForm {
    Q_OBJECT
public:
    explicit TPayableSumForm(QWidget *parent = nullptr);
};
class TReceivableDetailForm : public TAccountDetailForm {
    Q_OBJECT
public:
    explicit TReceivableDetailForm(QWidget *parent = nullptr);
};
class TPayableDetailForm : public TAccountDetailForm {
    Q_OBJECT
public:
    explicit TPayableDetailForm(QWidget *parent = nullptr);
};

} // namespace qorvan::sales
