#pragma once
#include "database.h"

#include <QMap>
#include <functional>

namespace qorvan::db {

// Versioned schema scripts, compiled in as resources by the area that owns
// the tables: ":/schema/<order>-<area>/<NNNN>_<what>.sql". A database keeps
// one version per area in TSysSchema; upgrading applies the missing scripts
// of each area in order, each in its own transaction.
struct SchemaScript {
    QString area;
    int version = 0;
    QString path;
};

namespace schema {

QList<SchemaScript> scripts();                    // every script the program carries, in order
QMap<QString, int> programVersions();             // area → newest version the program knows
QMap<QString, int> databaseVersions(Database &db); // empty for a database never upgraded

enum class Status { Current, Older, Newer, Empty };
Status check(Database &db, QString *detail = nullptr);

// Creates or upgrades to the program's version. Throws DbError, and refuses a
// database that is newer than the program.
void upgrade(Database &db, const std::function<void(const QString &)> &progress = {});

// Demo rows, ":/demo/<order>-<area>/<NNNN>_<what>.sql", loaded once.
void loadDemo(Database &db, const std::function<void(const QString &)> &progress = {});

// Splits a script into statements at ';' outside quotes, comments and
// trigger bodies (BEGIN … END).
QStringList splitStatements(const QString &script);

} // namespace schema
} // namespace qorvan::db
