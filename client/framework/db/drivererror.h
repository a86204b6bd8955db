#pragma once
#include "dialect.h"
#include "error.h"

#include <QVariantList>

class QSqlError;

namespace qorvan::db {

// The error a clerk is shown for a failed statement: the common causes
// (duplicate key, value too long, missing value, foreign key, lock time-out)
// as a short Chinese text naming the field, the driver's text as details.
// The statement and its values help to name the field where the engine's
// message does not (PostgreSQL's "value too long", lower-cased names).
DbError driverError(const QSqlError &error, Engine engine, const QString &sql = QString(),
                    const QVariantList &binds = {});

} // namespace qorvan::db
