#include "dm.h"

namespace qorvan {

namespace {
TDM *g_dm = nullptr;
}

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
    if (g_dm == this)
        g_dm = nullptr;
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
