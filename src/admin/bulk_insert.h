#pragma once
// Bulk insert for generated data: rows are collected and written several at a time
// through one multi-row insert that is prepared once and then only re-bound, so a
// million rows cost a few thousand statements on either backend. Values are always
// bound, never written into the statement text.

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
    // rowsPerStatement is capped so one statement stays under the bound-value limit
    // of both backends.
    BulkInsert(const Db &db, QString table, QStringList columns, int rowsPerStatement = 100);

    int columnCount() const { return int(columns_.size()); }
    // Appends one row; values in the order of the columns.
    Status add(std::vector<QVariant> &&row);
    // Writes what is still buffered.
    Status finish();
    qint64 rowsWritten() const { return written_; }
    const QString &table() const { return table_; }

private:
    QString statement(int rows) const;
    Status write(QSqlQuery &query, int rows);

    Db db_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_;
    std::optional<QSqlQuery> full_;    // rowsPerStatement_ rows
    std::optional<QSqlQuery> single_;  // one row, for the remainder
    std::vector<QVariant> buffer_;
    int buffered_ = 0;
    qint64 written_ = 0;
};

}  // namespace qv::admin
