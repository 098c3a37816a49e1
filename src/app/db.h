#pragma once
// Database access shared by every subsystem: one connection type for both backends,
// a query wrapper that binds named values (converted by the connection's dialect) and
// a transaction that cannot be used without checking that it began.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "app/dialect.h"
#include "app/money.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv {

class Transaction;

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
    Dialect dialect() const { return Dialect(backend_); }
    QString connectionName() const { return name_; }
    QSqlDatabase handle() const { return QSqlDatabase::database(name_, false); }

    // Whether a table exists (used to recognise a foreign or damaged database).
    bool hasTable(const QString &table) const;

private:
    QString name_;
    Backend backend_ = Backend::Sqlite;
};

// Prepared statement with named placeholders (":name"). Every value is bound, never
// pasted into the text.
class Query {
public:
    Query(const Db &db, const QString &sql);
    // A statement from the rules layer, its values bound.
    Query(const Db &db, const Statement &statement);
    // A statement of a unit of work: runs on the transaction's connection.
    Query(const Transaction &tx, const QString &sql);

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
    // Column positions by name, filled on the first lookup after exec(): building the
    // row's record for every value read by name cost more than reading the rows.
    mutable QHash<QString, int> columns_;
};

// A transaction on one connection. Begun only through begin(), whose result says
// whether it began: a failed begin must not let the statements run as autocommits.
// Rolls back in its destructor unless committed. Functions that write take it as a
// parameter, so they cannot be called outside one.
class [[nodiscard]] Transaction {
public:
    [[nodiscard]] static Result<Transaction> begin(const Db &db, TxMode mode = TxMode::Write);
    ~Transaction();
    Transaction(Transaction &&other) noexcept;
    Transaction &operator=(Transaction &&) = delete;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool active() const { return active_; }
    [[nodiscard]] Status commit();
    void rollback();
    const Db &db() const { return db_; }

private:
    explicit Transaction(const Db &db) : db_(db) {}
    Db db_;
    bool active_ = false;
};

// Runs a unit of work in one write transaction and commits it when the work succeeds.
// One status comes back: the work's own failure, a failed begin or a failed commit;
// nothing of the work stays in the database unless it is success.
template <typename Work>
Status inTransaction(const Db &db, Work &&work) {
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    if (Status s = work(tx.value()); !s) return s;
    return tx.value().commit();
}

// Runs a statement without results; convenience for DDL and bulk work.
Status execSql(const Db &db, const QString &sql);

}  // namespace qv
