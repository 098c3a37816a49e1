#pragma once
// Bulk insert for generated data, through one statement prepared once and re-bound:
//  - SQLite: "insert ... values(?,..)" executed per row (inside the caller's transaction
//    that is as fast as SQLite gets; multi-row statements measured no faster);
//  - PostgreSQL: rows are collected and sent a thousand at a time as
//    "insert ... select * from unnest(?,..)" with one array per column, which the server
//    takes several times faster than the same values one statement or one value at a time.
// Values are always bound (an array is one bound value), never written into the SQL text.

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "app/db.h"
#include "app/result.h"

namespace qv::admin {

class BulkInsert {
public:
    BulkInsert(const Db &db, QString table, QStringList columns);

    int columnCount() const { return int(columns_.size()); }
    // Writes (or, on PostgreSQL, collects) one row; values in the order of the columns,
    // converted as Query would bind them (dbv dates, bindMoney amounts; a null QString
    // is NULL).
    Status add(std::vector<QVariant> &&row);
    // Writes what is still collected and releases the statement.
    Status finish();
    qint64 rowsWritten() const { return written_; }
    const QString &table() const { return table_; }

private:
    Status flushArrays();
    Status failure(const QSqlQuery &q) const;

    Db db_;
    QString table_;
    QStringList columns_;
    bool arrays_ = false;  // PostgreSQL
    std::optional<QSqlQuery> statement_;
    std::vector<QVariant> buffer_;  // PostgreSQL: rows not yet sent
    int buffered_ = 0;
    qint64 written_ = 0;
};

}  // namespace qv::admin
