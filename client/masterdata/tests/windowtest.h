#pragma once
// The window-test fixture with the master-data area registered.
#include "masterdata.h"
#include "windowfixture.h"

namespace qorvan::test {

class MasterDataFixture : public WindowFixture {
public:
    std::unique_ptr<TestDb> &t = testDb;   // older name
    void start()
    {
        WindowFixture::start([] {
            masterdata::registerForms();
            masterdata::registerProcedures();
        });
    }
    int count(const QString &table, const QString &where = {}, const QVariantList &binds = {})
    {
        return rows(table, where, binds);
    }
};

} // namespace qorvan::test
