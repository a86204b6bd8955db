#pragma once
#include "db/connectioninfo.h"

namespace qorvan::db {
class Database;
}

#include <QString>
#include <functional>

namespace qorvan {

// How a new database is made: the demo factory's rows (its administrator
// 'admin' without a password) or an empty one with the given password.
struct NewDatabase {
    bool demo = false;
    QString adminPassword;
    QString fileGroup;   // SQLite only: share the file with this group
};

// Creates the database named by info (a SQLite file, or a database on a
// PostgreSQL server), brings its schema to the program's version, loads the
// demo rows when asked and adds the administrator. report gets one line per
// step. Throws db::DbError.
void CreateDatabase(const db::ConnectionInfo &info, const NewDatabase &how,
                    const std::function<void(const QString &)> &report);

// Adds the administrator 'admin' with this password unless the database has
// an administrator already.
void EnsureAdmin(db::Database &db, const QString &password, const std::function<void(const QString &)> &report);

} // namespace qorvan
