#pragma once
// Database access shared by every subsystem: one connection type for both backends,
// a query wrapper that binds named values (converting dates and amounts the same
// way on SQLite and PostgreSQL) and an RAII transaction.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "app/money.h"
#include "app/result.h"

namespace qv {

enum class Backend { Sqlite, Postgres };

struct DbConfig {
    Backend backend = Backend::Sqlite;
    QString file;  // SQLite: path of the database file
    QString host = QStringLiteral("127.0.0.1");
    int port = 10051;
    QString database = QStringLiteral("qvjxgl");
    QString user;
    QString password;
};

class Db {
public:
    Db() = default;
    // Opens a named connection. A SQLite file that does not exist is not created:
    // databases are delivered by quorvel-admin, never made silently by the client.
    static Result<Db> open(const DbConfig &config, const QString &connectionName,
                           bool mustExist = true);
    static void close(const QString &connectionName);

    bool isValid() const { return !name_.isEmpty(); }
    Backend backend() const { return backend_; }
    QString connectionName() const { return name_; }
    QSqlDatabase handle() const { return QSqlDatabase::database(name_, false); }

    // Whether a table exists (used to recognise a foreign or damaged database).
    bool hasTable(const QString &table) const;

private:
    QString name_;
    Backend backend_ = Backend::Sqlite;
};

// Value conversions that keep both backends identical.
namespace dbv {
// Date as stored/bound: SQLite text "yyyy-MM-dd", PostgreSQL a date. Empty -> NULL.
QVariant date(Backend backend, const QDate &d);
QVariant date(Backend backend, const QString &yyyyMMdd);
QVariant dateTime(Backend backend, const QDateTime &dt);
// Read back a date column as "yyyy-MM-dd" ("" for NULL), whatever the backend returned.
QString dateText(const QVariant &v);
QString dateTimeText(const QVariant &v);
// Amount column read back exactly to the cent.
Money money(const QVariant &v);
}  // namespace dbv

// Prepared statement with named placeholders (":name"). Every value is bound, never
// pasted into the text.
class Query {
public:
    Query(const Db &db, const QString &sql);

    Query &bind(const QString &name, const QVariant &value);
    Query &bindDate(const QString &name, const QDate &value);
    Query &bindDate(const QString &name, const QString &yyyyMMdd);
    Query &bindMoney(const QString &name, const Money &value);

    bool exec();
    bool next() { return q_.next(); }
    QVariant value(const QString &column) const;
    QVariant value(int i) const { return q_.value(i); }
    QString text(const QString &column) const;
    QString date(const QString &column) const { return dbv::dateText(value(column)); }
    Money money(const QString &column) const { return dbv::money(value(column)); }
    QSqlRecord record() const { return q_.record(); }
    int numRowsAffected() const { return q_.numRowsAffected(); }
    QVariant lastInsertId() const { return q_.lastInsertId(); }

    QString error() const;
    // True when the failure was a unique-index violation (a number already taken).
    bool isUniqueViolation() const;
    Status status() const;  // success, or the database's text as the message
    QSqlQuery &raw() { return q_; }

private:
    Db db_;
    QSqlQuery q_;
    QString sql_;
    bool prepared_ = false;
};

// Rolls back in its destructor unless committed. Write methods take it as a
// parameter so a caller cannot forget it.
class Transaction {
public:
    explicit Transaction(const Db &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool active() const { return active_; }
    bool commit();
    void rollback();
    const Db &db() const { return db_; }

private:
    Db db_;
    bool active_ = false;
};

// Runs a statement without results; convenience for DDL and bulk work.
Status execSql(const Db &db, const QString &sql);

}  // namespace qv
