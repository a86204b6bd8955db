#pragma once
#include "db/dataset.h"

#include <memory>

namespace qorvan {

// The data module: the one connection of the run and the scratch queries the
// common routines share. Created before any window, alive until the end.
class TDM {
public:
    explicit TDM(std::unique_ptr<db::Database> connection);
    explicit TDM(db::Database &borrowed);   // tests and libraries that lend a connection
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    static TDM *instance();
    static db::Database &connection();   // throws DbError when there is no data module

    db::Database &Connection;
    db::DataSet Query1, Query2, Query3;
    // whole-table look-ups that drop-down lists of many windows share
    db::DataSet at_TCompany, at_TCustomer, at_TSysUser, at_TBalanceFashion, at_TReceivableType, at_TSettleBillType,
        at_TBalanceAccount;

    // Opens the look-up tables in order, each only if not open yet; false
    // when one failed (the ones after it stay closed).
    bool OpenLookupTables();

private:
    std::unique_ptr<db::Database> m_connection;
};

} // namespace qorvan
