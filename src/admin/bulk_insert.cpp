#include "admin/bulk_insert.h"

#include <QHash>
#include <QSqlError>
#include <algorithm>

namespace qv::admin {

namespace {
// Rows per array statement on PostgreSQL.
constexpr int kArrayRows = 1000;

bool isNullValue(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return true;
    if (v.typeId() == QMetaType::QString) return v.toString().isNull();
    if (v.typeId() == QMetaType::QDate) return !v.toDate().isValid();
    return false;
}

// One element of a PostgreSQL array literal: NULL, or the text in double quotes.
void appendArrayElement(QString &out, const QVariant &v) {
    if (isNullValue(v)) {
        out += QLatin1String("NULL");
        return;
    }
    QString text;
    switch (v.typeId()) {
        case QMetaType::QDate:
            text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case QMetaType::QDateTime:
            text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            break;
        case QMetaType::Double:
            text = QString::number(v.toDouble(), 'g', 17);
            break;
        case QMetaType::Bool:
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case QMetaType::QByteArray:
            text = QStringLiteral("\\x") + QString::fromLatin1(v.toByteArray().toHex());
            break;
        default:
            text = v.toString();
    }
    out += QLatin1Char('"');
    if (!text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\\'))) {
        out += text;
    } else {
        for (QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
            out += c;
        }
    }
    out += QLatin1Char('"');
}
}  // namespace

BulkInsert::BulkInsert(const Db &db, QString table, QStringList columns)
    : db_(db), table_(std::move(table)), columns_(std::move(columns)) {
    arrays_ = db_.dialect().bulkArrays();
    if (arrays_) buffer_.reserve(size_t(kArrayRows) * size_t(columns_.size()));
}

Status BulkInsert::failure(const QSqlQuery &q) const {
    return Status::failure(QStringLiteral("%1: %2").arg(table_, q.lastError().text()));
}

Status BulkInsert::add(std::vector<QVariant> &&row) {
    if (int(row.size()) != columns_.size())
        return Status::failure(QStringLiteral("%1: %2 values for %3 columns")
                                   .arg(table_)
                                   .arg(row.size())
                                   .arg(columns_.size()));
    if (arrays_) {
        for (QVariant &v : row) buffer_.push_back(std::move(v));
        if (++buffered_ < kArrayRows) return Status::success();
        return flushArrays();
    }
    if (!statement_) {
        QStringList marks;
        for (int c = 0; c < columns_.size(); ++c) marks << QStringLiteral("?");
        statement_.emplace(db_.handle());
        if (!statement_->prepare(
                QStringLiteral("insert into %1(%2) values(%3)")
                    .arg(table_, columns_.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
            return failure(*statement_);
    }
    for (int c = 0; c < int(row.size()); ++c) statement_->bindValue(c, row[size_t(c)]);
    if (!statement_->exec()) return failure(*statement_);
    ++written_;
    return Status::success();
}

Status BulkInsert::flushArrays() {
    if (buffered_ == 0) return Status::success();
    const int cols = int(columns_.size());
    if (!statement_) {
        // Array element types come from the table itself.
        QSqlQuery types(db_.handle());
        if (!types.prepare(db_.dialect().columnTypesStatement())) return failure(types);
        types.bindValue(QStringLiteral(":t"), table_.toLower());
        if (!types.exec()) return failure(types);
        QHash<QString, QString> udt;
        while (types.next()) udt.insert(types.value(0).toString(), types.value(1).toString());
        QStringList arrays;
        for (const QString &c : columns_) {
            const QString t = udt.value(c.toLower());
            if (t.isEmpty())
                return Status::failure(QStringLiteral("%1: no column %2").arg(table_, c));
            arrays << QStringLiteral("cast(? as %1[])").arg(t);
        }
        statement_.emplace(db_.handle());
        if (!statement_->prepare(
                QStringLiteral("insert into %1(%2) select * from unnest(%3)")
                    .arg(table_, columns_.join(QLatin1Char(',')), arrays.join(QLatin1Char(',')))))
            return failure(*statement_);
    }
    for (int c = 0; c < cols; ++c) {
        QString literal;
        literal.reserve(buffered_ * 12);
        literal += QLatin1Char('{');
        for (int r = 0; r < buffered_; ++r) {
            if (r) literal += QLatin1Char(',');
            appendArrayElement(literal, buffer_[size_t(r * cols + c)]);
        }
        literal += QLatin1Char('}');
        statement_->bindValue(c, literal);
    }
    if (!statement_->exec()) return failure(*statement_);
    written_ += buffered_;
    buffer_.clear();
    buffered_ = 0;
    return Status::success();
}

Status BulkInsert::finish() {
    const Status s = arrays_ ? flushArrays() : Status::success();
    // The statement is released now, so the connection can commit and close cleanly.
    statement_.reset();
    return s;
}

}  // namespace qv::admin
