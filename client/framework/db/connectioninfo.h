#pragma once
#include <QString>

namespace qorvan::db {

enum class Engine { SQLite, PostgreSQL };

// The contents of Connection.udl: "key=value;" pairs.
struct ConnectionInfo {
    Engine engine = Engine::SQLite;
    QString dataSource;     // SQLite: file path; PostgreSQL: host[:port]
    QString catalog;        // PostgreSQL database name ("Initial Catalog")
    QString user;
    QString password;       // optional: libpq's password file and PG* variables work too

    QString host() const;   // PostgreSQL: the part before ':'
    int port() const;       // PostgreSQL: the part after ':', 5432 when absent; DbError when not a port

    // Throws DbError with a clear text for a malformed line or an unknown provider.
    static ConnectionInfo parse(const QString &text);
    // The file's bytes: UTF-8, or UTF-16 with its byte-order mark as the
    // classic data-link files are saved.
    static ConnectionInfo parseBytes(const QByteArray &bytes);
    static ConnectionInfo readFile(const QString &path);  // also: missing file
    QString toText() const;
    void writeFile(const QString &path) const;           // owner-only: it may hold a password
};

} // namespace qorvan::db
