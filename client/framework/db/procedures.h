#pragma once
#include "dataset.h"

#include <functional>

namespace qorvan::db {

// The database's procedures are C++ functions of the data layer with the
// same names and results, written once over portable SQL. Each area
// registers its own when the program starts.
using Procedure = std::function<void(Database &db, const QVariantList &args, DataSet &result)>;

void registerProcedure(const QString &name, Procedure proc);
bool hasProcedure(const QString &name);
// Runs a procedure by name (letter case ignored) into result; throws DbError
// for an unknown name or a database failure.
void callProcedure(Database &db, const QString &name, const QVariantList &args, DataSet &result);

// PGetSerial: the next number of a serial group. A group starts at 1 on
// first use; no number is ever handed out twice, whichever process asks.
qint64 nextSerial(Database &db, const QString &group);
// A block of count consecutive numbers of a group; returns the first.
qint64 takeSerialBlock(Database &db, const QString &group, int count);

// Registers the procedures that the data layer itself owns (PGetSerial).
void registerCoreProcedures();

} // namespace qorvan::db
