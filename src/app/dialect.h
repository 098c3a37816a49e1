#pragma once
// Every difference between the embedded database (SQLite) and the network edition
// (PostgreSQL) lives here: how a connection is set up, how a write transaction takes
// its lock, row locks, how decimals, dates and NULLs are bound, how a unique-index
// violation is recognised, the column types of the schema, and how to tell which
// workstations are still connected. No other file of the program names a backend.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "app/money.h"
#include "app/result.h"

namespace qv {

enum class Backend { Sqlite, Postgres };

struct DbConfig {
    Backend backend = Backend::Sqlite;
    QString file;  // embedded: path of the database file
    QString host = QStringLiteral("127.0.0.1");
    int port = 10051;
    QString database = QStringLiteral("qvjxgl");
    QString user;
    QString password;
    QString applicationName;  // network edition: how this workstation shows on the server
    QString sslMode;          // network edition: libpq's sslmode; empty: libpq's default
    QString sslRootCert;      // the CA certificate the server's is checked against

    // A database file of the embedded kind (the local print database is always one).
    static DbConfig embeddedFile(const QString &path) {
        DbConfig c;
        c.backend = Backend::Sqlite;
        c.file = path;
        return c;
    }
};

// The column types the schema uses, independent of the backend.
enum class SqlType { Text, YesNo, Integer, Amount, Decimal, Date, DateTime, Blob };

// How a transaction starts: a writer takes the database's write lock at once on
// SQLite, so two writers queue instead of one failing with "database is locked"
// halfway through its work.
enum class TxMode { Write, Read };

class Dialect {
public:
    explicit Dialect(Backend backend) : backend_(backend) {}

    Backend backend() const { return backend_; }
    // One database file that the program opens itself, no server.
    bool embedded() const { return backend_ == Backend::Sqlite; }

    // Settings value of db_type: "sqlite" or "postgres" (anything else: nullopt).
    static std::optional<Backend> fromSettingsName(const QString &name);
    static QString settingsName(Backend backend);

    // Connection: the Qt driver, its options, and the checks right after opening.
    QString driver() const;
    void configure(QSqlDatabase &handle, const DbConfig &config) const;
    Status afterOpen(QSqlDatabase &handle) const;

    // Transactions.
    QString beginStatement(TxMode mode) const;

    // Appended to a select that locks the rows it reads until the transaction ends.
    // Empty on SQLite, whose write transaction already holds the whole database.
    QString forUpdate() const;
    // A statement taking a transaction-scoped lock on a name (:key1 integer, :key2 text),
    // or empty when the write transaction already excludes every other writer.
    QString namedLockStatement() const;

    // Values as bound. Amounts: exact decimal text on PostgreSQL, a REAL on SQLite,
    // read back rounded to the cent. Scaled decimals (quantities) the same way.
    QVariant money(const Money &m) const;
    QVariant scaled(qint64 value, int places) const;
    // Dates: "yyyy-MM-dd" text on SQLite, a date on PostgreSQL; invalid -> NULL.
    QVariant date(const QDate &d) const;
    QVariant date(const QString &yyyyMMdd) const;
    QVariant dateTime(const QDateTime &dt) const;
    // A NULL that both drivers accept for text, date and amount columns.
    static QVariant null();

    // Errors.
    static bool isUniqueViolation(const QSqlError &e);
    // A connection the server refused for its login: a wrong password, a role that does
    // not exist or may no longer log in (the server gives the same words for all three).
    static bool isLoginRefused(const QString &serverMessage);

    // The network edition logs every operator in as a server role of their own, whose
    // rights the server enforces; the embedded database checks the operator table.
    bool rolePerOperator() const { return !embedded(); }

    // Catalogue.
    QString tableExistsStatement() const;  // :n the lower-case table name; one count
    QString identityColumn() const;
    QString columnType(SqlType type, int length) const;
    // The indexed expression that lets "column like 'zs%'" search an index with the
    // backend's own like semantics.
    QString prefixSearchIndexColumn(const QString &column) const;
    // The condition "column like :bind" for a part typed anywhere in a column that has a
    // contains-search index (:bind holds "%typed%"), finding the same rows. The server's
    // trigram index serves the like as it stands; on the embedded database a typed text of
    // three characters or more without like wildcards also looks its rows up in the
    // column's trigram table, a shorter one reads the table (the quicker way for it).
    QString containsSearchCondition(const QString &table, const QString &column,
                                    const QString &bind, const QString &typed) const;

    // Bulk fills: PostgreSQL takes whole columns as arrays through unnest(), typed by
    // the table's own column types (:t the lower-case table name; name, type).
    bool bulkArrays() const { return backend_ == Backend::Postgres; }
    QString columnTypesStatement() const;

    // A database on a server (network edition): whether it exists (:n its name), and
    // the statements that create it, dropping an old one first when asked. The name
    // must have been checked to be a plain identifier.
    QString databaseExistsStatement() const;
    QStringList createDatabaseStatements(const QString &name, bool dropFirst) const;
    // Statements around a big fill (a larger cache; fresh statistics afterwards).
    QStringList beforeBulkFill() const;
    QStringList afterBulkFill() const;

    // Workstations still connected, when the server can tell (network edition); on the
    // embedded database nullopt: the caller decides by the processes of its own machine.
    QString liveWorkstationsStatement() const;
    // The other clients of the server database (application_name, addr), each
    // connection but this one; empty on the embedded database.
    QString otherClientsStatement() const;

private:
    Backend backend_;
};

// Read-back helpers, the same for both backends.
namespace dbv {
// Bind forms, kept as free functions for bulk and benchmark code.
inline QVariant date(Backend b, const QDate &d) {
    return Dialect(b).date(d);
}
inline QVariant date(Backend b, const QString &t) {
    return Dialect(b).date(t);
}
inline QVariant dateTime(Backend b, const QDateTime &dt) {
    return Dialect(b).dateTime(dt);
}
// A date column as "yyyy-MM-dd" ("" for NULL), whatever the backend returned.
QString dateText(const QVariant &v);
QString dateTimeText(const QVariant &v);
// An amount column read back exactly to the cent.
Money money(const QVariant &v);
}  // namespace dbv

}  // namespace qv
