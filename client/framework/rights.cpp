#include "rights.h"

namespace qorvan {

namespace {
RightsCheck &check()
{
    static RightsCheck c;
    return c;
}
} // namespace

bool MayUse(const QString &formClass, Right right)
{
    return !check() || check()(formClass, right);
}

void SetRightsCheck(RightsCheck c)
{
    check() = std::move(c);
}

QString RefusedText(const QString &what)
{
    return QStringLiteral("对不起，您没有使用“%1”的权限！").arg(what);
}

} // namespace qorvan
