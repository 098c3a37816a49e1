#include "admin/bulk_insert.h"

#include <QSqlError>
#include <algorithm>

namespace qv::admin {

namespace {
// SQLite allows 32766 bound values per statement, PostgreSQL 65535.
constexpr int kMaxBoundValues = 30000;
}  // namespace

BulkInsert::BulkInsert(const Db &db, QString table, QStringList columns, int rowsPerStatement)
    : db_(db), table_(std::move(table)), columns_(std::move(columns))
{
    const int cols = std::max<int>(1, int(columns_.size()));
    rowsPerStatement_ = std::clamp(rowsPerStatement, 1, std::max(1, kMaxBoundValues / cols));
    buffer_.reserve(size_t(rowsPerStatement_) * size_t(cols));
}

QString BulkInsert::statement(int rows) const
{
    QString one = QStringLiteral("(");
    for (int c = 0; c < columns_.size(); ++c) one += c ? QStringLiteral(",?") : QStringLiteral("?");
    one += QLatin1Char(')');
    QString sql = QStringLiteral("insert into %1(%2) values ").arg(table_, columns_.join(QLatin1Char(',')));
    sql.reserve(sql.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r) sql += QLatin1Char(',');
        sql += one;
    }
    return sql;
}

Status BulkInsert::write(QSqlQuery &query, int rows)
{
    const int cols = int(columns_.size());
    for (int i = 0; i < rows * cols; ++i) query.bindValue(i, buffer_[size_t(i)]);
    if (!query.exec())
        return Status::failure(QStringLiteral("%1: %2").arg(table_, query.lastError().text()));
    written_ += rows;
    return Status::success();
}

Status BulkInsert::add(std::vector<QVariant> &&row)
{
    if (int(row.size()) != columns_.size())
        return Status::failure(QStringLiteral("%1: %2 values for %3 columns")
                                   .arg(table_)
                                   .arg(row.size())
                                   .arg(columns_.size()));
    for (QVariant &v : row) buffer_.push_back(std::move(v));
    if (++buffered_ < rowsPerStatement_) return Status::success();
    if (!full_) {
        full_.emplace(db_.handle());
        if (!full_->prepare(statement(rowsPerStatement_)))
            return Status::failure(QStringLiteral("%1: %2").arg(table_, full_->lastError().text()));
    }
    const Status s = write(*full_, rowsPerStatement_);
    buffer_.clear();
    buffered_ = 0;
    return s;
}

Status BulkInsert::finish()
{
    if (buffered_ > 0) {
        if (!single_) {
            single_.emplace(db_.handle());
            if (!single_->prepare(statement(1)))
                return Status::failure(
                    QStringLiteral("%1: %2").arg(table_, single_->lastError().text()));
        }
        const int cols = int(columns_.size());
        const int rows = buffered_;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) single_->bindValue(c, buffer_[size_t(r * cols + c)]);
            if (!single_->exec())
                return Status::failure(
                    QStringLiteral("%1: %2").arg(table_, single_->lastError().text()));
            ++written_;
        }
        buffer_.clear();
        buffered_ = 0;
    }
    // Statements are finalised now, so the connection can commit and close cleanly.
    full_.reset();
    single_.reset();
    return Status::success();
}

}  // namespace qv::admin
