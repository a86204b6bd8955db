/*
 * Holds the program's database connection, either owned through a unique_ptr or borrowed, and
 * publishes the last constructed TDM through a file-level pointer for instance() and connection().
 * OpenLookupTables fills the shared look-up data sets with whole-table queries.
 */
#include "dm.h"

namespace qorvan {

namespace {
TDM *g_dm = nullptr;
}

// Connection is declared before m_connection, so it binds to *connection before the pointer is
// moved away.
TDM::TDM(std::unique_ptr<db::Database> connection) : Connection(*connection), m_connection(std::move(connection))
{
    g_dm = this;
}

TDM::TDM(db::Database &borrowed) : Connection(borrowed)
{
    g_dm = this;
}

TDM::~TDM()
{
    // Clears the global only if it still points here, so destroying an older TDM leaves a newer
    // one published.
    if (g_dm == this)
        g_dm = nullptr;
}

bool TDM::OpenLookupTables()
{
    const std::pair<db::DataSet *, const char *> tables[] = {
        {&at_TCompany, "TCompany"},           {&at_TCustomer, "TCustomer"},
        {&at_TSysUser, "TSysUser"},           {&at_TBalanceFashion, "TBalanceFashion"},
        {&at_TReceivableType, "TReceivableType"}, {&at_TSettleBillType, "TSettleBillType"},
        {&at_TBalanceAccount, "TBalanceAccount"},
    };
    for (const auto &[ds, table] : tables) {
        // Tables already open are skipped, so a later call retries only the closed ones.
        if (ds->isOpen())
            continue;
        try {
            ds->open(Connection, QStringLiteral("SELECT * FROM ") + QLatin1String(table));
        } catch (const db::DbError &) {
            return false;
        }
    }
    return true;
}

TDM *TDM::instance()
{
    return g_dm;
}

db::Database &TDM::connection()
{
    if (!g_dm)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    return g_dm->Connection;
}

} // namespace qorvan
